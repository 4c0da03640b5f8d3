#pragma once
// Brands: the in-place editor's checks before a row is stored, and deleting a brand.

#include "CheckResult.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

struct BrandRow {
    QString brandno;
    QString brandname;
};

namespace BrandData {

// Every brand in code order (columns brandno, brandname): the editor's grid and the brand
// trees of the pickers.
QSqlQuery List();
QList<BrandRow> Rows();
// Before a row is stored: a new row is inserted, a modified one gets its name changed
// (brand codes never change). Refusals show with "提示" and the error icon.
CheckResult Save(const BrandRow &row, EditMode mode);
// "删除": refused while goods use the brand; asks Question::ConfirmDelete ("确认要删除吗？").
CheckResult Delete(const QString &brandno, const Answers &yes = {});

} // namespace BrandData
