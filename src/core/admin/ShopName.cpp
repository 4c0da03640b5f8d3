/*
 * Loads and saves the shop name as parameter "DW", first restoring its params row when that row is
 * missing.
 */
#include "ShopName.h"

#include "DBFun.h"
#include "Sql.h"

namespace ShopName {

static const QString Key = QStringLiteral("DW");

QString Load()
{
    return DBFun::GetParam(Key);
}

void Save(const QString &name)
{
    // Inserts only when no "DW" row exists, so saving again adds no duplicate.
    SqlQuery::run(QStringLiteral("insert into params(pcode, pvalue) select :pcode, :pvalue"
                                 " where not exists (select 1 from params where pcode=:pcode)"),
                  {{QStringLiteral(":pcode"), Key}, {QStringLiteral(":pvalue"), name}});
    DBFun::SetParam(Key, name);
}

} // namespace ShopName
