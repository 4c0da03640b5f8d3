#pragma once
// Shared database operations on the shop's connection: parameters, code rules, document
// ids and numbers, reference and duplicate checks, lookups, and posting documents to stock.
// Every value is bound; table and column names come only from fixed lists in this code.
// Database failures raise DbError.

#include "MyFun.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One kind of ids: the server's sequence that gives them, the file's counter row of djparams
// that counts them, and the tables they are stored in.
struct IdCounter {
    QString sequence, row;
    QStringList tables;
};

namespace DBFun {

// ---- parameters and numbering -------------------------------------------------------
QString GetParam(const QString &pcode);
void SetParam(const QString &pcode, const QString &value); // updates only; no row, no change
// Reads the rule into `rule`; without a row the rule stays as it was.
void LoadCodeRule(const QString &codeno, MyFun::CodeRule &rule);
// Previews for a document being entered: what the next id and number would be now.
qint64 NextPid(); // above every id of djm and djm2
QString NextDocNo(const QString &djtype);
// Inside the save's transaction: the id or number, taken by one statement that increments
// its counter and returns it, so two tills saving at once never get the same one.
qint64 TakePid();     // above every id of djm and djm2
qint64 TakeHeldPid(); // above every id of djm3
// The kinds of ids: of documents (djm, djm2) and of held sales (djm3).
const IdCounter &DocumentIds();
const IdCounter &HeldIds();
QString TakeDocNo(const QString &djtype); // raises for a type without a numbering row

// ---- reference checks: true when something still refers to the value ---------------
bool OperatorInUse(const QString &opername);
bool PayMethodInUse(const QString &skno);
bool MemberTypeInUse(const QString &typeno);
bool BrandInUse(const QString &brandno);
bool GoodsInUse(const QString &spno);
bool SellerInUse(const QString &sellerno);
bool MemberInUse(const QString &membercode);
// The same as a condition on the expression `membercode` (a column or a parameter).
QString MemberInUseCondition(const QString &membercode);

// ---- existence and duplicates ---------------------------------------------------------
// table/column must be one of the pairs the screens check (goods/spno, goodstype/typeno,
// sellertype/typeno, goods/typeno, seller/typeno, member/membercode, seller/sellerno, ...).
bool RecordExists(const QString &table, const QString &column, const QString &value);
bool DuplicateGoods(const QString &spno, const QString &spname, const QString &spmodal);
bool DuplicateSellerName(const QString &sellerno, const QString &sellername);
bool DuplicateMemberName(const QString &membercode, const QString &membername);
bool HasDocuments();

// ---- lookups ----------------------------------------------------------------------------
// Goods whose code, name, model, bar code or help code contains `text`: the number of
// matches; with at least one, `code` gets the first match's spno (else left as it was).
int FindGoods(const QString &text, QString &code);
// The same match as a condition on goods aliased "g", for lists and pickers; adds its bound
// values to `params`.
QString GoodsSearchCondition(const QString &text, QVariantMap &params);
int FindSeller(const QString &text, QString &code, QString &name);
double MemberPoints(const QString &membercode);
QString ModuleName(int moduleid);

// ---- stock posting ----------------------------------------------------------------------
// Which bala column each document type feeds: DocTypes::StockColumns().
// For operations that write inside their caller's transaction: raises DbError naming
// `operation` when no transaction is open, so a stray call cannot commit half a change.
void RequireTransaction(const QString &operation);
enum class PostDirection { Subtract = 1, Add = 2 };
// Adds (or takes away) the document's line quantities in bala; a goods without a stock row
// gets one first. Runs inside the caller's transaction (raises when none is open); raises on
// error or when the type has no stock column.
void PostDocument(qint64 pid, PostDirection direction);
// The month rows (balm) of the months from..to (to invalid: only from's month) made again from
// the lines; without `from`, every month. Caller's transaction (raises when none is open).
void RebuildMonthSummary(const QDate &from = QDate(), const QDate &to = QDate());
// The select of balm's rows (spno, ym, djtype, cnt, sl, je, cbje) from the lines `where` picks
// (djm m, djd d), each figure with `sign` before it ("" or "-").
QString MonthSums(const QString &where, const QString &sign, bool postgres);
// The statement that fills an empty balm from every line, for a connection of either engine
// (also an older shop's upgrade, before the connection is the shop's).
QString MonthSummaryFill(bool postgres);
// A stored document's version as an editor read it: its header and lines as text; empty when
// there is no such live document. Every change of a stored document compares it, under the
// lock of LockDocument, with the version its editor read.
QString DocumentVersion(qint64 pid);
// The same inside the caller's transaction (raises when none is open), with the document's
// header locked until the commit (a server's row lock; a file's write transaction holds the
// whole database already), so nobody changes the document between the check and the change.
QString LockDocument(qint64 pid);
// Why a change of a stored document is refused when someone changed or voided it since it was read.
inline const QString ChangedElsewhere = QStringLiteral("单据已被其他用户修改，请重新打开");
// Each in its own transaction, with the document's header locked first; false after a
// rollback, with the reason in *error. With a `version` (DocumentVersion) the document must
// still be as read, else nothing changes and the reason is ChangedElsewhere.
bool VoidDocument(qint64 pid, QString *error = nullptr, const QString &version = QString());
// Stores and posts a copy of the document with negated quantities and amounts, dated today,
// under a new id and the next number of its type, both drawn inside the transaction.
// The new document's id goes to *newPid.
bool ReverseDocument(qint64 sourcePid, QString *error = nullptr, qint64 *newPid = nullptr,
                     const QString &version = QString());
double GetStock(const QString &spno);
// column: a numeric column of goods (inprice, xsprice, lsprice, vipprice, score, cbsl, cbje, qcsl, qcje).
double GetGoodsValue(const QString &spno, const QString &column);
// Every goods on a live document line gets a stock row, found from the month rows (balm).
// Caller's transaction (raises when none is open).
void EnsureBalaRows();
// The held sale `pid` goes, lines and header, inside the caller's transaction: true when its
// header was there; *lines gets how many lines went.
bool DeleteHeldDocument(qint64 pid, int *lines = nullptr);

} // namespace DBFun
