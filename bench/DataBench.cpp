/*
 * Times the program's data layer (catalogue, goods picker, member list, receipt saving, document
 * list and purchase summary) against plain SQL on the generated shop. Each side drains its query
 * by reading every column of every row, and the row counts are compared. The receipt bench runs
 * the editor's save and a hand-written save. Afterwards the hand-written receipts and the stock
 * they added are removed, so later benches see only posted documents.
 */
#include "DataBench.h"

#include "DocQuery.h"
#include "DocumentEditor.h"
#include "GoodsData.h"
#include "MainDM.h"
#include "MemberData.h"
#include "PickerData.h"
#include "PurchaseSummary.h"
#include "Sql.h"
#include "Timer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

// Reads every row and column, as a list model filling itself does.
int drain(QSqlQuery q)
{
    // Every value is read, so each side pays for fetching the data and not just for stepping rows.
    // The returned count is what the mismatch checks compare.
    int n = 0;
    const int cols = q.record().count();
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            (void)q.value(c);
        ++n;
    }
    return n;
}

int plain(const QString &sql)
{
    QSqlQuery q(TdmMain::db());
    // Forward-only, so rows are not kept once they have been read.
    q.setForwardOnly(true);
    q.exec(sql);
    return drain(std::move(q));
}

QString goodsCode(int i, int goods)
{
    // Spreads i over 1..goods by multiplying by 7919. With goods = 100000 and i = 1234, this gives
    // 9,772,046 % 100000 + 1 = 72047, so the code is SP072047.
    return QStringLiteral("SP%1").arg(1 + (i * 7919) % goods, 6, 10, QLatin1Char('0'));
}

// A receipt saved the plain way: header, counter, each line, each line posted by hand.
void plainSaveReceipt(const QList<DocumentEditor::LineInput> &lines)
{
    QSqlDatabase db = TdmMain::db();
    // The editor's reads come first. The save then runs in an explicit transaction, with the next
    // pid and number read inside it as max + 1 and the head total taken as the sum of sl × price.
    QSqlQuery q(db);
    // Entering the lines: each goods and its stock are read, as the editor shows them.
    for (const auto &l : lines) {
        q.exec(QStringLiteral("select * from goods where spno='%1'").arg(l.spno));
        q.next();
        q.exec(QStringLiteral("select * from bala where spno='%1'").arg(l.spno));
        q.next();
    }
    q.exec(QStringLiteral("begin"));
    q.exec(QStringLiteral("select max(pid) from djm"));
    q.next();
    // A null max on an empty djm converts to 0, which gives pid 1.
    const qint64 pid = q.value(0).toLongLong() + 1;
    q.exec(QStringLiteral("select maxno from djparams where djtype='101'"));
    q.next();
    const qint64 no = q.value(0).toLongLong() + 1;
    double total = 0;
    for (const auto &l : lines)
        total += l.sl * l.price;
    q.exec(QStringLiteral("insert into djm(pid, djtype, djno, djdate, psn_dj, sellerno, hjje) values(%1, '101', '%2',"
                          " '2026-12-31 00:00:00', 'admin', 'S0001', %3)")
               .arg(pid)
               .arg(no, 6, 10, QLatin1Char('0'))
               .arg(total));
    // Keeps djparams.maxno equal to the last receipt number used.
    q.exec(QStringLiteral("update djparams set maxno=%1 where djtype='101'").arg(no));
    int xh = 0;
    for (const auto &l : lines) {
        q.exec(QStringLiteral("insert into djd(pid, xh, spno, sl, price, je) values(%1, %2, '%3', %4, %5, %6)")
                   .arg(pid)
                   .arg(++xh)
                   .arg(l.spno)
                   .arg(l.sl)
                   .arg(l.price)
                   .arg(l.sl * l.price));
        q.exec(QStringLiteral("select * from bala where spno='%1'").arg(l.spno));
        // A goods without a stock row gets one first, so the update that follows always has a row
        // to change.
        if (!q.next())
            q.exec(QStringLiteral("insert into bala(spno) values('%1')").arg(l.spno));
        q.exec(QStringLiteral("update bala set grsl=coalesce(grsl,0)+%1 where spno='%2'").arg(l.sl).arg(l.spno));
    }
    q.exec(QStringLiteral("commit"));
    // The saved document is shown again with its lines.
    q.exec(QStringLiteral("select d.*, g.spname, g.spmodal, g.spdw, b.* from djd d left join goods g on g.spno=d.spno"
                          " left join bala b on b.spno=d.spno where d.pid=%1 order by d.xh")
               .arg(pid));
    while (q.next())
        ;
}

} // namespace

void RunDataBenches(int goods, int reps)
{
    int ours = 0, base = 0;
    PrintResult({QStringLiteral("Goods catalogue, root category (all goods)"),
                 MedianMs([&] { ours = drain(GoodsData::ListByCategory(QString())); }, reps),
                 MedianMs(
                     [&] {
                         base = plain(QStringLiteral(
                             "select g.*, t.typename, b.brandname from goods g left join goodstype t"
                             " on t.typeno=g.typeno left join brand b on b.brandno=g.brandno order by g.spno"));
                     },
                     reps)});
    if (ours != base)
        std::printf("  MISMATCH: %d vs %d rows\n", ours, base);

    // Typing "SP01234" into the goods picker: one search per key; the picker lists at most
    // the first thousand goods (and learns that there are more from the 1001st).
    const QString typed = goodsCode(1234, goods);
    // Each side runs one search per typed prefix, from the first character to the full code. Only
    // the last search's count is compared.
    PrintResult(
        {QStringLiteral("Goods picker, typing a code (one search per key)"),
         MedianMs(
             [&] {
                 for (int k = 1; k <= typed.size(); ++k)
                     ours = drain(OpenAll(PickerData::GoodsSearch(typed.left(k), 1001)));
             },
             reps),
         MedianMs(
             [&] {
                 for (int k = 1; k <= typed.size(); ++k) {
                     const QString t = typed.left(k);
                     // The typed text is wrapped in % so it matches anywhere in any of the five
                     // fields, and limit 1001 matches the picker's 1001.
                     base = plain(
                         QStringLiteral("select g.*, t.typename, b.brandname from goods g left join goodstype t"
                                        " on t.typeno=g.typeno left join brand b on b.brandno=g.brandno"
                                        " where g.spno like '%%1%' or g.spname like '%%1%' or g.spmodal like '%%1%'"
                                        " or g.barcode like '%%1%' or g.hlpcode like '%%1%' order by g.spno limit 1001")
                             .arg(t));
                 }
             },
             reps)});
    if (ours != base)
        std::printf("  MISMATCH: %d vs %d rows\n", ours, base);

    PrintResult({QStringLiteral("Member list (all members)"),
                 MedianMs([&] { ours = drain(MemberData::List(QString(), QString())); }, reps),
                 MedianMs(
                     [&] {
                         base = plain(QStringLiteral(
                             "select m.*, t.typename, coalesce(m.qcscore,0)+coalesce(m.hjscore,0) from member m"
                             " left join membertype t on t.typeno=m.typeno order by m.membercode"));
                     },
                     reps)});
    if (ours != base)
        std::printf("  MISMATCH: %d vs %d rows\n", ours, base);

    QList<DocumentEditor::LineInput> lines;
    // Fifty lines on the goods codes for i + 77, with quantities 1..9 and prices from 2.50 to
    // 51.50.
    for (int i = 0; i < 50; ++i)
        lines.append({goodsCode(i + 77, goods), double(1 + i % 9), 2.5 + i});
    QString why;
    qint64 plainFrom = 0;
    // Both sides save once per repetition, so each repetition adds another receipt.
    PrintResult({QStringLiteral("Save a 50-line purchase receipt"),
                 MedianMs(
                     [&] {
                         if (!DocumentEditor::SaveNew(Session{QStringLiteral("001"), QStringLiteral("admin")},
                                                      QStringLiteral("101"), QStringLiteral("S0001"), lines, &why))
                             std::printf("  FAILED: %s\n", qPrintable(why));
                     },
                     reps),
                 MedianMs(
                     [&] {
                         // Set only before the first plain save, so every plain receipt has pid >=
                         // plainFrom. The braced list runs the editor's saves first.
                         if (!plainFrom)
                             plainFrom = SqlQuery::scalar(QStringLiteral("select max(pid) from djm")).toLongLong() + 1;
                         plainSaveReceipt(lines);
                     },
                     reps)});
    // The plain receipts bypassed the month rows: they go again, with what they added to
    // stock, so that the later checks compare a shop that posting kept.
    {
        // The undo runs in one transaction: grsl comes first because it needs the lines, then the
        // lines, then the heads. Receipts saved by the editor are kept.
        Transaction t;
        const QVariantMap from{{QStringLiteral(":p"), plainFrom}};
        // Each goods on the plain receipts loses the sum of its quantities across them; other bala
        // rows are left alone.
        SqlQuery::run(QStringLiteral("update bala set grsl=grsl-(select sum(d.sl) from djd d where d.pid>=:p"
                                     " and d.spno=bala.spno) where spno in (select d.spno from djd d where d.pid>=:p)"),
                      from);
        SqlQuery::run(QStringLiteral("delete from djd where pid>=:p"), from);
        SqlQuery::run(QStringLiteral("delete from djm where pid>=:p"), from);
        t.commit();
    }

    DocQuery::Filter f;
    f.djtype = QStringLiteral("101");
    f.sdt = QDate(2026, 6, 1);
    f.edt = QDate(2026, 6, 30);
    PrintResult({QStringLiteral("Purchase document list, one month"),
                 MedianMs([&] { ours = drain(DocQuery::HeadersSql(f).open()); }, reps),
                 MedianMs(
                     [&] {
                         base = plain(QStringLiteral("select * from djm m left join seller s on s.sellerno=m.sellerno"
                                                     " where m.djtype='101' and m.djdate between '2026-06-01 00:00:00'"
                                                     " and '2026-06-30 23:59:59' order by m.djdate desc"));
                     },
                     reps)});
    if (ours != base)
        std::printf("  MISMATCH: %d vs %d rows\n", ours, base);

    PrintResult(
        {QStringLiteral("Purchase summary, one year"),
         MedianMs(
             [&] {
                 // The year's purchases with an empty third argument, compared with per-goods sums
                 // of type 101 lines.
                 ours = drain(PurchaseSummary::SummarySql(QDate(2026, 1, 1), QDate(2026, 12, 31), QString()).open());
             },
             reps),
         MedianMs(
             [&] {
                 base =
                     plain(QStringLiteral("select d.spno, g.spname, g.spmodal, g.spdw, sum(d.sl), sum(d.je)"
                                          " from djm m, djd d, goods g where m.pid=d.pid and g.spno=d.spno"
                                          " and m.djtype='101' and m.djdate between '2026-01-01 00:00:00'"
                                          " and '2026-12-31 23:59:59' group by d.spno, g.spname, g.spmodal, g.spdw"));
             },
             reps)});
    if (ours != base)
        std::printf("  MISMATCH: %d vs %d rows\n", ours, base);
}
