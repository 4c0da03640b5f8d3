#include "CbFun.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "Dialect.h"
#include "DocTypes.h"
#include "Sql.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QStringList>

namespace CbFun {

namespace {

// The sums per stock column of rows shaped as the month rows (djtype, sl), as a select list
// (the type of each column bound as :t_<column>).
struct StockSums {
    QStringList columns, sums;
    QVariantMap types;
};

StockSums stockSums()
{
    StockSums s;
    for (const DocTypes::StockColumn &c : DocTypes::StockColumns()) {
        const QString type = QStringLiteral(":t_") + c.column;
        s.types.insert(type, c.djtype);
        s.columns << c.column;
        s.sums << QStringLiteral(" sum(case when djtype=%1 then sl else 0 end) as %2").arg(type, c.column);
    }
    return s;
}

} // namespace

void RecountBala()
{
    DBFun::RequireTransaction(QStringLiteral("RecountBala"));
    // From the month rows, which hold the lines' sums per goods and type: the sum per goods
    // and stock column.
    const StockSums s = stockSums();
    QStringList zero, set;
    for (const QString &c : s.columns) {
        zero << QStringLiteral("%1=0").arg(c);
        set << QStringLiteral("%1=s.%1").arg(c);
    }
    SqlQuery::run(QStringLiteral("update bala set ") + zero.join(QStringLiteral(", ")));
    SqlQuery::run(QStringLiteral("with s as (select spno,%1 from balm group by spno)"
                                 " update bala set %2 from s where bala.spno=s.spno")
                      .arg(s.sums.join(QLatin1Char(',')), set.join(QStringLiteral(", "))),
                  s.types);
}

// The short write of the reorganisation: the stock rows and the month rows get what the snapshot
// found they lack (rs_fix, rs_month); the number of stock rows added.
static int writeReorganisation(const QString &columns, const QStringList &blank, const QStringList &fix,
                               const QStringList &differs)
{
    Transaction t;
    // Every goods used on a live document gets a stock row.
    const int added =
        SqlQuery::run(QStringLiteral("insert into bala(spno, qcsl, qcje, %1) select r.spno, 0, 0, %2 from rs_fix r"
                                     " where not exists (select 1 from bala b where b.spno=r.spno)")
                          .arg(columns, blank.join(QStringLiteral(", "))));
    SqlQuery::run(QStringLiteral("update bala set %1 from rs_fix r where bala.spno=r.spno and (%2)")
                      .arg(fix.join(QStringLiteral(", ")), differs.join(QStringLiteral(" or "))));
    // The month rows: what each lacks, found in the snapshot, added the same way.
    SqlQuery::run(QStringLiteral("insert into balm(spno, ym, djtype, cnt, sl, je, cbje)"
                                 " select spno, ym, djtype, cnt, sl, je, cbje from rs_month r where true"
                                 " on conflict (spno, ym, djtype) do update set cnt=balm.cnt+excluded.cnt,"
                                 " sl=balm.sl+excluded.sl, je=balm.je+excluded.je, cbje=balm.cbje+excluded.cbje"));
    SqlQuery::run(QStringLiteral("delete from balm where cnt=0 and exists (select 1 from rs_month r"
                                 " where r.spno=balm.spno and r.ym=balm.ym and r.djtype=balm.djtype)"));
    // Receipts stored before purchase lines carried their unit cost get it now, so that
    // first-in-first-out costing prices their layers at what was paid.
    SqlQuery::run(QStringLiteral("update djd set inprice=price where inprice is null"
                                 " and pid in (select m.pid from djm m where m.djtype=:t)"),
                  {{QStringLiteral(":t"), DocTypes::Purchase}});
    t.commit();
    return added;
}

namespace {

// A table of open slots from a 64-bit hash to a number, probed in one run of memory: a look-up
// per line of the shop stays a probe or two where a node table would chase several pointers.
class Slots {
public:
    // Spreads every bit of a key over the bits a slot is chosen by.
    static quint64 mix(quint64 k)
    {
        k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ull;
        k = (k ^ (k >> 27)) * 0x94D049BB133111EBull;
        return k ^ (k >> 31);
    }
    // The number stored under `hash` for which `same(number)` holds, or -1.
    template <class Same>
    int find(quint64 hash, Same same) const
    {
        if (m_slots.empty())
            return -1;
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.number == 0)
                return -1;
            if (slot.hash == hash && same(int(slot.number - 1)))
                return int(slot.number - 1);
        }
    }
    // Files `number` under `hash` (not there yet).
    void add(quint64 hash, int number)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        put({hash, quint32(number + 1)});
        ++m_count;
    }

private:
    struct Slot {
        quint64 hash;
        quint32 number; // number + 1; 0: an empty slot
    };
    void put(const Slot &slot)
    {
        size_t at = slot.hash & m_mask;
        while (m_slots[at].number != 0)
            at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
    void grow()
    {
        const std::vector<Slot> old = std::move(m_slots);
        const size_t size = std::max<size_t>(1024, old.size() * 2);
        m_slots.assign(size, Slot{0, 0});
        m_mask = size - 1;
        for (const Slot &slot : old)
            if (slot.number != 0)
                put(slot);
    }

    std::vector<Slot> m_slots; // hash and number side by side: one fetch of memory a probe
    size_t m_mask = 0, m_count = 0;
};

// Texts seen in the lines (codes, months, types), each once, as small numbers. Codes and types
// are keyed with their ASCII letters without case, as those columns compare.
class Names {
public:
    explicit Names(bool fold) : m_fold(fold) {}
    // The number of `text`, given one when new.
    int add(QByteArrayView text)
    {
        // The lines of one document share its month and type: the text of the line before
        // is asked first, byte for byte.
        if (m_last >= 0 && bytes(m_last) == text)
            return m_last;
        const quint64 h = hashOf(text);
        int n = find(text, h);
        if (n < 0) {
            n = size();
            m_texts.append(text);
            m_ends.push_back(quint32(m_texts.size()));
            m_slots.add(h, n);
        }
        m_last = n;
        return n;
    }
    // -1 when the lines never had it.
    int find(QByteArrayView text) const { return find(text, hashOf(text)); }
    // As first read.
    QString text(int n) const { return QString::fromUtf8(bytes(n)); }
    int size() const { return int(m_ends.size()); }

private:
    char key(char c) const { return m_fold && c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
    quint64 hashOf(QByteArrayView text) const
    {
        quint64 h = 14695981039346656037ull; // FNV-1a
        for (const char c : text)
            h = (h ^ quint8(key(c))) * 1099511628211ull;
        return Slots::mix(h);
    }
    QByteArrayView bytes(int n) const
    {
        const quint32 start = n == 0 ? 0 : m_ends[size_t(n - 1)];
        return QByteArrayView(m_texts.constData() + start, m_ends[size_t(n)] - start);
    }
    int find(QByteArrayView text, quint64 h) const
    {
        return m_slots.find(h, [&](int n) {
            const QByteArrayView b = bytes(n);
            if (b.size() != text.size())
                return false;
            for (qsizetype i = 0; i < b.size(); ++i)
                if (key(b[i]) != key(text[i]))
                    return false;
            return true;
        });
    }

    bool m_fold;
    int m_last = -1; // the number last asked for
    Slots m_slots;
    QByteArray m_texts;          // every text as first read, one after another
    std::vector<quint32> m_ends; // where each ends in m_texts
};

// The lines of one goods, one month and one type summed, as its month row should hold them.
struct MonthSum {
    int goods, ym, type;
    qint64 cnt = 0;
    double sl = 0, je = 0, cbje = 0;
    bool inBalm = false;
};

// Every line of the shop summed per goods, month and type, and per goods and stock column.
struct LineSums {
    Names codes{true}, months{false}, types{true};
    std::vector<MonthSum> months_;
    Slots monthAt;             // by goods, month and type
    std::vector<int> columnOf; // the stock column each type feeds (-1: none)
    size_t stockColumns = 0;
    std::vector<double> stock; // by goods, then stock column: the sum of the lines' quantities
    std::vector<bool> hasStockRow;

    static quint64 keyOf(int goods, int ym, int type)
    {
        return Slots::mix((quint64(quint32(goods)) << 32) | (quint64(quint16(ym)) << 16) | quint16(type));
    }
    MonthSum *find(int goods, int ym, int type)
    {
        const int at = monthAt.find(keyOf(goods, ym, type), [&](int n) {
            const MonthSum &m = months_[size_t(n)];
            return m.goods == goods && m.ym == ym && m.type == type;
        });
        return at < 0 ? nullptr : &months_[size_t(at)];
    }
};

LineSums readLineSums()
{
    LineSums s;
    const QList<DocTypes::StockColumn> &columns = DocTypes::StockColumns();
    s.stockColumns = size_t(columns.size());
    // A file hands its lines over faster than it groups them: they are summed here.
    RowReader lines(QStringLiteral("select d.spno, coalesce(%1,''), m.djtype, 1, d.sl, d.je, d.cbje"
                                   " from djm m cross join djd d on m.pid=d.pid"
                                   " where d.spno is not null and m.djtype is not null")
                        .arg(Dialect::monthOf(QStringLiteral("m.djdate"), false)));
    lines.exec();
    while (lines.next()) {
        const int goods = s.codes.add(lines.utf8(0));
        if (size_t(goods) == s.hasStockRow.size()) {
            s.hasStockRow.push_back(false);
            s.stock.resize(s.stock.size() + s.stockColumns, 0.0);
        }
        const int ym = s.months.add(lines.utf8(1)), type = s.types.add(lines.utf8(2));
        if (size_t(type) == s.columnOf.size()) {
            s.columnOf.push_back(-1);
            for (qsizetype c = 0; c < columns.size(); ++c)
                if (s.types.text(type).compare(columns.at(c).djtype, Qt::CaseInsensitive) == 0)
                    s.columnOf.back() = int(c);
        }
        MonthSum *m = s.find(goods, ym, type);
        if (!m) {
            s.monthAt.add(LineSums::keyOf(goods, ym, type), int(s.months_.size()));
            m = &s.months_.emplace_back(MonthSum{goods, ym, type});
        }
        const double sl = lines.toDouble(4);
        m->cnt += lines.toInt(3);
        m->sl += sl;
        m->je += lines.toDouble(5);
        m->cbje += lines.toDouble(6);
        if (s.columnOf[size_t(type)] >= 0)
            s.stock[size_t(goods) * s.stockColumns + size_t(s.columnOf[size_t(type)])] += sl;
    }
    return s;
}

// The snapshot's findings: what each month row and stock row lacks, into rs_month and rs_fix.
class Shortfalls {
public:
    explicit Shortfalls(const QStringList &columns)
        : m_month(QStringLiteral("insert into rs_month(spno, ym, djtype, cnt, sl, je, cbje)"
                                 " values(:spno, :ym, :djtype, :cnt, :sl, :je, :cbje)")),
          m_fix(QStringLiteral("insert into rs_fix(spno, %1) values(:spno, :%2)")
                    .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")))),
          m_columns(columns)
    {
    }
    void month(const QString &spno, const QString &ym, const QString &djtype, qint64 cnt, double sl, double je,
               double cbje)
    {
        m_month.bind(QStringLiteral(":spno"), spno)
            .bind(QStringLiteral(":ym"), ym)
            .bind(QStringLiteral(":djtype"), djtype)
            .bind(QStringLiteral(":cnt"), cnt)
            .bind(QStringLiteral(":sl"), sl)
            .bind(QStringLiteral(":je"), je)
            .bind(QStringLiteral(":cbje"), cbje)
            .exec();
    }
    void stock(const QString &spno, const std::vector<double> &lacks)
    {
        m_fix.bind(QStringLiteral(":spno"), spno);
        for (size_t i = 0; i < lacks.size(); ++i)
            m_fix.bind(QLatin1Char(':') + m_columns.at(qsizetype(i)), lacks[i]);
        m_fix.exec();
    }

private:
    SqlQuery m_month, m_fix;
    QStringList m_columns;
};

// Month rows against the lines' sums: a row lacks what its sums differ from the lines' (a row
// of no lines lacks all it has; sums of no row are lacked whole).
void findMonthShortfalls(LineSums &s, Shortfalls &out)
{
    const auto apart = [](double a, double b) { return std::abs(a - b) > 1e-9; };
    RowReader balm(QStringLiteral("select spno, ym, djtype, cnt, sl, je, cbje from balm"));
    balm.exec();
    while (balm.next()) {
        const int goods = s.codes.find(balm.utf8(0)), ym = s.months.find(balm.utf8(1)),
                  type = s.types.find(balm.utf8(2));
        const qint64 cnt = balm.toInt(3);
        const double sl = balm.toDouble(4), je = balm.toDouble(5), cbje = balm.toDouble(6);
        MonthSum *m = goods < 0 || ym < 0 || type < 0 ? nullptr : s.find(goods, ym, type);
        if (!m) {
            out.month(QString::fromUtf8(balm.utf8(0)), QString::fromUtf8(balm.utf8(1)), QString::fromUtf8(balm.utf8(2)),
                      -cnt, -sl, -je, -cbje);
            continue;
        }
        m->inBalm = true;
        if (m->cnt != cnt || apart(m->sl, sl) || apart(m->je, je) || apart(m->cbje, cbje))
            out.month(s.codes.text(goods), s.months.text(ym), s.types.text(type), m->cnt - cnt, m->sl - sl, m->je - je,
                      m->cbje - cbje);
    }
    for (const MonthSum &m : s.months_)
        if (!m.inBalm)
            out.month(s.codes.text(m.goods), s.months.text(m.ym), s.types.text(m.type), m.cnt, m.sl, m.je, m.cbje);
}

// Stock rows against the same sums: goods on documents, and stock rows of goods on none (their
// columns come to 0). A goods on documents without a stock row gets one; lines without a code
// keep no stock.
void findStockShortfalls(LineSums &s, Shortfalls &out)
{
    const QList<DocTypes::StockColumn> &columns = DocTypes::StockColumns();
    QStringList select;
    for (const DocTypes::StockColumn &c : columns)
        select << c.column;
    std::vector<double> lacks(size_t(columns.size()));
    RowReader bala(QStringLiteral("select spno, %1 from bala").arg(select.join(QStringLiteral(", "))));
    bala.exec();
    while (bala.next()) {
        const QByteArrayView spno = bala.utf8(0);
        const int goods = spno.isEmpty() ? -1 : s.codes.find(spno);
        if (goods >= 0) {
            s.hasStockRow[size_t(goods)] = true;
            const auto from = s.stock.begin() + qsizetype(size_t(goods) * s.stockColumns);
            std::copy(from, from + qsizetype(s.stockColumns), lacks.begin());
        } else {
            std::fill(lacks.begin(), lacks.end(), 0.0);
        }
        bool differs = false;
        for (size_t c = 0; c < lacks.size(); ++c) {
            lacks[c] -= bala.toDouble(int(c) + 1);
            differs = differs || lacks[c] != 0;
        }
        if (differs)
            out.stock(QString::fromUtf8(spno), lacks);
    }
    for (int goods = 0; goods < s.codes.size(); ++goods) {
        const QString spno = s.codes.text(goods);
        if (s.hasStockRow[size_t(goods)] || spno.isEmpty())
            continue;
        const auto from = s.stock.begin() + qsizetype(size_t(goods) * s.stockColumns);
        std::copy(from, from + qsizetype(s.stockColumns), lacks.begin());
        out.stock(spno, lacks);
    }
}

// The same findings on a server, in one statement of its own joins: the lines summed per goods,
// month and type once, against the month rows and, summed per goods, against the stock rows.
// The server's memory for hashing is raised for this one transaction, so that the year's sums
// are not spilled to disk.
void findShortfallsOnServer(const StockSums &s)
{
    SqlQuery::runUnprepared(QStringLiteral("set local work_mem = '256MB'"));
    QStringList lacks, differs;
    for (const QString &c : s.columns) {
        lacks << QStringLiteral("coalesce(s.%1,0)-coalesce(b.%1,0)").arg(c);
        differs << QStringLiteral("coalesce(s.%1,0)<>coalesce(b.%1,0)").arg(c);
    }
    const QString apart = QStringLiteral("abs(coalesce(l.%1,0)-coalesce(b.%1,0))>1e-9");
    SqlQuery::run(
        QStringLiteral("with l(spno, ym, djtype, cnt, sl, je, cbje) as materialized (%1),"
                       " months as (insert into rs_month(spno, ym, djtype, cnt, sl, je, cbje)"
                       " select coalesce(l.spno,b.spno), coalesce(l.ym,b.ym), coalesce(l.djtype,b.djtype),"
                       " coalesce(l.cnt,0)-coalesce(b.cnt,0), coalesce(l.sl,0)-coalesce(b.sl,0),"
                       " coalesce(l.je,0)-coalesce(b.je,0), coalesce(l.cbje,0)-coalesce(b.cbje,0)"
                       " from l full join balm b on b.spno=l.spno and b.ym=l.ym and b.djtype=l.djtype"
                       " where l.spno is null or b.spno is null or coalesce(l.cnt,0)<>coalesce(b.cnt,0)"
                       " or %2 or %3 or %4 returning 1)"
                       " insert into rs_fix(spno, %5) select coalesce(s.spno,b.spno), %6"
                       " from (select spno,%7 from l where spno<>'' group by spno) s full join bala b on b.spno=s.spno"
                       " where b.spno is null or %8")
            .arg(DBFun::MonthSums(QStringLiteral("1=1"), QString(), true), apart.arg(QStringLiteral("sl")),
                 apart.arg(QStringLiteral("je")), apart.arg(QStringLiteral("cbje")),
                 s.columns.join(QStringLiteral(", ")), lacks.join(QStringLiteral(", ")), s.sums.join(QLatin1Char(',')),
                 differs.join(QStringLiteral(" or "))),
        s.types);
}

} // namespace

int ReorganiseStock()
{
    // What each stock row and month row lacks is found in a snapshot without the write lock
    // (tills go on saving): the sums of the documents less the rows as they stood then. One
    // short write transaction adds that to the rows. A sale saved meanwhile posts its own lines
    // to the rows; adding to a row leaves them there, so the rows end as the sums of every
    // document.
    const StockSums s = stockSums();
    QStringList fix, blank, differs, real;
    for (const QString &c : s.columns) {
        fix << QStringLiteral("%1=coalesce(bala.%1,0)+r.%1").arg(c);
        blank << QStringLiteral("0");
        differs << QStringLiteral("r.%1<>0").arg(c);
        real << c + QStringLiteral(" real");
    }
    const QString columns = s.columns.join(QStringLiteral(", "));
    const bool server = Dialect::isPostgres();
    Dialect::scratchTable(QStringLiteral("rs_month"), QStringLiteral("spno text collate nocase, ym text, djtype text"
                                                                     " collate nocase, cnt integer, sl real, je real,"
                                                                     " cbje real"));
    Dialect::scratchTable(
        QStringLiteral("rs_fix"),
        QStringLiteral("spno text collate nocase primary key, %1").arg(real.join(QStringLiteral(", "))));
    {
        ReadSnapshot read;
        // The lines are read once, summed per goods, month and type as the month rows hold them;
        // the month rows and the stock rows are each read once against those sums.
        if (server) {
            findShortfallsOnServer(s);
        } else {
            LineSums sums = readLineSums();
            Shortfalls out(s.columns);
            findMonthShortfalls(sums, out);
            findStockShortfalls(sums, out);
        }
        read.commit();
    }
    // The write takes stock rows in its own order while tills take theirs: a server may end one of
    // them as a deadlock. Nothing of it stays then, so the same additions are tried again.
    for (int attempt = 1;; ++attempt) {
        try {
            const int added = writeReorganisation(columns, blank, fix, differs);
            ChangeNotice::Send({QStringLiteral("bala"), QStringLiteral("balm"), QStringLiteral("djd")});
            return added;
        } catch (const DbError &e) {
            if (attempt >= Dialect::saveAttempts() || !Dialect::mayRetry(e.code()))
                throw;
        }
    }
}

} // namespace CbFun
