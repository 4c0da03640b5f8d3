#pragma once
// The lists behind the held-sales dialog and the past-documents dialog of the till. The
// document lists are read a page at a time (RecordTable::loadPaged; OpenAll reads one at once).

#include "RecordTable.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>

namespace RetailLists {

// Held sales, newest first: pid, djdate, djno, hjje, skje, zlje, psn_dj, membercode, score.
PagedSource HeldSales();
// Lines of a held sale by line number: spno, spname, spmodal, spdw, sl, price1, zkd, price, je, opertype.
QSqlQuery HeldLines(qint64 pid);
// "删除单据[Del]": the held sale goes, lines and header together. Raises DbError, "挂单不存在"
// when another till recalled or deleted it meanwhile.
void DeleteHeld(qint64 pid);
// Retail documents of the days from..to (00:00:00 to 23:59:59), newest first; columns as HeldSales.
PagedSource PastSales(const QDate &from, const QDate &to);
// The retail document whose number (or provisional number, of a sale made while the server was
// away) is `number`, whatever its day; columns as HeldSales.
PagedSource PastSales(const QString &number);
// The sales in the till's outbox (on the connection in use: the till's file), oldest first:
// columns as HeldSales, then reason ("待上传" while waiting, else why the server refused it) and seq.
PagedSource OutboxSales();
// Lines of a stored document; columns as HeldLines.
QSqlQuery PastLines(qint64 pid);

} // namespace RetailLists
