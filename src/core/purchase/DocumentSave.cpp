// Saving a document: one transaction that draws the final id and number, takes a changed
// document's stored lines out of stock, writes the header, the counter and the lines, and
// posts the document again. Any failure rolls back everything and leaves the editor holding
// the document as typed.

#include "DocumentEditor.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "MyFun.h"
#include "Sql.h"

#include <QHash>
#include <cmath>

namespace {

// A check that refuses the document: its message has been shown; the save stops with it.
[[noreturn]] void stop(const QString &why)
{
    throw DbError(why);
}

} // namespace

DocumentEditor::SaveResult DocumentEditor::save()
{
    if (!editable())
        return SaveResult::Refused;
    m_lastError.clear();
    if (!postPendingLines())
        return SaveResult::Refused;
    if (m_lines.isEmpty()) {
        notify(MsgKind::Refuse, QStringLiteral("请输入分录"));
        return SaveResult::Refused;
    }
    if (m_state == Modifying && !m_dirty) { // nothing was changed
        m_state = Browsing;
        return SaveResult::Saved;
    }

    DocHeader h = m_header; // the editor's own copy stays as typed until the commit
    // Checks inside the transaction only collect their messages: a box held open under the
    // write lock would stop every other till. They are shown once the transaction has ended.
    m_holdMessages = true;
    try {
        Transaction t;
        writeDocument(h);
        t.commit();
    } catch (const std::exception &e) {
        // DbError carries the database's (or the refusing check's) text; a bad "KC" value
        // arrives as a conversion error.
        m_lastError = ExceptionText(e);
        flushHeldMessages();
        notify(MsgKind::Refuse, QStringLiteral("单据保存失败(") + m_lastError + QStringLiteral(")"));
        return SaveResult::Failed;
    }
    flushHeldMessages();
    ChangeNotice::Send(ChangeNotice::Documents());
    loadDocument(h.pid);
    return SaveResult::Saved;
}

void DocumentEditor::writeDocument(DocHeader &h)
{
    // A stored document changes only as it was read: its header is locked first, and another
    // place's change or void since then refuses this one.
    if (m_state == Modifying && DBFun::LockDocument(h.pid) != m_version) {
        notify(MsgKind::Error, DBFun::ChangedElsewhere);
        stop(DBFun::ChangedElsewhere);
    }
    if (m_state == Adding) {
        h.pid = DBFun::TakePid();
        h.djno = DBFun::TakeDocNo(m_djtype);
    }
    if (isStocktake())
        checkStocktakeStock();
    if (m_state == Modifying)
        DBFun::PostDocument(h.pid, DBFun::PostDirection::Subtract);

    // Header checks, in the order the user meets them.
    auto refuse = [this](const QString &why) {
        notify(MsgKind::Error, why);
        stop(why);
    };
    if (!h.djdate.isValid())
        refuse(QStringLiteral("请填写单据日期"));
    if (!isStocktake() && h.sellerno.trimmed().isEmpty())
        refuse(QStringLiteral("请选择厂商"));
    if (h.psn_dj != m_who.operName && m_who.operName.compare(QLatin1String("admin"), Qt::CaseInsensitive) != 0)
        refuse(QStringLiteral("不能修改别人的单据"));

    const QVariantMap head{{QStringLiteral(":pid"), h.pid},
                           {QStringLiteral(":djdate"), MyFun::DateText(h.djdate)},
                           {QStringLiteral(":sellerno"), TextOrNull(h.sellerno)},
                           {QStringLiteral(":mm"), h.mm},
                           {QStringLiteral(":hjje"), h.hjje}};
    if (m_state == Adding) {
        QVariantMap p = head;
        p.insert(QStringLiteral(":djtype"), m_djtype);
        p.insert(QStringLiteral(":djno"), h.djno);
        p.insert(QStringLiteral(":psn"), h.psn_dj);
        SqlQuery::run(QStringLiteral("insert into djm(pid, djtype, djno, djdate, psn_dj, sellerno, mm, hjje)"
                                     " values(:pid, :djtype, :djno, :djdate, :psn, :sellerno, :mm, :hjje)"),
                      p);
    } else if (SqlQuery::run(QStringLiteral("update djm set djdate=:djdate, sellerno=:sellerno, mm=:mm, hjje=:hjje"
                                            " where pid=:pid"),
                             head) != 1) {
        stop(QStringLiteral("单据不存在或已作废"));
    }

    // The cached lines: removed ones first, so a line number freed by a delete can be reused.
    // A stored line that is no longer there was changed elsewhere: never a silent success.
    for (const int xh : std::as_const(m_deletedXh))
        if (SqlQuery::run(QStringLiteral("delete from djd where pid=:pid and xh=:xh"),
                          {{QStringLiteral(":pid"), h.pid}, {QStringLiteral(":xh"), xh}}) != 1)
            stop(DBFun::ChangedElsewhere);
    // A purchase line keeps what was paid per unit as its cost (inprice), which costing reads.
    SqlQuery upd(QStringLiteral("update djd set spno=:spno, sl=:sl, price=:price, je=:je, inprice=:inprice"
                                " where pid=:pid and xh=:xh"));
    SqlQuery ins(QStringLiteral("insert into djd(pid, xh, spno, sl, price, je, inprice)"
                                " values(:pid, :xh, :spno, :sl, :price, :je, :inprice)"));
    for (const DocLine &l : std::as_const(m_lines)) {
        SqlQuery &q = (l.stored && m_state == Modifying) ? upd : ins;
        q.bind(QStringLiteral(":inprice"), isStocktake() ? QVariant() : QVariant(l.price));
        q.bind(QStringLiteral(":pid"), h.pid)
            .bind(QStringLiteral(":xh"), l.xh)
            .bind(QStringLiteral(":spno"), l.spno)
            .bind(QStringLiteral(":sl"), l.sl)
            .bind(QStringLiteral(":price"), l.price)
            .bind(QStringLiteral(":je"), l.je)
            .exec();
        if (q.rowsAffected() != 1)
            stop(DBFun::ChangedElsewhere);
    }

    DBFun::PostDocument(h.pid, DBFun::PostDirection::Add);
}

// The stocktake's guard against counting in more than the shop holds ("KC"): 0 or empty
// checks nothing, 1 reports each goods and saves, 2 reports the first and refuses.
void DocumentEditor::checkStocktakeStock()
{
    const int mode = MyFun::TextToInt(DBFun::GetParam(QStringLiteral("KC")));
    if (mode != 1 && mode != 2)
        return;
    struct Row {
        QString spno;
        double sl;
        double kc;
    };
    QList<Row> rows;
    QHash<QString, int> byCode; // goods codes compare without regard to letter case
    for (const DocLine &l : std::as_const(m_lines)) {
        // Whole units, halves to the even neighbour; a stored line counts only its change.
        double change = std::nearbyint(l.sl);
        if (l.stored && m_state == Modifying && l.storedSpno.compare(l.spno, Qt::CaseInsensitive) == 0)
            change = std::nearbyint(change - l.storedSl);
        const QString key = l.spno.toUpper();
        const auto it = byCode.constFind(key);
        if (it != byCode.constEnd()) {
            rows[*it].sl += change;
        } else {
            byCode.insert(key, static_cast<int>(rows.size()));
            rows.append({l.spno, change, DBFun::GetStock(l.spno)});
        }
    }
    for (const Row &r : std::as_const(rows)) {
        if (r.sl - r.kc <= 0.00001)
            continue;
        const QString why = QStringLiteral("商品") + r.spno + QStringLiteral("库存不足");
        notify(MsgKind::Refuse, why);
        if (mode == 2)
            stop(why);
    }
}

qint64 DocumentEditor::SaveNew(const Session &who, const QString &djtype, const QString &sellerno,
                               const QList<LineInput> &lines, QString *error)
{
    DocumentEditor ed(djtype, who);
    QString last;
    ed.setPrompt([&last](const CheckResult &m) {
        if (!m.asking())
            last = m.message;
        return false;
    });
    ed.append();
    if (!sellerno.isEmpty())
        ed.setSeller(sellerno);
    for (const LineInput &in : lines) {
        const int row = ed.addLine();
        if (row < 0)
            break;
        ed.setLineGoods(row, in.spno);
        ed.setLineQuantity(row, in.sl);
        ed.setLinePrice(row, in.price);
    }
    if (ed.save() == SaveResult::Saved)
        return ed.header().pid;
    if (error)
        *error = last;
    return 0;
}
