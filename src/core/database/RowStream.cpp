#include "RowStream.h"

#include "Dialect.h"
#include "MainDM.h"
#include "Sql.h"

#include <sqlite3.h>

RowStream::RowStream(const QString &sql)
{
    const QSqlDatabase db = TdmMain::db();
    if (!Dialect::copiesPages(db)) {
        m_server = OpenList(sql);
        return;
    }
    m_file = Dialect::fileHandle(db);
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
    if (!m_statement) {
        if (!m_server.next())
            return false;
        const int n = m_server.record().count();
        m_texts.resize(n);
        for (int i = 0; i < n; ++i)
            m_texts[i] = m_server.value(i).toString().toUtf8();
        return true;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Dialect::fileErrorText(rc)
                                                           : QString::fromUtf8(sqlite3_errmsg(m_file)),
                  QString::number(rc));
}

QByteArrayView RowStream::text(int i)
{
    if (!m_statement)
        return m_texts.at(i);
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, i));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(m_statement, i)) : QByteArrayView();
}

double RowStream::real(int i)
{
    return m_statement ? sqlite3_column_double(m_statement, i) : m_server.value(i).toDouble();
}

qint64 RowStream::integer(int i)
{
    return m_statement ? sqlite3_column_int64(m_statement, i) : m_server.value(i).toLongLong();
}
