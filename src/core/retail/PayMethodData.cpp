/*
 * Loads the till's payment methods from the table sktype, and stores or deletes one after checks.
 * Save validates a PayMethodRow, normalises cash and the flags, then inserts or updates it. Delete
 * refuses system methods and passes the rest to DeleteChecked with a rule. Refusals and database
 * errors are returned as a CheckResult, never thrown to the caller.
 */
#include "PayMethodData.h"

#include "DBFun.h"
#include "RecordSql.h"
#include "Sql.h"

namespace PayMethodData {

// The select and the insert share this list. Rows reads the columns by position, 0 to 10, and the
// insert's placeholders follow the same order, so all three must change together.
static const char *kColumns = "skno, skname, xh, shift, hotkey, stopflag, jfflag, zlflag, btnflag, sysflag, score";

QList<PayMethodRow> Rows()
{
    QList<PayMethodRow> rows;
    // Methods with the same xh come out in code order.
    SqlQuery q(QStringLiteral("select %1 from sktype order by xh, skno").arg(QLatin1String(kColumns)));
    q.exec();
    while (q.next()) {
        PayMethodRow r;
        r.skno = q.toString(0);
        r.skname = q.toString(1);
        r.xh = static_cast<int>(q.toInt(2));
        r.shift = q.toString(3);
        r.hotkey = q.toString(4);
        r.stopflag = q.toString(5);
        r.jfflag = q.toString(6);
        r.zlflag = q.toString(7);
        r.btnflag = q.toString(8);
        r.sysflag = q.toString(9);
        r.score = q.toDouble(10);
        rows << r;
    }
    return rows;
}

static CheckResult refuse(const char *text, const char *field)
{
    // The refusal names the column it concerns.
    return CheckResult::Refuse(QString::fromUtf8(text), MsgKind::Refuse, QString::fromLatin1(field));
}

static QString flag(const QString &f)
{
    // Only an exact "T" is kept. "t", "" or "Y" are all stored as "F".
    return f == QLatin1String("T") ? f : QStringLiteral("F");
}

CheckResult Save(const PayMethodRow &input, EditMode mode)
{
    // Works on a copy, so normalising cash leaves the caller's row unchanged.
    PayMethodRow row = input;
    if (row.skno.trimmed().isEmpty())
        return refuse("编码不能为空", "skno");
    if (row.skname.trimmed().isEmpty())
        return refuse("名称不能为空", "skname");
    // isCash ignores case, so "cash" is normalised as well.
    if (row.isCash()) { // cash is taken through the cash box: no key, never stopped, always gives change
        row.hotkey.clear();
        row.shift.clear();
        row.stopflag = QStringLiteral("F");
        row.zlflag = QStringLiteral("F");
    }
    try {
        // Checked only when adding. On an edit, the code picks the row to update.
        if (mode == EditMode::Add && DBFun::RecordExists(QStringLiteral("sktype"), QStringLiteral("skno"), row.skno))
            return refuse("编码已存在", "skno");
        if (!row.hotkey.isEmpty()) {
            // A key without modifier clashes only with the same key without modifier.
            const bool clash =
                SqlQuery::scalar(QStringLiteral("select count(*) from sktype where hotkey=:hotkey and skno<>:skno"
                                                " and coalesce(shift,'')=:shift"),
                                 {{QStringLiteral(":hotkey"), row.hotkey},
                                  {QStringLiteral(":skno"), row.skno},
                                  {QStringLiteral(":shift"), TextValue(row.shift)}})
                    .toLongLong() > 0;
            if (clash)
                return refuse("快捷键定义重复", "hotkey");
        }
        const QVariantMap p{{QStringLiteral(":skno"), row.skno},
                            {QStringLiteral(":skname"), row.skname},
                            {QStringLiteral(":xh"), row.xh},
                            {QStringLiteral(":shift"), TextValue(row.shift)},
                            {QStringLiteral(":hotkey"), TextValue(row.hotkey)},
                            {QStringLiteral(":stopflag"), flag(row.stopflag)},
                            {QStringLiteral(":jfflag"), flag(row.jfflag)},
                            {QStringLiteral(":zlflag"), flag(row.zlflag)}};
        if (mode == EditMode::Add) {
            // Only an insert sets btnflag, sysflag and score. The update leaves those columns as
            // stored, so editing a method never changes whether it is a system method.
            QVariantMap a = p;
            a.insert(QStringLiteral(":btnflag"), flag(row.btnflag));
            a.insert(QStringLiteral(":sysflag"), flag(row.sysflag));
            a.insert(QStringLiteral(":score"), row.score);
            SqlQuery::run(
                QStringLiteral("insert into sktype(%1) values(:skno, :skname, :xh, :shift, :hotkey, :stopflag,"
                               " :jfflag, :zlflag, :btnflag, :sysflag, :score)")
                    .arg(QLatin1String(kColumns)),
                a);
        } else if (SqlQuery::run(
                       QStringLiteral("update sktype set skname=:skname, xh=:xh, shift=:shift, hotkey=:hotkey,"
                                      " stopflag=:stopflag, jfflag=:jfflag, zlflag=:zlflag where skno=:skno"),
                       p) == 0) {
            // An update that touched no row means no method has this code. It is thrown so that it
            // is reported like any other database failure.
            throw DbError(QStringLiteral("编码不存在"));
        }
    } catch (const DbError &e) {
        // Any database error raised while checking or writing ends here as a save failure with the
        // error icon.
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(const QString &skno, const Answers &yes)
{
    try {
        // System methods are refused before the usage check and before any question is asked.
        if (SqlQuery::scalar(QStringLiteral("select sysflag from sktype where skno=:skno"),
                             {{QStringLiteral(":skno"), skno}})
                .toString() == QLatin1String("T"))
            return CheckResult::Refuse(QStringLiteral("系统默认，不允许删除！"));
    } catch (const DbError &e) {
        // If this lookup fails, nothing is deleted.
        return Failure("删除失败", e.message(), MsgKind::Refuse);
    }
    // Built once and shared by every call. The in-use test, both messages and the delete statement
    // all travel with it to DeleteChecked.
    static const DeleteRule rule{nullptr, DBFun::PayMethodInUse, "正在使用，不允许删除！", "确认要删除吗？",
                                 "delete from sktype where skno=:key"};
    return DeleteChecked(rule, skno, yes);
}

} // namespace PayMethodData
