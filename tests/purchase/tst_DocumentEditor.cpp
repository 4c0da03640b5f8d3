// The purchase receipt editor: lines, save, change, ownership, cancel, void, reversal and a
// save that fails half-way.

#include "DBFun.h"
#include "DocumentEditor.h"
#include "EditorPrompts.h"
#include "MyFun.h"
#include "Session.h"
#include "TestDb.h"

#include <QTest>

using Entry = DocumentEditor::Entry;
using SaveResult = DocumentEditor::SaveResult;

// The two enums are used as QTest data columns and fetched with QFETCH, which needs them declared
// as metatypes.
Q_DECLARE_METATYPE(DocumentEditor::Entry)
Q_DECLARE_METATYPE(DocumentEditor::SaveResult)

static QVariant db(const QString &sql)
{
    return TestDb::value(sql);
}

// Stock quantity (grsl) of one goods item, read from bala with the code bound as a parameter.
static double grsl(const QString &spno)
{
    return TestDb::value(QStringLiteral("select grsl from bala where spno=:s"), {{QStringLiteral(":s"), spno}})
        .toDouble();
}

// The operator at work in each test (set by the shop to 张三).
static Session who;

// A shop with three goods and two vendors; the operator 张三 is logged in.
struct Shop {
    // Members are built before the constructor body runs, so the goods and vendors below go into
    // the fresh test database.
    TestDb testDb;
    Shop()
    {
        // Resets the shared `who` on every Shop. A test that changes the operator therefore cannot
        // carry that change into the next test.
        who.operName = QStringLiteral("张三");
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 2.5);
        TestDb::addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 1.2);
        TestDb::addGoods(QStringLiteral("G3"), QStringLiteral("垫片"), 0.8);
        // G1 gets a bar code and a model, and G2 gets a help code, for the matches checked in
        // goodsEntry.
        TestDb::exec(QStringLiteral("update goods set barcode='6901234', spmodal='M6' where spno='G1'"));
        TestDb::exec(QStringLiteral("update goods set hlpcode='LM' where spno='G2'"));
        TestDb::exec(QStringLiteral("insert into seller(sellerno, sellername, hlpcode) values"
                                    " ('V01', '华强五金', 'HQ'), ('V02', '华美建材', 'HM')"));
    }
};

// Adds a line of `spno` to an editor in new or modify state; price -1 keeps the goods' price.
static int addLine(DocumentEditor &ed, const QString &spno, double sl, double price = -1)
{
    // addLine returns -1 when the editor refuses a new line, as goodsEntry shows. The setters are
    // then skipped and -1 is returned.
    const int row = ed.addLine();
    if (row >= 0) {
        ed.setLineGoods(row, spno);
        ed.setLineQuantity(row, sl);
        if (price >= 0)
            ed.setLinePrice(row, price);
    }
    return row;
}

// A saved receipt of `oper` with the given (spno, sl, price) lines; returns its id.
static qint64 saveReceipt(const QString &oper, const QList<DocumentEditor::LineInput> &lines)
{
    // SaveNew returns 0 on failure and puts the reason in `why`. The reason is printed, and
    // callers that need a receipt check for a non-zero id.
    QString why;
    const qint64 pid =
        DocumentEditor::SaveNew(Session{QString(), oper}, DocTypes::Purchase, QStringLiteral("V01"), lines, &why);
    if (pid == 0)
        qWarning() << why;
    return pid;
}

class TestDocumentEditor : public QObject {
    Q_OBJECT
private slots:
    void goodsEntry_data();
    void goodsEntry();
    void vendorEntry();
    void saveNewReceipt();
    void refusedSave_data();
    void refusedSave();
    void changeSavedLines();
    void otherOperatorsReceipt_data();
    void otherOperatorsReceipt();
    void cancel();
    void voidAndReverse();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void numbersWithPrefix();
    void buttonsFollowState();
    void closingAsksToSave();
    void valuesOutOfRange_data();
    void valuesOutOfRange();
};

// Maps typed goods text to the editor's entry outcome and to the goods taken. "01234" matches
// inside the bar code "6901234". Help code and model match in any case. A name part shared by two
// goods asks for a pick, and no match leaves the line empty.
void TestDocumentEditor::goodsEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("spno");
    QTest::addColumn<double>("price");

    QTest::newRow("empty cell opens the picker") << "" << Entry::OpenPicker << "" << 0.0;
    QTest::newRow("part of a bar code") << "01234" << Entry::Taken << "G1" << 2.5;
    QTest::newRow("help code, any case") << "lm" << Entry::Taken << "G2" << 1.2;
    QTest::newRow("model") << "m6" << Entry::Taken << "G1" << 2.5;
    QTest::newRow("name shared by two goods") << "螺" << Entry::PickWithText << "" << 0.0;
    QTest::newRow("nothing matches") << "zzz" << Entry::NoMatch << "" << 0.0;
}

void TestDocumentEditor::goodsEntry()
{
    QFETCH(QString, typed);
    QFETCH(Entry, entry);
    QFETCH(QString, spno);
    QFETCH(double, price);

    Shop shop;
    // Gives G1 an opening quantity of 7, which the line shows as its stock (kc).
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl) values('G1', 7)"));
    DocumentEditor ed(DocTypes::Purchase, who);
    ed.append();
    const int row = ed.addLine();
    QCOMPARE(ed.lines()[row].sl, 1.0); // a new line: one unit at no price
    QCOMPARE(ed.lines()[row].price, 0.0);

    QCOMPARE(ed.enterGoodsText(row, typed), entry);
    const DocLine &l = ed.lines()[row];
    QCOMPARE(l.spno, spno);
    QCOMPARE(l.price, price);
    // The quantity is one, so the amount equals the price: for G1, 1 × 2.5 = 2.5.
    QCOMPARE(l.je, price); // one unit
    if (spno == QLatin1String("G1")) {
        QCOMPARE(l.spname, QStringLiteral("螺丝"));
        QCOMPARE(l.kc, 7.0);
        // Typing the code the line already holds changes nothing.
        QCOMPARE(ed.enterGoodsText(row, QStringLiteral("G1")), Entry::Unchanged);
    }
    // After a failed match the line has no goods. The editor refuses another line and leaves only
    // this one.
    if (entry == Entry::NoMatch) { // the emptied line cannot be left for a new one
        EditorPrompts p;
        p.attach(ed);
        QCOMPARE(ed.addLine(), -1);
        QCOMPARE(p.texts(), QStringList{"请选择商品"});
        QCOMPARE(ed.lines().size(), 1);
    }
}

void TestDocumentEditor::vendorEntry()
{
    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.append();

    // Vendor entry follows the same outcomes as goods entry. "华" matches both vendor names, so a
    // pick is asked for. "hq" matches V01's help code in any case.
    QCOMPARE(ed.enterSellerText(QString()), Entry::OpenPicker);
    QCOMPARE(ed.enterSellerText(QStringLiteral("华")), Entry::PickWithText);
    QCOMPARE(ed.enterSellerText(QStringLiteral("hq")), Entry::Taken);
    QCOMPARE(ed.header().sellerno, QStringLiteral("V01"));
    QCOMPARE(ed.header().sellername, QStringLiteral("华强五金"));
    QCOMPARE(ed.enterSellerText(QStringLiteral("V01")), Entry::Unchanged);

    // An unknown code is refused with a message, and the vendor already chosen stays.
    QVERIFY(!ed.setSeller(QStringLiteral("V99")));
    QCOMPARE(p.texts(), QStringList{QStringLiteral("编号不存在")});
    QCOMPARE(ed.header().sellerno, QStringLiteral("V01"));

    // Text that matches nothing clears the vendor already chosen.
    QCOMPARE(ed.enterSellerText(QStringLiteral("nothing")), Entry::NoMatch);
    QVERIFY(ed.header().sellerno.isEmpty());
}

// Shows that the id and number are drawn again at save time, and checks the stored header, lines,
// counter and stock. The amounts are 7.04 + 10.00 + 2.40 = 19.44, the sum of the rounded line
// amounts.
void TestDocumentEditor::saveNewReceipt()
{
    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.append();
    QCOMPARE(ed.state(), DocumentEditor::Adding);
    // Append shows the next number and the operator before anything is stored.
    QCOMPARE(ed.header().djno, QStringLiteral("000001"));
    QCOMPARE(ed.header().psn_dj, QStringLiteral("张三"));
    ed.setSeller(QStringLiteral("V02"));
    ed.setMemo(QStringLiteral("月初进货"));
    addLine(ed, QStringLiteral("G1"), 3, 2.346); // 7.038 → 7.04
    addLine(ed, QStringLiteral("G1"), 4);        // the same goods again: 10.00
    addLine(ed, QStringLiteral("G2"), 2);        // 2.40
    QCOMPARE(ed.lines()[0].je, 7.04);
    QCOMPARE(ed.header().hjje, 19.44);

    // Another receipt is saved meanwhile: the id and number are drawn again at saving.
    QVERIFY(saveReceipt(QStringLiteral("张三"), {{QStringLiteral("G3"), 1, 1}}) == 1);

    QCOMPARE(ed.save(), SaveResult::Saved);
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(ed.state(), DocumentEditor::Browsing);
    // Receipt 1 was taken meanwhile, so this save draws pid 2 and number 000002.
    QCOMPARE(ed.header().pid, qint64(2));
    QCOMPARE(ed.header().djno, QStringLiteral("000002"));

    QCOMPARE(db(QStringLiteral("select count(*) from djm where pid=2")).toInt(), 1);
    // rows joins rows with the first separator and fields with the second. This query has a single
    // row, so the "," is unused and the fields are joined by "|". djdate is today's date at
    // midnight.
    QCOMPARE(
        TestDb::rows(QStringLiteral("select djtype, djno, djdate, psn_dj, sellerno, mm, hjje from djm where pid=2"),
                     QStringLiteral(","), QStringLiteral("|")),
        QStringLiteral("101|000002|%1|张三|V02|月初进货|19.44")
            .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))));
    // Field separator defaults to ":" and rows are joined by " ". The second G1 line is stored as
    // 10, not 10.00.
    QCOMPARE(
        TestDb::rows(QStringLiteral("select xh, spno, sl, je from djd where pid=2 order by xh"), QStringLiteral(" ")),
        QStringLiteral("1:G1:3:7.04 2:G1:4:10 3:G2:2:2.4"));
    QCOMPARE(db(QStringLiteral("select maxno from djparams where djtype='101'")).toInt(), 2);
    // The two G1 lines add up in stock: 3 + 4 = 7.
    QCOMPARE(grsl(QStringLiteral("G1")), 7.0);
    QCOMPARE(grsl(QStringLiteral("G2")), 2.0);
    QCOMPARE(ed.lines().size(), 3); // reloaded from the database
    // Reloaded lines carry the posted stock: G2 now has 2.
    QCOMPARE(ed.lines()[2].kc, 2.0);
}

// Each case builds one kind of unsavable receipt. The enum is passed through an int data column.
enum RefusalCase { NoLines, BlankLineOnly, LineWithoutGoods, GoodsGone, NoVendor, NoDate };

// Line problems give Refused with one message. A missing vendor or date gives Failed: first the
// check's message, then the save-failure message that repeats the reason in parentheses.
void TestDocumentEditor::refusedSave_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<SaveResult>("result");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("no lines") << int(NoLines) << SaveResult::Refused << QStringList{"请输入分录"};
    QTest::newRow("only an untouched new line")
        << int(BlankLineOnly) << SaveResult::Refused << QStringList{"请输入分录"};
    QTest::newRow("half-typed line without goods")
        << int(LineWithoutGoods) << SaveResult::Refused << QStringList{"请选择商品"};
    QTest::newRow("goods removed meanwhile") << int(GoodsGone) << SaveResult::Refused << QStringList{"商品不存在"};
    QTest::newRow("no vendor") << int(NoVendor) << SaveResult::Failed
                               << QStringList{"请选择厂商", "单据保存失败(请选择厂商)"};
    QTest::newRow("no date") << int(NoDate) << SaveResult::Failed
                             << QStringList{"请填写单据日期", "单据保存失败(请填写单据日期)"};
}

// Every case leaves the editor adding, writes no header, lines or stock, and leaves the number
// counter at 0.
void TestDocumentEditor::refusedSave()
{
    QFETCH(int, which);
    QFETCH(SaveResult, result);
    QFETCH(QStringList, messages);

    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.append();
    if (which != NoVendor)
        ed.setSeller(QStringLiteral("V01"));
    switch (which) {
    case BlankLineOnly:
        ed.addLine();
        break;
    case LineWithoutGoods:
        ed.setLineQuantity(ed.addLine(), 2);
        break;
    case GoodsGone:
        addLine(ed, QStringLiteral("G1"), 2);
        // The goods are removed after the line was entered, so the save itself must find them
        // missing.
        TestDb::exec(QStringLiteral("delete from goods where spno='G1'"));
        break;
    case NoVendor:
    case NoDate:
        addLine(ed, QStringLiteral("G1"), 2);
        if (which == NoDate)
            ed.setDate(QDate());
        break;
    }
    QCOMPARE(ed.save(), result);
    QCOMPARE(p.texts(), messages);
    // Every message was shown while another connection could still take the write lock.
    QCOMPARE(p.shownWhileLocked, 0); // no message while the save held the write lock
    QCOMPARE(ed.state(), DocumentEditor::Adding);
    QCOMPARE(db(QStringLiteral("select count(*) from djm")).toInt(), 0);
    QCOMPARE(db(QStringLiteral("select count(*) from djd")).toInt(), 0);
    QCOMPARE(db(QStringLiteral("select maxno from djparams where djtype='101'")).toInt(), 0);
    QCOMPARE(db(QStringLiteral("select count(*) from bala")).toInt(), 0);
}

void TestDocumentEditor::changeSavedLines()
{
    Shop shop;
    const qint64 pid = saveReceipt(QStringLiteral("张三"), {{"G1", 5, 2}, {"G2", 2, 1}, {"G3", 1, 1}});
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.loadDocument(pid);
    QVERIFY(ed.modify());

    ed.setLineQuantity(0, 3); // 5 → 3
    // The first delete question is answered No and the second Yes.
    p.answers = {false, true};
    QVERIFY(!ed.deleteLine(2)); // answered No: the line stays
    QCOMPARE(ed.lines().size(), 3);
    QVERIFY(ed.deleteLine(2)); // G3, the last line: its number 3 is free again
    QCOMPARE(p.asked, QStringList(2, DocumentEditor::AskDeleteLine));
    const int row = addLine(ed, QStringLiteral("G3"), 4, 1.5);
    // Line number 3 belonged to the deleted last line and is given to the new line.
    QCOMPARE(ed.lines()[row].xh, 3);

    QCOMPARE(ed.save(), SaveResult::Saved);
    QCOMPARE(grsl(QStringLiteral("G1")), 3.0);
    QCOMPARE(grsl(QStringLiteral("G2")), 2.0);
    QCOMPARE(grsl(QStringLiteral("G3")), 4.0);
    QCOMPARE(TestDb::rows(QStringLiteral("select xh, spno, sl from djd order by xh"), QStringLiteral(" ")),
             QStringLiteral("1:G1:3 2:G2:2 3:G3:4"));
    QCOMPARE(db(QStringLiteral("select hjje from djm")).toDouble(), 14.0);
    // Changing a saved receipt keeps its number, so the counter stays at 1.
    QCOMPARE(db(QStringLiteral("select maxno from djparams where djtype='101'")).toInt(), 1); // no new number

    // Deleting a saved line in a later change takes it out of the lines and of stock.
    ed.modify();
    p.answers = {true};
    QVERIFY(ed.deleteLine(0));
    QCOMPARE(ed.save(), SaveResult::Saved);
    QCOMPARE(grsl(QStringLiteral("G1")), 0.0);
    QCOMPARE(db(QStringLiteral("select count(*) from djd where spno='G1'")).toInt(), 0);
    QCOMPARE(db(QStringLiteral("select hjje from djm")).toDouble(), 8.0);
}

// The receipt is made by another operator. The usual operator may not change it, while "admin" in
// any case may.
void TestDocumentEditor::otherOperatorsReceipt_data()
{
    QTest::addColumn<QString>("oper");
    QTest::addColumn<bool>("mayChange");
    QTest::newRow("another operator") << "张三" << false;
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("Admin, any case") << "Admin" << true;
}

void TestDocumentEditor::otherOperatorsReceipt()
{
    QFETCH(QString, oper);
    QFETCH(bool, mayChange);

    Shop shop;
    const qint64 pid = saveReceipt(QStringLiteral("李四"), {{"G1", 5, 2}});
    // Set after the receipt is saved and before the editor is built, so only the editor works as
    // `oper`. The next Shop resets it.
    who.operName = oper;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.loadDocument(pid);

    // Void and reversal belong to the maker alone, admin included.
    QVERIFY(!ed.voidDocument());
    QVERIFY(!ed.reverseDocument());
    // Each refusal is a plain message: neither asks a question first.
    QCOMPARE(p.texts(), (QStringList{"不能作废别人做的单子", "不能红冲别人做的单子"}));
    QVERIFY(p.asked.isEmpty());
    p.clear();

    const QString before = DumpDocumentTables();
    ed.modify();
    ed.setLineQuantity(0, 8);
    if (mayChange) {
        QCOMPARE(ed.save(), SaveResult::Saved);
        QCOMPARE(grsl(QStringLiteral("G1")), 8.0);
        // An admin's change keeps the maker in psn_dj.
        QCOMPARE(db(QStringLiteral("select psn_dj from djm")).toString(), QStringLiteral("李四"));
    } else {
        QCOMPARE(ed.save(), SaveResult::Failed);
        // The refusal fails the whole save. The table dump and the editor state show nothing was
        // written and the edit goes on.
        QCOMPARE(p.texts(), (QStringList{"不能修改别人的单据", "单据保存失败(不能修改别人的单据)"}));
        QCOMPARE(DumpDocumentTables(), before);
        QCOMPARE(ed.state(), DocumentEditor::Modifying);
    }
}

// Cancel on a new receipt shows the newest stored receipt, or an empty screen when none exists.
// Cancel on a change restores the stored receipt without writing anything.
void TestDocumentEditor::cancel()
{
    Shop shop;
    DocumentEditor ed(DocTypes::Purchase, who);
    ed.append();
    addLine(ed, QStringLiteral("G1"), 1);
    ed.cancel(); // nothing saved yet: an empty screen
    QCOMPARE(ed.state(), DocumentEditor::Browsing);
    QVERIFY(!ed.hasDocument());
    QVERIFY(ed.lines().isEmpty());

    saveReceipt(QStringLiteral("张三"), {{"G1", 5, 2}});
    const qint64 newest = saveReceipt(QStringLiteral("张三"), {{"G2", 3, 1}});
    ed.append();
    ed.cancel();
    // Cancelling a new receipt shows the newest saved one, with its single line.
    QCOMPARE(ed.header().pid, newest);
    QCOMPARE(ed.lines().size(), 1);

    const QString before = DumpDocumentTables();
    ed.modify();
    ed.setMemo(QStringLiteral("改过"));
    ed.setLineQuantity(0, 9);
    addLine(ed, QStringLiteral("G3"), 1);
    ed.cancel(); // back to the document as stored
    QCOMPARE(ed.state(), DocumentEditor::Browsing);
    QCOMPARE(ed.header().mm, QString());
    QCOMPARE(ed.lines().size(), 1);
    QCOMPARE(ed.lines()[0].sl, 3.0);
    QVERIFY(!ed.isModified());
    QCOMPARE(DumpDocumentTables(), before);
}

// Reversal asks first. It stores a new receipt with the next number, today's date, the same price
// and negated quantity and amount: 10 × 3 = 30 becomes -10 and -30, and G1's stock returns to 0.
// Voiding moves the receipt to djm2/djd2.
void TestDocumentEditor::voidAndReverse()
{
    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    const qint64 first = saveReceipt(QStringLiteral("张三"), {{"G1", 10, 3}});
    ed.loadDocument(first);

    p.answers = {false};
    // No was answered, so nothing is stored.
    QVERIFY(!ed.reverseDocument()); // answered No
    QCOMPARE(db(QStringLiteral("select count(*) from djm")).toInt(), 1);

    QVERIFY(ed.reverseDocument());
    QCOMPARE(p.asked, QStringList({DocumentEditor::AskReverse, DocumentEditor::AskReverse}));
    QCOMPARE(p.texts(), QStringList{"红冲成功"});
    const qint64 reversal = ed.header().pid; // the new reversing document is shown
    QVERIFY(reversal != first);
    QCOMPARE(ed.header().djno, QStringLiteral("000002"));
    QCOMPARE(ed.header().djdate, QDate::currentDate());
    QCOMPARE(ed.header().hjje, -30.0);
    QCOMPARE(ed.lines()[0].sl, -10.0);
    QCOMPARE(ed.lines()[0].je, -30.0);
    QCOMPARE(ed.lines()[0].price, 3.0);
    QCOMPARE(grsl(QStringLiteral("G1")), 0.0);
    QCOMPARE(db(QStringLiteral("select maxno from djparams where djtype='101'")).toInt(), 2);

    // Voiding the receipt leaves only the reversal in stock; the voided id is never reused.
    ed.loadDocument(first);
    p.clear();
    QVERIFY(ed.voidDocument());
    QCOMPARE(p.texts(), QStringList{"作废成功"});
    QCOMPARE(ed.header().pid, reversal); // the newest receipt left
    // Only the reversal's -10 remains in stock once the original receipt is voided.
    QCOMPARE(grsl(QStringLiteral("G1")), -10.0);
    QCOMPARE(db(QStringLiteral("select count(*) from djm where pid=%1").arg(first)).toInt(), 0);
    QCOMPARE(db(QStringLiteral("select count(*) from djd where pid=%1").arg(first)).toInt(), 0);
    // The voided lines keep their original sign: quantity 10, amount 30.
    QCOMPARE(TestDb::rows(QStringLiteral("select sl, je from djd2 where pid=%1").arg(first), QStringLiteral(","),
                          QStringLiteral("|")),
             QStringLiteral("10|30"));
    QCOMPARE(DBFun::NextPid(), reversal + 1);

    // A voided document chosen from the list is shown read-only.
    ed.loadDocument(first);
    QVERIFY(ed.isVoided());
    QCOMPARE(ed.lines().size(), 1);
    const DocumentEditor::Buttons b = ed.buttons();
    // A voided receipt offers only list and append. modify and voidDocument are refused below.
    QVERIFY(!b.modify && !b.voidDoc && !b.reverse && b.append && b.list);
    QVERIFY(!ed.modify());
    QVERIFY(!ed.voidDocument());
}

// Covers a failed save of a new receipt and of a changed one.
void TestDocumentEditor::failedSaveChangesNothing_data()
{
    QTest::addColumn<bool>("changingSaved");
    QTest::newRow("new receipt") << false;
    QTest::newRow("changed receipt") << true;
}

void TestDocumentEditor::failedSaveChangesNothing()
{
    QFETCH(bool, changingSaved);

    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    if (changingSaved) {
        ed.loadDocument(saveReceipt(QStringLiteral("张三"), {{"G1", 5, 2}}));
        ed.modify();
        ed.setLineQuantity(0, 6);
    } else {
        ed.append();
        ed.setSeller(QStringLiteral("V01"));
        addLine(ed, QStringLiteral("G1"), 5);
    }
    addLine(ed, QStringLiteral("G2"), 2, 1.1);
    const QString before = DumpDocumentTables();
    // The header before the failed save, compared field by field once the save has failed.
    const DocHeader head = ed.header();

    // The disk refuses the lines after header, counter and un-posting were written.
    TestDb::failWhen(QStringLiteral("refuse_lines"), QStringLiteral("before insert on djd"),
                     QStringLiteral("disk I/O error"));
    QCOMPARE(ed.save(), SaveResult::Failed);
    // The database error text becomes the reason in parentheses.
    QCOMPARE(p.texts().last(), QStringLiteral("单据保存失败(disk I/O error)"));
    // An unchanged dump means the header, counter and stock steps already done were all undone.
    QCOMPARE(DumpDocumentTables(), before);
    QCOMPARE(ed.state(), changingSaved ? DocumentEditor::Modifying : DocumentEditor::Adding);
    QCOMPARE(ed.header().pid, head.pid);
    QCOMPARE(ed.header().djno, head.djno);
    QCOMPARE(ed.header().hjje, head.hjje);
    QCOMPARE(ed.lines().size(), 2);
    QCOMPARE(ed.lines()[1].spno, QStringLiteral("G2"));
    // The editor keeps the same id, number, total and lines, still unsaved, so a retry saves the
    // same receipt.
    QVERIFY(ed.isModified());

    // Once the fault is gone the same document saves.
    TestDb::stopFailing(QStringLiteral("refuse_lines"));
    QCOMPARE(ed.save(), SaveResult::Saved);
    // A changed receipt replaces 5 with 6. A new one stores 5.
    QCOMPARE(grsl(QStringLiteral("G1")), changingSaved ? 6.0 : 5.0);
    QCOMPARE(grsl(QStringLiteral("G2")), 2.0);
    QCOMPARE(db(QStringLiteral("select count(*) from djm")).toInt(), 1);
}

// A number is the prefix followed by the counter padded to `len` digits: counter 1 with "CG" and
// length 4 gives "CG0001". A reversal draws the next number from the same counter, so the counter
// becomes 3.
void TestDocumentEditor::numbersWithPrefix()
{
    Shop shop;
    TestDb::exec(QStringLiteral("update djparams set prefix='CG', len=4 where djtype='101'"));
    const qint64 a = saveReceipt(QStringLiteral("张三"), {{"G1", 1, 1}});
    const qint64 b = saveReceipt(QStringLiteral("张三"), {{"G1", 2, 1}});
    QVERIFY(a && b);
    QCOMPARE(TestDb::rows(QStringLiteral("select djno from djm order by pid"), QStringLiteral(" ")),
             QStringLiteral("CG0001 CG0002"));
    QCOMPARE(db(QStringLiteral("select maxno from djparams where djtype='101'")).toInt(), 2);

    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.loadDocument(a);
    QVERIFY(ed.reverseDocument());
    QCOMPARE(ed.header().djno, QStringLiteral("CG0003"));
    QCOMPARE(db(QStringLiteral("select maxno from djparams where djtype='101'")).toInt(), 3);
}

void TestDocumentEditor::buttonsFollowState()
{
    Shop shop;
    DocumentEditor ed(DocTypes::Purchase, who);
    // One character per button, in the order of the comment below: '1' when enabled.
    auto flags = [&ed] {
        const DocumentEditor::Buttons b = ed.buttons();
        QString s;
        for (bool f :
             {b.list, b.append, b.modify, b.save, b.cancel, b.voidDoc, b.reverse, b.addLine, b.delLine, b.editable})
            s += f ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // list append modify save cancel void reverse addLine delLine editable
    QCOMPARE(flags(), QStringLiteral("1100000000")); // empty screen
    ed.append();
    // While adding, the editor offers save, cancel, line adding and deleting, and editing. Modify
    // is refused.
    QCOMPARE(flags(), QStringLiteral("0001100111"));
    QVERIFY(!ed.modify());
    addLine(ed, QStringLiteral("G1"), 1);
    ed.setSeller(QStringLiteral("V01"));
    QCOMPARE(ed.save(), SaveResult::Saved);
    // After saving, the editor browses: list, append, modify, void and reverse are offered, and
    // editing is off.
    QCOMPARE(flags(), QStringLiteral("1110011000"));
    QVERIFY(!ed.setMemo(QStringLiteral("x"))); // read-only while browsing
    QVERIFY(ed.modify());
    QCOMPARE(flags(), QStringLiteral("0001100111"));
}

// canClose asks only once something has been typed. Yes runs the save and closes only if it
// succeeds.
void TestDocumentEditor::closingAsksToSave()
{
    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.append();
    QVERIFY(ed.canClose()); // nothing typed yet
    QVERIFY(p.asked.isEmpty());

    addLine(ed, QStringLiteral("G1"), 2);
    p.answers = {true}; // Yes, but the vendor is missing: the page stays open
    QVERIFY(!ed.canClose());
    QCOMPARE(p.asked, QStringList{DocumentEditor::AskSaveChanges});
    QCOMPARE(ed.lines().size(), 1);

    p.answers = {false}; // No: the page closes and nothing is stored
    // No lets the page close without storing anything. The editor keeps its line, so the later Yes
    // still saves G1 × 2.
    QVERIFY(ed.canClose());
    QCOMPARE(db(QStringLiteral("select count(*) from djm")).toInt(), 0);

    ed.setSeller(QStringLiteral("V01"));
    p.answers = {true};
    QVERIFY(ed.canClose());
    QCOMPARE(grsl(QStringLiteral("G1")), 2.0);
}

// `taken` says whether both the quantity and the price are accepted. A negative quantity is
// accepted. 999999 × 999999 is accepted, while 1e7 × 1e6, a 15-digit quantity, a price of -1e9 and
// NaN are refused.
void TestDocumentEditor::valuesOutOfRange_data()
{
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("taken");

    QTest::newRow("ordinary") << 3.0 << 2.5 << true;
    QTest::newRow("counted loss") << -5.0 << 2.5 << true;
    QTest::newRow("largest amount") << 999999.0 << 999999.0 << true;
    QTest::newRow("amount too large") << 1e7 << 1e6 << false;
    QTest::newRow("quantity of 15 digits") << 999999999999999.0 << 0.0 << false;
    QTest::newRow("negative price too large") << 1.0 << -1e9 << false;
    QTest::newRow("not a number") << qQNaN() << 1.0 << false;
}

void TestDocumentEditor::valuesOutOfRange()
{
    QFETCH(double, sl);
    QFETCH(double, price);
    QFETCH(bool, taken);

    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Purchase, who);
    p.attach(ed);
    ed.append();
    const int row = addLine(ed, QStringLiteral("G1"), 2); // 2 at 2.50
    // Both setters always run, so the price is also checked when the quantity was refused.
    const bool slTaken = ed.setLineQuantity(row, sl);
    const bool priceTaken = ed.setLinePrice(row, price);
    QCOMPARE(slTaken && priceTaken, taken);
    const DocLine &l = ed.lines()[row];
    if (taken) {
        // The amount is quantity × price rounded to two places: for "ordinary", 3 × 2.5 = 7.50.
        QCOMPARE(l.je, MyFun::RoundMoney(2, sl * price));
        QVERIFY(p.shown.isEmpty());
    } else { // the line keeps a value that fits, and its amount matches it
        // A refusal shows the TooLarge message. The line keeps a pair that fits, its amount
        // follows that pair, and the header total equals the one line's amount.
        QVERIFY(p.texts().contains(DocumentEditor::TooLarge));
        QVERIFY(DocumentEditor::valuesFit(l.sl, l.price));
        QCOMPARE(l.je, MyFun::RoundMoney(2, l.sl * l.price));
        QCOMPARE(ed.header().hjje, l.je);
    }
}

QTEST_GUILESS_MAIN(TestDocumentEditor)
#include "tst_DocumentEditor.moc"
