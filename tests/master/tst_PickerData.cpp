// The list pickers' result sets and help codes made from names.
#include "GoodsData.h"
#include "MainDM.h"
#include "PickerData.h"
#include "Pinyin.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Opens the whole result of a picker source and collects its first column, which the tests read as
// the record code.
QStringList codes(const PagedSource &list)
{
    QSqlQuery q = OpenAll(list);
    QStringList l;
    while (q.next())
        l << q.value(0).toString();
    return l;
}

} // namespace

class TestPickerData : public QObject {
    Q_OBJECT
private slots:
    void goodsSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // A to E each have 69 in a different column: code, name, model, barcode and help code. G
        // has it nowhere and is left out.
        QTest::newRow("69 in any column") << "69" << QStringList{"A69", "B", "C", "D", "E"};
        // Empty text gives no rows rather than all of them.
        QTest::newRow("empty text, empty list") << "" << QStringList{};
        QTest::newRow("letter case ignored") << "kkkl" << QStringList{"E"};
        // %, _, backslash and the quote are matched as plain characters. Only F's name holds them,
        // and a wildcard reading of % or _ would match every row.
        QTest::newRow("percent is plain") << "%" << QStringList{"F"};
        QTest::newRow("underscore is plain") << "_" << QStringList{"F"};
        QTest::newRow("backslash") << "\\" << QStringList{"F"};
        QTest::newRow("quote") << "O'" << QStringList{"F"};
        QTest::newRow("nothing") << "zz9" << QStringList{};
    }
    void goodsSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestDb db;
        TestDb::exec(QStringLiteral(
            "insert into goods(spno,spname,spmodal,barcode,hlpcode,typeno) values"
            "('A69','a','','','',''),('B','69b','','','',''),('C','c','m69','','',''),('D','d','','6901','',''),"
            "('E','e','','','KKKL69',''),('F','O''Neil 5% a_b\\','','','',''),('G','x','','','','')"));
        // The fetched list named codes hides the helper, so the helper is reached through the
        // global scope, where the unnamed namespace makes it visible.
        QCOMPARE(::codes(PickerData::GoodsSearch(text)), codes);
    }

    void goodsByCategoryAndBrand()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into goods(spno,typeno,brandno) values('A','0101','B1'),('B','01','B10'),"
                                    "('C','02','B2')"));
        // A category takes its own code and every code starting with it, so 01 finds 0101 too, and
        // an empty category finds all goods. A brand must match exactly, so B1 does not find B10.
        QCOMPARE(codes(PickerData::GoodsByCategory(QStringLiteral("01"))), QStringList({"A", "B"}));
        QCOMPARE(codes(PickerData::GoodsByCategory(QString())), QStringList({"A", "B", "C"}));
        QCOMPARE(codes(PickerData::GoodsByBrand(QStringLiteral("B1"))), QStringList({"A"}));
    }

    void categoryListUsesTheIndex()
    {
        // Runs only on the SQLite file. Column 3 of SQLite's EXPLAIN QUERY PLAN output is the
        // detail text, and the plan must name ix_goods_type for the escaped prefix LIKE that the
        // category list uses.
        if (TestDb::onServer())
            QSKIP("a file's planner (a server plans by its statistics)");
        TestDb db;
        QSqlQuery q(TdmMain::db());
        QVERIFY(q.prepare(QStringLiteral("explain query plan ") + GoodsData::SelectSql() +
                          QStringLiteral(" where g.typeno like :p escape '\\' order by g.spno")));
        q.bindValue(QStringLiteral(":p"), QStringLiteral("01%"));
        QVERIFY(q.exec());
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(QStringLiteral("ix_goods_type")), qPrintable(plan));
    }

    void sellers()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into sellertype values('01','饮料')"));
        TestDb::exec(
            QStringLiteral("insert into seller(sellerno,sellername,hlpcode,typeno,addr) values"
                           "('S1','可口','KK','01','13号'),('S2','百事','BS','0101',''),('S3','x','y','02','')"));
        // S2's category 0101 lies under 01, so it is listed. The search matches the help code KK
        // without regard to case, and the category name comes joined in as typename.
        QCOMPARE(codes(PickerData::SellersByCategory(QStringLiteral("01"))), QStringList({"S1", "S2"}));
        QCOMPARE(codes(PickerData::SellersSearch(QStringLiteral("k"))), QStringList({"S1"}));
        QCOMPARE(codes(PickerData::SellersSearch(QStringLiteral("13"))), QStringList()); // address is not searched
        QSqlQuery q = OpenAll(PickerData::SellersSearch(QStringLiteral("S1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("typename")).toString(), QStringLiteral("饮料"));
    }

    void members()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into membertype(typeno,typename) values('01','金卡')"));
        TestDb::exec(
            QStringLiteral("insert into member(membercode,membername,typeno,phone,qcscore,hjscore,state) values"
                           "('M1','张','01','139',10,5.5,'禁用'),('M2','李','02','',null,null,'正常'),"
                           "('M3','王','','',0,0,'正常')"));
        QCOMPARE(codes(PickerData::MembersByType(QStringLiteral("01"))), QStringList({"M1"}));
        // Unlike goods, an empty type lists only members without one, and type 01 lists exactly
        // its own members.
        QCOMPARE(codes(PickerData::MembersByType(QString())), QStringList({"M3"}));
        QSqlQuery q = OpenAll(PickerData::MembersSearch(QStringLiteral("13")));
        QVERIFY(q.next());
        // score is the opening points plus the accumulated ones, 10 + 5.5 = 15.5. The disabled M1
        // is still found by its phone 139, and an empty search lists nobody.
        QCOMPARE(q.value(QStringLiteral("score")).toDouble(), 15.5);
        QCOMPARE(q.value(QStringLiteral("typename")).toString(), QStringLiteral("金卡"));
        QCOMPARE(q.value(QStringLiteral("state")).toString(), QStringLiteral("禁用"));
        QVERIFY(!q.next());
        QCOMPARE(codes(PickerData::MembersSearch(QString())), QStringList());
    }

    void helpCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // Initials keeps Latin letters and digits in upper case and turns full-width forms into
        // plain ones. It drops punctuation and symbols and takes the first letter of each Chinese
        // character's reading, using the readings these rows name for characters that have more
        // than one.
        QTest::newRow("goods name") << "可口可乐"
                                    << "KKKL";
        QTest::newRow("letters and digits kept") << "百事Cola 2L装"
                                                 << "BSCOLA2LZ";
        QTest::newRow("full-width forms") << "ＡＢ１號"
                                          << "AB1H";
        QTest::newRow("punctuation left out") << "（特价）农夫山泉·550ml!"
                                              << "TJNFSQ550ML";
        QTest::newRow("less common characters") << "鑫琪饼屋"
                                                << "XQBW";
        QTest::newRow("行 read xing") << "银行卡"
                                      << "YXK";
        QTest::newRow("长 read chang") << "长城干红"
                                       << "CCGH";
        QTest::newRow("茄 read qie") << "番茄酱"
                                     << "FQJ";
        QTest::newRow("乐 read le") << "乐事薯片"
                                    << "LSSP";
        QTest::newRow("〇") << "二〇一四"
                            << "ELYS";
        QTest::newRow("nothing to take") << "…—"
                                         << "";
        // A character beyond the basic plane, two UTF-16 units in QString, adds nothing, while the
        // A after it is kept.
        QTest::newRow("outside the table") << QString::fromUcs4(U"\U00020000A") << "A";
    }
    void helpCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(Pinyin::Initials(name), code);
    }
};

QTEST_GUILESS_MAIN(TestPickerData)
#include "tst_PickerData.moc"
