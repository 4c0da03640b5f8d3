/*
 * Members: saving with the member dialog's checks, a bulk Writer for imports, deleting, the member
 * list, and a member's retail purchases and points adjustments. Write and Writer share the columns
 * table. On add, both default an empty state and start the totals, and neither changes a member's
 * opening points (qcscore) once DBFun reports him in use. AdjustPoints logs an adjustment and adds
 * it to hjscore in one transaction. Each successful change sends a ChangeNotice naming the tables
 * it touched.
 */
#include "MemberData.h"

#include "BulkRows.h"
#include "ChangeNotice.h"
#include "DBFun.h"
#include "DocTypes.h"
#include "MyFun.h"
#include "RecordColumns.h"
#include "RecordSql.h"
#include "Session.h"
#include "Sql.h"

#include <cmath>

namespace MemberData {

const QStringList &Sexes()
{
    static const QStringList list = {QString(), QStringLiteral("男"), QStringLiteral("女")};
    return list;
}

const QStringList &States()
{
    static const QStringList list = {QStringLiteral("正常"), QStringLiteral("禁用")};
    return list;
}

const QStringList &AdjustRemarks()
{
    static const QStringList list = {QStringLiteral("增加积分"), QStringLiteral("减少积分"),
                                     QStringLiteral("积分清零")};
    return list;
}

// The stored columns of MemberRow and the member that holds each (createdate is set once, on add).
static const QList<RecordColumn<MemberRow>> columns = {
    {"membercode", &MemberRow::membercode}, {"membername", &MemberRow::membername},
    {"typeno", &MemberRow::typeno},         {"sex", &MemberRow::sex},
    {"phone", &MemberRow::phone},           {"addr", &MemberRow::addr},
    {"email", &MemberRow::email},           {"sfz", &MemberRow::sfz},
    {"birthday", &MemberRow::birthday},     {"qcscore", &MemberRow::qcscore, -1},
    {"state", &MemberRow::state},           {"mm", &MemberRow::mm}};

// A new member's state when none is given.
static MemberRow added(const MemberRow &r)
{
    MemberRow a = r;
    // Only an empty state is replaced; a given state is kept as it is.
    if (a.state.isEmpty())
        a.state = QStringLiteral("正常");
    return a;
}

void Write(const MemberRow &r, EditMode mode)
{
    // The state default applies only on Add; an update writes the row as given, so an empty state
    // stays empty.
    QVariantMap v = RecordValues(mode == EditMode::Add ? added(r) : r, columns);
    QString sql;
    if (mode == EditMode::Add) {
        v.insert(QStringLiteral(":createdate"), MyFun::DateText(QDate::currentDate()));
        // A new member's totals start at zero, and the date of joining is today's date text;
        // neither is written again by an update.
        sql =
            InsertSql("member", columns, QStringLiteral("createdate,hjscore,hjje"), QStringLiteral(":createdate,0,0"));
    } else {
        // A member named on documents keeps his opening points.
        const bool points = !DBFun::MemberInUse(r.membercode);
        // While the member is in use, qcscore is left out of the statement, and its bound value is
        // removed below to match.
        sql = UpdateSql("member", columns, "membercode", points ? QStringList() : QStringList{"qcscore"});
        if (!points)
            v.remove(QStringLiteral(":qcscore"));
    }
    // An update that finds no member affects 0 rows and raises "会员不存在", which Save turns into a
    // "保存失败" failure.
    if (SqlQuery::run(sql, v) == 0)
        throw DbError(QStringLiteral("会员不存在"));
}

// The scratch table carries an hjje numeric column after the stored columns; write appends its
// value last, so its position must follow the columns table.
Writer::Writer()
    : m_bulk(std::make_unique<BulkRows>("member", ColumnNames(columns), "membercode",
                                        QStringList{QStringLiteral("hjje numeric")}))
{
}

Writer::~Writer() = default;

void Writer::write(const MemberRow &row, EditMode mode, double spent)
{
    const bool update = mode == EditMode::Modify;
    // The hjje slot holds the amount spent, rounded to 2 decimals, for a new member; it is 0 for
    // an update, whose totals finish leaves alone.
    m_bulk->add(RecordValueList(update ? row : added(row), columns) << (update ? 0.0 : MyFun::RoundMoney(2, spent)),
                update);
}

// Call once, after every write: the updates go first, then the inserts, then the scratch table is
// dropped. An update whose member is gone raises "会员不存在".
void Writer::finish()
{
    // As Write: a member named on documents keeps his opening points.
    m_bulk->update(QStringLiteral("会员不存在"), {QStringLiteral("qcscore")},
                   QStringLiteral("qcscore=case when %1 then member.qcscore else u.qcscore end")
                       .arg(DBFun::MemberInUseCondition(QStringLiteral("member.membercode"))));
    // New members get today's date, hjscore 0, and the hjje gathered with their row.
    m_bulk->insert(QStringLiteral("createdate,hjscore,hjje"), QStringLiteral(":createdate,0,u.hjje"),
                   {{QStringLiteral(":createdate"), MyFun::DateText(QDate::currentDate())}});
    m_bulk->drop();
}

CheckResult CheckRequired(const MemberRow &r)
{
    // Code and name are checked trimmed, so a code of only spaces counts as empty; the category is
    // checked as given.
    if (r.membercode.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("会员卡号不能为空"), MsgKind::Info, QStringLiteral("membercode"));
    if (r.membername.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("会员名称不能为空"), MsgKind::Info, QStringLiteral("membername"));
    if (r.typeno.isEmpty())
        return CheckResult::Refuse(QStringLiteral("会员类别不能为空"), MsgKind::Info, QStringLiteral("typeno"));
    return CheckResult::Done();
}

CheckResult Save(const MemberRow &row, EditMode mode, const Answers &yes)
{
    // Save trims a copy, so the caller's row keeps its spaces.
    MemberRow r = row;
    r.membercode = r.membercode.trimmed();
    if (CheckResult c = CheckRequired(r); !c.ok())
        return c;
    try {
        // The duplicate-name question comes before the existing-code check. On Add with a taken
        // code, the user may be asked first and refused after answering; an answer in `yes` skips
        // the question on the repeated call.
        if (!yes.contains(Question::DuplicateMember) && DBFun::DuplicateMemberName(r.membercode, r.membername))
            return CheckResult::Ask(Question::DuplicateMember, QStringLiteral("相同名称的会员已存在，继续保存吗？"));
        if (mode == EditMode::Add &&
            DBFun::RecordExists(QStringLiteral("member"), QStringLiteral("membercode"), r.membercode))
            return CheckResult::Refuse(QStringLiteral("会员编码已存在，不能重复"), MsgKind::Info,
                                       QStringLiteral("membercode"));
        Write(r, mode);
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    // Sent only after a write succeeded; refusals, questions and failures send nothing.
    ChangeNotice::Send({QStringLiteral("member")});
    return CheckResult::Done();
}

CheckResult Delete(const QString &membercode, const Answers &yes)
{
    // Refuses an empty code or a member in use, asks before deleting, then deletes the row by code
    // bound to :key.
    static const DeleteRule rule{"请选择会员", DBFun::MemberInUse, "会员正在使用，不能删除", "确定要删除吗？",
                                 "delete from member where membercode=:key"};
    const CheckResult r = DeleteChecked(rule, membercode, yes);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("member")});
    return r;
}

bool OpeningPointsEditable(const QString &membercode)
{
    // The same rule Write follows: opening points can change only while no document names the
    // member.
    return !DBFun::MemberInUse(membercode);
}

QString SelectSql()
{
    // score is the opening points plus the accumulated points, with a null counted as 0: qcscore
    // null and hjscore 30 give 30.
    return QStringLiteral("select m.membercode, m.membername, m.typeno, t.typename, m.sex, m.phone, m.addr, m.email,"
                          " m.sfz, m.birthday, m.createdate, m.overdate, m.qcscore, m.hjscore, m.hjje,"
                          " coalesce(m.qcscore,0)+coalesce(m.hjscore,0) as score, m.state, m.mm"
                          " from member m left join membertype t on t.typeno=m.typeno");
}

QList<MemberRow> LoadMany(const QStringList &codes)
{
    QList<MemberRow> rows;
    // The stored columns in their order, then the date of joining: read by position.
    ReadByKeys(QStringLiteral("select %1, createdate from member where membercode in (%2)")
                   .arg(ColumnNames(columns).join(u',')),
               codes, [&](RowReader &q) {
                   MemberRow r;
                   ReadRecordInOrder(q, r, columns);
                   // createdate follows the 12 stored columns, so it is read at index 12.
                   r.createdate = q.toString(int(columns.size()));
                   rows << r;
               });
    return rows;
}

std::optional<MemberRow> Load(const QString &membercode)
{
    // An empty list, meaning no member with this code, gives no value.
    const QList<MemberRow> rows = LoadMany({membercode});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QSqlQuery ListRow(const QString &membercode)
{
    return OpenList(SelectSql() + QStringLiteral(" where m.membercode=:code"), {{QStringLiteral(":code"), membercode}});
}

PagedSource ListPages(const QString &typeno, const QString &text)
{
    PagedSource list;
    list.keyOrder = QStringList{QStringLiteral("membercode")};
    list.seekable = true; // the card number is the key and never empty
    // "where 1=1" lets each optional filter below begin with "and".
    list.select = SelectSql() + QStringLiteral(" where 1=1");
    if (!typeno.isEmpty()) {
        list.select += QStringLiteral(" and m.typeno=:typeno");
        list.params.insert(QStringLiteral(":typeno"), typeno);
    }
    if (!text.isEmpty()) {
        // One :t value is matched against the card number, the name and the phone.
        list.select += QStringLiteral(" and (m.membercode like :t escape '\\' or m.membername like :t escape '\\'"
                                      " or m.phone like :t escape '\\')");
        list.params.insert(QStringLiteral(":t"), LikeContains(text));
    }
    return list;
}

QSqlQuery List(const QString &typeno, const QString &text)
{
    // Every row at once, built from the same source as the paged list.
    return OpenAll(ListPages(typeno, text));
}

// " and <column> between :sdt and :edt" with its values when both dates are valid.
static QString dateFilter(const QString &column, const QDate &from, const QDate &to, QVariantMap &p)
{
    // Both dates are needed; if either is invalid, no date filter is added and all dates are
    // listed.
    if (!from.isValid() || !to.isValid())
        return QString();
    // The range runs from the start of `from` to the end of `to`, so with from equal to to, that
    // whole day is covered.
    p.insert(QStringLiteral(":sdt"), MyFun::DayStartText(from));
    p.insert(QStringLiteral(":edt"), MyFun::DayEndText(to));
    return QStringLiteral(" and %1 between :sdt and :edt").arg(column);
}

QSqlQuery Consumption(const QString &membercode, const QDate &from, const QDate &to)
{
    // Only retail documents count as consumption.
    QVariantMap p{{QStringLiteral(":membercode"), membercode}, {QStringLiteral(":djtype"), DocTypes::Retail}};
    const QString sql =
        QStringLiteral("select m.djdate, m.djno, d.spno, g.spname, g.spmodal, g.spdw, d.sl, d.price, d.je, d.opertype"
                       " from djm m join djd d on d.pid=m.pid left join goods g on g.spno=d.spno"
                       " where m.membercode=:membercode and m.djtype=:djtype") +
        dateFilter(QStringLiteral("m.djdate"), from, to, p) + QStringLiteral(" order by m.djdate, m.pid, d.xh");
    return OpenList(sql, p);
}

QSqlQuery Adjustments(const QString &membercode, const QDate &from, const QDate &to)
{
    QVariantMap p{{QStringLiteral(":membercode"), membercode}};
    const QString sql =
        QStringLiteral("select addate, ad_psn, adscore, admm from memberadjust where membercode=:membercode") +
        dateFilter(QStringLiteral("addate"), from, to, p) + QStringLiteral(" order by addate, pid");
    return OpenList(sql, p);
}

CheckResult CheckAdjustment(double value)
{
    // Values within 0.00001 of zero are refused as zero, so 0.000001 is refused, while 0.01 or -5
    // pass.
    if (std::fabs(value) < 0.00001)
        return CheckResult::Refuse(QStringLiteral("调整积分不能为0"), MsgKind::Info, QStringLiteral("adscore"));
    return CheckResult::Done();
}

CheckResult AdjustPoints(const Session &who, const QString &membercode, double value, const QString &remark)
{
    // An empty code is refused before the value is checked.
    if (membercode.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请选择会员"));
    CheckResult r = CheckAdjustment(value);
    if (!r.ok())
        return r;
    try {
        // Commit is reached only when both the log row and the member's update succeed.
        Transaction t;
        SqlQuery::run(QStringLiteral("insert into memberadjust(addate,ad_psn,membercode,adscore,admm)"
                                     " values(:addate,:ad_psn,:membercode,:adscore,:admm)"),
                      {{QStringLiteral(":addate"), MyFun::DateTimeText(QDateTime::currentDateTime())},
                       {QStringLiteral(":ad_psn"), TextValue(who.operName)},
                       {QStringLiteral(":membercode"), membercode},
                       {QStringLiteral(":adscore"), value},
                       {QStringLiteral(":admm"), TextValue(remark)}});
        // A null hjscore counts as 0. Negative values subtract: 100 plus -30 leaves 70, and null
        // plus 5 gives 5.
        if (SqlQuery::run(
                QStringLiteral("update member set hjscore=coalesce(hjscore,0)+:score where membercode=:membercode"),
                {{QStringLiteral(":score"), value}, {QStringLiteral(":membercode"), membercode}}) == 0)
            throw DbError(QStringLiteral("会员不存在"));
        t.commit();
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    // Both the member and its adjustment log changed, so both tables are named.
    ChangeNotice::Send({QStringLiteral("member"), QStringLiteral("memberadjust")});
    return CheckResult::Done();
}

} // namespace MemberData
