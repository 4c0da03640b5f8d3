#pragma once
// Statements on the shop's one connection. Every failure raises DbError with the
// database's own text, which screens show inside their failure messages.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

class DbError : public std::runtime_error {
public:
    // `code`: the engine's own error code when the engine raised it ("5": SQLite busy).
    explicit DbError(const QString &message, const QString &code = QString());
    QString message() const { return m_message; }
    QString code() const { return m_code; }

private:
    QString m_message;
    QString m_code;
};

// The text of an error as the shop sees it: the database's own text for DbError.
QString ExceptionText(const std::exception &e);

// A text bound as NULL when empty (optional codes such as a vendor or member on a document).
QVariant TextOrNull(const QString &s);

// One prepared statement with named parameters (":spno"), forward-only.
class SqlQuery {
public:
    explicit SqlQuery(const QString &sql);
    ~SqlQuery();
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;

    SqlQuery &bind(const QString &name, const QVariant &value);
    SqlQuery &exec();
    bool next() { return m_q->next(); }

    // A server's timestamps read as the date text a file keeps (Dialect::readValue).
    QVariant value(int i) const;
    QVariant value(const QString &name) const;
    // Empty values read as 0 and as empty text.
    double toDouble(int i) const;
    double toDouble(const QString &name) const;
    qint64 toInt(int i) const { return m_q->value(i).toLongLong(); }
    QString toString(int i) const { return value(i).toString(); }
    QString toString(const QString &name) const { return value(name).toString(); }
    int rowsAffected() const { return m_q->numRowsAffected(); }

    QSqlQuery &raw() { return *m_q; }

    // Runs a statement and returns the first column of its first row (null when none).
    static QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // Runs a statement that returns no rows.
    static int run(const QString &sql, const QVariantMap &params = {});

    // Runs a statement of the program's own text that a server cannot prepare (a schema
    // change); never one holding a typed value.
    static void runUnprepared(const QString &sql);

    // The statements kept prepared on a server connection go with it (TdmMain::Disconnect): of
    // `connection`, or of the one in use.
    static void ForgetPrepared(const QString &connection = QString());

private:
    QString m_sql;
    QSqlDatabase m_db;                          // the connection it runs on
    QSqlQuery m_own;                            // this statement's own, or
    std::shared_ptr<struct SqlPrepared> m_kept; // one kept prepared on a server for the next use
    QSqlQuery *m_q;                             // the one in use
};

// A select whose many rows are read as text and numbers only (an import reads every goods of a
// shop): on a shop's file through SQLite's own statement, each value read straight into its
// text or number without a QVariant; on a server through SqlQuery. Named parameters as
// SqlQuery's. Raises DbError.
class RowReader {
public:
    explicit RowReader(const QString &sql);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    RowReader &bind(const QString &name, const QString &value);
    RowReader &exec();
    bool next();
    // As SqlQuery's: empty values read as empty text and as 0.
    QString toString(int i) const;
    double toDouble(int i) const;
    qint64 toInt(int i) const;
    // Column i's text as UTF-8, valid until the next row: a file's own bytes, not decoded (for
    // keys compared byte by byte, read by the million).
    QByteArrayView utf8(int i) const;

private:
    std::unique_ptr<SqlQuery> m_query;
    mutable QList<QByteArray> m_texts; // a server's texts made UTF-8
    sqlite3 *m_file = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_started = false;
};

// A result set for lists and models, read once front to back, every value bound. Raises DbError.
QSqlQuery OpenList(const QString &sql, const QVariantMap &params = {});

// Escapes the LIKE wildcards of typed text; use with "like :p escape '\'".
QString LikeContains(const QString &typed);

// A transaction on the shop's connection that rolls back unless committed. Its destructor
// never raises, whatever state the connection is in.
class Transaction {
public:
    Transaction();
    ~Transaction() noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    bool m_open = false;
};

// A read transaction on the shop's connection that sees every table as it stood at one moment,
// whatever other tills commit meanwhile; it takes no write lock. Only the connection's own
// working tables (Dialect::scratchTable) may be written inside it; commit() keeps what was
// written there, the destructor drops it. Its destructor never raises.
class ReadSnapshot {
public:
    ReadSnapshot();
    ~ReadSnapshot() noexcept;
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;
    void commit();

private:
    bool m_open = false;
};
