#pragma once
// The rows of a long statement of the program's own text on a shop file, read once front to
// back straight from SQLite: texts as their UTF-8 bytes, nothing held but the current row. For
// reading every line of the shop into sums kept by the caller, faster than the file groups
// them. Raises DbError (also on a server's connection, which groups rows itself).

#include <QByteArrayView>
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
    QByteArrayView text(int i) const;
    // Null reads as 0.
    double real(int i) const;
    qint64 integer(int i) const;

private:
    sqlite3 *m_file = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};
