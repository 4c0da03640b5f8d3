// The sale at the till: the document, goods entry, pricing by the member's rules, the line
// functions and the member.

#include "RetailSale.h"

#include "DBFun.h"
#include "MyFun.h"
#include "ScaleCodes.h"
#include "Sql.h"
#include "TillCache.h"
#include "TillLink.h"

#include <QUuid>
#include <cmath>

namespace {
double round2(double x)
{
    return MyFun::RoundMoney(2, x);
}
} // namespace

void RetailSale::NewDocument(const Session &session)
{
    m_session = session;
    m_header = SaleHeader();
    // Shown only; the save draws it again (offline: the till's provisional number).
    m_header.djno = TillLink::offline() ? TillCache::NextProvisionalNo(TillLink::tillId())
                                        : DBFun::NextDocNo(DocTypes::Retail);
    m_header.saleid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_header.djdate = QDateTime::currentDateTime();
    m_header.psn_dj = session.operName;
    m_lines.clear();
    m_nextXh = 1;
    m_current = -1;
    m_storedSale = 0;
    ClearMember();
    RefreshTotals();
}

void RetailSale::setCurrent(int row)
{
    if (row >= 0 && row < m_lines.size())
        m_current = row;
}

double RetailSale::totalQuantity() const
{
    double s = 0;
    for (const SaleLine &l : m_lines)
        s += l.sl;
    return s;
}

QString RetailSale::totalsText() const
{
    return QStringLiteral("    总数量：%1  总金额：%2")
        .arg(MyFun::FormatFixed(2, totalQuantity()), MyFun::FormatFixed(2, m_header.hjje));
}

void RetailSale::RefreshTotals()
{
    double s = 0;
    for (const SaleLine &l : std::as_const(m_lines))
        s += l.je;
    m_header.hjje = round2(s);
}

// ---- goods entry --------------------------------------------------------------------------

RetailSale::Entry RetailSale::EnterGoodsText(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return Entry::OpenPicker;
    // A full code or bar code (as a scanner sends it) is taken at once when it names one goods.
    SqlQuery exact(QStringLiteral("select spno from goods where spno=:t union select spno from goods where barcode=:t"
                                  " limit 2"));
    exact.bind(QStringLiteral(":t"), text).exec();
    QStringList codes;
    while (exact.next())
        codes << exact.toString(0);
    if (codes.size() == 1) {
        AddLine(codes.first());
        return Entry::Added;
    }
    ScaleLabel label;
    switch (ScaleCodes::Read(text, ScaleCodes::Rules(), &label)) {
    case ScaleCodes::Reading::BadCheck:
        return Entry::BadCheck;
    case ScaleCodes::Reading::Label:
        if (!readGoods(label.spno).found)
            return Entry::NoMatch;
        AddLabelLine(label.spno, label);
        return Entry::Added;
    case ScaleCodes::Reading::NotALabel:
        break;
    }
    QString code;
    const int n = DBFun::FindGoods(text, code);
    if (n == 0)
        return Entry::NoMatch;
    if (n > 1)
        return Entry::PickWithText;
    AddLine(code);
    return Entry::Added;
}

RetailSale::GoodsInfo RetailSale::readGoods(const QString &spno)
{
    GoodsInfo g;
    SqlQuery q(
        QStringLiteral("select spname, spmodal, spdw, lsprice, vipprice, xsprice, score from goods where spno=:spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    if (q.next()) {
        g.found = true;
        g.spname = q.toString(0);
        g.spmodal = q.toString(1);
        g.spdw = q.toString(2);
        g.lsprice = q.toDouble(3);
        g.vipprice = q.toDouble(4);
        g.xsprice = q.toDouble(5);
        g.score = q.toDouble(6);
    }
    return g;
}

void RetailSale::lineChanged(SaleLine &l)
{
    if (l.label && std::fabs(std::fabs(l.sl) - l.label->sl) < 0.0005 && l.price == l.label->price)
        l.je = std::copysign(l.label->je, l.sl);
    else {
        l.label.reset();
        l.je = round2(l.sl * l.price);
    }
    l.je1 = round2(l.sl * l.price1);
    l.zscore = round2(l.sl * l.score);
}

void RetailSale::fillDisplay(SaleLine &l, const GoodsInfo &g) const
{
    l.spname = g.spname;
    l.spmodal = g.spmodal;
    l.spdw = g.spdw;
    l.score = g.score;
    l.kc = DBFun::GetStock(l.spno);
}

// The price rule of the member's category; without a member the retail price.
void RetailSale::priceLine(SaleLine &l, const GoodsInfo &g) const
{
    if (l.label) { // the label is the price, whoever the member
        fillDisplay(l, g);
        lineChanged(l);
        return;
    }
    if (!m_member.chosen()) {
        l.price1 = g.lsprice;
        l.zkd = 1;
        l.price = round2(g.lsprice);
    } else if (m_member.zkType == QLatin1String("ZK")) {
        l.price1 = g.lsprice;
        l.zkd = m_member.zkd;
        l.price = round2(g.lsprice * m_member.zkd);
    } else if (m_member.zkType == QLatin1String("VIP")) {
        l.price1 = g.vipprice;
        l.zkd = 1;
        l.price = round2(g.vipprice);
    } else if (m_member.zkType == QLatin1String("LS")) {
        l.price1 = g.lsprice;
        l.zkd = 1;
        l.price = round2(g.lsprice);
    } else if (m_member.zkType == QLatin1String("XS")) {
        l.price1 = g.xsprice;
        l.zkd = 1;
        l.price = round2(g.xsprice);
    } else { // a category without a price rule sells at the retail price, never for nothing
        l.price1 = g.lsprice;
        l.zkd = 1;
        l.price = round2(g.lsprice);
    }
    fillDisplay(l, g);
    lineChanged(l);
}

SaleLine RetailSale::newLine(const QString &spno)
{
    SaleLine l;
    l.xh = m_nextXh;
    l.spno = spno;
    l.sl = 1;
    priceLine(l, readGoods(spno));
    return l;
}

void RetailSale::appendLine(const SaleLine &l)
{
    m_lines.append(l);
    m_nextXh = l.xh + 1;
    m_current = static_cast<int>(m_lines.size()) - 1;
    RefreshTotals();
}

int RetailSale::AddLine(const QString &spno)
{
    appendLine(newLine(spno));
    return m_current;
}

int RetailSale::AddLabelLine(const QString &spno, const ScaleLabel &label)
{
    const GoodsInfo g = readGoods(spno);
    SaleLine l;
    l.xh = m_nextXh;
    l.spno = spno;
    const double retail = round2(g.lsprice);
    if (label.weightKg)
        l.sl = *label.weightKg;
    else if (label.amount && retail != 0)
        l.sl = ScaleCodes::QuantityFor(*label.amount, retail);
    else
        l.sl = 1;
    // A label without an amount is priced as usual; a goods without a price takes the label's.
    const double je = label.amount ? *label.amount : round2(l.sl * retail);
    l.price = retail != 0 || l.sl == 0 ? retail : round2(je / l.sl);
    l.price1 = l.price;
    l.zkd = 1;
    l.label = SaleLine::Label{std::fabs(l.sl), l.price, std::fabs(je)};
    fillDisplay(l, g);
    lineChanged(l);
    appendLine(l);
    return m_current;
}

bool RetailSale::DeleteLine()
{
    if (m_current < 0 || m_current >= m_lines.size())
        return false;
    m_lines.removeAt(m_current);
    RefreshTotals();
    // Line numbers are not reused: gaps stay, the next line follows the last one.
    m_current = static_cast<int>(m_lines.size()) - 1;
    m_nextXh = m_lines.isEmpty() ? 1 : m_lines.last().xh + 1;
    return true;
}

void RetailSale::PriceLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    priceLine(m_lines[row], readGoods(m_lines[row].spno));
    RefreshTotals();
}

// A gift line is given away whoever the member is: choosing or clearing one leaves it at 0.
void RetailSale::RepriceLines()
{
    for (SaleLine &l : m_lines)
        if (l.opertype != LineType::Gift)
            priceLine(l, readGoods(l.spno));
    RefreshTotals();
}

void RetailSale::ResetLinePrices()
{
    for (SaleLine &l : m_lines) {
        if (l.opertype == LineType::Gift || l.label)
            continue; // given away, or the scale label's amount: whoever the member
        const GoodsInfo g = readGoods(l.spno);
        l.price1 = g.lsprice;
        l.zkd = 1;
        l.price = round2(g.lsprice);
        lineChanged(l);
    }
    RefreshTotals();
}

bool RetailSale::MarkGift()
{
    if (m_current < 0)
        return false;
    SaleLine &l = m_lines[m_current];
    l.opertype = LineType::Gift;
    l.price = 0;
    l.sl = std::fabs(l.sl);
    lineChanged(l);
    RefreshTotals();
    return true;
}

bool RetailSale::MarkReturn()
{
    if (m_current < 0)
        return false;
    SaleLine &l = m_lines[m_current];
    // A sold line is refunded at the price it was sold at (an amount off leaves a rate that is
    // only rounded, so price1 × zkd would refund more than was paid); a gift line had no price
    // and is refunded at its list price and rate.
    if (l.opertype == LineType::Gift)
        l.price = round2(l.price1 * l.zkd);
    l.opertype = LineType::Return;
    l.sl = -std::fabs(l.sl);
    lineChanged(l);
    RefreshTotals();
    return true;
}

// ---- member ---------------------------------------------------------------------------------

CheckResult RetailSale::BeginChooseMember(const Answers &yes)
{
    if (m_member.chosen()) {
        if (!yes.contains(Question::ClearMember))
            return CheckResult::Ask(Question::ClearMember, QStringLiteral("本单已选择会员，是否清除？"));
        ClearMember();
        ResetLinePrices();
    }
    return CheckResult::Done();
}

CheckResult RetailSale::ChooseMember(const QString &membercode)
{
    if (membercode.trimmed().isEmpty() || !ShowMemberInfo(membercode))
        return CheckResult::Refuse(QStringLiteral("会员不存在"));
    RepriceLines();
    return CheckResult::Done();
}

void RetailSale::LoadMemberRules(const QString &typeno)
{
    SqlQuery q(QStringLiteral("select zktype, zkd, jftype, jfrate from membertype where typeno=:typeno"));
    q.bind(QStringLiteral(":typeno"), typeno).exec();
    if (!q.next())
        return;
    m_member.zkType = q.toString(0);
    m_member.zkd = q.toDouble(1);
    m_member.jfType = q.toString(2);
    m_member.jfRate = q.toDouble(3);
}

void RetailSale::ClearMember()
{
    m_member = SaleMember();
    m_header.membercode.clear();
}

bool RetailSale::ShowMemberInfo(const QString &membercode)
{
    SqlQuery q(QStringLiteral("select m.membercode, m.membername, t.typename,"
                              " coalesce(m.qcscore,0)+coalesce(m.hjscore,0), m.typeno"
                              " from member m left join membertype t on m.typeno=t.typeno where m.membercode=:code"));
    q.bind(QStringLiteral(":code"), membercode).exec();
    if (!q.next())
        return false;
    m_member = SaleMember();
    m_member.code = q.toString(0);
    m_member.name = q.toString(1);
    m_member.typeName = q.toString(2);
    m_member.balance = q.toDouble(3);
    m_header.membercode = m_member.code;
    LoadMemberRules(q.toString(4));
    return true;
}

CheckResult RetailSale::CheckCanCheckout() const
{
    if (m_lines.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请输入分录"), MsgKind::Refuse);
    return CheckResult::Done();
}
