#include "Sql.h"

#include "Deadline.h"
#include "Dialect.h"
#include "MainDM.h"

#include <QHash>
#include <QSqlError>
#include <memory>
#include <sqlite3.h>

DbError::DbError(const QString &message, const QString &code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{
}

static QString errorText(const QSqlError &e)
{
    return Dialect::errorText(e);
}

// Runs one round trip to the database under the watchdog of Deadline; a statement the watchdog
// gave up raises its own text, the error code "deadline".
template <typename Q, typename F>
static void guarded(const QSqlDatabase &db, Q &q, F step)
{
    Deadline::Guard g(db);
    if (step())
        return;
    if (g.fired())
        throw DbError(Deadline::timeoutText(), QStringLiteral("deadline"));
    throw DbError(errorText(q.lastError()), q.lastError().nativeErrorCode());
}

// Statements kept prepared (Dialect::keepsStatementsPrepared): each is prepared once per
// connection and used again while it is not in use.
struct SqlPrepared {
    QSqlQuery query;
    bool busy = false;
};

namespace {

// Per thread and per connection: a statement is prepared on the connection that runs it.
thread_local QHash<QString, QHash<QString, std::shared_ptr<SqlPrepared>>> t_prepared;

QHash<QString, std::shared_ptr<SqlPrepared>> &prepared()
{
    return t_prepared[TdmMain::currentName()];
}

} // namespace

SqlQuery::SqlQuery(const QString &sql) : m_sql(sql), m_db(TdmMain::db()), m_own(m_db), m_q(&m_own)
{
    const bool keep = Dialect::keepsStatementsPrepared();
    if (keep) {
        const auto it = prepared().constFind(sql);
        if (it != prepared().cend() && !(*it)->busy) {
            m_kept = *it;
            m_kept->busy = true;
            m_q = &m_kept->query;
            return;
        }
    }
    m_own.setForwardOnly(Dialect::streamsResults());
    guarded(m_db, m_own, [&] { return m_own.prepare(Dialect::adapt(sql)); });
    if (keep && !prepared().contains(sql)) {
        if (prepared().size() >= 500)
            prepared().clear();
        m_kept = std::make_shared<SqlPrepared>(SqlPrepared{std::move(m_own), true});
        prepared().insert(sql, m_kept);
        m_q = &m_kept->query;
    }
}

SqlQuery::~SqlQuery()
{
    if (!m_kept)
        return;
    m_kept->query.finish();
    m_kept->busy = false;
}

void SqlQuery::ForgetPrepared(const QString &connection)
{
    t_prepared.remove(connection.isEmpty() ? TdmMain::currentName() : connection);
}

SqlQuery &SqlQuery::bind(const QString &name, const QVariant &value)
{
    m_q->bindValue(name, value);
    return *this;
}

SqlQuery &SqlQuery::exec()
{
    guarded(m_db, *m_q, [&] { return m_q->exec(); });
    return *this;
}

RowReader::RowReader(const QString &sql)
{
    const QSqlDatabase db = TdmMain::db();
    if (!Dialect::copiesPages(db)) {
        m_query = std::make_unique<SqlQuery>(sql);
        return;
    }
    m_file = Dialect::fileHandle(db);
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_file, text.constData(), int(text.size()), &m_stmt, nullptr);
        rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_file)), QString::number(rc));
}

RowReader::~RowReader()
{
    sqlite3_finalize(m_stmt);
}

RowReader &RowReader::bind(const QString &name, const QString &value)
{
    if (m_query) {
        m_query->bind(name, value);
        return *this;
    }
    if (m_started) {
        sqlite3_reset(m_stmt);
        m_started = false;
    }
    const int at = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    sqlite3_bind_text16(m_stmt, at, value.utf16(), int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    return *this;
}

RowReader &RowReader::exec()
{
    if (m_query)
        m_query->exec();
    else if (m_started)
        sqlite3_reset(m_stmt);
    m_started = false;
    return *this;
}

bool RowReader::next()
{
    if (m_query)
        return m_query->next();
    m_started = true;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(m_stmt); // no statement left reading (a later one may change the table)
    m_started = false;
    if (rc == SQLITE_DONE)
        return false;
    throw Dialect::fileStatementError(m_file, rc);
}

QString RowReader::toString(int i) const
{
    if (m_query)
        return m_query->toString(i);
    // The file's own UTF-8, decoded here (asking SQLite for UTF-16 would translate it into
    // memory of its own first).
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)) : QString();
}

double RowReader::toDouble(int i) const
{
    if (m_query)
        return m_query->toDouble(i);
    return sqlite3_column_double(m_stmt, i);
}

qint64 RowReader::toInt(int i) const
{
    if (m_query)
        return m_query->toInt(i);
    return sqlite3_column_int64(m_stmt, i);
}

QByteArrayView RowReader::utf8(int i) const
{
    if (m_query) {
        if (m_texts.size() <= i)
            m_texts.resize(i + 1);
        m_texts[i] = m_query->toString(i).toUtf8();
        return m_texts.at(i);
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, i)) : QByteArrayView();
}

QVariant SqlQuery::value(int i) const
{
    return Dialect::readValue(m_q->value(i));
}

QVariant SqlQuery::value(const QString &name) const
{
    return Dialect::readValue(m_q->value(name));
}

double SqlQuery::toDouble(int i) const
{
    const QVariant v = m_q->value(i);
    return v.isNull() ? 0.0 : v.toDouble();
}

double SqlQuery::toDouble(const QString &name) const
{
    const QVariant v = m_q->value(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

QVariant SqlQuery::scalar(const QString &sql, const QVariantMap &params)
{
    SqlQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

int SqlQuery::run(const QString &sql, const QVariantMap &params)
{
    SqlQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.rowsAffected();
}

void SqlQuery::runUnprepared(const QString &sql)
{
    const QSqlDatabase db = TdmMain::db();
    QSqlQuery q(db);
    guarded(db, q, [&] { return q.exec(Dialect::adapt(sql)); });
}

QString ExceptionText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

QVariant TextOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

QSqlQuery OpenList(const QString &sql, const QVariantMap &params)
{
    const QSqlDatabase db = TdmMain::db();
    QSqlQuery q(db);
    // Read once, front to back: a file's rows are not copied into a cache on the way.
    q.setForwardOnly(Dialect::streamsResults());
    guarded(db, q, [&] { return q.prepare(Dialect::adapt(sql)); });
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key(), it.value());
    guarded(db, q, [&] { return q.exec(); });
    return q;
}

QString LikeContains(const QString &typed)
{
    QString t;
    t.reserve(typed.size() + 4);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            t += QLatin1Char('\\');
        t += c;
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// begin/commit: run as they are (a server does not prepare them).
static void control(const QString &sql)
{
    const QSqlDatabase db = TdmMain::db();
    QSqlQuery q(db);
    guarded(db, q, [&] { return q.exec(sql); });
}

Transaction::Transaction()
{
    try {
        control(Dialect::beginWrite());
    } catch (const DbError &) {
        // A server that went away since the last statement: the connection is made anew
        // (TdmMain::db) and the transaction begun once more; nothing had been written.
        if (TdmMain::currentName() != TdmMain::connectionName ||
            !Dialect::connectionLost(QSqlDatabase::database(TdmMain::connectionName, false)))
            throw;
        control(Dialect::beginWrite());
    }
    m_open = true;
}

// Never raises: a guard runs while an error unwinds, and the connection may be gone (closed by a
// restore, or lost); then there is nothing left to roll back.
static void rollbackQuietly() noexcept
{
    try {
        QSqlDatabase d = QSqlDatabase::database(TdmMain::currentName(), false);
        if (d.isValid() && d.isOpen() && !Dialect::connectionLost(d)) {
            QSqlQuery q(d);
            Deadline::Guard g(d);
            q.exec(QStringLiteral("rollback"));
        }
    } catch (...) {
    }
}

Transaction::~Transaction() noexcept
{
    if (m_open)
        rollbackQuietly();
}

void Transaction::commit()
{
    control(QStringLiteral("commit"));
    m_open = false;
}

ReadSnapshot::ReadSnapshot()
{
    control(Dialect::beginSnapshot(TdmMain::db()));
    m_open = true;
}

ReadSnapshot::~ReadSnapshot() noexcept
{
    if (m_open)
        rollbackQuietly();
}

void ReadSnapshot::commit()
{
    control(QStringLiteral("commit"));
    m_open = false;
}
