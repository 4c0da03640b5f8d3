/*
 * Keeps a till's own database file in step with the server for the tables selling needs, and holds
 * the till's outbox of sales and its provisional document numbers. On a Postgres server,
 * PrepareServer adds triggers that log the key of each changed goods or member row into tilllog,
 * with the writing transaction's id. Refresh reads, in one read snapshot, either the logged keys
 * since the stored position or whole tables; apply then writes only the differing rows into the
 * copy, all in one transaction. tillmeta carries the state between runs: since, refreshed and the
 * tempno counter.
 */
#include "TillCache.h"

#include "Dialect.h"
#include "IniFile.h"
#include "MainDM.h"
#include "MyFun.h"
#include "Schema.h"
#include "Sql.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace TillCache {

namespace {

// keys are the columns a row is matched by, in the order keyOf joins them. tilllog holds one key
// value per row, so a logged table has a single key.
struct Table {
    const char *name;
    QStringList keys;
    bool logged; // followed through the server's change log (large tables)
};

// What selling needs. The large tables are followed through the log; the rest are compared whole.
const QList<Table> &tables()
{
    // Refresh reads and writes the tables in this order. The two marked logged, goods and member,
    // are the two tables PrepareServer puts triggers on.
    static const QList<Table> all{
        {"params", {QStringLiteral("pcode")}, false},
        {"operator", {QStringLiteral("operno")}, false},
        {"modules", {QStringLiteral("moduleid")}, false},
        {"menus", {QStringLiteral("menuid")}, false},
        {"menus2", {QStringLiteral("menuid"), QStringLiteral("funcid")}, false},
        {"rolelist", {QStringLiteral("operno"), QStringLiteral("menuid")}, false},
        {"rolelist2", {QStringLiteral("operno"), QStringLiteral("menuid"), QStringLiteral("funcid")}, false},
        {"codes", {QStringLiteral("codeno")}, false},
        {"goodstype", {QStringLiteral("typeno")}, false},
        {"brand", {QStringLiteral("brandno")}, false},
        {"membertype", {QStringLiteral("typeno")}, false},
        {"sktype", {QStringLiteral("skno")}, false},
        {"scalerule", {QStringLiteral("ruleid")}, false},
        {"goods", {QStringLiteral("spno")}, true},
        {"member", {QStringLiteral("membercode")}, true},
    };
    return all;
}

// The columns of goods a till sells with; cost figures the monthly costing rewrites are left out
// of the log, so costing the month does not send every goods to every till again.
const char *const kGoodsLogged = "spno, spname, spmodal, spdw, hlpcode, barcode, typeno, brandno, inprice, xsprice,"
                                 " lsprice, vipprice, score, mm, gid";

// A log older than this is pruned; a till whose copy is older compares every table whole.
constexpr int kLogDays = 20;

QString meta(const QString &key)
{
    return SqlQuery::scalar(QStringLiteral("select v from tillmeta where k=:k"), {{QStringLiteral(":k"), key}})
        .toString();
}

// A delete followed by an insert writes the key whether or not it is there already. The two
// statements form one change only inside a caller's transaction, as in Refresh.
void setMeta(const QString &key, const QString &value)
{
    SqlQuery::run(QStringLiteral("delete from tillmeta where k=:k"), {{QStringLiteral(":k"), key}});
    SqlQuery::run(QStringLiteral("insert into tillmeta(k, v) values(:k, :v)"),
                  {{QStringLiteral(":k"), key}, {QStringLiteral(":v"), value}});
}

// Each key value is lowercased and followed by the 0x1f separator, so keys match regardless of
// case and parts cannot run together. For example, ("AB","c") and ("a","bc") give different keys.
QString keyOf(const QVariantList &row, const QList<int> &keyAt)
{
    QString k;
    for (int i : keyAt)
        k += row[i].toString().toLower() + QChar(0x1f);
    return k;
}

// A null equals another null, and also an empty string, since both have empty text; a null against
// 0 differs. Two values that both read as numbers compare within 1e-9, so 1 and "1.0" are equal.
// Anything else compares as case-sensitive text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() || a.toString().isEmpty() == b.toString().isEmpty();
    bool x = false, y = false;
    const double da = a.toDouble(&x), db = b.toDouble(&y);
    if (x && y)
        return std::fabs(da - db) < 1e-9;
    return a.toString() == b.toString();
}

bool sameRow(const QVariantList &a, const QVariantList &b)
{
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

// Rows of `sql` on the connection in use, each as its values.
QList<QVariantList> readRows(const QString &sql, const QVariantMap &params, int columns)
{
    SqlQuery q(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        r.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

// The columns a table has on the connection in use.
QStringList columnsOf(const QString &table)
{
    // Names are lowercased so the copy's and the server's lists can be matched by contains(). A
    // table missing on the connection gives an empty record, and so no columns.
    const QSqlRecord rec = TdmMain::db().record(table);
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i).toLower();
    return out;
}

struct Change {
    QString table;
    QStringList columns;
    QList<int> keyAt;
    QList<QVariantList> upserts; // rows to write as they are
    QStringList removals;        // keys (as keyOf makes them) whose rows go
    bool whole = false;          // every row of the table is in `upserts`: the rest go
};

// Builds a match on every key column, bound by name: {"operno","menuid"} gives "operno=:operno and
// menuid=:menuid".
QString keyCondition(const QStringList &keys)
{
    QStringList c;
    for (const QString &k : keys)
        c << k + QStringLiteral("=:") + k;
    return c.join(QStringLiteral(" and "));
}

// Writes one table's change into the copy (the connection in use), comparing with what it
// holds so unchanged rows are not written again.
void apply(const Change &c, Refreshed &r)
{
    const QString cols = c.columns.join(QStringLiteral(", "));
    QStringList keys;
    for (int i : c.keyAt)
        keys << c.columns[i];
    // What the copy holds of the rows concerned: the whole table for a whole comparison, else
    // only the rows of the changed keys (one goods changed among 100,000 reads one).
    QHash<QString, QVariantList> mine;
    if (c.whole) {
        QList<QVariantList> held = readRows(QStringLiteral("select %1 from %2").arg(cols, c.table), {},
                                            static_cast<int>(c.columns.size()));
        mine.reserve(held.size());
        for (QVariantList &row : held)
            mine.insert(keyOf(row, c.keyAt), std::move(row));
    } else {
        SqlQuery one(QStringLiteral("select %1 from %2 where %3").arg(cols, c.table, keyCondition(keys)));
        auto take = [&](const QVariantList &keyValues) {
            for (qsizetype i = 0; i < keys.size(); ++i)
                one.bind(QLatin1Char(':') + keys[i], keyValues[i]);
            one.exec();
            if (!one.next())
                return;
            QVariantList row;
            for (qsizetype i = 0; i < c.columns.size(); ++i)
                row << one.value(static_cast<int>(i));
            mine.insert(keyOf(row, c.keyAt), row);
        };
        for (const QVariantList &row : c.upserts) {
            QVariantList k;
            for (int i : c.keyAt)
                k << row[i];
            take(k);
        }
        for (const QString &gone : c.removals) // logged tables have one key column
            take({gone.chopped(1)});
    }

    QStringList marks;
    for (const QString &col : c.columns)
        marks << QLatin1Char(':') + col;
    // A changed row is replaced by a delete and an insert, which also covers rows the copy lacks.
    // The statements are prepared once and rebound for each row.
    SqlQuery del(QStringLiteral("delete from %1 where %2").arg(c.table, keyCondition(keys)));
    const bool goods = c.table == QLatin1String("goods");
    const int gidAt = static_cast<int>(c.columns.indexOf(QStringLiteral("gid")));
    SqlQuery delGid(QStringLiteral("delete from goods where gid=:gid and spno<>:spno"));
    SqlQuery ins(QStringLiteral("insert into %1(%2) values(%3)").arg(c.table, cols, marks.join(QStringLiteral(", "))));

    auto removeRow = [&](const QVariantList &row) {
        for (int i : c.keyAt)
            del.bind(QLatin1Char(':') + c.columns[i], row[i]);
        del.exec();
    };
    QSet<QString> seen;
    for (const QVariantList &row : c.upserts) {
        const QString k = keyOf(row, c.keyAt);
        seen.insert(k);
        const auto it = mine.constFind(k);
        // An identical row is skipped but stays marked as seen, so a whole comparison does not
        // remove it afterwards.
        if (it != mine.cend() && sameRow(*it, row))
            continue;
        // The delete uses the copy's own key values, so a key that differs on the server only in
        // letter case is replaced by the server's form.
        if (it != mine.cend())
            removeRow(*it);
        if (goods && gidAt >= 0) // a goods number taken by another goods on the server since
            delGid.bind(QStringLiteral(":gid"), row[gidAt]).bind(QStringLiteral(":spno"), row[c.keyAt[0]]).exec();
        for (qsizetype i = 0; i < c.columns.size(); ++i)
            ins.bind(marks[i], row[i]);
        ins.exec();
        ++r.written;
    }
    // In a whole comparison, every held row the server did not send is removed. From the log, only
    // keys the server no longer has are removed, and not when the same key also came among the
    // upserts.
    if (c.whole) {
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            if (!seen.contains(it.key())) {
                removeRow(*it);
                ++r.removed;
            }
    } else {
        for (const QString &k : c.removals) {
            const auto it = mine.constFind(k);
            if (it != mine.cend() && !seen.contains(k)) {
                removeRow(*it);
                ++r.removed;
            }
        }
    }
}

} // namespace

QString TillId()
{
    const QString id = ReadIniString(QStringLiteral("Till"), QStringLiteral("Id"), QString()).trimmed();
    return id.isEmpty() ? QStringLiteral("T01") : id;
}

QString FilePath(const QString &tillId, QString *why)
{
    // The id becomes part of a file name, so only 1 to 20 letters, digits, '-' or '_' pass. "T01"
    // passes; "T 01" or "../a" is refused, with the reason in `why`.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    if (!plain.match(tillId).hasMatch()) {
        if (why)
            *why = QStringLiteral("收银台编号只能是字母、数字、-或_：%1").arg(tillId);
        return QString();
    }
    // The file sits beside the settings file; id "T01" gives till-T01.db in that folder.
    return QFileInfo(IniFilePath()).absolutePath() + QStringLiteral("/till-") + tillId + QStringLiteral(".db");
}

QStringList Tables()
{
    QStringList out;
    for (const Table &t : tables())
        out << QLatin1String(t.name);
    return out;
}

// Returns an empty string on success and the first failing step's reason otherwise. A missing file
// is first created with the shop schema. Every step after opening is guarded by "if not exists" or
// "if exists", so it can run on each open.
QString Open(const QString &tillId, const QString &connection)
{
    QString why;
    const QString path = FilePath(tillId, &why);
    if (path.isEmpty())
        return why;
    if (!QFileInfo::exists(path) && !Schema::CreateShopDatabase(path, &why))
        return why;
    why = TdmMain::Open(path, connection);
    if (!why.isEmpty())
        return why;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // saleid is unique, so a sale can sit in the outbox only once. Waiting and Refused tell rows
    // apart by whether reason is empty.
    for (const char *st : {"create table if not exists outbox ("
                           " seq integer primary key,"
                           " saleid text not null unique,"
                           " pid integer not null,"
                           " tempno text not null,"
                           " hjje real,"
                           " made text,"
                           " reason text)",
                           "create table if not exists tillmeta (k text primary key, v text)",
                           // The till's file keeps only the sales waiting to be handed over: the
                           // back office's indexes on documents would only slow each sale's write.
                           "drop index if exists ix_djm_type_date", "drop index if exists ix_djm_date",
                           "drop index if exists ix_djm_seller", "drop index if exists ix_djm_member",
                           "drop index if exists ix_djm_psn", "drop index if exists ix_djd_spno",
                           "drop index if exists ix_djsk_skno", "drop index if exists ix_djm_tempno",
                           "drop index if exists ux_djm_type_no"})
        if (!q.exec(QString::fromLatin1(st)))
            return q.lastError().databaseText();
    return QString();
}

// Returns an empty string when no log is needed or the log is made. Servers other than Postgres
// get no log, and an existing tilllog counts as a finished setup, so the steps run once per
// server. The steps run between begin and commit, so a failure rolls the whole setup back.
QString PrepareServer(const QString &serverConnection)
{
    QSqlDatabase d = QSqlDatabase::database(serverConnection, false);
    if (!Dialect::isPostgres(d))
        return QString();
    QSqlQuery q(d);
    if (q.exec(QStringLiteral("select to_regclass('tilllog') is not null")) && q.next() && q.value(0).toBool())
        return QString();
    // The goods trigger fires only on updates of the columns in kGoodsLogged; the member trigger
    // fires on any update.
    const QStringList steps{
        QStringLiteral("begin"),
        QStringLiteral("create table if not exists tilllog (tbl text not null, rowkey text,"
                       " xid xid8 not null default pg_current_xact_id(), made timestamp(0) not null default now())"),
        QStringLiteral("create index if not exists ix_tilllog_xid on tilllog(xid)"),
        // One row per changed key; a key changed to another logs both.
        QStringLiteral(
            "create or replace function tilllog_row() returns trigger language plpgsql as $$ begin"
            " if tg_op <> 'INSERT' then insert into tilllog(tbl, rowkey) values (tg_table_name, to_jsonb(old) ->> tg_argv[0]); end if;"
            " if tg_op <> 'DELETE' and (tg_op = 'INSERT' or (to_jsonb(old) ->> tg_argv[0]) is distinct from (to_jsonb(new) ->> tg_argv[0]))"
            " then insert into tilllog(tbl, rowkey) values (tg_table_name, to_jsonb(new) ->> tg_argv[0]); end if;"
            " return null; end $$"),
        // A table emptied whole (a restore): the tills compare it whole.
        QStringLiteral("create or replace function tilllog_all() returns trigger language plpgsql as $$ begin"
                       " insert into tilllog(tbl, rowkey) values (tg_table_name, null); return null; end $$"),
        QStringLiteral("create trigger tilllog_goods after insert or delete or update of %1 on goods"
                       " for each row execute function tilllog_row('spno')")
            .arg(QLatin1String(kGoodsLogged)),
        QStringLiteral("create trigger tilllog_goods_all after truncate on goods for each statement"
                       " execute function tilllog_all()"),
        QStringLiteral("create trigger tilllog_member after insert or delete or update on member"
                       " for each row execute function tilllog_row('membercode')"),
        QStringLiteral("create trigger tilllog_member_all after truncate on member for each statement"
                       " execute function tilllog_all()"),
        QStringLiteral("commit")};
    for (const QString &st : steps)
        if (!q.exec(st)) {
            const QString why = q.lastError().databaseText();
            q.exec(QStringLiteral("rollback"));
            // Another till made it at the same moment: what matters is that it is there.
            if (q.exec(QStringLiteral("select to_regclass('tilllog') is not null")) && q.next() && q.value(0).toBool())
                return QString();
            return why;
        }
    return QString();
}

// Works in three passes: it reads the copy's state and columns, reads the server's changes in one
// read snapshot, then writes everything into the copy in one transaction. since and refreshed are
// written in that same transaction, so they advance with the rows only when t.commit() is reached.
Refreshed Refresh(const QString &serverConnection, const QString &cacheConnection)
{
    Refreshed r;
    QString since, refreshedAt;
    QHash<QString, QStringList> cacheColumns;
    {
        TdmMain::UseConnection cache(cacheConnection);
        since = meta(QStringLiteral("since"));
        refreshedAt = meta(QStringLiteral("refreshed"));
        for (const Table &t : tables())
            cacheColumns.insert(QLatin1String(t.name), columnsOf(QLatin1String(t.name)));
    }
    const QDateTime last = MyFun::TextToDateTime(refreshedAt);
    // With no valid last refresh, or one kLogDays or more days ago, the logged tables are read
    // whole: a refresh 25 days back gives 25 >= 20.
    const bool tooOld = !last.isValid() || last.daysTo(QDateTime::currentDateTime()) >= kLogDays;

    QList<Change> changes;
    QString nextSince;
    {
        TdmMain::UseConnection server(serverConnection);
        const bool logged = Dialect::isPostgres() &&
                            SqlQuery::scalar(QStringLiteral("select to_regclass('tilllog') is not null")).toBool();
        ReadSnapshot snap;
        if (logged)
            nextSince = SqlQuery::scalar(QStringLiteral("select pg_snapshot_xmin(pg_current_snapshot())::text")).toString();
        for (const Table &t : tables()) {
            const QString name = QLatin1String(t.name);
            const QStringList there = columnsOf(name);
            Change c;
            c.table = name;
            // Only columns present on both sides are moved, in the copy's order, so a column added
            // on one side alone is neither read nor written.
            for (const QString &col : cacheColumns.value(name))
                if (there.contains(col))
                    c.columns << col;
            for (const QString &k : t.keys)
                c.keyAt << static_cast<int>(c.columns.indexOf(k));
            const QString cols = c.columns.join(QStringLiteral(", "));
            const QVariantMap at{{QStringLiteral(":since"), since}, {QStringLiteral(":tbl"), name}};
            // A logged table follows the log only with a stored position, a recent refresh and no
            // truncate marker (a null rowkey) since that position. Otherwise it is read whole, and
            // r.whole records that a large table was.
            const bool followLog =
                t.logged && logged && !since.isEmpty() && !tooOld &&
                !SqlQuery::scalar(QStringLiteral("select 1 from tilllog where tbl=:tbl and rowkey is null"
                                                 " and xid >= cast(:since as xid8) limit 1"),
                                  at)
                     .isValid();
            const int n = static_cast<int>(c.columns.size());
            if (!followLog) {
                c.whole = true;
                r.whole = r.whole || t.logged;
                c.upserts = readRows(QStringLiteral("select %1 from %2").arg(cols, name), {}, n);
            } else {
                const QString key = t.keys.first();
                // The changed rows are those whose key appears in the log since the position, read
                // as they stand now. A key logged several times still gives its row once.
                c.upserts = readRows(QStringLiteral("select %1 from %2 where %3 in (select rowkey from tilllog"
                                                    " where tbl=:tbl and xid >= cast(:since as xid8))")
                                         .arg(cols, name, key),
                                     at, n);
                // Logged keys with no row left on the server are the removals. They are made in
                // keyOf's form so apply can find them in the copy.
                for (const QVariantList &gone :
                     readRows(QStringLiteral("select distinct rowkey from tilllog l where tbl=:tbl and"
                                             " xid >= cast(:since as xid8) and rowkey is not null and"
                                             " not exists (select 1 from %1 x where x.%2 = l.rowkey)")
                                  .arg(name, key),
                              at, 1))
                    c.removals << gone[0].toString().toLower() + QChar(0x1f);
            }
            changes << c;
        }
        snap.commit();
    }
    {
        TdmMain::UseConnection cache(cacheConnection);
        Transaction t;
        for (const Change &c : std::as_const(changes))
            apply(c, r);
        setMeta(QStringLiteral("since"), nextSince);
        setMeta(QStringLiteral("refreshed"), MyFun::DateTimeText(QDateTime::currentDateTime()));
        t.commit();
    }
    return r;
}

QDateTime RefreshedAt(const QString &cacheConnection)
{
    TdmMain::UseConnection cache(cacheConnection);
    return MyFun::TextToDateTime(meta(QStringLiteral("refreshed")));
}

// Reads the connection in use, so the till's connection must be the one selected. Rows come in seq
// order.
QList<OutboxRow> Outbox()
{
    QList<OutboxRow> rows;
    SqlQuery q(QStringLiteral("select seq, saleid, pid, tempno, hjje, made, reason from outbox order by seq"));
    for (q.exec(); q.next();)
        rows << OutboxRow{q.toInt(0), q.toString(1), q.toInt(2), q.toString(3), q.toDouble(4), q.toString(5),
                          q.toString(6)};
    return rows;
}

// Null or empty reason counts as waiting and any text as refused, so Waiting plus Refused is every
// outbox row.
int Waiting()
{
    return static_cast<int>(
        SqlQuery::scalar(QStringLiteral("select count(*) from outbox where coalesce(reason,'')=''")).toLongLong());
}

int Refused()
{
    return static_cast<int>(
        SqlQuery::scalar(QStringLiteral("select count(*) from outbox where coalesce(reason,'')<>''")).toLongLong());
}

namespace {
// Pads the number to six digits: till "T01" and 42 give "T01-离线-000042". From 1000000 on, the
// number simply grows longer.
QString provisional(const QString &tillId, qint64 n)
{
    return QStringLiteral("%1-离线-%2").arg(tillId).arg(n, 6, 10, QLatin1Char('0'));
}
} // namespace

// Only shows the next number without storing it, so repeated calls give the same number. With no
// stored counter, the number is 1.
QString NextProvisionalNo(const QString &tillId)
{
    return provisional(tillId, meta(QStringLiteral("tempno")).toLongLong() + 1);
}

// Stores the new counter before returning, so each call gives the next number. The read and the
// write are one step only inside a caller's transaction.
QString TakeProvisionalNo(const QString &tillId)
{
    const qint64 n = meta(QStringLiteral("tempno")).toLongLong() + 1;
    setMeta(QStringLiteral("tempno"), QString::number(n));
    return provisional(tillId, n);
}

} // namespace TillCache
