/*
 * Runs the editor's browse, add and modify cycle: it loads a stored document (live from djm/djd or
 * voided from djm2/djd2) into a header and a cached line list, changes header fields and lines
 * only while adding or modifying, and checks lines as the grid leaves them. Messages and questions
 * go out through the installed prompt; while m_holdMessages is set they queue in order until
 * flushHeldMessages replays them. loadDocument records the version that void, reversal and the
 * save compare against. The line flags (stored, pending, touched) and m_deletedXh tell the save
 * which djd rows to update, insert or delete.
 */
#include "DocumentEditor.h"

#include "DBFun.h"
#include "MyFun.h"
#include "Sql.h"

#include <cmath>
#include <utility>

const QString DocumentEditor::AskSaveChanges = QStringLiteral("数据已修改，是否保存？");
const QString DocumentEditor::AskVoid = QStringLiteral("确认要作废吗？");
const QString DocumentEditor::AskReverse = QStringLiteral("确认要红冲吗？");
const QString DocumentEditor::AskDeleteLine = QStringLiteral("要删除当前行吗？");
const QString DocumentEditor::TooLarge = QStringLiteral("数量或单价超出范围");

DocumentEditor::DocumentEditor(const QString &djtype, const Session &who) : m_djtype(djtype), m_who(who)
{
    clearDocument();
}

void DocumentEditor::notify(MsgKind kind, const QString &text)
{
    // Info becomes a plain notice; every other kind is a refusal that keeps its kind. While a
    // save's transaction is open the message is queued instead of shown, keeping the order it
    // arose in.
    const CheckResult message = kind == MsgKind::Info ? CheckResult::Tell(text) : CheckResult::Refuse(text, kind);
    if (m_holdMessages)
        m_heldMessages.append(message);
    else if (m_prompt)
        m_prompt(message);
}

bool DocumentEditor::ask(Question question, const QString &text)
{
    // Without a screen to answer, nothing that needs a Yes is done.
    return m_prompt ? m_prompt(CheckResult::Ask(question, text)) : false;
}

void DocumentEditor::flushHeldMessages()
{
    m_holdMessages = false;
    // The hold is lifted and the queue emptied before anything is replayed, so a message raised by
    // the prompt itself is shown at once and never lands in the list being walked.
    const QList<CheckResult> held = std::exchange(m_heldMessages, {});
    for (const CheckResult &m : held)
        if (m_prompt)
            m_prompt(m);
}

DocumentEditor::Buttons DocumentEditor::buttons() const
{
    // Order is list, append, modify, save, cancel, void, reverse, add line, delete line, editable.
    // While adding or modifying, only save, cancel, the two line buttons and the editable boxes
    // are on.
    if (editable())
        return {false, false, false, true, true, false, false, true, true, true};
    // Modify, void and reverse need a live document on screen; a voided or empty screen offers
    // only list and append.
    const bool shown = m_hasDoc && !m_voided;
    return {true, true, shown, false, false, shown, shown, false, false, false};
}

double DocumentEditor::totalQuantity() const
{
    double sum = 0;
    for (const DocLine &l : m_lines)
        sum += l.sl;
    return sum;
}

void DocumentEditor::clearDocument()
{
    m_header = DocHeader();
    m_header.djtype = m_djtype;
    m_lines.clear();
    m_deletedXh.clear();
    m_version.clear();
    m_hasDoc = false;
    m_voided = false;
    m_dirty = false;
    m_nextXh = 1;
}

void DocumentEditor::fillGoods(DocLine &line) const
{
    // Shown fields are cleared first, so an empty or unknown goods code never keeps the previous
    // goods' names. The stock is still read for an unknown code.
    line.spname.clear();
    line.spmodal.clear();
    line.spdw.clear();
    line.kc = 0;
    if (line.spno.isEmpty())
        return;
    SqlQuery q(QStringLiteral("select spname, spmodal, spdw from goods where spno=:spno"));
    q.bind(QStringLiteral(":spno"), line.spno).exec();
    if (q.next()) {
        line.spname = q.toString(0);
        line.spmodal = q.toString(1);
        line.spdw = q.toString(2);
    }
    line.kc = DBFun::GetStock(line.spno);
}

static int nextXhAfter(const QList<DocLine> &lines)
{
    int last = 0;
    for (const DocLine &l : lines)
        last = qMax(last, l.xh);
    return last + 1;
}

void DocumentEditor::loadDocument(qint64 pid)
{
    // The version is read before and after the document: when another place changed it in
    // between, the document is read again, so the editor never holds lines of one version
    // and the version of another. Every change is checked against this version.
    for (int attempt = 1;; ++attempt) {
        const QString version = DBFun::DocumentVersion(pid);
        readDocument(pid);
        m_version = version;
        // A voided document is not re-read. After three attempts the last read is kept even if the
        // version moved again.
        if (m_voided || attempt == 3 || DBFun::DocumentVersion(pid) == version)
            return;
    }
}

void DocumentEditor::readDocument(qint64 pid)
{
    // When the id matches neither the live nor the voided table for this type, the editor ends up
    // empty in browse with no document.
    clearDocument();
    m_state = Browsing;
    // A document chosen from the voided list is shown read-only from djm2/djd2.
    for (const bool voided : {false, true}) {
        const QString m = voided ? QStringLiteral("djm2") : QStringLiteral("djm");
        SqlQuery q(QStringLiteral("select m.pid, m.djno, m.djdate, m.psn_dj, m.sellerno, s.sellername, m.mm, m.hjje"
                                  " from %1 m left join seller s on s.sellerno=m.sellerno"
                                  " where m.pid=:pid and m.djtype=:djtype")
                       .arg(m));
        q.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":djtype"), m_djtype).exec();
        if (!q.next())
            continue;
        m_header.pid = q.toInt(0);
        m_header.djno = q.toString(1);
        m_header.djdate = MyFun::TextToDateTime(q.toString(2)).date();
        m_header.psn_dj = q.toString(3);
        m_header.sellerno = q.toString(4);
        m_header.sellername = q.toString(5);
        m_header.mm = q.toString(6);
        m_header.hjje = q.toDouble(7);
        m_hasDoc = true;
        m_voided = voided;

        SqlQuery d(QStringLiteral("select xh, spno, sl, price, je from %1 where pid=:pid order by xh")
                       .arg(voided ? QStringLiteral("djd2") : QStringLiteral("djd")));
        d.bind(QStringLiteral(":pid"), pid).exec();
        while (d.next()) {
            DocLine l;
            l.xh = static_cast<int>(d.toInt(0));
            l.spno = d.toString(1);
            l.sl = d.toDouble(2);
            l.price = d.toDouble(3);
            l.je = d.toDouble(4);
            l.stored = true;
            l.storedSpno = l.spno;
            l.storedSl = l.sl;
            fillGoods(l);
            m_lines.append(l);
        }
        m_nextXh = nextXhAfter(m_lines);
        return;
    }
}

void DocumentEditor::showLatestDocument()
{
    // Only live documents (djm) are considered; the highest pid of the type counts as the newest.
    const QVariant pid =
        SqlQuery::scalar(QStringLiteral("select pid from djm where djtype=:djtype order by pid desc limit 1"),
                         {{QStringLiteral(":djtype"), m_djtype}});
    if (pid.isNull()) {
        clearDocument();
        m_state = Browsing;
    } else {
        loadDocument(pid.toLongLong());
    }
}

void DocumentEditor::append()
{
    // Provisional id and number; the save draws them again. A type without a numbering row
    // raises here, before the shown document is touched.
    const qint64 pid = DBFun::NextPid();
    const QString djno = DBFun::NextDocNo(m_djtype);
    // Both numbers are drawn before clearDocument, so a failure in either leaves the shown
    // document untouched.
    clearDocument();
    m_header.pid = pid;
    m_header.djno = djno;
    m_header.djdate = QDate::currentDate();
    m_header.psn_dj = m_who.operName;
    m_hasDoc = true;
    m_state = Adding;
}

bool DocumentEditor::modify()
{
    if (m_state != Browsing || !m_hasDoc || m_voided)
        return false;
    m_state = Modifying;
    return true;
}

void DocumentEditor::cancel()
{
    // Cancelling an add shows the newest live document; cancelling a change re-reads the stored
    // one, dropping every cached edit, including deletions.
    if (m_state == Adding)
        showLatestDocument();
    else if (m_state == Modifying)
        loadDocument(m_header.pid);
    m_state = Browsing;
}

bool DocumentEditor::voidDocument()
{
    if (m_state != Browsing || !m_hasDoc || m_voided)
        return false;
    // Only the operator who made the document may void it. The stored version is passed along so
    // that a document changed since it was read is refused rather than voided.
    if (m_header.psn_dj != m_who.operName) {
        notify(MsgKind::Error, QStringLiteral("不能作废别人做的单子"));
        return false;
    }
    if (!ask(Question::VoidDocument, AskVoid))
        return false;
    if (!DBFun::VoidDocument(m_header.pid, &m_lastError, m_version)) {
        // A conflict shows the shared conflict text; any other failure shows a generic message,
        // and its database reason stays in lastError.
        notify(MsgKind::Refuse,
               m_lastError == DBFun::ChangedElsewhere ? DBFun::ChangedElsewhere : QStringLiteral("作废失败"));
        return false;
    }
    showLatestDocument();
    notify(MsgKind::Info, QStringLiteral("作废成功"));
    return true;
}

bool DocumentEditor::reverseDocument()
{
    if (m_state != Browsing || !m_hasDoc || m_voided)
        return false;
    if (m_header.psn_dj != m_who.operName) {
        notify(MsgKind::Error, QStringLiteral("不能红冲别人做的单子"));
        return false;
    }
    if (!ask(Question::ReverseDocument, AskReverse))
        return false;
    if (!DBFun::ReverseDocument(m_header.pid, &m_lastError, nullptr, m_version)) {
        notify(MsgKind::Refuse,
               m_lastError == DBFun::ChangedElsewhere ? DBFun::ChangedElsewhere : QStringLiteral("红冲失败"));
        return false;
    }
    showLatestDocument();
    notify(MsgKind::Info, QStringLiteral("红冲成功"));
    return true;
}

bool DocumentEditor::canClose()
{
    if (!m_dirty)
        return true;
    // Answering No closes the page and discards the changes.
    if (!ask(Question::SaveChanges, AskSaveChanges))
        return true;
    // A save that did not go through keeps the page open, so nothing typed is lost.
    return save() == SaveResult::Saved;
}

// ---- header --------------------------------------------------------------------------------

bool DocumentEditor::setDate(const QDate &d)
{
    if (!editable())
        return false;
    m_header.djdate = d;
    m_dirty = true;
    return true;
}

bool DocumentEditor::setMemo(const QString &mm)
{
    if (!editable())
        return false;
    m_header.mm = mm;
    m_dirty = true;
    return true;
}

bool DocumentEditor::setSeller(const QString &sellerno)
{
    if (!editable() || isStocktake())
        return false;
    QString name;
    // An empty code clears the vendor without any lookup.
    if (!sellerno.isEmpty()) {
        SqlQuery q(QStringLiteral("select sellerno, sellername from seller where sellerno=:no"));
        q.bind(QStringLiteral(":no"), sellerno).exec();
        if (!q.next()) {
            notify(MsgKind::Error, QStringLiteral("编号不存在"));
            return false;
        }
        name = q.toString(1);
    }
    m_header.sellerno = sellerno;
    m_header.sellername = name;
    m_dirty = true;
    return true;
}

DocumentEditor::Entry DocumentEditor::enterSellerText(const QString &text)
{
    const QString t = text.trimmed();
    if (!editable() || isStocktake())
        return Entry::Unchanged;
    if (t.isEmpty())
        return Entry::OpenPicker;
    // The code already held is not looked up again, so re-entering it keeps the vendor's name as
    // it is.
    if (t == m_header.sellerno)
        return Entry::Unchanged;
    QString code, name;
    const int n = DBFun::FindSeller(t, code, name);
    if (n == 1) {
        setSeller(code);
        return Entry::Taken;
    }
    if (n > 1)
        return Entry::PickWithText;
    // No match clears the vendor, so a mistyped code never leaves the previous vendor silently in
    // place.
    setSeller(QString());
    return Entry::NoMatch;
}

// ---- lines ---------------------------------------------------------------------------------

bool DocumentEditor::beginLineEdit(int row)
{
    if (row < 0 || row >= m_lines.size())
        return false;
    if (editable())
        return true;
    // A line changed while a saved document is shown starts a change of that document.
    return modify();
}

void DocumentEditor::updateTotal()
{
    double sum = 0;
    for (const DocLine &l : m_lines)
        sum += l.je;
    // The total is the rounded sum of the already rounded line amounts. Lines of 3.75 and 1.25
    // give 5.00.
    m_header.hjje = MyFun::RoundMoney(2, sum);
}

void DocumentEditor::lineChanged(DocLine &line)
{
    // For example, quantity 3 at price 1.25 gives an amount of 3.75. The line is marked for
    // checking again, and marked as touched so it is never dropped as blank.
    line.je = MyFun::RoundMoney(2, line.sl * line.price);
    line.pending = line.touched = true;
    m_dirty = true;
    updateTotal();
}

int DocumentEditor::addLine()
{
    if (!editable())
        return -1;
    // A new line is refused while any half-typed line fails its check. The new line's number
    // continues from the highest number so far.
    if (!postPendingLines())
        return -1;
    DocLine l;
    l.xh = m_nextXh++;
    l.pending = true;
    m_lines.append(l);
    return static_cast<int>(m_lines.size()) - 1;
}

bool DocumentEditor::deleteLine(int row)
{
    if (row < 0 || row >= m_lines.size() || !editable())
        return false;
    if (!ask(Question::DeleteLine, AskDeleteLine))
        return false;
    // The line goes with whatever was half-typed in it.
    if (m_lines[row].stored)
        m_deletedXh.append(m_lines[row].xh);
    m_lines.removeAt(row);
    m_nextXh = nextXhAfter(m_lines);
    m_dirty = true;
    updateTotal();
    return true;
}

DocumentEditor::Entry DocumentEditor::enterGoodsText(int row, const QString &text)
{
    if (row < 0 || row >= m_lines.size() || !editable())
        return Entry::Unchanged;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Entry::OpenPicker;
    if (t == m_lines[row].spno)
        return Entry::Unchanged;
    QString code;
    const int n = DBFun::FindGoods(t, code);
    // Several matches change nothing yet; the picker decides. No match stores an empty code, which
    // clears the line's goods but still marks it touched.
    if (n > 1)
        return Entry::PickWithText;
    setLineGoods(row, n == 1 ? code : QString());
    return n == 1 ? Entry::Taken : Entry::NoMatch;
}

bool DocumentEditor::setLineGoods(int row, const QString &spno)
{
    if (!beginLineEdit(row))
        return false;
    DocLine &l = m_lines[row];
    l.spno = spno;
    if (!spno.isEmpty()) {
        SqlQuery q(QStringLiteral("select inprice from goods where spno=:spno"));
        q.bind(QStringLiteral(":spno"), spno).exec();
        // An unknown code keeps the price already on the line.
        if (q.next())
            l.price = q.toDouble(0);
    }
    fillGoods(l);
    lineChanged(l);
    return true;
}

// Quantities, prices and amounts a shop can have; beyond them an amount would no longer be
// exact to the cent (and a mistyped number would wreck the totals and the stock).
bool DocumentEditor::valuesFit(double sl, double price)
{
    // NaN and infinities fail isfinite. Each value may fit while their product does not: quantity
    // 1e5 at price 1e8 gives 1e13, which is not below MaxAmount (1e12), so it is refused.
    return std::isfinite(sl) && std::isfinite(price) && std::fabs(sl) < MaxQuantity && std::fabs(price) < MaxPrice &&
           std::fabs(sl * price) < MaxAmount;
}

bool DocumentEditor::setLineQuantity(int row, double sl)
{
    if (!beginLineEdit(row))
        return false;
    DocLine &l = m_lines[row];
    // The check uses the line's current price. On refusal the quantity keeps its old value.
    if (!valuesFit(sl, l.price)) {
        notify(MsgKind::Refuse, TooLarge);
        return false;
    }
    l.sl = sl;
    lineChanged(l);
    return true;
}

bool DocumentEditor::setLinePrice(int row, double price)
{
    if (!beginLineEdit(row))
        return false;
    DocLine &l = m_lines[row];
    if (!valuesFit(l.sl, price)) {
        notify(MsgKind::Refuse, TooLarge);
        return false;
    }
    l.price = price;
    lineChanged(l);
    return true;
}

QString DocumentEditor::checkLine(const DocLine &line, MsgKind &kind) const
{
    if (line.spno.isEmpty()) {
        kind = MsgKind::Error;
        return QStringLiteral("请选择商品");
    }
    // An empty code is a form error; a code that is missing from goods, for example deleted since
    // it was picked, is a refusal.
    if (!DBFun::RecordExists(QStringLiteral("goods"), QStringLiteral("spno"), line.spno)) {
        kind = MsgKind::Refuse;
        return QStringLiteral("商品不存在");
    }
    return QString();
}

bool DocumentEditor::postLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return false;
    DocLine &l = m_lines[row];
    if (!l.pending)
        return true;
    // Removing the row shifts every later row up by one, so callers must not keep row indexes
    // across this call.
    if (isBlank(l)) { // a line added and left untouched is simply dropped
        m_lines.removeAt(row);
        m_nextXh = nextXhAfter(m_lines);
        return true;
    }
    MsgKind kind;
    const QString why = checkLine(l, kind);
    if (!why.isEmpty()) {
        notify(kind, why);
        return false;
    }
    // A refused line stays pending and is checked again on the next post or save.
    l.pending = false;
    return true;
}

bool DocumentEditor::postPendingLines()
{
    // Blank lines are removed walking backwards, so removals do not shift rows still to be
    // visited. The forward pass then meets no blank line, so postLine removes nothing and the
    // indexes stay valid. It stops at the first refused line.
    for (int row = static_cast<int>(m_lines.size()) - 1; row >= 0; --row)
        if (isBlank(m_lines[row]))
            m_lines.removeAt(row);
    m_nextXh = nextXhAfter(m_lines);
    for (int row = 0; row < m_lines.size(); ++row)
        if (!postLine(row))
            return false;
    return true;
}
