#pragma once
// The document editor behind the purchase receipt and stocktake screens: one header and its
// cached lines, the editing state, the buttons' rules, and the save, void and reversal.
// Nothing here shows a window: messages and Yes/No questions go through the Prompt the
// screen installs, in the order the user must see them; none is shown while the save's
// transaction is open (they wait until it has ended).

#include "CheckResult.h"
#include "Session.h"

#include "DocTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

struct DocHeader {
    qint64 pid = 0;
    QString djtype;
    QString djno;
    QDate djdate;
    QString psn_dj;
    QString sellerno;
    QString sellername; // shown in the vendor box
    QString mm;
    double hjje = 0;
};

struct DocLine {
    int xh = 0;
    QString spno;
    QString spname, spmodal, spdw; // shown only
    double sl = 1;
    double price = 0;
    double je = 0;
    double kc = 0; // current stock of the goods ("当前库存")

    // Working state of the cache.
    bool stored = false; // the line exists in djd under the shown document
    QString storedSpno;
    double storedSl = 0;
    bool pending = false; // changed since its last check ("half-typed")
    bool touched = false; // the user has changed it at all
};

class DocumentEditor {
public:
    enum State { Adding = 1, Modifying = 2, Browsing = 3 };
    enum class SaveResult { Saved, Refused, Failed }; // Refused: stopped before writing
    // What typing into the vendor box or the goods cell led to.
    enum class Entry {
        Unchanged,    // the text is the code already held
        Taken,        // exactly one match; it is now held
        NoMatch,      // nothing matched; the box / goods cell was emptied
        OpenPicker,   // the box was empty: open the picker without a search text
        PickWithText, // several matches: open the picker with the typed text
    };
    struct Buttons {
        bool list, append, modify, save, cancel, voidDoc, reverse, addLine, delLine;
        bool editable; // header boxes and grid editing
    };

    // `who` is the operator at work: the maker of new documents, checked before a change.
    DocumentEditor(const QString &djtype, const Session &who);

    // Without a prompt nothing is shown and every question is answered No.
    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    const QString &djtype() const { return m_djtype; }
    bool isStocktake() const { return m_djtype == DocTypes::Stocktake; }
    State state() const { return m_state; }
    bool hasDocument() const { return m_hasDoc; }
    bool isVoided() const { return m_voided; } // the shown document is a voided one (djm2)
    bool isModified() const { return m_dirty; }
    Buttons buttons() const;
    const DocHeader &header() const { return m_header; }
    const QList<DocLine> &lines() const { return m_lines; }
    double totalQuantity() const;
    // The database's reason for the last failed save, void or reversal.
    QString lastError() const { return m_lastError; }

    // ---- buttons ---------------------------------------------------------------------------
    void append();                 // 增加
    bool modify();                 // 修改
    SaveResult save();             // 保存
    void cancel();                 // 取消
    bool voidDocument();           // 作废 (asks "确认要作废吗？")
    bool reverseDocument();        // 红冲 (asks "确认要红冲吗？")
    int addLine();                 // 增行: the new line's row, -1 when the current line was refused
    bool deleteLine(int row);      // 删行 (asks "要删除当前行吗？")
    void loadDocument(qint64 pid); // shows a saved (or voided) document in browse
    void showLatestDocument();     // newest live document of the type, or an empty screen
    bool canClose();               // asks "数据已修改，是否保存？" when there are changes

    // ---- header ---------------------------------------------------------------------------
    bool setDate(const QDate &d);
    bool setMemo(const QString &mm);
    bool setSeller(const QString &sellerno); // from the picker; "编号不存在" for an unknown code
    Entry enterSellerText(const QString &text);

    // ---- lines -----------------------------------------------------------------------------
    Entry enterGoodsText(int row, const QString &text);
    bool setLineGoods(int row, const QString &spno); // fills names, stock and the purchase price
    // Refused ("数量或单价超出范围") when the quantity, the price or their amount is out of range.
    bool setLineQuantity(int row, double sl);
    bool setLinePrice(int row, double price);
    static constexpr double MaxQuantity = 1e9, MaxPrice = 1e9, MaxAmount = 1e12;
    static bool valuesFit(double sl, double price);
    // The line checks ("请选择商品", "商品不存在"), run when the grid leaves a changed line.
    // A new line left untouched is dropped instead: re-read lines() afterwards.
    bool postLine(int row);

    // Builds a new document of the type from (spno, sl, price) lines and saves it, as the
    // screen would with these typed in. Returns the new id, 0 on failure (reason in *error).
    struct LineInput {
        QString spno;
        double sl;
        double price;
    };
    static qint64 SaveNew(const Session &who, const QString &djtype, const QString &sellerno,
                          const QList<LineInput> &lines, QString *error = nullptr);

    // The questions put to the user through Ask.
    static const QString AskSaveChanges, AskVoid, AskReverse, AskDeleteLine;
    static const QString TooLarge;

private:
    void notify(MsgKind kind, const QString &text);
    bool ask(Question question, const QString &text);
    void flushHeldMessages();
    bool editable() const { return m_state == Adding || m_state == Modifying; }
    bool beginLineEdit(int row); // false when the row cannot be edited now
    void clearDocument();
    void readDocument(qint64 pid); // header and lines of a live or voided document
    void fillGoods(DocLine &line) const;
    void updateTotal();
    void lineChanged(DocLine &line); // amount, flags and total after a line edit
    bool postPendingLines();
    bool isBlank(const DocLine &line) const { return !line.stored && !line.touched && line.spno.isEmpty(); }
    QString checkLine(const DocLine &line, MsgKind &kind) const;
    void writeDocument(DocHeader &h); // the body of the save transaction
    void checkStocktakeStock();

    QString m_djtype;
    State m_state = Browsing;
    bool m_hasDoc = false;
    bool m_voided = false;
    bool m_dirty = false;
    DocHeader m_header;
    QList<DocLine> m_lines;
    QString m_version;      // the shown stored document as it was read (DBFun::DocumentVersion)
    QList<int> m_deletedXh; // stored lines removed in the cache
    int m_nextXh = 1;
    QString m_lastError;
    Session m_who;
    Prompt m_prompt;
    bool m_holdMessages = false;       // a write transaction is open: messages wait
    QList<CheckResult> m_heldMessages; // in the order they arose
};
