#include "QcyeData.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "RecordSql.h"
#include "Sql.h"

namespace QcyeData {

static CheckResult frozenRefusal()
{
    return CheckResult::Refuse(QStringLiteral("系统已开始业务，不允许操作"));
}

bool Frozen()
{
    return DBFun::HasDocuments();
}

QSqlQuery List()
{
    return OpenList(QStringLiteral("select b.spno, b.qcsl, b.qcje, g.spname, g.spmodal, g.spdw, g.barcode"
                                   " from bala b left join goods g on g.spno=b.spno order by b.spno"));
}

CheckResult Store(const QString &originalSpno, const QcyeRow &row)
{
    const CheckResult r = Write(originalSpno, row);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("bala")});
    return r;
}

CheckResult Write(const QString &originalSpno, const QcyeRow &row)
{
    try {
        if (Frozen())
            return frozenRefusal();
        const QString spno = row.spno.trimmed();
        if (spno.isEmpty())
            return CheckResult::Refuse(QStringLiteral("请选择商品"), MsgKind::Refuse, QStringLiteral("spno"));
        if (!DBFun::RecordExists(QStringLiteral("goods"), QStringLiteral("spno"), spno))
            return CheckResult::Refuse(QStringLiteral("商品不存在"), MsgKind::Refuse, QStringLiteral("spno"));
        const bool isNew = originalSpno.isEmpty();
        if ((isNew || originalSpno != spno) &&
            DBFun::RecordExists(QStringLiteral("bala"), QStringLiteral("spno"), spno) &&
            originalSpno.compare(spno, Qt::CaseInsensitive) != 0)
            return CheckResult::Refuse(QStringLiteral("商品已存在"), MsgKind::Info, QStringLiteral("spno"));
        const QVariantMap v{{QStringLiteral(":spno"), spno},
                            {QStringLiteral(":old"), originalSpno},
                            {QStringLiteral(":qcsl"), MyFun::RoundMoney(4, row.qcsl)},
                            {QStringLiteral(":qcje"), MyFun::RoundMoney(2, row.qcje)}};
        if (isNew) {
            SqlQuery::run(QStringLiteral("insert into bala(spno,qcsl,qcje,grsl,fgsl,pdsl,xssl,fxsl,lssl)"
                                         " values(:spno,:qcsl,:qcje,0,0,0,0,0,0)"),
                          v);
        } else if (SqlQuery::run(QStringLiteral("update bala set spno=:spno,qcsl=:qcsl,qcje=:qcje where spno=:old"),
                                 v) == 0) {
            throw DbError(QStringLiteral("期初余额不存在"));
        }
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(const QString &spno, const Answers &yes)
{
    static const DeleteRule rule{nullptr, [](const QString &) { return Frozen(); }, "系统已开始业务，不允许操作",
                                 "确定要删除吗？", "delete from bala where spno=:key"};
    const CheckResult r = DeleteChecked(rule, spno, yes);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("bala")});
    return r;
}

} // namespace QcyeData
