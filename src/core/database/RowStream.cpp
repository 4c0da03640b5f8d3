/*
 * Steps one prepared SQLite statement on the file handle of the shop's main connection and turns
 * every failure into a DbError whose code is SQLite's result code. The constructor prepares the
 * statement, next() moves to the following row, and the column readers read the current row
 * straight from SQLite. The destructor finalizes the statement.
 */
#include "RowStream.h"

#include "Dialect.h"
#include "MainDM.h"
#include "Sql.h"

#include <sqlite3.h>

RowStream::RowStream(const QString &sql) : m_file(Dialect::fileHandle(TdmMain::db()))
{
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_file, text.constData(), int(text.size()), &m_statement, nullptr);
        rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_file)), QString::number(rc));
}

RowStream::~RowStream()
{
    sqlite3_finalize(m_statement);
}

bool RowStream::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // A busy or locked file gets the dialect's own text; any other failure gets SQLite's message
    // for the file.
    throw DbError(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Dialect::fileErrorText(rc)
                                                           : QString::fromUtf8(sqlite3_errmsg(m_file)),
                  QString::number(rc));
}

QByteArrayView RowStream::text(int i) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, i));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(m_statement, i)) : QByteArrayView();
}

double RowStream::real(int i) const
{
    return sqlite3_column_double(m_statement, i);
}

qint64 RowStream::integer(int i) const
{
    return sqlite3_column_int64(m_statement, i);
}
