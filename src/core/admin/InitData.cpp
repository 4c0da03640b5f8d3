/*
 * Empties the shop's business data in one transaction once the user has confirmed. Run returns the
 * Question::ConfirmInit question until the answers contain it. It then deletes documents, balances
 * and adjustments, resets numbering and points, and removes the master data that Choice asks for.
 */
#include "InitData.h"

#include "Dialect.h"
#include "Sql.h"

#include <QStringList>

namespace InitData {

// Runs each statement in turn. A DbError from any of them propagates to Run's catch, so the later
// statements are skipped.
static void runAll(std::initializer_list<const char *> statements)
{
    for (const char *sql : statements)
        SqlQuery::run(QString::fromLatin1(sql));
}

CheckResult Run(const Choice &choice, const Answers &yes)
{
    if (!yes.contains(Question::ConfirmInit))
        return CheckResult::Ask(Question::ConfirmInit, QStringLiteral("数据删除后将不可恢复，继续吗？"));
    try {
        // Nothing is committed unless every step below succeeds; a DbError reaches the catch with
        // tr never committed.
        Transaction tr;
        runAll({"delete from djd", "delete from djd2", "delete from djd3", "delete from djsk", "delete from djsk2",
                "delete from djm", "delete from djm2", "delete from djm3", "delete from bala", "delete from balm", "delete from kjq"});
        // The counter is restarted only after its table has been emptied, inside the same
        // transaction.
        Dialect::restartCounter(QStringLiteral("kjq"));
        runAll({"update djparams set maxno=0", "update member set qcscore=0, hjscore=0, hjje=0",
                "delete from memberadjust"});
        Dialect::restartCounter(QStringLiteral("memberadjust"));
        Dialect::restartDocumentIds();
        if (choice.goods)
            runAll({"delete from goods", "delete from goodstype"});
        if (choice.brand)
            runAll({"delete from brand"});
        if (choice.seller)
            runAll({"delete from seller", "delete from sellertype"});
        if (choice.member)
            runAll({"delete from memberadjust", "delete from member", "delete from membertype"});
        if (choice.oper) {
            // The operators named admin stay (in any letter case). A shop whose
            // administrator "001" was renamed and that has no admin keeps "001", so
            // that someone can log in.
            runAll({"delete from rolelist", "delete from rolelist2",
                    "delete from operator where opername<>'admin' and not (operno='001'"
                    " and not exists (select 1 from operator where opername='admin'))"});
        }
        tr.commit();
    } catch (const DbError &) {
        return CheckResult::Refuse(QStringLiteral("删除失败"), MsgKind::Error);
    }
    return CheckResult::Done();
}

} // namespace InitData
