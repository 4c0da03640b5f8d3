#pragma once
// The catalogue's search: the goods of the selected category (and of every category below
// it; all goods for the root) whose code, name, model, barcode or help code contains the
// typed text, found through the goods search index. Columns as GoodsData::ListByCategory.

#include "RecordTable.h"

#include <QString>

namespace GoodsFind {

// No text: the whole category, as GoodsData::ListByCategory. In code order, read a page at a
// time (RecordTable::loadPaged).
PagedSource List(const QString &categoryCode, const QString &text);

} // namespace GoodsFind
