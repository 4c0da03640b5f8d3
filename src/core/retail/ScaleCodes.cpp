/*
 * Stores the rules for reading bar codes printed by label scales, and applies them. Rules loads
 * scalerule rows into ScaleRule values in ruleid order. Read takes the first rule whose prefix and
 * length fit a scanned digit string, checks its check digit, and cuts out the goods code, the
 * amount and the weight with number. QuantityFor turns a label's amount into a quantity at a unit
 * price. Save validates a rule before it inserts or updates it, and Delete asks for confirmation
 * first; both report through CheckResult and turn a DbError into a Failure.
 */
#include "ScaleCodes.h"

#include "RecordSql.h"
#include "Sql.h"

#include <cmath>

namespace {

// The order of these columns fixes the indexes 0 to 14 that Rules reads back.
const char *kColumns = "ruleid, rulename, prefix, codelen, spnopos, spnolen, valuekind, jepos, jelen, jedec,"
                       " zlpos, zllen, zldec, chkflag, stopflag";

bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // An empty string fails this check, so Read rejects an empty code and Save refuses an empty
    // prefix.
    return !s.isEmpty();
}

// The digits at a position counted from 1, as a number with `dec` decimals.
double number(const QString &code, int pos, int len, int dec)
{
    // Positions count from 1, hence pos - 1. For example, the digits "00125" with dec 2 become 125
    // / 100 = 1.25.
    return code.mid(pos - 1, len).toLongLong() / std::pow(10.0, dec);
}

CheckResult refuse(const QString &text, const char *field)
{
    // The field name lets the editor put focus on the offending input.
    return CheckResult::Refuse(text, MsgKind::Refuse, QString::fromLatin1(field));
}

} // namespace

namespace ScaleCodes {

QList<ScaleRule> Rules(bool withStopped)
{
    QList<ScaleRule> out;
    // Ordering by ruleid is what makes Read's "first rule" mean the lowest number.
    SqlQuery q(QStringLiteral("select %1 from scalerule order by ruleid").arg(QLatin1String(kColumns)));
    for (q.exec(); q.next();) {
        ScaleRule r;
        r.ruleid = q.toInt(0);
        r.rulename = q.toString(1);
        r.prefix = q.toString(2);
        r.codelen = int(q.toInt(3));
        r.spnopos = int(q.toInt(4));
        r.spnolen = int(q.toInt(5));
        r.valuekind = q.toString(6);
        r.jepos = int(q.toInt(7));
        r.jelen = int(q.toInt(8));
        r.jedec = int(q.toInt(9));
        r.zlpos = int(q.toInt(10));
        r.zllen = int(q.toInt(11));
        r.zldec = int(q.toInt(12));
        // Any chkflag other than "F", empty included, turns the check digit on, while only "T"
        // marks a rule stopped.
        r.checkdigit = q.toString(13) != QLatin1String("F");
        r.stopped = q.toString(14) == QLatin1String("T");
        // Stopped rules are returned only on request, for example to list them for editing. Read
        // skips them in any case.
        if (withStopped || !r.stopped)
            out << r;
    }
    return out;
}

int CheckDigit(const QString &digits)
{
    int sum = 0;
    // The weights alternate 3, 1, 3 from the rightmost digit, because 4 - 3 = 1 and 4 - 1 = 3. For
    // "12": 2·3 + 1·1 = 7, so the check digit is (10 - 7) % 10 = 3. The outer % 10 turns a sum of
    // 20 into 0 rather than 10.
    for (qsizetype i = digits.size() - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += (digits.at(i).unicode() - '0') * w;
    return (10 - sum % 10) % 10;
}

Reading Read(const QString &code, const QList<ScaleRule> &rules, ScaleLabel *out)
{
    if (!allDigits(code))
        return Reading::NotALabel;
    for (const ScaleRule &r : rules) {
        // A rule with an empty prefix is skipped, so it can never match every code.
        if (r.stopped || code.size() != r.codelen || r.prefix.isEmpty() || !code.startsWith(r.prefix))
            continue;
        // A wrong check digit ends the search at once; later rules are not tried.
        if (r.checkdigit && CheckDigit(code.left(code.size() - 1)) != code.back().unicode() - '0')
            return Reading::BadCheck;
        ScaleLabel l;
        // The goods code stays a string so that its leading zeros survive.
        l.spno = code.mid(r.spnopos - 1, r.spnolen);
        if (r.hasAmount())
            l.amount = number(code, r.jepos, r.jelen, r.jedec);
        if (r.hasWeight())
            l.weightKg = number(code, r.zlpos, r.zllen, r.zldec);
        *out = l;
        return Reading::Label;
    }
    return Reading::NotALabel;
}

double QuantityFor(double amount, double price)
{
    // A zero price gives 0 instead of dividing by zero.
    if (price == 0)
        return 0;
    const double q = amount / price;
    // A hair above the binary value, so that a true half (1.0005 stored as 1.000499…) goes up.
    const double scaled = std::floor(std::fabs(q) * 1000 + 0.5 + 1e-7);
    return std::copysign(scaled / 1000, q);
}

CheckResult Save(ScaleRule &r, EditMode mode)
{
    // The prefix is trimmed in the caller's rule. The name is trimmed only in the stored copy.
    r.prefix = r.prefix.trimmed();
    if (r.rulename.trimmed().isEmpty())
        return refuse(QStringLiteral("名称不能为空"), "rulename");
    if (!allDigits(r.prefix))
        return refuse(QStringLiteral("前缀应为数字"), "prefix");
    // The prefix must be shorter than the code, so at least one digit follows it.
    if (r.codelen < 8 || r.codelen > 20 || r.prefix.size() >= r.codelen)
        return refuse(QStringLiteral("条码长度应为8～20位，且长于前缀"), "codelen");
    if (r.valuekind != QLatin1String("JE") && r.valuekind != QLatin1String("ZL") &&
        r.valuekind != QLatin1String("JEZL"))
        return refuse(QStringLiteral("请选择条码内容"), "valuekind");
    // Every part inside the code, after the prefix and before the check digit.
    const int last = r.checkdigit ? r.codelen - 1 : r.codelen;
    // With the defaults (codelen 13, check digit on, so last = 12; prefix "21"), the goods code at
    // 3 for 5 covers 3–7 and the amount at 8 for 5 covers 8–12, so both fit.
    auto inside = [&](int pos, int len) { return len >= 1 && pos > r.prefix.size() && pos + len - 1 <= last; };
    if (!inside(r.spnopos, r.spnolen))
        return refuse(QStringLiteral("商品编码的位置超出条码"), "spnopos");
    if (r.hasAmount() && (!inside(r.jepos, r.jelen) || r.jedec < 0 || r.jedec > 3))
        return refuse(QStringLiteral("金额的位置超出条码或小数位不对"), "jepos");
    if (r.hasWeight() && (!inside(r.zlpos, r.zllen) || r.zldec < 0 || r.zldec > 4))
        return refuse(QStringLiteral("重量的位置超出条码或小数位不对"), "zlpos");
    // The ranges are half-open. Goods code 3..7 (3, 5) and amount 8..12 (8, 5) give 8 < 8, which
    // is false, so they do not overlap.
    auto overlap = [](int p1, int l1, int p2, int l2) { return p1 < p2 + l2 && p2 < p1 + l1; };
    // Only the parts that valuekind uses are compared with each other.
    if ((r.hasAmount() && overlap(r.spnopos, r.spnolen, r.jepos, r.jelen)) ||
        (r.hasWeight() && overlap(r.spnopos, r.spnolen, r.zlpos, r.zllen)) ||
        (r.valuekind == QLatin1String("JEZL") && overlap(r.jepos, r.jelen, r.zlpos, r.zllen)))
        return refuse(QStringLiteral("商品编码、金额与重量的位置重叠"), "spnopos");
    try {
        QVariantMap p{{QStringLiteral(":rulename"), r.rulename.trimmed()},
                      {QStringLiteral(":prefix"), r.prefix},
                      {QStringLiteral(":codelen"), r.codelen},
                      {QStringLiteral(":spnopos"), r.spnopos},
                      {QStringLiteral(":spnolen"), r.spnolen},
                      {QStringLiteral(":valuekind"), r.valuekind},
                      {QStringLiteral(":jepos"), r.jepos},
                      {QStringLiteral(":jelen"), r.jelen},
                      {QStringLiteral(":jedec"), r.jedec},
                      {QStringLiteral(":zlpos"), r.zlpos},
                      {QStringLiteral(":zllen"), r.zllen},
                      {QStringLiteral(":zldec"), r.zldec},
                      {QStringLiteral(":chkflag"), QLatin1String(r.checkdigit ? "T" : "F")},
                      {QStringLiteral(":stopflag"), QLatin1String(r.stopped ? "T" : "F")}};
        // ruleid is not bound on insert, and r.ruleid is not updated here.
        if (mode == EditMode::Add) { // the number is the database's
            SqlQuery::run(QStringLiteral("insert into scalerule(rulename, prefix, codelen, spnopos, spnolen, valuekind,"
                                         " jepos, jelen, jedec, zlpos, zllen, zldec, chkflag, stopflag)"
                                         " values(:rulename, :prefix, :codelen, :spnopos, :spnolen, :valuekind,"
                                         " :jepos, :jelen, :jedec, :zlpos, :zllen, :zldec, :chkflag, :stopflag)"),
                          p);
        } else {
            p.insert(QStringLiteral(":ruleid"), r.ruleid);
            // Zero rows updated means the ruleid is gone. That case is thrown as a DbError so it
            // is reported like any other database failure.
            if (SqlQuery::run(
                    QStringLiteral("update scalerule set rulename=:rulename, prefix=:prefix, codelen=:codelen,"
                                   " spnopos=:spnopos, spnolen=:spnolen, valuekind=:valuekind, jepos=:jepos,"
                                   " jelen=:jelen, jedec=:jedec, zlpos=:zlpos, zllen=:zllen, zldec=:zldec,"
                                   " chkflag=:chkflag, stopflag=:stopflag where ruleid=:ruleid"),
                    p) == 0)
                throw DbError(QStringLiteral("规则不存在"));
        }
    } catch (const DbError &e) {
        // Only DbError is caught here; any other exception propagates.
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(qint64 ruleid, const Answers &yes)
{
    // Deleting takes two calls. The first returns a question, and the caller repeats the call with
    // ConfirmDelete among the answers.
    if (!yes.contains(Question::ConfirmDelete))
        return CheckResult::Ask(Question::ConfirmDelete, QStringLiteral("确认要删除吗？"));
    try {
        // Zero rows deleted is a refusal, not a failure.
        if (SqlQuery::run(QStringLiteral("delete from scalerule where ruleid=:ruleid"),
                          {{QStringLiteral(":ruleid"), ruleid}}) == 0)
            return CheckResult::Refuse(QStringLiteral("规则不存在"));
    } catch (const DbError &e) {
        return Failure("删除失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

} // namespace ScaleCodes
