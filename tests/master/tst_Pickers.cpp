// The picker dialogs driven by keys: searching, moving with the focus in the search box,
// choosing, the trees and their filters.
#include "CategoryTree.h"
#include "DataGrid.h"
#include "ModalHelper.h"
#include "RecordTable.h"
#include "SelBrand.h"
#include "SelGoods.h"
#include "SelGoodsType.h"
#include "SelMember.h"
#include "SelMemberType.h"
#include "SelSeller.h"
#include "SelSellerType.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {

// Text of one field for every row of the grid's table, in row order, so whole result lists can be
// compared.
QStringList listed(const DataGrid *grid, const QString &field)
{
    QStringList l;
    const RecordTable *t = grid->table();
    for (int r = 0; r < t->rows(); ++r)
        l << t->text(r, field);
    return l;
}

// The field of the grid's current row, or an empty string when no row is current (currentRow below
// 0).
QString current(const DataGrid *grid, const QString &field)
{
    return grid->currentRow() < 0 ? QString() : grid->table()->text(grid->currentRow(), field);
}

// Goods in categories 01 > 0101, 0102 and 02; brands B1 and B10.
void goodsShop()
{
    // 010 fits no code level and 0301 has no 03 parent; both exist only to show that the trees
    // leave such rows out.
    TestDb::exec(QStringLiteral("insert into goodstype(typeno,typename) values('01','食品'),('0101','饮料'),"
                                "('0102','零食'),('02','日用'),('010','错码'),('0301','无上级')"));
    // B10 starts with B1, so the brand lists prove an exact match.
    TestDb::exec(QStringLiteral("insert into brand(brandno,brandname) values('B1','甲'),('B10','乙')"));
    TestDb::exec(QStringLiteral(
        "insert into goods(spno,spname,spmodal,spdw,barcode,hlpcode,typeno,brandno) values"
        "('A691','可乐','330ml','瓶','6901','KL','0101','B1'),('A692','雪碧','','瓶','','XB','0101','B10'),"
        "('A700','薯片','69g','袋','','SP','0102','B1'),('B100','毛巾','','条','','MJ','02',''),"
        "('B200','牙刷','','支','','YS','02','')"));
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void goodsTypingMovingAndEnter();
    void goodsPresetTextAndEmptying();
    void goodsFunctionKeysAndTrees();
    void goodsSearchShowsTheFirstRowsOnly();
    void sellerAndMemberPickers();
    void categoryPickerChoice_data();
    void categoryPickerChoice();
    void sellerCategoryPickerWalksDown();
    void flatPickersAndPick();
};

void TestPickers::goodsTypingMovingAndEnter()
{
    TestDb db;
    goodsShop();
    TfrmSelGoods d;
    QVERIFY(ShowActive(d));
    QCOMPARE(d.focusWidget(), d.edt);
    QCOMPARE(d.grid->table()->rows(), 0); // nothing until a node is chosen or text typed
    QTest::keyClicks(d.edt, QStringLiteral("69"));
    // Code, barcode and model contain 69; two characters wait for the typing to pause.
    QTRY_COMPARE(listed(d.grid, QStringLiteral("spno")), (QStringList{"A691", "A692", "A700"}));
    QCOMPARE(current(d.grid, QStringLiteral("spno")), QStringLiteral("A691"));
    // From the first row three Downs reach A700, the last of three rows, and the third changes
    // nothing.
    QTest::keyClick(d.edt, Qt::Key_Down);
    QTest::keyClick(d.edt, Qt::Key_Down);
    QTest::keyClick(d.edt, Qt::Key_Down); // stays on the last row
    QCOMPARE(current(d.grid, QStringLiteral("spno")), QStringLiteral("A700"));
    // Arrow keys in the search box move the grid but leave the focus and the text alone; Up goes
    // back to A692.
    QTest::keyClick(d.edt, Qt::Key_Up);
    QCOMPARE(d.focusWidget(), d.edt);
    QCOMPARE(d.edt->text(), QStringLiteral("69"));
    // Return in the search box takes the current row, A692, with its name and unit.
    QTest::keyClick(d.edt, Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.spno(), QStringLiteral("A692"));
    QCOMPARE(d.spname(), QStringLiteral("雪碧"));
    QCOMPARE(d.spdw(), QStringLiteral("瓶"));
}

void TestPickers::goodsPresetTextAndEmptying()
{
    TestDb db;
    goodsShop();
    TfrmSelGoods d;
    d.setSearchText(QStringLiteral("b"));
    // A preset text searches at once, however short (help code XB has a b too).
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), (QStringList{"A692", "B100", "B200"}));
    QVERIFY(ShowActive(d));
    // End puts the cursor after the preset b, so the typing gives b20, found only in B200.
    QTest::keyClick(d.edt, Qt::Key_End);
    QTest::keyClicks(d.edt, QStringLiteral("20")); // "b20": three characters search at once
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), QStringList{"B200"});
    // Clearing the text empties the list at once, with no pause to wait for.
    d.edt->clear();
    QCOMPARE(d.grid->table()->rows(), 0);
    // Enter on an empty list leaves the picker open.
    QTest::keyClick(d.edt, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QVERIFY(d.spno().isEmpty());
    // Esc cancels.
    QTest::keyClick(d.edt, Qt::Key_Escape);
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestPickers::goodsFunctionKeysAndTrees()
{
    TestDb db;
    goodsShop();
    TfrmSelGoods d;
    QVERIFY(ShowActive(d));
    // Rows whose code fits no level or whose parent is missing are not in the tree.
    QVERIFY(d.tvType->FindNodeByCode(QStringLiteral("0101")));
    QVERIFY(!d.tvType->FindNodeByCode(QStringLiteral("010")));
    QVERIFY(!d.tvType->FindNodeByCode(QStringLiteral("0301")));
    QCOMPARE(d.tvType->root()->text(0), QStringLiteral("全部类别"));
    QCOMPARE(d.tvType->FindNodeByCode(QStringLiteral("0102"))->text(0), QStringLiteral("[0102]零食"));
    QVERIFY(!d.tvType->hasCurrent());

    // F4 sends the focus to the grid, F3 to the brand tree on page 1, F2 to the category tree on
    // page 0 and F1 back to the search box.
    QTest::keyClick(d.edt, Qt::Key_F4);
    QCOMPARE(d.focusWidget(), d.grid);
    // Focusing a tree chooses its first brand or category (not the root, which lists all).
    QTest::keyClick(d.grid, Qt::Key_F3);
    QCOMPARE(d.pages->currentIndex(), 1);
    QCOMPARE(d.focusWidget(), d.tvBrand);
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), (QStringList{"A691", "A700"})); // B1, not B10
    QTest::keyClick(d.tvBrand, Qt::Key_F2);
    QCOMPARE(d.pages->currentIndex(), 0);
    QCOMPARE(d.focusWidget(), d.tvType);
    // A category lists itself and everything below.
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), (QStringList{"A691", "A692", "A700"}));
    QTest::keyClick(d.tvType, Qt::Key_Down); // Down moves the tree while it has the focus
    QCOMPARE(d.tvType->currentCode(), QStringLiteral("02"));
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), (QStringList{"B100", "B200"}));
    QTest::keyClick(d.tvType, Qt::Key_F1);
    QCOMPARE(d.focusWidget(), d.edt);

    // The last action decides.
    d.tvBrand->SelectCode(QStringLiteral("B10"));
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), QStringList{"A692"});
    d.edt->insert(QStringLiteral("毛巾")); // typed through an input method
    QTRY_COMPARE(listed(d.grid, QStringLiteral("spno")), QStringList{"B100"});
    d.tvType->SelectCode(QString()); // the root lists everything
    QCOMPARE(d.grid->table()->rows(), 5);
    // A double click on a row chooses it.
    emit d.grid->rowDoubleClicked(d.grid->currentRow());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.spno(), QStringLiteral("A691"));
}

void TestPickers::goodsSearchShowsTheFirstRowsOnly()
{
    TestDb db;
    // The recursive query makes 1001 goods. 10000+i cast to text loses its first character, so i =
    // 1 gives SP0001 and i = 1001 gives SP1001.
    TestDb::exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1001)"
                       " insert into goods(spno,spname) select 'SP'||substr(cast(10000+i as text),2),'g' from n"));
    TfrmSelGoods d;
    auto *more = d.findChild<QLabel *>(QStringLiteral("lblMore"));
    d.setSearchText(QStringLiteral("SP"));
    // A search fills the grid with no more than kShownGoods rows, the first one current, and
    // lblMore shows because 1001 rows match.
    QCOMPARE(d.grid->table()->rows(), TfrmSelGoods::kShownGoods);
    QCOMPARE(current(d.grid, QStringLiteral("spno")), QStringLiteral("SP0001"));
    QVERIFY(!more->isHidden());
    // Only SP1000 and SP1001 contain SP1, fewer than the cap, so the label hides.
    d.setSearchText(QStringLiteral("SP1"));
    QCOMPARE(listed(d.grid, QStringLiteral("spno")), (QStringList{"SP1000", "SP1001"}));
    QVERIFY(more->isHidden());
    // A tree node lists everything, read as it is scrolled to; a row far down is chosen.
    d.tvType->SelectCode(QString());
    QVERIFY(d.grid->table()->isPaged());
    QCOMPARE(d.grid->table()->rows(), 1001);
    // Row 1000 is the last of 1001, SP1001, and Return in the search box still takes it.
    d.grid->setCurrentRow(1000);
    QTest::keyClick(d.edt, Qt::Key_Return);
    QCOMPARE(d.spno(), QStringLiteral("SP1001"));
}

void TestPickers::sellerAndMemberPickers()
{
    TestDb db;
    TestDb::exec(QStringLiteral("insert into sellertype(typeno,typename) values('01','批发'),('0101','本地')"));
    TestDb::exec(QStringLiteral("insert into seller(sellerno,sellername,hlpcode,typeno) values"
                                "('S1','华联','HL','0101'),('S2','大华','DH','02')"));
    TestDb::exec(QStringLiteral("insert into membertype(typeno,typename,zktype,zkd,jftype,jfrate) values"
                                "('V1','金卡','ZK',0.9,'JE',10),('V2','银卡','VIP',1,'NOT',1)"));
    TestDb::exec(QStringLiteral("insert into member(membercode,membername,typeno,phone,qcscore,hjscore,state) values"
                                "('M1','张三','V1','1390',5,7.5,'正常'),('M2','李四','V2','',null,null,'禁用'),"
                                "('M3','王五','','1391',1,1,'正常')"));
    {
        TfrmSelSeller d;
        QVERIFY(ShowActive(d));
        // One character waits for the typing pause, hence the retrying compare; 华 is in both
        // names.
        d.edt->insert(QStringLiteral("华"));
        QTRY_COMPARE(listed(d.grid, QStringLiteral("sellerno")), (QStringList{"S1", "S2"}));
        // In this picker F3 sends the focus to the grid and F2 to the category tree.
        QTest::keyClick(d.edt, Qt::Key_F3);
        QCOMPARE(d.focusWidget(), d.grid);
        QTest::keyClick(d.grid, Qt::Key_F2);
        QCOMPARE(d.focusWidget(), d.tv);
        // Category 01 lists S1, whose category 0101 is beneath it; S2's category 02 is not under
        // 01. Return on the tree then takes the grid's current row.
        d.tv->SelectCode(QStringLiteral("01"));
        QCOMPARE(listed(d.grid, QStringLiteral("sellerno")), QStringList{"S1"});
        QTest::keyClick(d.tv, Qt::Key_Return);
        QCOMPARE(d.sellerno(), QStringLiteral("S1"));
        QCOMPARE(d.sellername(), QStringLiteral("华联"));
    }
    TfrmSelMember d;
    QVERIFY(ShowActive(d));
    // The root lists only members without a type; a type exactly its own members.
    d.tv->SelectCode(QString());
    QCOMPARE(listed(d.grid, QStringLiteral("membercode")), QStringList{"M3"});
    d.tv->SelectCode(QStringLiteral("V2"));
    QCOMPARE(listed(d.grid, QStringLiteral("membercode")), QStringList{"M2"}); // disabled members too
    // Three characters search at once, and the search replaces the type filter. So M3, which has
    // no type, is found by its phone 1391 along with M1's 1390.
    QTest::keyClicks(d.edt, QStringLiteral("139"));
    QCOMPARE(listed(d.grid, QStringLiteral("membercode")), (QStringList{"M1", "M3"}));
    QTest::keyClick(d.edt, Qt::Key_Return);
    // score adds opening and accumulated points: 5 + 7.5 = 12.5.
    QCOMPARE(d.membercode(), QStringLiteral("M1"));
    QCOMPARE(d.membername(), QStringLiteral("张三"));
    QCOMPARE(d.typeno(), QStringLiteral("V1"));
    QCOMPARE(d.typeName(), QStringLiteral("金卡"));
    QCOMPARE(d.score(), 12.5);
}

void TestPickers::categoryPickerChoice_data()
{
    QTest::addColumn<bool>("allowNonLeaf");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("chosen"); // empty: stays open
    QTest::addColumn<QString>("selected");
    // Without allowNonLeaf a leaf is accepted, while Return on a parent only moves the selection
    // to its first child, 0101, and the picker stays open. With allowNonLeaf a parent is accepted.
    // The root is never accepted and stays selected.
    QTest::newRow("leaf") << false << "0102"
                          << "0102"
                          << "0102";
    QTest::newRow("parent walks down") << false << "01"
                                       << ""
                                       << "0101";
    QTest::newRow("parent allowed") << true << "01"
                                    << "01"
                                    << "01";
    QTest::newRow("root never") << true << ""
                                << ""
                                << "";
}

void TestPickers::categoryPickerChoice()
{
    QFETCH(bool, allowNonLeaf);
    QFETCH(QString, node);
    QFETCH(QString, chosen);
    QFETCH(QString, selected);
    TestDb db;
    goodsShop();
    TfrmSelGoodsType d;
    d.setAllowNonLeaf(allowNonLeaf);
    QCOMPARE(d.windowTitle(), QStringLiteral("请选择商品类别"));
    QCOMPARE(d.tv->currentCode(), QStringLiteral("01")); // the root's first child
    QVERIFY(ShowActive(d));
    d.tv->SelectCode(node);
    QTest::keyClick(d.tv, Qt::Key_Return);
    // A picker left open still reports Rejected, the initial result of a QDialog.
    QCOMPARE(d.result(), int(chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
    QCOMPARE(d.typeno(), chosen);
    QCOMPARE(d.tv->currentCode(), selected);
    if (!chosen.isEmpty())
        QCOMPARE(d.typeName(), CategoryTree::nameOf(d.tv->currentItem()));
}

void TestPickers::sellerCategoryPickerWalksDown()
{
    TestDb db;
    {
        // A root without children returns an empty code.
        TfrmSelSellerType d;
        // With no rows the root is current from the start, and OK on it accepts with an empty
        // code; the goods category picker never accepts its root.
        QCOMPARE(d.tv->currentItem(), d.tv->root());
        d.btnOkClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.typeno(), QString());
    }
    TestDb::exec(QStringLiteral("insert into sellertype(typeno,typename) values('01','批发'),('0101','本地')"));
    TfrmSelSellerType d;
    // With data, each OK on a node that has children moves one level down to its first child: root
    // to 01, then 01 to 0101. On the leaf 0101 it accepts.
    d.tv->SelectCode(QString());
    d.btnOkClick();
    QCOMPARE(d.tv->currentCode(), QStringLiteral("01"));
    d.btnOkClick();
    QCOMPARE(d.tv->currentCode(), QStringLiteral("0101"));
    d.btnOkClick();
    QCOMPARE(d.typeno(), QStringLiteral("0101"));
    QCOMPARE(d.typeName(), QStringLiteral("本地"));
}

void TestPickers::flatPickersAndPick()
{
    TestDb db;
    goodsShop();
    TestDb::exec(QStringLiteral("insert into membertype(typeno,typename,zktype,zkd,jftype,jfrate) values"
                                "('V1','金卡','ZK',0.9,'JE',10)"));
    {
        TfrmSelBrand d;
        // The brand picker is a flat list: both brands are top-level items, with B10 second.
        QCOMPARE(d.tv->topLevelItemCount(), 2);
        QCOMPARE(d.tv->topLevelItem(1)->text(0), QStringLiteral("[B10]乙"));
        d.btnOkClick(); // nothing selected: stays open
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.brandno().isEmpty());
        emit d.tv->itemDoubleClicked(d.tv->topLevelItem(1), 0); // a double click chooses
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.brandno(), QStringLiteral("B10"));
    }
    QString code, name;
    bool picked = false;
    // OnNextModal runs the first callback, which opens the picker modally through Pick, and lets
    // the second drive that picker. Pick then returns true and fills the code and name of the
    // member type chosen with Return.
    OnNextModal<TfrmSelMemberType>([&] { picked = TfrmSelMemberType::Pick(nullptr, &code, &name); },
                                   [](TfrmSelMemberType *d) {
                                       d->tv->setCurrentItem(d->tv->topLevelItem(0));
                                       QTest::keyClick(d->tv, Qt::Key_Return);
                                   });
    QVERIFY(picked);
    QCOMPARE(code, QStringLiteral("V1"));
    QCOMPARE(name, QStringLiteral("金卡"));

    // The preset b lists A692, B100 and B200. One Down gives B100, and the keypad Enter chooses
    // just like Return.
    OnNextModal<TfrmSelGoods>([&] { picked = TfrmSelGoods::Pick(nullptr, QStringLiteral("b"), &code); },
                              [](TfrmSelGoods *d) {
                                  QCOMPARE(d->grid->table()->rows(), 3); // "b" preset
                                  QTest::keyClick(d->edt, Qt::Key_Down);
                                  QTest::keyClick(d->edt, Qt::Key_Enter);
                              });
    QVERIFY(picked);
    QCOMPARE(code, QStringLiteral("B100"));

    // Closing the brand picker without a choice makes Pick return false.
    OnNextModal<TfrmSelBrand>([&] { picked = TfrmSelBrand::Pick(nullptr, &code, &name); },
                              [](TfrmSelBrand *d) { d->close(); });
    QVERIFY(!picked);
}

QTEST_MAIN(TestPickers)
#include "tst_Pickers.moc"
