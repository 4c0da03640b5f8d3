#pragma once
// The result sets of the three list pickers (goods, vendors, members). Typed search text is
// matched as plain text anywhere in the columns (its %, _ and \ have no special meaning).
// An empty search text gives an empty list. Category nodes filter by code prefix (the category
// and all below it; the root's empty code lists everything); a brand node by its exact code.
// Each list is read a page at a time (RecordTable::loadPaged; OpenAll reads one at once), in
// the order of its code.

#include "RecordTable.h"

#include <QString>

namespace PickerData {

// Goods columns: spno, spname, spmodal, spdw, hlpcode, barcode, typeno, typename, brandno,
// brandname, inprice, xsprice, lsprice, vipprice, score, mm.
PagedSource GoodsByCategory(const QString &code);
PagedSource GoodsByBrand(const QString &brandno);
PagedSource GoodsSearch(const QString &text); // code, name, model, barcode or help code
// The same, only the first `limit` goods by code (the picker asks one more to know there are more).
PagedSource GoodsSearch(const QString &text, int limit);

// Vendor columns: sellerno, sellername, hlpcode, typeno, typename, addr, phone, psn, postno,
// bank, accno, taxno, mm, qcje.
PagedSource SellersByCategory(const QString &code);
PagedSource SellersSearch(const QString &text); // code, name or help code

// Member columns as MemberData::List (score = current points). A type node lists exactly the
// members of that type; the root (empty code) lists members whose type is an empty text.
PagedSource MembersByType(const QString &typeno);
PagedSource MembersSearch(const QString &text); // card number, name or telephone

} // namespace PickerData
