#pragma once
// The sale being entered at the till: its header, its lines with what the grid shows, the
// member and the price and points rules of the member's category, the line functions and
// adjustments, and the save. Nothing here shows a window: refusals and questions come back
// as CheckResult, and the screen shows them.

#include "CheckResult.h"
#include "Checkout.h"
#include "DocTypes.h"
#include "Session.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct ScaleLabel;

namespace LineType {
inline const QString Sale = QStringLiteral("销售");
inline const QString Gift = QStringLiteral("赠送");
inline const QString Return = QStringLiteral("退货");
} // namespace LineType

struct SaleHeader {
    qint64 pid = 0; // drawn by the save
    QString djno;   // a preview until the save draws the number again
    QString saleid; // made by the till when the sale starts: finds a save whose answer was lost
    QDateTime djdate;
    QString psn_dj;
    QString membercode;
    double hjje = 0;
};

struct SaleLine {
    int xh = 0;
    QString spno;
    double sl = 0;
    double price1 = 0; // list price
    double zkd = 1;    // discount rate, 1 = none
    double price = 0;  // sold unit price
    double je = 0;
    QString opertype = LineType::Sale;

    // Shown only, refreshed each time the line is priced.
    QString spname, spmodal, spdw;
    double score = 0;  // goods points per unit
    double kc = 0;     // current stock
    double je1 = 0;    // amount at list price
    double zscore = 0; // goods points of the line

    // A line rung up from a scale's label: the label's amount stands while the line keeps the
    // label's quantity (either sign) and price; any other change prices it as usual.
    struct Label {
        double sl = 0, price = 0, je = 0;
    };
    std::optional<Label> label;

    bool isDiscounted() const { return zkd < 1; } // drawn green
    bool isNegative() const { return sl < 0; }    // drawn red (wins over green)
};

// The member on the sale and the rules of the member's category.
struct SaleMember {
    QString code, name, typeName;
    double balance = 0; // points shown in the member box
    QString zkType;     // "ZK", "VIP", "LS", "XS"; empty or unknown: the retail price
    double zkd = 1;
    QString jfType; // "NOT", "JE", "SP" or empty
    double jfRate = 0;

    bool chosen() const { return !code.isEmpty(); }
    bool earnsPoints() const { return chosen() && !jfType.isEmpty() && jfType != QLatin1String("NOT"); }
};

// What a successful save leaves for the bands of the screen.
struct SavedSale {
    qint64 pid = 0;
    QString djno;
    double hjje = 0;
    double due = 0, received = 0, change = 0;
    std::optional<qint64> points; // stored in the header's score; none when the sale earns no points
    QString summaryText;          // the red payment summary
    QString pointsText;           // "本单积分：N  " for a member who earns points, else empty
    bool memberSale = false;      // a member was on the sale: the title band shows pointsText, even empty
};

class RetailSale {
public:
    // What Enter on the goods box led to.
    enum class Entry {
        Added,        // a line was added
        NoMatch,      // "商品不存在"; the box is cleared
        OpenPicker,   // the box was empty: open the goods picker
        PickWithText, // several goods match: open the picker with the typed text
        BadCheck,     // a scale's label with a wrong check digit: "条码校验错误"
    };
    enum class Mode { Line = 1, All = 2, LineTimes = 3, AllTimes = 4 }; // confirm buttons of the dialogs

    RetailSale() = default;

    // ---- the document -------------------------------------------------------------------
    void NewDocument(const Session &session); // discards the sale, a new empty one with a number preview
    const SaleHeader &header() const { return m_header; }
    const QList<SaleLine> &lines() const { return m_lines; }
    const SaleMember &member() const { return m_member; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int nextXh() const { return m_nextXh; }
    int current() const { return m_current; } // -1 when there are no lines
    void setCurrent(int row);
    double totalQuantity() const;
    QString totalsText() const; // "    总数量：…  总金额：…"

    // ---- goods entry and lines ---------------------------------------------------------
    // A typed code, bar code, help code, model or name. A text equal to exactly one goods' code
    // or bar code takes that goods at once; then a scale's label (ScaleCodes) rings up its goods
    // with the label's amount; otherwise the text is looked for in all five.
    Entry EnterGoodsText(const QString &text);
    // The goods of a label at the label's amount: quantity the label's weight, else the amount
    // at the retail price (3 decimals); a goods priced 0 takes the weight or quantity 1.
    int AddLabelLine(const QString &spno, const ScaleLabel &label);
    int AddLine(const QString &spno); // the new line's row, now current
    bool DeleteLine();                // the current line; false when there are none
    void PriceLine(int row);
    void RepriceLines();
    void ResetLinePrices();
    bool MarkGift();   // FREE
    bool MarkReturn(); // BACK
    void RefreshTotals();

    // ---- line adjustments -------------------------------------------------------------------
    // Checks of the dialogs, run before they close; the message names the number box.
    static CheckResult CheckDiscountRate(double v);
    static CheckResult CheckQuantity(double v);
    static CheckResult CheckNewPrice(double v);
    CheckResult CheckAmountOff(Mode mode, double x) const;
    // Each checks again and refuses as its dialog does; Done when applied.
    CheckResult ApplyDiscountRate(Mode mode, double v);
    CheckResult ApplyQuantity(Mode mode, double v);
    CheckResult ApplyAmountOff(Mode mode, double x); // Line or All
    CheckResult ApplyNewPrice(double v);

    // ---- member ---------------------------------------------------------------------------
    // The first step of choosing a member: while one is chosen asks "本单已选择会员，是否清除？";
    // on Yes the member is cleared and the lines go back to the retail price. Done: open the picker.
    CheckResult BeginChooseMember(const Answers &yes = {});
    // The member picked (by card number): the member boxes, the rules, every line re-priced.
    // Refused ("会员不存在") for an unknown card.
    CheckResult ChooseMember(const QString &membercode);
    void LoadMemberRules(const QString &typeno);
    void ClearMember();
    bool ShowMemberInfo(const QString &membercode); // member boxes and rules; the lines keep their prices

    // ---- save, hold, recall, return ------------------------------------------------------------
    // "请输入分录" when there are no lines; otherwise Done: open checkout for header().hjje.
    CheckResult CheckCanCheckout() const;
    // Writes the sale with the payments of checkout in one transaction. On success the sale
    // becomes a new empty one and saved() tells what was written; on failure "保存失败(…)" and
    // the sale is kept exactly as it was. A sale of this sale's id stored before (its answer
    // lost) is not written again: the same sale is a success, one that differs (lines, amounts,
    // member, payments) is refused, "该单据已保存(单号…)，请核对后重新开单", and the sale
    // becomes the stored one (storedSale()).
    CheckResult SaveDocument(const Session &session, const Checkout &checkout);
    const SavedSale &saved() const { return m_saved; }
    // The last save went to the till's outbox (the server away): saved().djno is its provisional
    // number.
    bool savedOffline() const { return m_savedOffline; }

    // A sale kept in the till's file as `pid` (read on `cacheConnection`), written to the shop on
    // the connection in use exactly as the till's save writes a sale, with its lines, payments and
    // points as priced when it was made and its provisional number `tempno` kept beside the
    // official one it takes now. A sale of its id the shop already has is not written again.
    // Done; refused with the shop's reason (goods or member gone); raises DbError when the shop
    // cannot be reached.
    static CheckResult HandOverSale(const QString &cacheConnection, qint64 pid, const QString &tempno,
                                    SavedSale &out);
    // After a save refused because a sale of this sale's id is already stored with other
    // content: that stored sale's id (the sale now shows it, for the till to print); else 0.
    qint64 storedSale() const { return m_storedSale; }

    // UP with lines: the sale is held (one transaction) and a new one started; "挂单成功". Held
    // again after a lost answer, the sale replaces its earlier copy: one held sale.
    CheckResult HoldSale(const Session &session);
    // UP on an empty sale, after the held list returned `pid`: the held sale becomes this sale
    // and leaves the held list, in one transaction; "挂单不存在" when another till took it first.
    CheckResult RecallSale(qint64 heldPid);
    // PRT after the past-documents list returned `pid`: its lines with negated quantities.
    CheckResult ReturnByDocument(qint64 pid);

    // ---- points ---------------------------------------------------------------------------------
    // Whole points: to the nearest, halves to the even neighbour (4.5 gives 4, 5.5 gives 6).
    static qint64 RoundPoints(double x);
    // The points a sale earns the member: none unless the category earns points; by amount
    // ("JE"): the eligible payments, at most the total, divided by the rate (0 with no rate); by
    // goods ("SP"): the goods points of all lines.
    static std::optional<qint64> SalePoints(const SaleMember &member, double hjje, double eligible,
                                            const QList<SaleLine> &lines);

private:
    struct GoodsInfo {
        bool found = false;
        QString spname, spmodal, spdw;
        double lsprice = 0, vipprice = 0, xsprice = 0, score = 0;
    };
    static GoodsInfo readGoods(const QString &spno);
    SaleLine newLine(const QString &spno); // xh, type "销售", quantity 1, priced
    void priceLine(SaleLine &l, const GoodsInfo &g) const;
    void fillDisplay(SaleLine &l, const GoodsInfo &g) const;
    static void lineChanged(SaleLine &l); // amount and shown amounts after sl or price changed
    void appendLine(const SaleLine &l);
    // The stored lines of `pid` in `table` (djd or djd3), with their numbers and exact amounts;
    // returns how many.
    int takeLines(const QString &table, qint64 pid);
    void takeMember(const QString &membercode);  // the card is kept even when the member is gone
    enum class Written { Now, Before, Differs }; // Differs: stored before, with other content
    // How a sale is written: on the shop with its official number; into the till's own file
    // with a provisional number and an outbox row (the server away); or handed over from there
    // to the shop with the points it was priced with.
    struct WriteWay {
        bool queue = false;
        QString tempno;
        bool pricedPoints = false;
        std::optional<qint64> points;
    };
    // The save's one transaction; raises DbError. Fills `out` with what is stored.
    Written writeSale(const Session &session, const Checkout &checkout, SavedSale &out, const WriteWay &way) const;
    // The save on the shop, tried again while other tills hold what it needs. Fills `error`
    // and `code` when it fails (the engine's code; "refused": a goods or member gone).
    std::optional<Written> saveWithRetries(const Session &session, const Checkout &checkout, SavedSale &out,
                                           const WriteWay &way, QString &error, QString &code) const;
    bool isStoredAs(qint64 pid, const Checkout &checkout) const;
    void showStoredSale(qint64 pid);
    template <typename F>
    void forLines(Mode mode, F f);

    Session m_session;
    SaleHeader m_header;
    QList<SaleLine> m_lines;
    SaleMember m_member;
    int m_nextXh = 1;
    int m_current = -1;
    SavedSale m_saved;
    bool m_savedOffline = false;
    qint64 m_storedSale = 0;
};
