/*
 * Fills a new shop database with a fixed-seed synthetic dataset, all inside one transaction. It
 * writes a three-level category tree, brands, vendor types and vendors, member types and members,
 * and goods with their cost prices, then adds documents until exactly size.lines lines exist. A
 * small Inserter keeps one statement per table and binds each row's values by position, so every
 * values list must follow its statement's column order. Every code is built by code(), so line,
 * head and master codes agree. After the commit, stock is reorganised and planner statistics are
 * refreshed.
 */
#include "BigShop.h"

#include "CbFun.h"
#include "DocTypes.h"
#include "MyFun.h"
#include "Sql.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// A goods name is two of these words drawn at random, followed by i % 97, so the same pair can
// recur with different numbers.
const QStringList kWords = {"可口",   "可乐",   "百事",   "雪碧",   "矿泉水", "牛奶",   "酸奶", "面包",
                            "饼干",   "薯片",   "方便面", "火腿肠", "大米",   "食用油", "酱油", "香醋",
                            "洗发水", "沐浴露", "牙膏",   "毛巾",   "纸巾",   "洗衣液", "电池", "啤酒",
                            "绿茶",   "红茶",   "咖啡",   "巧克力", "糖果",   "瓜子",   "花生"};
// Units are assigned by i % 8, not at random, so the same unit recurs every eighth goods.
const QStringList kUnits = {"瓶", "袋", "盒", "包", "个", "箱", "支", "桶"};

// One statement object is reused for every row of a table; only the bound values change between
// rows.
class Inserter {
public:
    explicit Inserter(const QString &sql) : m_q(sql) {}
    // Binds values to positions 0..size-1, which must match the ? placeholders in order, then
    // executes once.
    void row(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.raw().bindValue(i, values.at(i));
        m_q.exec();
    }

private:
    SqlQuery m_q;
};

// Joins the prefix to MyFun::PadNumber(n, width). Both masters and document lines build their
// codes here, so code("SP", g, 6) on a line equals the spno written for goods g.
QString code(const char *prefix, int n, int width)
{
    return QLatin1String(prefix) + MyFun::PadNumber(n, width);
}

} // namespace

QString GenerateBigShop(const BigShopSize &size)
{
    // A fixed seed makes the same BigShopSize produce the same names, prices and documents on
    // every run.
    QRandomGenerator rnd(20261213);
    // Everything up to t.commit() is one transaction; the stock reorganisation and analyze run
    // after it.
    Transaction t;

    Inserter type(QStringLiteral("insert into goodstype(typeno, typename) values(?, ?)"));
    QStringList leafTypes;
    // Ten top classes, ten middle classes under each and ten leaves under each middle class give
    // 1110 rows, 1000 of them leaves. Codes grow by two digits per level, so a leaf code begins
    // with its parents' codes.
    for (int a = 1; a <= 10; ++a) {
        const QString l1 = MyFun::PadNumber(a, 2);
        type.row({l1, QStringLiteral("大类%1").arg(a)});
        for (int b = 1; b <= 10; ++b) {
            const QString l2 = l1 + MyFun::PadNumber(b, 2);
            type.row({l2, QStringLiteral("中类%1-%2").arg(a).arg(b)});
            for (int c = 1; c <= 10; ++c) {
                const QString l3 = l2 + MyFun::PadNumber(c, 2);
                type.row({l3, QStringLiteral("小类%1-%2-%3").arg(a).arg(b).arg(c)});
                // Only leaf codes are kept, because goods are attached to leaves alone.
                leafTypes << l3;
            }
        }
    }
    Inserter brand(QStringLiteral("insert into brand(brandno, brandname) values(?, ?)"));
    for (int i = 1; i <= 200; ++i)
        brand.row({code("B", i, 3), QStringLiteral("品牌%1").arg(i)});
    Inserter sellertype(QStringLiteral("insert into sellertype(typeno, typename) values(?, ?)"));
    for (int i = 1; i <= 5; ++i)
        sellertype.row({MyFun::PadNumber(i, 2), QStringLiteral("厂商类%1").arg(i)});
    Inserter seller(QStringLiteral("insert into seller(sellerno, sellername, hlpcode, typeno) values(?, ?, ?, ?)"));
    // Vendor i gets type number 1 + i % 5, which always names one of the five types written just
    // above.
    for (int i = 1; i <= 500; ++i)
        seller.row(
            {code("S", i, 4), QStringLiteral("供应商%1").arg(i), code("GYS", i, 4), MyFun::PadNumber(1 + i % 5, 2)});
    // This insert has no column list, so the six values must follow the table's own column order.
    Inserter mtype(QStringLiteral("insert into membertype values(?, ?, ?, ?, ?, ?)"));
    mtype.row({"01", "普通会员", 1.0, "ZK", 1.0, "JE"});
    mtype.row({"02", "银卡会员", 0.95, "ZK", 1.0, "JE"});
    mtype.row({"03", "金卡会员", 1.0, "VIP", 10.0, "SP"});
    Inserter member(QStringLiteral("insert into member(membercode, membername, typeno, sex, phone, createdate, qcscore,"
                                   " hjscore, hjje, state) values(?, ?, ?, ?, ?, ?, ?, 0, 0, '正常')"));
    // Member i gets type 1 + i % 3, always one of the three rows above. The phone is 139 followed
    // by i padded to eight digits, so member 42 gets 13900000042. The opening score is i % 50.
    for (int i = 1; i <= size.members; ++i)
        member.row({code("VIP", i, 6), QStringLiteral("会员%1").arg(i), MyFun::PadNumber(1 + i % 3, 2),
                    i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                    QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("2025-06-01 00:00:00"),
                    double(i % 50)});

    Inserter goods(QStringLiteral("insert into goods(spno, spname, spmodal, spdw, hlpcode, barcode, typeno, brandno,"
                                  " inprice, xsprice, lsprice, vipprice, score) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Indexed by goods number from 1, so slot 0 is unused. The document loop reads goods g's cost
    // from here instead of querying goods.
    QVector<double> cost(size.goods + 1);
    for (int i = 1; i <= size.goods; ++i) {
        const QString name =
            kWords.at(rnd.bounded(kWords.size())) + kWords.at(rnd.bounded(kWords.size())) + QString::number(i % 97);
        // bounded(20000) gives 0..19999 hundredths, so cost prices run from 1.00 to 200.99.
        const double in = MyFun::RoundMoney(2, 1 + rnd.bounded(20000) / 100.0);
        cost[i] = in;
        // Wholesale, retail and member prices are cost × 1.15, × 1.3 and × 1.2. Category
        // leafTypes[i % 1000] and brand 1 + i % 200 always exist. Goods 1 gets the barcode
        // 6910000000007.
        goods.row({code("SP", i, 6), name, QStringLiteral("%1g").arg(50 + i % 950), kUnits.at(i % kUnits.size()),
                   QStringLiteral("HC%1").arg(i),
                   QStringLiteral("69%1").arg(qint64(10000000000LL) + i * 7, 11, 10, QLatin1Char('0')),
                   leafTypes.at(i % leafTypes.size()), code("B", 1 + i % 200, 3), in, MyFun::RoundMoney(2, in * 1.15),
                   MyFun::RoundMoney(2, in * 1.3), MyFun::RoundMoney(2, in * 1.2), double(i % 3)});
    }

    // One year of documents: receipts of ~20 lines, stocktakes of ~50, retail sales of ~5.
    Inserter head(QStringLiteral("insert into djm(pid, djtype, djno, djdate, psn_dj, sellerno, mm, hjje, skje, zlje,"
                                 " membercode, score) values(?,?,?,?,?,?,?,?,?,?,?,?)"));
    Inserter line(QStringLiteral(
        "insert into djd(pid, xh, spno, sl, price, je, price1, zkd, opertype) values(?,?,?,?,?,?,?,?,?)"));
    Inserter pay(QStringLiteral("insert into djsk(pid, xh, skno, skname, skje) values(?, 1, 'CASH', '现金', ?)"));
    const QDate start(2026, 1, 1);
    qint64 pid = 0;
    int counters[3] = {0, 0, 0};
    int written = 0;
    int docs = 0;
    while (written < size.lines) {
        // Out of 100 draws, 0–3 make a purchase receipt (4%), 4 makes a stocktake (1%) and 5–99
        // make a retail sale (95%).
        const int kind = rnd.bounded(100);
        const QString djtype = kind < 4 ? DocTypes::Purchase : kind < 5 ? DocTypes::Stocktake : DocTypes::Retail;
        const bool receipt = djtype == DocTypes::Purchase, stocktake = djtype == DocTypes::Stocktake;
        const bool retail = djtype == DocTypes::Retail;
        // The qMin trims the last document so that written ends exactly at size.lines.
        const int n = qMin(size.lines - written, receipt ? 10 + rnd.bounded(21) : stocktake ? 50 : 1 + rnd.bounded(9));
        // Each type has its own counter slot: receipt 0, retail 1, stocktake 2. This matches the
        // order of the types array used when djparams is updated.
        const int c = receipt ? 0 : retail ? 1 : 2;
        ++pid;
        // The day follows progress through lines, not documents. With 1,000,000 lines and written
        // = 500,000, the offset is 182 days, which gives 2026-07-02. The qint64 keeps written *
        // 365 from overflowing int for large sizes. Times fall between 08:00:00 and 20:59:59.
        const QDateTime when(start.addDays(int(qint64(written) * 365 / size.lines)),
                             QTime(8 + rnd.bounded(13), rnd.bounded(60), rnd.bounded(60)));
        double total = 0;
        for (int x = 1; x <= n; ++x) {
            const int g = 1 + rnd.bounded(size.goods);
            // Stocktake quantities run from -2 to 2 and include zero; receipt quantities run
            // 10..99 and sale quantities 1..3.
            const double sl = stocktake ? double(rnd.bounded(5) - 2)
                              : receipt ? double(10 + rnd.bounded(90))
                                        : 1.0 + rnd.bounded(3);
            // Sales use cost × 1.3, the same as the goods' retail price. Receipts and stocktakes
            // carry the cost itself.
            const double price = retail ? MyFun::RoundMoney(2, cost[g] * 1.3) : cost[g];
            const double je = MyFun::RoundMoney(2, sl * price);
            total += je;
            line.row({pid, x, code("SP", g, 6), sl, price, je, price, 1.0,
                      retail ? QVariant(QStringLiteral("销售")) : QVariant()});
        }
        // Each line is rounded, and then the sum is rounded again, so hjje matches the line
        // amounts to the cent.
        total = MyFun::RoundMoney(2, total);
        // Only receipts name a vendor (one of the 500), and only sales get paid and change
        // amounts. About one sale in three names a random member.
        head.row({pid, djtype, MyFun::PadNumber(++counters[c], 6), MyFun::DateTimeText(when), QStringLiteral("admin"),
                  receipt ? QVariant(code("S", 1 + rnd.bounded(500), 4)) : QVariant(), QVariant(), total,
                  retail ? QVariant(total) : QVariant(), retail ? QVariant(0.0) : QVariant(),
                  retail && rnd.bounded(3) == 0 ? QVariant(code("VIP", 1 + rnd.bounded(size.members), 6)) : QVariant(),
                  QVariant()});
        // Each sale is paid in full in cash, as a single payment row.
        if (retail)
            pay.row({pid, total});
        written += n;
        ++docs;
    }
    // Numbers are drawn per type, so (djtype, djno) stays unique.
    const QString types[3] = {DocTypes::Purchase, DocTypes::Retail, DocTypes::Stocktake};
    // Only existing djparams rows are updated. They then hold the last generated number of each
    // type, so later documents are numbered after it.
    for (int k = 0; k < 3; ++k)
        SqlQuery::run(QStringLiteral("update djparams set maxno=:n where djtype=:t"),
                      {{QStringLiteral(":n"), counters[k]}, {QStringLiteral(":t"), types[k]}});
    t.commit();
    CbFun::ReorganiseStock();
    // Refreshes the database's statistics for the query planner after the bulk load.
    SqlQuery::run(QStringLiteral("analyze"));
    return QStringLiteral("%1 goods, %2 members, %3 documents, %4 lines")
        .arg(size.goods)
        .arg(size.members)
        .arg(docs)
        .arg(written);
}
