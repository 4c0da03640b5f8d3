// Writing the till's sale: the save with payments and points, holding and recalling a sale,
// and loading a past sale as a return. Each write is one transaction; the sale in memory is
// changed only after the commit, so a failure leaves it exactly as the cashier left it.

#include "RetailSale.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "Dialect.h"
#include "MainDM.h"
#include "MyFun.h"
#include "Sql.h"
#include "TillCache.h"
#include "TillLink.h"

#include <QSet>

#include <cmath>

namespace {

// The sale's lines into `table` (djd for a saved sale, djd3 for a held one). `renumber`: the
// lines are numbered afresh from 1 (a held sale) instead of keeping their own numbers.
void writeLines(const QString &table, qint64 pid, const QList<SaleLine> &lines, bool renumber)
{
    SqlQuery line(QStringLiteral("insert into ") + table +
                  QStringLiteral("(pid, xh, spno, sl, price1, zkd, price, je, opertype)"
                                 " values(:pid, :xh, :spno, :sl, :price1, :zkd, :price, :je, :opertype)"));
    int xh = 0;
    for (const SaleLine &l : lines)
        line.bind(QStringLiteral(":pid"), pid)
            .bind(QStringLiteral(":xh"), renumber ? ++xh : l.xh)
            .bind(QStringLiteral(":spno"), l.spno)
            .bind(QStringLiteral(":sl"), l.sl)
            .bind(QStringLiteral(":price1"), l.price1)
            .bind(QStringLiteral(":zkd"), l.zkd)
            .bind(QStringLiteral(":price"), l.price)
            .bind(QStringLiteral(":je"), l.je)
            .bind(QStringLiteral(":opertype"), l.opertype)
            .exec();
}

// A sale the shop cannot take as it is: a goods or member it names is gone.
class SaleRefused : public std::runtime_error {
public:
    explicit SaleRefused(const QString &why) : std::runtime_error(why.toStdString()) {}
};

void refuseMissing(const QList<SaleLine> &lines, const QString &membercode)
{
    SqlQuery goods(QStringLiteral("select 1 from goods where spno=:spno"));
    QSet<QString> seen;
    for (const SaleLine &l : lines) {
        if (seen.contains(l.spno.toLower()))
            continue;
        seen.insert(l.spno.toLower());
        if (!goods.bind(QStringLiteral(":spno"), l.spno).exec().next())
            throw SaleRefused(QStringLiteral("商品%1已不存在").arg(l.spno));
    }
    if (!membercode.isEmpty() &&
        !SqlQuery::scalar(QStringLiteral("select 1 from member where membercode=:m"), {{QStringLiteral(":m"), membercode}})
             .isValid())
        throw SaleRefused(QStringLiteral("会员%1已不存在").arg(membercode));
}

} // namespace

qint64 RetailSale::RoundPoints(double x)
{
    if (!std::isfinite(x))
        return 0;
    // The default rounding mode sends halves to even; far beyond any shop's points, clamp.
    return static_cast<qint64>(std::nearbyint(qBound(-1e15, x, 1e15)));
}

std::optional<qint64> RetailSale::SalePoints(const SaleMember &member, double hjje, double eligible,
                                             const QList<SaleLine> &lines)
{
    if (!member.earnsPoints())
        return std::nullopt;
    qint64 points = 0;
    if (member.jfType == QLatin1String("JE")) {
        if (hjje < eligible)
            eligible = hjje;
        if (member.jfRate != 0)
            points = RoundPoints(eligible / member.jfRate);
    } else if (member.jfType == QLatin1String("SP")) {
        double sum = 0;
        for (const SaleLine &l : lines)
            sum += l.zscore;
        points = RoundPoints(sum);
    }
    return points;
}

std::optional<RetailSale::Written> RetailSale::saveWithRetries(const Session &session, const Checkout &checkout,
                                                               SavedSale &out, const WriteWay &way, QString &error,
                                                               QString &code) const
{
    for (int attempt = 1;; ++attempt) {
        try {
            return writeSale(session, checkout, out, way);
        } catch (const DbError &e) {
            // Other tills held what the save needed: try again (the sale's own id tells
            // whether an earlier attempt was stored after all), a bounded number of times.
            if (attempt < Dialect::saveAttempts() && Dialect::mayRetry(e.code()))
                continue;
            error = e.message();
            code = e.code();
            return std::nullopt;
        } catch (const SaleRefused &e) {
            error = ExceptionText(e);
            code = QStringLiteral("refused");
            return std::nullopt;
        } catch (const std::exception &e) {
            error = ExceptionText(e);
            code.clear();
            return std::nullopt;
        }
    }
}

CheckResult RetailSale::SaveDocument(const Session &session, const Checkout &checkout)
{
    const CheckResult can = CheckCanCheckout();
    if (!can.ok())
        return can;
    // Checkout must have closed on this sale's total: never a sale stored with less paid.
    if (std::fabs(checkout.due() - m_header.hjje) > 0.005 || !checkout.covered() || checkout.rows().isEmpty())
        return CheckResult::Refuse(QStringLiteral("收款金额不足，请重新结账"), MsgKind::Refuse);

    SavedSale out;
    out.hjje = m_header.hjje;
    out.due = checkout.due();
    out.received = checkout.received();
    out.change = checkout.change();
    out.summaryText = checkout.summaryText();
    QString error, code;
    std::optional<Written> written;
    bool queued = false;
    // A till of a server shop sells on the server while it answers and nothing waits in the
    // outbox before this sale (the sales reach the server in the order they were made).
    const bool till = TillLink::enabled();
    if (!till || (!TillLink::offline() && TillLink::Waiting() == 0)) {
        written = saveWithRetries(session, checkout, out, WriteWay(), error, code);
        if (!written && !(till && TillLink::ServerAway(code)))
            return CheckResult::Refuse(QStringLiteral("保存失败(") + error + QLatin1Char(')'), MsgKind::Refuse);
        if (!written)
            TillLink::SetOffline(true);
    }
    if (!written) {
        // The server away: the sale is kept whole in the till's file, to be handed over.
        TdmMain::UseConnection own(TillLink::cacheConnection());
        WriteWay way;
        way.queue = true;
        out.received = checkout.received();
        out.change = checkout.change();
        written = saveWithRetries(session, checkout, out, way, error, code);
        if (!written)
            return CheckResult::Refuse(QStringLiteral("保存失败(") + error + QLatin1Char(')'), MsgKind::Refuse);
        queued = true;
    }

    // The shop's lists show the sale (one kept in the till's file is not the shop's yet).
    if (!queued)
        ChangeNotice::Send(ChangeNotice::Sales());
    if (*written == Written::Differs) {
        // What the customer got is the stored sale: the till shows it and prints it.
        const QString why = QStringLiteral("该单据已保存(单号%1)，请核对后重新开单").arg(out.djno);
        try {
            std::optional<TdmMain::UseConnection> own;
            if (queued)
                own.emplace(TillLink::cacheConnection());
            showStoredSale(out.pid);
        } catch (const DbError &) {
            // The sale stays as it was on the screen; the refusal stands.
        }
        return CheckResult::Refuse(why, MsgKind::Refuse);
    }

    // The points text compares the member's balance now with the one shown during the sale.
    const SaleMember member = m_member;
    m_saved = out;
    m_saved.memberSale = member.chosen();
    m_savedOffline = queued;
    try {
        if (member.earnsPoints()) {
            // A sale in the outbox earns its points on the server later: the points it was priced with.
            const double now = queued ? member.balance + static_cast<double>(out.points.value_or(0))
                                      : DBFun::MemberPoints(member.code);
            m_saved.pointsText = QStringLiteral("本单积分：%1  ").arg(RoundPoints(now - member.balance));
        }
        NewDocument(session);
    } catch (const DbError &) {
        // The sale is stored; only the bands and the next number preview could not be read.
        m_lines.clear();
        m_current = -1;
        m_nextXh = 1;
        ClearMember();
        RefreshTotals();
    }
    return CheckResult::Done();
}

RetailSale::Written RetailSale::writeSale(const Session &session, const Checkout &checkout, SavedSale &out,
                                          const WriteWay &way) const
{
    Transaction t;
    // A sale whose commit went through while its answer was lost is found by its own id and
    // never written twice; if it was changed on the screen since, the stored one stands.
    SqlQuery stored(QStringLiteral("select pid, djno, skje, zlje, score from djm where saleid=:saleid"));
    stored.bind(QStringLiteral(":saleid"), m_header.saleid).exec();
    if (stored.next()) {
        out.pid = stored.toInt(0);
        out.djno = stored.toString(1);
        out.received = stored.toDouble(2);
        out.change = stored.toDouble(3);
        out.points = stored.value(4).isNull() ? std::nullopt : std::optional<qint64>(stored.toInt(4));
        if (!isStoredAs(out.pid, checkout))
            return Written::Differs;
        // Handed over after its first save went through with its answer lost: the provisional
        // number its receipt shows is kept with it all the same.
        if (!way.tempno.isEmpty()) {
            SqlQuery::run(QStringLiteral("update djm set tempno=:tempno where pid=:pid and tempno is null"),
                          {{QStringLiteral(":tempno"), way.tempno}, {QStringLiteral(":pid"), out.pid}});
            t.commit();
        }
        return Written::Before;
    }
    // A sale made from the till's copy may name a goods or member deleted on the server
    // meanwhile: the shop must still have every one it was rung up with.
    if (way.pricedPoints)
        refuseMissing(m_lines, m_header.membercode);
    // The till's file numbers its waiting sales itself (they leave it once handed over): no
    // counter row to write for each sale.
    out.pid = way.queue ? SqlQuery::scalar(QStringLiteral("select coalesce(max(pid),0)+1 from djm")).toLongLong()
                        : DBFun::TakePid();

    // Payments, in the order they were taken.
    SqlQuery pay(QStringLiteral("insert into djsk(pid, xh, skno, skname, skje, skcode, mm)"
                                " values(:pid, :xh, :skno, :skname, :skje, :skcode, :mm)"));
    int xh = 0;
    for (const Payment &p : checkout.rows())
        pay.bind(QStringLiteral(":pid"), out.pid)
            .bind(QStringLiteral(":xh"), ++xh)
            .bind(QStringLiteral(":skno"), p.skno)
            .bind(QStringLiteral(":skname"), p.skname)
            .bind(QStringLiteral(":skje"), p.skje)
            .bind(QStringLiteral(":skcode"), p.skcode)
            .bind(QStringLiteral(":mm"), p.mm)
            .exec();

    // Points and spending of a member whose category earns points.
    out.points = way.pricedPoints ? way.points
                                  : SalePoints(m_member, m_header.hjje, checkout.pointsEligible(), m_lines);
    if (out.points)
        SqlQuery::run(QStringLiteral("update member set hjscore=coalesce(hjscore,0)+:score,"
                                     " hjje=coalesce(hjje,0)+:je where membercode=:membercode"),
                      {{QStringLiteral(":score"), *out.points},
                       {QStringLiteral(":je"), m_header.hjje},
                       {QStringLiteral(":membercode"), m_member.code}});

    writeLines(QStringLiteral("djd"), out.pid, m_lines, false);

    // The number as late as possible: its counter row stays locked until the commit.
    out.djno = way.queue ? TillCache::TakeProvisionalNo(TillLink::tillId()) : DBFun::TakeDocNo(DocTypes::Retail);
    const QString tempno = way.queue ? out.djno : way.tempno;
    SqlQuery::run(
        QStringLiteral("insert into djm(pid, djtype, djno, djdate, psn_dj, hjje, skje, zlje, membercode, score, saleid,"
                       " tempno) values(:pid, :djtype, :djno, :djdate, :psn, :hjje, :skje, :zlje, :membercode, :score,"
                       " :saleid, :tempno)"),
        {{QStringLiteral(":pid"), out.pid},
         {QStringLiteral(":djtype"), DocTypes::Retail},
         {QStringLiteral(":djno"), out.djno},
         {QStringLiteral(":djdate"), MyFun::DateTimeText(m_header.djdate)},
         {QStringLiteral(":psn"), session.operName},
         {QStringLiteral(":hjje"), m_header.hjje},
         {QStringLiteral(":skje"), out.received},
         {QStringLiteral(":zlje"), out.change},
         {QStringLiteral(":membercode"), TextOrNull(m_header.membercode)},
         {QStringLiteral(":score"), out.points ? QVariant(*out.points) : QVariant(QMetaType(QMetaType::Int))},
         {QStringLiteral(":saleid"), m_header.saleid},
         {QStringLiteral(":tempno"), TextOrNull(tempno)}});

    if (way.queue)
        SqlQuery::run(QStringLiteral("insert into outbox(saleid, pid, tempno, hjje, made)"
                                     " values(:saleid, :pid, :tempno, :hjje, :made)"),
                      {{QStringLiteral(":saleid"), m_header.saleid},
                       {QStringLiteral(":pid"), out.pid},
                       {QStringLiteral(":tempno"), out.djno},
                       {QStringLiteral(":hjje"), m_header.hjje},
                       {QStringLiteral(":made"), MyFun::DateTimeText(QDateTime::currentDateTime())}});
    else
        DBFun::PostDocument(out.pid, DBFun::PostDirection::Add);
    t.commit();
    return Written::Now;
}

// The stored sale `pid` holds exactly the sale on the screen: its total and member, what was
// received and given back, every line and every payment.
bool RetailSale::isStoredAs(qint64 pid, const Checkout &checkout) const
{
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.000001; };
    const auto sameText = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    SqlQuery head(QStringLiteral("select hjje, membercode, skje, zlje from djm where pid=:pid"));
    head.bind(QStringLiteral(":pid"), pid).exec();
    if (!head.next() || !same(head.toDouble(0), m_header.hjje) || !sameText(head.toString(1), m_header.membercode) ||
        !same(head.toDouble(2), checkout.received()) || !same(head.toDouble(3), checkout.change()))
        return false;

    SqlQuery lines(
        QStringLiteral("select xh, spno, sl, price1, zkd, price, je, opertype from djd where pid=:pid order by xh"));
    lines.bind(QStringLiteral(":pid"), pid).exec();
    qsizetype n = 0;
    for (; lines.next(); ++n) {
        if (n >= m_lines.size())
            return false;
        const SaleLine &l = m_lines[n];
        if (lines.toInt(0) != l.xh || !sameText(lines.toString(1), l.spno) || !same(lines.toDouble(2), l.sl) ||
            !same(lines.toDouble(3), l.price1) || !same(lines.toDouble(4), l.zkd) ||
            !same(lines.toDouble(5), l.price) || !same(lines.toDouble(6), l.je) || lines.toString(7) != l.opertype)
            return false;
    }
    if (n != m_lines.size())
        return false;

    SqlQuery pays(QStringLiteral("select skno, skje from djsk where pid=:pid order by xh"));
    pays.bind(QStringLiteral(":pid"), pid).exec();
    n = 0;
    for (; pays.next(); ++n) {
        if (n >= checkout.rows().size())
            return false;
        const Payment &p = checkout.rows()[n];
        if (!sameText(pays.toString(0), p.skno) || !same(pays.toDouble(1), p.skje))
            return false;
    }
    return n == checkout.rows().size();
}

// The sale becomes the stored sale `pid` (same sale id), as the customer got it.
void RetailSale::showStoredSale(qint64 pid)
{
    RetailSale next = *this;
    SqlQuery head(QStringLiteral("select djno, djdate, membercode from djm where pid=:pid"));
    head.bind(QStringLiteral(":pid"), pid).exec();
    if (!head.next())
        return;
    next.m_lines.clear();
    next.m_nextXh = 1;
    next.m_current = -1;
    next.ClearMember();
    next.m_header.djno = head.toString(0);
    next.m_header.djdate = MyFun::TextToDateTime(head.toString(1));
    next.takeLines(QStringLiteral("djd"), pid);
    next.takeMember(head.toString(2));
    next.RefreshTotals();
    next.m_storedSale = pid;
    *this = next;
}

int RetailSale::takeLines(const QString &table, qint64 pid)
{
    SqlQuery q(QStringLiteral("select xh, spno, sl, price1, zkd, price, je, opertype from %1 where pid=:pid"
                              " order by xh")
                   .arg(table));
    q.bind(QStringLiteral(":pid"), pid).exec();
    int n = 0;
    for (; q.next(); ++n) {
        SaleLine l = newLine(q.toString(1));
        l.xh = static_cast<int>(q.toInt(0));
        l.sl = q.toDouble(2);
        l.price1 = q.toDouble(3);
        l.zkd = q.toDouble(4);
        l.price = q.toDouble(5);
        lineChanged(l);
        l.je = q.toDouble(6); // exactly the stored values
        l.opertype = q.toString(7);
        appendLine(l);
    }
    return n;
}

void RetailSale::takeMember(const QString &membercode)
{
    if (!membercode.isEmpty() && !ShowMemberInfo(membercode)) {
        m_member.code = membercode;
        m_header.membercode = membercode;
    }
}

CheckResult RetailSale::HoldSale(const Session &session)
{
    const CheckResult can = CheckCanCheckout();
    if (!can.ok())
        return can;
    try {
        Transaction t;
        // Held before, its answer lost: the earlier copy gives way to the sale as it is now.
        const QVariantMap bySaleId{{QStringLiteral(":saleid"), m_header.saleid}};
        SqlQuery::run(QStringLiteral("delete from djd3 where pid in (select pid from djm3 where saleid=:saleid)"),
                      bySaleId);
        SqlQuery::run(QStringLiteral("delete from djm3 where saleid=:saleid"), bySaleId);
        const qint64 pid = DBFun::TakeHeldPid();
        SqlQuery::run(QStringLiteral("insert into djm3(pid, djdate, djtype, psn_dj, hjje, membercode, saleid)"
                                     " values(:pid, :djdate, :djtype, :psn, :hjje, :membercode, :saleid)"),
                      {{QStringLiteral(":pid"), pid},
                       {QStringLiteral(":saleid"), m_header.saleid},
                       {QStringLiteral(":djdate"), MyFun::DateTimeText(QDateTime::currentDateTime())},
                       {QStringLiteral(":djtype"), DocTypes::Retail},
                       {QStringLiteral(":psn"), session.operName},
                       {QStringLiteral(":hjje"), m_header.hjje},
                       {QStringLiteral(":membercode"), TextOrNull(m_header.membercode)}});
        writeLines(QStringLiteral("djd3"), pid, m_lines, true); // held lines are numbered afresh
        t.commit();
    } catch (const std::exception &e) {
        return CheckResult::Refuse(QStringLiteral("挂单失败(") + ExceptionText(e) + QLatin1Char(')'), MsgKind::Refuse);
    }
    NewDocument(session);
    return CheckResult::Tell(QStringLiteral("挂单成功"));
}

CheckResult RetailSale::RecallSale(qint64 heldPid)
{
    if (!m_lines.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请先清空商品"));
    RetailSale next = *this; // becomes this sale only once the held one has left the list
    try {
        Transaction t;
        // The held sale is taken under a lock: a second till recalling it at the same moment
        // waits, then finds it gone.
        SqlQuery head(QStringLiteral("select membercode from djm3 where pid=:pid") + Dialect::lockForChange());
        head.bind(QStringLiteral(":pid"), heldPid).exec();
        if (!head.next())
            return CheckResult::Refuse(QStringLiteral("挂单不存在"));
        const QString membercode = head.toString(0);
        const int lines = next.takeLines(QStringLiteral("djd3"), heldPid);
        next.takeMember(membercode);
        next.RefreshTotals();
        // Exactly the rows read leave the held list, or nothing does.
        int removed = 0;
        if (!DBFun::DeleteHeldDocument(heldPid, &removed) || removed != lines)
            return CheckResult::Refuse(QStringLiteral("挂单不存在"));
        t.commit();
    } catch (const std::exception &e) {
        return CheckResult::Refuse(QStringLiteral("取单失败(") + ExceptionText(e) + QLatin1Char(')'), MsgKind::Refuse);
    }
    *this = next;
    return CheckResult::Done();
}

CheckResult RetailSale::ReturnByDocument(qint64 pid)
{
    if (!m_lines.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请先清空商品"), MsgKind::Plain);
    RetailSale next = *this;
    // The member of the past sale comes back with it, so the return takes back the points its
    // goods earned; the lines keep the prices they were sold at.
    SqlQuery m(QStringLiteral("select membercode from djm where pid=:pid"));
    m.bind(QStringLiteral(":pid"), pid).exec();
    if (m.next() && !m.toString(0).trimmed().isEmpty())
        next.ShowMemberInfo(m.toString(0));
    SqlQuery q(QStringLiteral("select spno, sl, price1, zkd, price, opertype from djd where pid=:pid order by xh"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    while (q.next()) {
        SaleLine l = next.newLine(q.toString(0));
        l.sl = -q.toDouble(1);
        l.price1 = q.toDouble(2);
        l.zkd = q.toDouble(3);
        l.price = q.toDouble(4);
        l.opertype = q.toString(5);
        lineChanged(l);
        next.appendLine(l);
    }
    *this = next;
    return CheckResult::Done();
}

CheckResult RetailSale::HandOverSale(const QString &cacheConnection, qint64 pid, const QString &tempno, SavedSale &out)
{
    RetailSale sale;
    Session session;
    WriteWay way;
    way.tempno = tempno;
    way.pricedPoints = true;
    QList<Payment> payments;
    double received = 0, change = 0;
    {
        // The sale as the till's file keeps it, values exactly as stored.
        TdmMain::UseConnection own(cacheConnection);
        SqlQuery head(QStringLiteral("select saleid, djdate, psn_dj, membercode, hjje, skje, zlje, score"
                                     " from djm where pid=:pid"));
        head.bind(QStringLiteral(":pid"), pid).exec();
        if (!head.next())
            return CheckResult::Refuse(QStringLiteral("本机找不到该单据"), MsgKind::Refuse);
        sale.m_header.saleid = head.toString(0);
        sale.m_header.djdate = MyFun::TextToDateTime(head.toString(1));
        session.operName = head.toString(2);
        sale.m_header.psn_dj = session.operName;
        sale.m_header.membercode = head.toString(3);
        sale.m_member.code = sale.m_header.membercode;
        sale.m_header.hjje = head.toDouble(4);
        received = head.toDouble(5);
        change = head.toDouble(6);
        if (!head.value(7).isNull())
            way.points = head.toInt(7);
        SqlQuery lines(QStringLiteral("select xh, spno, sl, price1, zkd, price, je, opertype from djd where pid=:pid"
                                      " order by xh"));
        lines.bind(QStringLiteral(":pid"), pid).exec();
        while (lines.next()) {
            SaleLine l;
            l.xh = static_cast<int>(lines.toInt(0));
            l.spno = lines.toString(1);
            l.sl = lines.toDouble(2);
            l.price1 = lines.toDouble(3);
            l.zkd = lines.toDouble(4);
            l.price = lines.toDouble(5);
            l.je = lines.toDouble(6);
            l.opertype = lines.toString(7);
            sale.m_lines << l;
        }
        SqlQuery pays(QStringLiteral("select skno, skname, skje, skcode, mm from djsk where pid=:pid order by xh"));
        pays.bind(QStringLiteral(":pid"), pid).exec();
        while (pays.next())
            payments << Payment{pays.toString(0), pays.toString(1), pays.toDouble(2), pays.toString(3),
                                pays.toString(4), QString()};
    }
    const Checkout checkout = Checkout::Stored(sale.m_header.hjje, payments, received, change);
    out = SavedSale();
    out.hjje = sale.m_header.hjje;
    out.received = received; // what the customer handed over and got back, as the receipt says
    out.change = change;
    QString error, code;
    const std::optional<Written> written = sale.saveWithRetries(session, checkout, out, way, error, code);
    if (!written) {
        if (code != QLatin1String("refused"))
            throw DbError(error, code);
        return CheckResult::Refuse(error, MsgKind::Refuse); // the shop's refusal: goods or member gone
    }
    if (*written == Written::Differs)
        return CheckResult::Refuse(QStringLiteral("该单据已保存(单号%1)，内容不同").arg(out.djno), MsgKind::Refuse);
    return CheckResult::Done();
}
