#pragma once
// The rows of a long statement of the program's own text, read once front to back at the
// engine's own pace: on a file straight from SQLite (texts as their UTF-8 bytes, nothing held
// but the current row), on a server through the connection. For reading a whole table or every
// line of the shop into sums kept by the caller. Raises DbError.

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class RowStream {
public:
    explicit RowStream(const QString &sql);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    bool next();
    // Column i's text as UTF-8, valid until the next row; empty for null.
    QByteArrayView text(int i);
    // Null reads as 0.
    double real(int i);
    qint64 integer(int i);

private:
    sqlite3 *m_file = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QSqlQuery m_server;
    QList<QByteArray> m_texts; // a server row's texts, as UTF-8
};
