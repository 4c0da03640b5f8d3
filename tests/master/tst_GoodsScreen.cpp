// The goods catalogue and the goods dialog, driven like a user: the category tree and its
// list, the add loop, modifying, deleting, refusals and questions, awkward input.
#include "AppSession.h"
#include "CategoryTree.h"
#include "DataGrid.h"
#include "Goods.h"
#include "GoodsData.h"
#include "GoodsMdy.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ModalBase.h"
#include "ModalHelper.h"
#include "NumberEdit.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "SelBrand.h"
#include "SelGoodsType.h"
#include "Session.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Categories 01 饮料 (0101 碳酸, 0102 果汁) and 02 食品; goods in 0101, 0102 and 02.
void arrangeShop()
{
    // Categories are inserted with bound parameters, so each code and name pair is passed as a
    // value.
    for (const auto &[code, name] :
         QList<QPair<QString, QString>>{{"01", "饮料"}, {"0101", "碳酸"}, {"0102", "果汁"}, {"02", "食品"}})
        TestDb::exec("insert into goodstype(typeno, typename) values(:c, :n)", {{":c", code}, {":n", name}});
    TestDb::exec("insert into brand(brandno, brandname) values('B1', '可口可乐')");
    // G1 is 可乐 with an empty model, as are G2 and G3. All three use brand B1 and a retail price of
    // 3.
    const QList<QStringList> goods = {{"G1", "可乐", "0101"}, {"G2", "橙汁", "0102"}, {"G3", "面包", "02"}};
    for (const QStringList &g : goods)
        TestDb::exec(
            "insert into goods(spno, spname, spmodal, typeno, brandno, lsprice) values(:s, :n, '', :t, 'B1', 3)",
            {{":s", g[0]}, {":n", g[1]}, {":t", g[2]}});
}

// Reads the spno column of every row the catalogue currently holds, top to bottom. The result
// therefore reflects the last reload, not the table.
QStringList listed(const TfrmGoods &w)
{
    QStringList codes;
    for (int r = 0; r < w.qryGoods->rows(); ++r)
        codes << w.qryGoods->text(r, "spno");
    return codes;
}

// Columns of a goods row, "/" between them.
QString column(const QString &spno, const QString &columns)
{
    // The code is bound as :s, so codes holding quotes or percent signs, such as "Q'1%", select
    // their row exactly.
    return TestDb::rows(QStringLiteral("select %1 from goods where spno=:s").arg(columns), ",", "/", {{":s", spno}});
}

int goodsCount()
{
    return TestDb::value("select count(*) from goods").toInt();
}

// The catalogue shown, with the category `code` selected.
struct Catalogue {
    TfrmGoods w;
    explicit Catalogue(const QString &code = QStringLiteral("0101"))
    {
        w.resize(1100, 700);
        w.show();
        w.tv->SelectCode(code);
    }
};

// A goods dialog adding under 食品.
void addIn02(TfrmGoodsMdy &d)
{
    // Add mode with a category already set leaves only the code and name to be filled before a
    // save can pass.
    d.setEditMode(EditMode::Add);
    d.setCategory("02", "食品");
}

// The model defaults to empty, which matters for the duplicate check: two items without a model
// count as duplicates.
void fillNew(TfrmGoodsMdy *d, const QString &spno, const QString &name, const QString &model = QString())
{
    Type(d->edtSpno, spno);
    Type(d->edtSpname, name);
    Type(d->edtSpmodal, model);
}

} // namespace

class TestGoodsScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, so each test starts with the same current
    // session.
    void init() { SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")}); }

    void screensOpenFromTheNavigation_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("menuid");
        QTest::addColumn<QString>("metaName");
        QTest::newRow("goods") << "TfrmGoods"
                               << "商品目录" << 1402 << "TfrmGoods";
        QTest::newRow("vendors") << "TfrmSeller"
                                 << "厂商档案" << 1405 << "TfrmSeller";
        QTest::newRow("members") << "TfrmMember"
                                 << "会员档案" << 1407 << "TfrmMember";
        QTest::newRow("goods dialog") << "TfrmGoodsMdy"
                                      << "" << 0 << "TfrmGoodsMdy";
        QTest::newRow("vendor dialog") << "TfrmSellerMdy"
                                       << "厂商详情" << 0 << "TfrmSellerMdy";
        QTest::newRow("member dialog") << "TfrmMemberMdy"
                                       << "会员详情" << 0 << "TfrmMemberMdy";
        QTest::newRow("points dialog") << "TfrmMemberAdj"
                                       << "积分调整" << 0 << "TfrmMemberAdj";
    }
    // A non-zero menu id marks a page, which opens in a tab of the main window and can be found by
    // its caption. Otherwise the class must be a dialog derived from TfrmModalBase, created with
    // the main window as parent and destroyed by the unique_ptr.
    void screensOpenFromTheNavigation()
    {
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(int, menuid);
        QFETCH(QString, metaName);
        TestDb db;
        TfrmMain main;
        if (menuid) {
            QCOMPARE(ScreenRegistry::kind(className), ScreenRegistry::Kind::Page);
            QWidget *page = main.OpenInTab(className, caption, menuid);
            QVERIFY(page);
            QCOMPARE(page->metaObject()->className(), metaName);
            QCOMPARE(page->windowTitle(), caption);
            QVERIFY(main.FindPage(caption));
            return;
        }
        QCOMPARE(ScreenRegistry::kind(className), ScreenRegistry::Kind::Dialog);
        std::unique_ptr<QWidget> dialog(ScreenRegistry::create(className, &main));
        QVERIFY(qobject_cast<TfrmModalBase *>(dialog.get()));
        QCOMPARE(dialog->metaObject()->className(), metaName);
        // The goods dialog row has no caption, because its title depends on the edit mode (添加 or
        // 修改商品信息 in later tests).
        if (!caption.isEmpty())
            QCOMPARE(dialog->windowTitle(), caption);
    }

    // Goods saved while the catalogue is in another tab show when it is back in sight; a catalogue
    // in sight keeps the rows its own dialog set.
    void goodsSavedElsewhereShowWhenTheListIsBack()
    {
        TestDb db;
        arrangeShop();
        Catalogue c(QStringLiteral("01"));
        QCOMPARE(listed(c.w), QStringList({"G1", "G2"}));
        c.w.grid->setCurrentRow(1);
        GoodsRow g;
        g.spno = "G0";
        g.spname = "雪碧";
        g.spdw = "瓶";
        g.typeno = "0101";
        const auto save = [&g] {
            const CheckResult r = GoodsData::Save(g, EditMode::Add);
            QVERIFY2(r.ok(), qPrintable(r.message));
        };
        // G0 is saved while the catalogue is in sight under 01, and its category 0101 is under 01.
        // The list still shows only G1 and G2.
        save();
        QCOMPARE(listed(c.w), QStringList({"G1", "G2"}));

        c.w.hide();
        g.spno = "G9";
        g.spname = "芬达";
        // g is reused, so G9 also lands in 0101.
        save();
        QVERIFY(GoodsData::Delete("G2", {Question::ConfirmDelete}).ok());
        // While hidden, neither the new G9 nor the deleted G2 changes the list.
        QCOMPARE(listed(c.w), QStringList({"G1", "G2"}));
        c.w.show();
        // Showing the catalogue reloads it to G0, G1, G9. The current row stays at index 1, which
        // now holds G1 instead of G2.
        QCOMPARE(listed(c.w), QStringList({"G0", "G1", "G9"}));
        QCOMPARE(c.w.grid->currentRow(), 1);
    }

    void treeSelectsFirstCategoryAndListsByPrefix()
    {
        TestDb db;
        arrangeShop();
        TfrmGoods w;
        w.show();
        // The tree has a root item that starts expanded. On showing, the first category (01) is
        // selected, and its item reads as the code in brackets followed by the name.
        QCOMPARE(w.tv->root()->text(0), QStringLiteral("全部类别"));
        QVERIFY(w.tv->root()->isExpanded());
        QCOMPARE(w.tv->currentCode(), QStringLiteral("01"));
        QCOMPARE(w.tv->currentItem()->text(0), QStringLiteral("[01]饮料"));
        // 01 lists the goods of its subcategories 0101 and 0102, but not G3 in 02.
        QCOMPARE(listed(w), QStringList({"G1", "G2"}));
        // Names show in place of codes.
        QCOMPARE(w.grid->cellText(0, w.grid->columnOf("typename")), QStringLiteral("碳酸"));
        QCOMPARE(w.grid->cellText(0, w.grid->columnOf("brandname")), QStringLiteral("可口可乐"));
        // The price column shows two decimals: the stored 3 appears as 3.00.
        QCOMPARE(w.grid->cellText(0, w.grid->columnOf("lsprice")), QStringLiteral("3.00"));
        w.tv->SelectCode("0102");
        QCOMPARE(listed(w), QStringList({"G2"}));
        // An empty code selects the root, which lists every goods row.
        w.tv->SelectCode(QString());
        QCOMPARE(listed(w), QStringList({"G1", "G2", "G3"}));
    }

    void searchNarrowsTheCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // G4, added in the test below, has the name 100% 果'\汁. The first two rows show that the
        // search only looks inside the selected category.
        QTest::newRow("name in the category") << "01"
                                              << "橙" << QStringList{"G2"};
        QTest::newRow("outside the category") << "01"
                                              << "面包" << QStringList{};
        QTest::newRow("root searches all") << ""
                                           << "G" << QStringList{"G1", "G2", "G3", "G4"};
        // The underscore is matched literally, so "G_3" finds nothing although G3 exists.
        QTest::newRow("three characters, through the index") << ""
                                                             << "G_3" << QStringList{};
        // "%" finds only G4, whose name holds a real percent sign, so it is not a wildcard.
        QTest::newRow("percent is plain text") << ""
                                               << "%" << QStringList{"G4"};
        QTest::newRow("quote and backslash") << ""
                                             << "'\\" << QStringList{"G4"};
    }
    void searchNarrowsTheCategory()
    {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestDb db;
        arrangeShop();
        // The doubled quote is an SQL quote inside the literal, and "\\" is one backslash, so the
        // name holds both characters.
        TestDb::exec("insert into goods(spno, spname, typeno) values('G4', '100% 果''\\汁', '02')");
        Catalogue c(category);
        Type(c.w.edtFind, text);
        // Return in the find box runs the search.
        QTest::keyClick(c.w.edtFind, Qt::Key_Return);
        QCOMPARE(listed(c.w), codes);
        // Another category lists all of it again.
        c.w.tv->SelectCode("02");
        // Changing the category empties the find box and lists the whole category again: G3 and G4
        // under 02.
        QCOMPARE(c.w.edtFind->text(), QString());
        QCOMPARE(listed(c.w), QStringList({"G3", "G4"}));
    }

    void emptyListAndRootAreRefused_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("add on the root") << ""
                                         << "btnAppend"
                                         << "请选择具体类别";
        QTest::newRow("modify, empty list") << "0102"
                                            << "btnMdy"
                                            << "请选择商品";
        QTest::newRow("delete, empty list") << "0102"
                                            << "btnDel"
                                            << "请选择商品";
    }
    void emptyListAndRootAreRefused()
    {
        QFETCH(QString, category);
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb db;
        arrangeShop();
        // Removing G2 leaves 0102 empty, so modify and delete find no current row.
        TestDb::exec("delete from goods where typeno='0102'");
        Catalogue c(category);
        ScriptedMessages msgs;
        Press(c.w.findChild<QPushButton *>(button)); // no dialog may open: exec would hang
        // Exactly one refusal is shown, with the prompt caption and the information icon.
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(msgs.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(msgs.shown[0].icon, MsgIcon::Information);
    }

    void addLoopKeepsUnitCategoryBrandAndPoints()
    {
        TestDb db;
        arrangeShop();
        Catalogue c("0101");
        ScriptedMessages msgs;
        // OnNextModal runs the first function, which opens the dialog, and then the second one on
        // that dialog while it is modal.
        OnNextModal<TfrmGoodsMdy>(
            [&] { Press(c.w.btnAppend); },
            [](TfrmGoodsMdy *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("添加商品信息"));
                QVERIFY(d->edtSpno->isEnabled());
                QCOMPARE(d->edtType->text(), QStringLiteral("[0101]碳酸"));
                fillNew(d, "N1", "雪碧", "500ml");
                Type(d->edtSpdw, "瓶");
                Type(d->edtBarcode, "690001");
                d->edtBrand->setPicked("B1", "[B1]可口可乐");
                Retype(d->edtInprice, "1.5");
                Retype(d->edtLsprice, "2.5");
                Retype(d->edtScore, "2");
                Type(d->edtMm, "夏季");
                Press(d->btnSave);
                // In add mode a successful save keeps the dialog open for the next item.
                QVERIFY(d->isVisible());
                // Cleared for the next item; unit, category, brand and points stay.
                for (QLineEdit *e : {d->edtSpno, d->edtSpname, d->edtSpmodal, d->edtHlpcode, d->edtBarcode, d->edtMm})
                    QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
                // Every price box is reset to "0".
                for (NumberEdit *e : {d->edtInprice, d->edtXsprice, d->edtLsprice, d->edtVipprice})
                    QCOMPARE(e->text(), QStringLiteral("0"));
                QCOMPARE(d->edtSpdw->text(), QStringLiteral("瓶"));
                QCOMPARE(d->edtType->code(), QStringLiteral("0101"));
                QCOMPARE(d->edtBrand->text(), QStringLiteral("[B1]可口可乐"));
                QCOMPARE(d->edtScore->value(), 2.0);
                // N2 is saved with only its code, name and model typed. It inherits the kept unit,
                // category, brand and points.
                fillNew(d, "N2", "芬达", "500ml");
                Press(d->btnSave);
                Press(d->btnClose);
            });
        // No message appeared at all, so neither save met a refusal or a duplicate question. N1
        // and N2 differ in name.
        QVERIFY(msgs.shown.isEmpty());
        QCOMPARE(column("N1", "spname, spmodal, spdw, barcode, typeno, brandno"),
                 QStringLiteral("雪碧/500ml/瓶/690001/0101/B1"));
        // xsprice was never typed, so it is stored as 0.
        QCOMPARE(column("N1", "inprice, xsprice, lsprice, score, mm"), QStringLiteral("1.5/0/2.5/2/夏季"));
        QCOMPARE(column("N1", "hlpcode"), QStringLiteral("XB")); // filled from the name
        // N2's lsprice is 0 because the boxes were cleared, while unit, category, brand and points
        // 2 match N1.
        QCOMPARE(column("N2", "spdw, typeno, brandno, score, lsprice"), QStringLiteral("瓶/0101/B1/2/0"));
        // Both show in the list at once, with their names; the last one is current.
        QCOMPARE(listed(c.w), QStringList({"G1", "N1", "N2"}));
        // Row 2 is N2, the last item saved, which becomes current.
        QCOMPARE(c.w.grid->currentRow(), 2);
        QCOMPARE(c.w.qryGoods->text(1, "brandname"), QStringLiteral("可口可乐"));
        QCOMPARE(c.w.qryGoods->text(1, "hlpcode"), QStringLiteral("XB"));
    }

    void saveRefusalsInOrderKeepTheInput_data()
    {
        QTest::addColumn<QString>("spno");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The bool says whether a category is set. The rows follow the order of the checks: code,
        // name, category, then a code already taken ("g1" against G1).
        QTest::newRow("code") << ""
                              << "" << false << "商品编码不能为空"
                              << "edtSpno";
        QTest::newRow("name") << "N1"
                              << "" << false << "商品名称不能为空"
                              << "edtSpname";
        QTest::newRow("category") << "N1"
                                  << "汽水" << false << "商品类别不能为空"
                                  << "edtType";
        QTest::newRow("code exists, other case") << "g1"
                                                 << "汽水" << true << "商品编码已存在，不能重复"
                                                 << "edtSpno";
    }
    void saveRefusalsInOrderKeepTheInput()
    {
        QFETCH(QString, spno);
        QFETCH(QString, name);
        QFETCH(bool, category);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db;
        arrangeShop();
        const QString before = TestDb::dump({"goods"});
        TfrmGoodsMdy d;
        d.setEditMode(EditMode::Add);
        if (category)
            d.setCategory("0101", "碳酸");
        QVERIFY(ShowActive(d));
        ScriptedMessages msgs;
        // Any question would be answered Yes. An unchanged goods dump therefore proves that the
        // refusal itself stopped the save.
        msgs.defaultAnswer = true;
        fillNew(&d, spno, name);
        Retype(d.edtLsprice, "9.9");
        Press(d.btnSave);
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(msgs.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(msgs.shown[0].icon, MsgIcon::Information);
        // Focus moves to the field the refusal names.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // The typed name and price survive the refusal.
        QCOMPARE(d.edtSpname->text(), name);
        QCOMPARE(d.edtLsprice->text(), QStringLiteral("9.9"));
        QCOMPARE(TestDb::dump({"goods"}), before);
    }

    void duplicateNameAndModelIsAsked_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("No keeps the dialog as it was") << false << 3;
        QTest::newRow("Yes saves") << true << 4;
    }
    void duplicateNameAndModelIsAsked()
    {
        QFETCH(bool, answer);
        QFETCH(int, count);
        TestDb db;
        arrangeShop();
        TfrmGoodsMdy d;
        addIn02(d);
        ScriptedMessages msgs;
        msgs.answers = {answer};
        // N9 in 02 with no model matches G1's name and empty model, so the question comes up.
        fillNew(&d, "N9", "可乐"); // G1 is 可乐 with no model
        Press(d.btnSave);
        QCOMPARE(msgs.texts(), QStringList{"相同名称和型号的商品已存在，继续保存吗？"});
        QCOMPARE(msgs.shown[0].caption, QStringLiteral("询问"));
        QCOMPARE(goodsCount(), count);
        // No leaves the typed code in place, and the count stays 3. Yes saves (count 4) and clears
        // the dialog for the next item.
        QCOMPARE(d.edtSpno->text(), answer ? QString() : QStringLiteral("N9"));
    }

    void modifyLoadsTheRowAndClosesAfterSaving()
    {
        TestDb db;
        arrangeShop();
        // G1 gets a model and other values, so the dialog can be seen loading each of them.
        TestDb::exec("update goods set spmodal='330ml', inprice=1.2, score=3, mm='旧' where spno='G1'");
        Catalogue c("01");
        ScriptedMessages msgs;
        OnNextModal<TfrmGoodsMdy>([&] { Press(c.w.btnMdy); },
                                  [](TfrmGoodsMdy *d) {
                                      // In modify mode the code box is disabled and every field is
                                      // filled from the stored row.
                                      QCOMPARE(d->windowTitle(), QStringLiteral("修改商品信息"));
                                      QVERIFY(!d->edtSpno->isEnabled());
                                      QCOMPARE(d->edtSpno->text(), QStringLiteral("G1"));
                                      QCOMPARE(d->edtSpmodal->text(), QStringLiteral("330ml"));
                                      QCOMPARE(d->edtType->text(), QStringLiteral("[0101]碳酸"));
                                      QCOMPARE(d->edtBrand->text(), QStringLiteral("[B1]可口可乐"));
                                      QCOMPARE(d->edtInprice->value(), 1.2);
                                      QCOMPARE(d->edtScore->value(), 3.0);
                                      d->setCategory("02", "食品");   // as the category picker does
                                      Retype(d->edtLsprice, "4.456"); // two decimals at most
                                      // Delete in the brand box clears the brand, which is stored
                                      // as an empty brandno.
                                      QTest::keyClick(d->edtBrand, Qt::Key_Delete);
                                      Press(d->btnSave);
                                      // In modify mode a successful save closes the dialog as
                                      // accepted.
                                      QVERIFY(!d->isVisible());
                                      QCOMPARE(d->result(), int(QDialog::Accepted));
                                  });
        // Same name and model as itself: no duplicate question.
        QVERIFY(msgs.shown.isEmpty());
        // The typed 4.456 is stored as 4.45, so the box keeps the first two decimals without
        // rounding.
        QCOMPARE(column("G1", "typeno, brandno, lsprice, spmodal"), QStringLiteral("02//4.45/330ml"));
        // The list shows the change at once; the item leaves at the next change of category.
        QCOMPARE(c.w.qryGoods->text(0, "typename"), QStringLiteral("食品"));
        QCOMPARE(c.w.qryGoods->text(0, "brandname"), QString());
        c.w.tv->SelectCode("0101");
        // Reselecting 0101 drops G1, which was that category's only item.
        QCOMPARE(listed(c.w), QStringList());
    }

    void deleteChecksUseThenAsks_data()
    {
        QTest::addColumn<QString>("spno");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("failing");
        const QString ask = QStringLiteral("确定要删除吗？");
        // The data sets expected messages in order. left is what stays listed under 01, and
        // failing makes the goods delete fail.
        QTest::newRow("on a document line")
            << "G1" << true << QStringList{"商品正在使用，不能删除"} << QStringList{"G1", "G2"} << false;
        QTest::newRow("No") << "G2" << false << QStringList{ask} << QStringList{"G1", "G2"} << false;
        QTest::newRow("Yes") << "G2" << true << QStringList{ask} << QStringList{"G1"} << false;
        QTest::newRow("database error") << "G2" << true << QStringList{ask, "删除失败(磁盘已满)"}
                                        << QStringList{"G1", "G2"} << true;
    }
    void deleteChecksUseThenAsks()
    {
        QFETCH(QString, spno);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, left);
        QFETCH(bool, failing);
        TestDb db;
        arrangeShop();
        // Puts G1 on a document line, so G1 is in use and G2 is not.
        TestDb::addDocument(1, "101", {{"G1", 1, 1}});
        if (failing)
            TestDb::failWhen("stop", "before delete on goods", "磁盘已满");
        Catalogue c("01");
        // Makes the goods named by spno the current row, so the delete button acts on it.
        c.w.grid->setCurrentRow(listed(c.w).indexOf(spno));
        ScriptedMessages msgs;
        msgs.answers = {answer};
        Press(c.w.btnDel);
        QCOMPARE(msgs.texts(), messages);
        if (failing) {
            QCOMPARE(msgs.shown.last().caption, QStringLiteral("提示"));
            // A failed delete shows after the question, under the prompt caption but with the
            // error icon.
            QCOMPARE(msgs.shown.last().icon, MsgIcon::Error);
        }
        QCOMPARE(listed(c.w), left);
        // goodsCount adds 1 for G3, which sits in 02 and is never listed under 01.
        QCOMPARE(goodsCount(), left.size() + 1);
    }

    void awkwardInputIsStoredExactly()
    {
        TestDb db;
        arrangeShop();
        TfrmGoodsMdy d;
        addIn02(d);
        ScriptedMessages msgs;
        // 0x6C34 is the character 水. The name mixes quotes, percent, backslash and underscores
        // with 3000 of them.
        const QString name = QStringLiteral("O'Neil \"特价\" 100% \\ _x_ ") + QString(3000, QChar(0x6C34));
        fillNew(&d, "Q'1%", name, "a\\b");
        // The remark is SQL-looking text and must be stored as plain text.
        Type(d.edtMm, "'; drop table goods; --");
        Retype(d.edtInprice, "1e308"); // the letter is refused by the box
        Retype(d.edtLsprice, "-2x.5");
        Press(d.btnSave);
        QVERIFY(msgs.shown.isEmpty());
        QCOMPARE(column("Q'1%", "spname"), name);
        QCOMPARE(column("Q'1%", "spmodal"), QStringLiteral("a\\b"));
        QCOMPARE(column("Q'1%", "mm"), QStringLiteral("'; drop table goods; --"));
        // The box refuses the letter, so "1e308" becomes 1308. "-2x.5" loses its x and becomes
        // -2.5.
        QCOMPARE(TestDb::value("select inprice from goods where spno=:s", {{":s", "Q'1%"}}).toDouble(), 1308.0);
        QCOMPARE(TestDb::value("select lsprice from goods where spno=:s", {{":s", "Q'1%"}}).toDouble(), -2.5);
    }

    void hugeStoredPriceSurvivesAModify()
    {
        TestDb db;
        arrangeShop();
        TestDb::exec("update goods set inprice=1e308 where spno='G1'");
        Catalogue c("0101");
        // Opening G1 for modification and saving it unchanged must write back the 1e308 exactly.
        OnNextModal<TfrmGoodsMdy>([&] { Press(c.w.btnMdy); }, [](TfrmGoodsMdy *d) { Press(d->btnSave); });
        QCOMPARE(TestDb::value("select inprice from goods where spno='G1'").toDouble(), 1e308);
    }

    void databaseErrorKeepsTheDialogAndInput()
    {
        TestDb db;
        arrangeShop();
        // The insert into goods fails with the given text.
        TestDb::failWhen("no_goods", "before insert on goods", "磁盘已满");
        TfrmGoodsMdy d;
        addIn02(d);
        ScriptedMessages msgs;
        fillNew(&d, "N1", "牛奶");
        Press(d.btnSave);
        // Unlike the delete failure, a save failure is shown under the error caption.
        QCOMPARE(msgs.texts(), QStringList{"保存错误(磁盘已满)"});
        QCOMPARE(msgs.shown[0].caption, QStringLiteral("错误"));
        QCOMPARE(msgs.shown[0].icon, MsgIcon::Error);
        // The dialog keeps its input, and the count stays at the three goods from arrangeShop.
        QCOMPARE(d.edtSpno->text(), QStringLiteral("N1"));
        QCOMPARE(goodsCount(), 3);
    }

    void categoryAndBrandComeFromTheirPickers()
    {
        TestDb db;
        arrangeShop();
        TfrmGoodsMdy d;
        d.setEditMode(EditMode::Add);
        d.show();
        // A category with children is walked down to its first leaf, then chosen.
        OnNextModal<TfrmSelGoodsType>([&] { d.edtType->button()->trigger(); },
                                      [](TfrmSelGoodsType *p) {
                                          QVERIFY(p->tv->SelectCode("01"));
                                          // The first OK on 01, which has children, moves the
                                          // selection to its first leaf, 0101, and keeps the
                                          // picker open. The second OK chooses 0101.
                                          Press(p->btnOk);
                                          QCOMPARE(p->tv->currentCode(), QStringLiteral("0101"));
                                          Press(p->btnOk);
                                      });
        QCOMPARE(d.edtType->text(), QStringLiteral("[0101]碳酸"));
        OnNextModal<TfrmSelBrand>([&] { d.edtBrand->button()->trigger(); },
                                  [](TfrmSelBrand *p) {
                                      QVERIFY(p->tv->SelectCode("B1"));
                                      Press(p->btnOk);
                                  });
        QCOMPARE(d.edtBrand->code(), QStringLiteral("B1"));
        // Backspace empties the brand (goods may have none) but never the category.
        QTest::keyClick(d.edtType, Qt::Key_Backspace);
        QTest::keyClick(d.edtBrand, Qt::Key_Backspace);
        QCOMPARE(d.edtType->code(), QStringLiteral("0101"));
        QCOMPARE(d.edtBrand->text(), QString());
        // The row the dialog would save also has an empty brandno.
        QCOMPARE(d.fields().brandno, QString());
    }

    void enterWalksTheFieldsInOrder()
    {
        TestDb db;
        TfrmGoodsMdy d;
        d.setCategory("02", "食品"); // a filled category field does not open its picker
        // The brand box is given a value as well before Return walks the fields.
        d.edtBrand->setPicked("B1", "[B1]可口可乐");
        QVERIFY(ShowActive(d));
        d.edtSpno->setFocus();
        QStringList order{QApplication::focusWidget()->objectName()};
        // 16 presses bound the walk, so a field that never passes focus on ends the loop instead
        // of hanging it. The expected order needs 14.
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            order << QApplication::focusWidget()->objectName();
            if (order.last() == "btnSave")
                break;
        }
        // Return moves through the fields in form order and ends on the save button.
        QCOMPARE(order, QStringList({"edtSpno", "edtSpname", "edtSpmodal", "edtSpdw", "edtHlpcode", "edtBarcode",
                                     "edtType", "edtBrand", "edtInprice", "edtXsprice", "edtLsprice", "edtVipprice",
                                     "edtScore", "edtMm", "btnSave"}));
    }
};

QTEST_MAIN(TestGoodsScreen)
#include "tst_GoodsScreen.moc"
