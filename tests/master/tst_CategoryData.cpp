// Category trees and the category editors' save and delete rules.
#include "Answering.h"
#include "CategoryData.h"
#include "TestDb.h"

#include <QtTest>

using namespace CategoryData;

namespace {

// Any kind other than Goods maps to the sellertype table, so every helper below works for both
// kinds.
QString table(CategoryKind k)
{
    return k == CategoryKind::Goods ? QStringLiteral("goodstype") : QStringLiteral("sellertype");
}

// Binds the code and name as parameters rather than pasting them into the SQL. The default name
// lets the tree tests store a category by its code alone.
void addType(CategoryKind k, const QString &code, const QString &name = QStringLiteral("类"))
{
    TestDb::exec(QStringLiteral("insert into %1(typeno,typename) values(:c,:n)").arg(table(k)),
                 {{QStringLiteral(":c"), code}, {QStringLiteral(":n"), name}});
}

// Tests compare this count before and after a call to prove that a refused save or delete wrote
// nothing.
int count(CategoryKind k)
{
    return TestDb::value(QStringLiteral("select count(*) from %1").arg(table(k))).toInt();
}

// Flattens tree rows to their codes, in the order TreeRows returned them, so a whole tree can be
// checked with one QStringList comparison.
QStringList codes(const QList<CategoryNode> &rows)
{
    QStringList l;
    for (const CategoryNode &n : rows)
        l << n.code;
    return l;
}

// Loads the rule once, then runs Delete with the `yes` callback that Answering builds from
// `answer`. When `asked` is given, the tests read it to see which questions the deletion put.
CheckResult deleteAnswering(CategoryKind k, const QString &code, bool answer, QStringList *asked = nullptr)
{
    const MyFun::CodeRule rule = LoadRule(k);
    return Answering([&](const Answers &yes) { return Delete(k, rule, code, yes); }, answer, asked);
}

} // namespace

class TestCategoryData : public QObject {
    Q_OBJECT
private slots:
    // With this fixture, three codes drop out of the tree: "010" fits no level, "0301" has no
    // stored parent "03", and "01010101" is deeper than the rule allows. The five rows that remain
    // each carry a level and parent code derived from the code. For example, "010101" is at level
    // 3 under "0101", and a top-level row has an empty parent.
    void treeKeepsOnlyCodesThatFitAndHaveParents()
    {
        TestDb db;
        for (const char *c : {"01", "0101", "010101", "0102", "02", "010", "0301", "01010101"})
            addType(CategoryKind::Goods, QString::fromLatin1(c));
        const QList<CategoryNode> rows = TreeRows(CategoryKind::Goods, LoadRule(CategoryKind::Goods));
        QCOMPARE(codes(rows), QStringList({"01", "0101", "010101", "0102", "02"}));
        QCOMPARE(rows.at(2).level, 3);
        QCOMPARE(rows.at(2).parentCode, QStringLiteral("0101"));
        QCOMPARE(rows.at(0).parentCode, QString());
        QVERIFY(HasChildren(rows, QStringLiteral("01")));
        QVERIFY(!HasChildren(rows, QStringLiteral("0102")));
        // The empty code stands for the root, so its first child is the first top-level row, "01".
        QCOMPARE(FirstChild(rows, QString())->code, QStringLiteral("01"));
    }

    // Save accepts "ab01" only because its parent check finds "AB" despite the case. TreeRows
    // links the rows the same way, yet each row keeps the case it was stored with, as the expected
    // codes show. Because "AB" has children, the delete is refused and nothing is removed.
    void childTypedInOtherCaseSitsUnderItsParent()
    {
        // Codes match whatever their case: "ab01" is a child of "AB".
        TestDb db;
        addType(CategoryKind::Goods, QStringLiteral("AB"));
        const MyFun::CodeRule rule = LoadRule(CategoryKind::Goods);
        QVERIFY(Save(CategoryKind::Goods, rule, EditMode::Add, QStringLiteral("ab01"), QStringLiteral("x")).ok());
        addType(CategoryKind::Goods, QStringLiteral("Ab0101"));
        const QList<CategoryNode> rows = TreeRows(CategoryKind::Goods, rule);
        QCOMPARE(codes(rows), QStringList({"AB", "ab01", "Ab0101"}));
        QCOMPARE(rows.at(1).parentCode, QStringLiteral("AB"));
        QCOMPARE(rows.at(2).parentCode, QStringLiteral("ab01"));
        QVERIFY(HasChildren(rows, QStringLiteral("AB")));
        QCOMPARE(deleteAnswering(CategoryKind::Goods, QStringLiteral("AB"), true).message,
                 QStringLiteral("包含下级编码，不允许删除"));
        QCOMPARE(count(CategoryKind::Goods), 3);
    }

    // Removing the SELLERTYPE row from the codes table leaves a rule that no code fits. The tree
    // is then empty even though "01" is stored, and Save refuses "02" on the rule check.
    void noCodeRuleShowsOnlyTheRootAndRefusesEveryCode()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("delete from codes where codeno='SELLERTYPE'"));
        addType(CategoryKind::Seller, QStringLiteral("01"));
        const MyFun::CodeRule rule = LoadRule(CategoryKind::Seller);
        QVERIFY(TreeRows(CategoryKind::Seller, rule).isEmpty());
        const CheckResult r =
            Save(CategoryKind::Seller, rule, EditMode::Add, QStringLiteral("02"), QStringLiteral("x"));
        QCOMPARE(r.message, QStringLiteral("编码不符合规则"));
        QCOMPARE(count(CategoryKind::Seller), 1);
    }

    // The rows follow the order the checks run, each input passing every earlier check. An empty
    // code beats an empty name, and blanks count as empty for both fields. `focus` is the field a
    // refusal points at, and it is empty when there is none.
    void saveRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // QTest columns hold the enums as int, and saveRefusals casts them back.
        const int g = int(CategoryKind::Goods), s = int(CategoryKind::Seller), add = int(EditMode::Add);
        // Fixture: categories 01, 0101 (holding a goods item / vendor), 02.
        QTest::newRow("empty code first") << g << add << ""
                                          << ""
                                          << "编码不能为空"
                                          << "typeno";
        QTest::newRow("blank code") << g << add << "  "
                                    << "x"
                                    << "编码不能为空"
                                    << "typeno";
        QTest::newRow("empty name") << g << add << "03"
                                    << " "
                                    << "名称不能为空"
                                    << "typename";
        // "02" is already stored, so the existence check refuses it whatever the rule says.
        QTest::newRow("code exists before rule") << g << add << "02"
                                                 << "x"
                                                 << "编码已存在，不能重复"
                                                 << "typeno";
        QTest::newRow("fits no level") << g << add << "010"
                                       << "x"
                                       << "编码不符合规则"
                                       << "typeno";
        // Seven characters: longer than the deepest level the rule allows.
        QTest::newRow("too long") << g << add << "0101010"
                                  << "x"
                                  << "编码不符合规则"
                                  << "typeno";
        QTest::newRow("parent missing") << g << add << "0301"
                                        << "x"
                                        << "上级编码不存在"
                                        << "typeno";
        // The parent "0101" holds G1 in the fixture, so an add beneath it is refused.
        QTest::newRow("parent holds goods") << g << add << "010101"
                                            << "x"
                                            << "上级编码已包含商品"
                                            << "typeno";
        // The same code under the seller kind meets S1 instead, and gets the vendor wording.
        QTest::newRow("parent holds vendors") << s << add << "010101"
                                              << "x"
                                              << "上级编码已包含厂商"
                                              << "typeno";
        // Modify of a code that is not stored fails at the write, with no field to focus.
        QTest::newRow("rename of a missing code") << g << int(EditMode::Modify) << "09"
                                                  << "x"
                                                  << "保存失败(编码不存在)"
                                                  << "";
    }
    // The fixture holds categories 01, 0101 and 02, and puts one goods item or vendor in 0101
    // according to the kind. Every refusal must be a Refused Info result with the same caption,
    // and the count staying at 3 proves nothing was stored.
    void saveRefusals()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db;
        const auto k = CategoryKind(kind);
        for (const char *c : {"01", "0101", "02"})
            addType(k, QString::fromLatin1(c));
        if (k == CategoryKind::Goods)
            TestDb::exec(QStringLiteral("insert into goods(spno,spname,typeno) values('G1','g','0101')"));
        else
            TestDb::exec(QStringLiteral("insert into seller(sellerno,sellername,typeno) values('S1','s','0101')"));
        const CheckResult r = Save(k, LoadRule(k), EditMode(mode), code, name);
        QCOMPARE(r.status, CheckResult::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(r.caption(), QStringLiteral("提示"));
        QCOMPARE(r.kind, MsgKind::Info);
        QCOMPARE(r.focusField, focus);
        QCOMPARE(count(k), 3);
    }

    // The odd name holds quotes, percent, underscore, backslash and double quotes. Reading it back
    // unchanged from the tree shows that the name reaches storage and returns as typed.
    void addAndRename()
    {
        TestDb db;
        const MyFun::CodeRule rule = LoadRule(CategoryKind::Goods);
        const QString odd = QStringLiteral("O'Neil 100%_a\\b \"酒\"");
        QVERIFY(Save(CategoryKind::Goods, rule, EditMode::Add, QStringLiteral("01"), QStringLiteral("饮料")).ok());
        QVERIFY(Save(CategoryKind::Goods, rule, EditMode::Add, QStringLiteral("0101"), odd).ok());
        QCOMPARE(TreeRows(CategoryKind::Goods, rule).at(1).name, odd);
        // Renaming never checks the code again, and changes only the name.
        QVERIFY(Save(CategoryKind::Goods, rule, EditMode::Modify, QStringLiteral("01"), QStringLiteral("酒水")).ok());
        QCOMPARE(TestDb::value(QStringLiteral("select typename from goodstype where typeno='01'")).toString(),
                 QStringLiteral("酒水"));
        // Still two rows: Modify updated "01" in place rather than adding a row.
        QCOMPARE(count(CategoryKind::Goods), 2);
    }

    void deleteChecksInOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const int g = int(CategoryKind::Goods), s = int(CategoryKind::Seller);
        // The empty code is the root, which is refused before any lookup.
        QTest::newRow("root") << g << ""
                              << "根目录不允许删除";
        // "01" is refused for its child "0101" before the goods held in that child are considered.
        QTest::newRow("has children, though its child holds goods") << g << "01"
                                                                    << "包含下级编码，不允许删除";
        QTest::newRow("leaf holding goods") << g << "0101"
                                            << "包含商品，不允许删除";
        QTest::newRow("leaf holding vendors") << s << "0101"
                                              << "包含厂商，不允许删除";
    }
    // An empty `asked` proves each refusal comes before the confirmation question, and a count of
    // 2 proves nothing was deleted.
    void deleteChecksInOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        TestDb db;
        const auto k = CategoryKind(kind);
        addType(k, QStringLiteral("01"));
        addType(k, QStringLiteral("0101"));
        TestDb::exec(k == CategoryKind::Goods
                         ? QStringLiteral("insert into goods(spno,typeno) values('G1','0101')")
                         : QStringLiteral("insert into seller(sellerno,typeno) values('S1','0101')"));
        QStringList asked;
        const CheckResult r = deleteAnswering(k, code, true, &asked);
        QCOMPARE(r.message, message);
        QVERIFY(asked.isEmpty());
        QCOMPARE(count(k), 2);
    }

    void deleteAsksAndHonoursTheAnswer()
    {
        TestDb db;
        addType(CategoryKind::Goods, QStringLiteral("01"));
        addType(CategoryKind::Goods, QStringLiteral("0101"));
        // A row that fits no level is not a child in the tree and does not block the deletion.
        addType(CategoryKind::Goods, QStringLiteral("01019"));
        QStringList asked;
        // Answering No to the single question gives Cancelled, and all three rows stay.
        QCOMPARE(deleteAnswering(CategoryKind::Goods, QStringLiteral("0101"), false, &asked).status,
                 CheckResult::Cancelled);
        QCOMPARE(asked, QStringList{QStringLiteral("确认要删除编码吗？")});
        QCOMPARE(count(CategoryKind::Goods), 3);
        QVERIFY(deleteAnswering(CategoryKind::Goods, QStringLiteral("0101"), true).ok());
        QCOMPARE(count(CategoryKind::Goods), 2);
        // ParentCode cuts one level off the code, turning "0101" into "01".
        QCOMPARE(MyFun::ParentCode(QStringLiteral("0101"), LoadRule(CategoryKind::Goods)), QStringLiteral("01"));
    }

    // The rows show how Choose treats a selection. Goods: with nothing selected, or with the root
    // selected, Choose does nothing. A parent descends to its first child, "01" to "0101", unless
    // allowNonLeaf lets the parent itself be returned. Vendors descend from the root and from a
    // parent even with allowNonLeaf, while a leaf is always returned as is.
    void pickerChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("allowNonLeaf");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("result");
        const int g = int(CategoryKind::Goods), s = int(CategoryKind::Seller);
        QTest::newRow("goods: nothing selected") << g << false << "" << false << int(Pick::Nothing) << "";
        QTest::newRow("goods: root") << g << true << "" << true << int(Pick::Nothing) << "";
        QTest::newRow("goods: parent walks down") << g << true << "01" << false << int(Pick::Descend) << "0101";
        QTest::newRow("goods: parent from a query") << g << true << "01" << true << int(Pick::Return) << "01";
        QTest::newRow("goods: leaf") << g << true << "0102" << false << int(Pick::Return) << "0102";
        QTest::newRow("vendor: root walks down") << s << true << "" << false << int(Pick::Descend) << "01";
        QTest::newRow("vendor: parent walks down") << s << true << "01" << true << int(Pick::Descend) << "0101";
        QTest::newRow("vendor: leaf") << s << true << "02" << false << int(Pick::Return) << "02";
    }
    void pickerChoice()
    {
        QFETCH(int, kind);
        QFETCH(bool, selected);
        QFETCH(QString, code);
        QFETCH(bool, allowNonLeaf);
        QFETCH(int, action);
        QFETCH(QString, result);
        TestDb db;
        const auto k = CategoryKind(kind);
        for (const char *c : {"01", "0101", "0102", "02"})
            addType(k, QString::fromLatin1(c), QStringLiteral("名") + QString::fromLatin1(c));
        const Pick p = Choose(k, TreeRows(k, LoadRule(k)), selected, code, allowNonLeaf);
        QCOMPARE(int(p.action), action);
        QCOMPARE(p.code, result);
        // A Nothing pick carries no category, so its name is not checked.
        if (p.action != Pick::Nothing)
            QCOMPARE(p.name, QStringLiteral("名") + result);
    }

    // With no rows, the vendor root has no child to descend to, and Choose returns the root's
    // empty code instead.
    void vendorRootWithoutChildrenReturnsEmpty()
    {
        TestDb db;
        const Pick p = Choose(CategoryKind::Seller, {}, true, QString());
        QCOMPARE(p.action, Pick::Return);
        QVERIFY(p.code.isEmpty());
    }
};

// Only data functions are exercised, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestCategoryData)
#include "tst_CategoryData.moc"
