#include "ShopCopy.h"

#include "Dialect.h"
#include "MainDM.h"
#include "Schema.h"
#include "Sql.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

const QString kFrom = QStringLiteral("jxc-copy-from");
const QString kTo = QStringLiteral("jxc-copy-to");

// The tables of the schema, in the order they are created.
QStringList schemaTables()
{
    QStringList tables;
    const QRegularExpression re(QStringLiteral("^create table (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &st : Schema::Statements(QStringLiteral("schema.sql"))) {
        const QRegularExpressionMatch m = re.match(st);
        if (m.hasMatch())
            tables << m.captured(1);
    }
    return tables;
}

// A date as both engines keep it: a server's timestamp as a file's text, a day alone at its
// midnight, an empty date as none (a server keeps no empty timestamp).
QVariant dateValue(const QVariant &stored, bool dateColumn)
{
    const QVariant v = Dialect::readValue(stored);
    if (!dateColumn || v.isNull())
        return v;
    const QString t = v.toString();
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return t.size() == 10 ? QVariant(t + QStringLiteral(" 00:00:00")) : v;
}

// A value as both engines give it alike: numbers as numbers (a server's numeric text "8.50"
// and a file's real 8.5), text as text, empty as \N.
QString text(const QVariant &stored, bool numberColumn, bool dateColumn)
{
    const QVariant v = dateValue(stored, dateColumn);
    if (v.isNull())
        return QStringLiteral("\\N");
    const int type = v.typeId();
    const bool number = numberColumn || type == QMetaType::Double || type == QMetaType::LongLong ||
                        type == QMetaType::Int || type == QMetaType::ULongLong;
    bool ok = false;
    const double d = number ? v.toString().toDouble(&ok) : 0.0;
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

void close(const QString &connection)
{
    if (!QSqlDatabase::contains(connection))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(connection, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

namespace ShopCopy {

// Every table into the open target in one transaction, each checked before it commits; the
// failure in the shop's words (nothing of the copy kept), else empty.
static QString copyTables(QStringList &checked, const std::function<void(const QString &)> &progress,
                          const std::function<void(const QSqlDatabase &)> &beforeCheck)
{
    const QStringList tables = schemaTables();
    QSqlDatabase target = QSqlDatabase::database(kTo, false);
    QSqlQuery w(target);
    if (!w.exec(Dialect::beginWrite(target)))
        return QStringLiteral("复制失败(%1)").arg(w.lastError().databaseText());
    auto rollback = [&](const QString &msg) {
        w.exec(QStringLiteral("rollback"));
        return QStringLiteral("复制失败(%1)").arg(msg);
    };
    for (const QString &table : tables) {
        if (progress)
            progress(table);
        // The new shop's first rows give way to the source's.
        if (!w.exec(Dialect::emptyTable(target, table)))
            return rollback(w.lastError().databaseText());
        // Streamed row by row: nothing else runs on the source meanwhile.
        QSqlQuery r(QSqlDatabase::database(kFrom, false));
        r.setForwardOnly(true);
        if (!r.exec(QStringLiteral("select * from ") + table))
            return rollback(r.lastError().databaseText());
        const QSqlRecord targetColumns = target.record(table);
        QStringList names;
        QList<int> sourceIndex;
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i) {
            if (targetColumns.indexOf(rec.fieldName(i)) < 0)
                continue; // a column the new shop does not keep
            names << rec.fieldName(i);
            sourceIndex << i;
        }
        QStringList marks;
        QList<bool> dates;
        for (const QString &name : std::as_const(names)) {
            marks << QStringLiteral("?");
            dates << Dialect::isDateColumn(name);
        }
        // Rows go in many to a statement (a server answers each statement in a round trip of
        // its own); the last few one by one.
        const int columns = int(names.size());
        const int batch = std::clamp(20000 / std::max(1, columns), 1, 500);
        auto prepare = [&](QSqlQuery &q, int rows) {
            const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            return q.prepare(
                QStringLiteral("insert into %1(%2) values %3")
                    .arg(table, names.join(QStringLiteral(", ")), QStringList(rows, row).join(QStringLiteral(", "))));
        };
        QSqlQuery many(target), one(target);
        if (!prepare(many, batch) || !prepare(one, 1))
            return rollback((many.lastError().isValid() ? many : one).lastError().databaseText());
        QVariantList pending;
        pending.reserve(batch * columns);
        auto write = [&](QSqlQuery &q, qsizetype from, int rows) {
            for (int i = 0; i < rows * columns; ++i)
                q.bindValue(i, pending[from + i]);
            return q.exec();
        };
        while (r.next()) {
            for (qsizetype i = 0; i < sourceIndex.size(); ++i)
                pending << dateValue(r.value(sourceIndex[i]), dates[i]);
            if (pending.size() == qsizetype(batch) * columns) {
                if (!write(many, 0, batch))
                    return rollback(QStringLiteral("%1: %2").arg(table, many.lastError().databaseText()));
                pending.clear();
            }
        }
        for (qsizetype at = 0; at < pending.size(); at += columns)
            if (!write(one, at, 1))
                return rollback(QStringLiteral("%1: %2").arg(table, one.lastError().databaseText()));
    }
    // Ids the target numbers itself continue after the copied ones.
    QStringList level;
    try {
        level = Dialect::levelIdCounters(target);
    } catch (const DbError &e) {
        return rollback(e.message());
    }
    for (const QString &sql : std::as_const(level))
        if (!w.exec(sql))
            return rollback(w.lastError().databaseText());
    if (beforeCheck)
        beforeCheck(target);

    // Checked table by table before anything is kept: the same rows on both sides, or none.
    for (const QString &table : tables) {
        qint64 a = 0, b = 0;
        const QString sa = TableChecksum(kFrom, table, &a);
        const QString sb = TableChecksum(kTo, table, &b);
        if (sa.isEmpty() || a != b || sa != sb) {
            w.exec(QStringLiteral("rollback"));
            checked.clear();
            return QStringLiteral("复制后核对不符：%1（源 %2 行，目标 %3 行）").arg(table).arg(a).arg(b);
        }
        checked << QStringLiteral("%1 %2 行 校验 %3").arg(table).arg(a).arg(sa.left(12));
    }
    if (!w.exec(QStringLiteral("commit"))) {
        checked.clear();
        return rollback(w.lastError().databaseText());
    }
    // A server plans its statements from its statistics: gathered now for the copied rows,
    // not when its autovacuum comes by.
    if (const QString gather = Dialect::afterBulkLoad(target); !gather.isEmpty())
        w.exec(gather); // the copy is kept all the same; the server gathers them later itself
    return QString();
}

QString TableChecksum(const QString &connection, const QString &table, qint64 *rows)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from ") + table))
        return QString();
    // Each row's digest, not its text: a table of a million lines is held in 32 MB. Sorted, so
    // the engines' row orders do not count.
    std::vector<std::array<char, 32>> digests;
    // Columns by name, so an engine's column order does not count.
    const QSqlRecord columns = q.record();
    QStringList names;
    QList<bool> numeric, dates;
    for (int i = 0; i < columns.count(); ++i) {
        names << columns.fieldName(i).toLower();
        dates << Dialect::isDateColumn(names.last());
        const int t = columns.field(i).metaType().id();
        numeric << (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong);
    }
    QList<int> order(columns.count());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
    QCryptographicHash row(QCryptographicHash::Sha256);
    while (q.next()) {
        QStringList cells;
        for (int i : std::as_const(order))
            cells << names[i] + QLatin1Char('=') + text(q.value(i), numeric[i], dates[i]);
        row.reset();
        row.addData(cells.join(QLatin1Char('\t')).toUtf8());
        const QByteArray d = row.result();
        std::array<char, 32> digest;
        std::copy_n(d.constData(), digest.size(), digest.begin());
        digests.push_back(digest);
    }
    std::sort(digests.begin(), digests.end());
    if (rows)
        *rows = qint64(digests.size());
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto &d : digests)
        h.addData(QByteArrayView(d.data(), qsizetype(d.size())));
    return QString::fromLatin1(h.result().toHex());
}

std::function<void(const QString &)> PercentProgress(const std::function<void(int)> &progress, int from, int span)
{
    if (!progress)
        return {};
    const int tables = std::max(1, int(schemaTables().size()));
    return
        [progress, from, span, tables, done = 0](const QString &) mutable { progress(from + ++done * span / tables); };
}

Result Copy(const QString &from, const QString &to, const std::function<void(const QString &)> &progress, Target target,
            const std::function<void(const QSqlDatabase &)> &beforeCheck)
{
    Result res;
    auto fail = [&](const QString &why) {
        close(kFrom);
        close(kTo);
        res.ok = false;
        res.message = why;
        return res;
    };
    QString why = TdmMain::Open(from, kFrom, TdmMain::Access::ReadOnly);
    if (!why.isEmpty())
        return fail(QStringLiteral("打开源数据库失败(%1)").arg(why));
    // The source may go on taking sales meanwhile: every table is read in the same snapshot.
    {
        const QSqlDatabase source = QSqlDatabase::database(kFrom, false);
        QSqlQuery snapshot(source);
        if (!snapshot.exec(Dialect::beginSnapshot(source)))
            return fail(QStringLiteral("打开源数据库失败(%1)").arg(snapshot.lastError().databaseText()));
    }
    // The target: a new shop, or one that holds nothing of a shop's own yet, or (restoring)
    // the shop whose rows are replaced.
    if (target == Target::Replace) {
        why = TdmMain::Open(to, kTo);
        if (!why.isEmpty())
            return fail(QStringLiteral("打开目标数据库失败(%1)").arg(why));
    } else if (!TdmMain::Open(to, kTo).isEmpty()) {
        close(kTo);
        if (!Schema::CreateShopDatabase(to, &why))
            return fail(QStringLiteral("创建目标数据库失败(%1)").arg(why));
        why = TdmMain::Open(to, kTo);
        if (!why.isEmpty())
            return fail(QStringLiteral("打开目标数据库失败(%1)").arg(why));
    } else {
        QSqlQuery q(QSqlDatabase::database(kTo, false));
        for (const char *t : {"goods", "member", "seller", "djm", "djm2", "djm3"}) {
            if (!q.exec(QStringLiteral("select count(*) from ") + QLatin1String(t)) || !q.next() ||
                q.value(0).toLongLong() > 0)
                return fail(QStringLiteral("目标数据库已有数据，不会覆盖：%1").arg(to));
        }
    }

    why = copyTables(res.checked, progress, beforeCheck);
    if (!why.isEmpty())
        return fail(why);
    close(kFrom);
    close(kTo);
    res.ok = true;
    return res;
}

} // namespace ShopCopy
