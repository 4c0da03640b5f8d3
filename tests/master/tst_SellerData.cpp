// Vendors: the checks before a vendor row is stored, deletion and the vendor list.
#include "Answering.h"
#include "SellerData.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Builds a row with only code, name and category filled in. The category defaults to "01" so that
// a row passes the category check unless a test passes an empty one.
SellerRow seller(const QString &no, const QString &name, const QString &type = QStringLiteral("01"))
{
    SellerRow r;
    r.sellerno = no;
    r.sellername = name;
    r.typeno = type;
    return r;
}

// Counts every vendor row. The tests compare it with the number of rows stored beforehand, which
// shows that a refused save wrote nothing.
int sellerCount()
{
    return TestDb::value(QStringLiteral("select count(*) from seller")).toInt();
}

// Runs SellerData::Save through Answering, which gives `answer` to any question the save puts and,
// when `asked` is given, collects the question texts. checksInOrder compares those texts row by
// row.
CheckResult save(SellerRow &row, EditMode mode, bool answer, QStringList *asked = nullptr)
{
    return Answering([&](const Answers &yes) { return SellerData::Save(row, mode, yes); }, answer, asked);
}

} // namespace

class TestSellerData : public QObject {
    Q_OBJECT
private slots:
    // The rows follow the order of the checks: empty code, empty name, empty category, then the
    // code already stored. Both vendors saved in checksInOrder exist in every row, so S1 and their
    // two names are taken.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("message");
        // `dup` holds the single duplicate-name question that a clashing name is expected to
        // raise.
        const QStringList none, dup{QStringLiteral("相同名称的厂商已存在，继续保存吗？")};
        QTest::newRow("code") << ""
                              << ""
                              << "" << true << none << "厂商编码不能为空";
        QTest::newRow("name") << "S2"
                              << ""
                              << "" << true << none << "厂商名称不能为空";
        // A vendor added inside the dialog has no category until one is chosen.
        QTest::newRow("category") << "S2"
                                  << "某厂"
                                  << "" << true << none << "厂商类别不能为空";
        // The name here is new, so no question comes before the refusal of the stored code.
        QTest::newRow("code exists") << "S1"
                                     << "某厂"
                                     << "01" << true << none << "厂商编码已存在，不能重复";
        // The name of S9 with the code of S1. The question is put and answered Yes, and only then
        // is the code refused, so the name check runs before the code check.
        QTest::newRow("name asked before the code") << "S1"
                                                    << "百事公司"
                                                    << "01" << true << dup << "厂商编码已存在，不能重复";
        // When the question is answered No, the question text itself is the result's message.
        QTest::newRow("name refused on No") << "S2"
                                            << "可口可乐公司"
                                            << "01" << false << dup << "相同名称的厂商已存在，继续保存吗？";
    }
    void checksInOrder()
    {
        QFETCH(QString, no);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, answer);
        QFETCH(QStringList, asked);
        QFETCH(QString, message);
        TestDb db;
        SellerRow first = seller(QStringLiteral("S1"), QStringLiteral("可口可乐公司"));
        // The two names differ, so no question arises and answering No cannot refuse either save.
        QVERIFY(save(first, EditMode::Add, false).ok());
        SellerRow second = seller(QStringLiteral("S9"), QStringLiteral("百事公司"));
        QVERIFY(save(second, EditMode::Add, false).ok());
        SellerRow r = seller(no, name, type);
        QStringList seen;
        const CheckResult res = save(r, EditMode::Add, answer, &seen);
        QCOMPARE(res.message, message);
        QCOMPARE(seen, asked);
        // Every row ends refused, so the two vendors saved above stay the only rows.
        QCOMPARE(sellerCount(), 2);
    }

    // Saves two vendors with the same name and loads the first one back. It then modifies that
    // vendor.
    void savesAndModifies()
    {
        TestDb db;
        SellerRow a = seller(QStringLiteral("S1"), QStringLiteral("娃哈哈集团"));
        a.addr = QStringLiteral("杭州 'A' 100% _x_ \\");
        QVERIFY(save(a, EditMode::Add, false).ok());
        SellerRow b = seller(QStringLiteral("S2"), QStringLiteral("娃哈哈集团"));
        // The second vendor repeats the first one's name, so it is stored only because the
        // question is answered Yes.
        QVERIFY(save(b, EditMode::Add, true).ok());
        QCOMPARE(sellerCount(), 2);
        std::optional<SellerRow> back = SellerData::Load(QStringLiteral("S1"));
        QVERIFY(back);
        // The row never set a help code: Save filled one in from the stored name.
        QCOMPARE(back->hlpcode, QStringLiteral("WHHJT"));
        QCOMPARE(back->addr, a.addr);
        back->phone = QStringLiteral("0571");
        back->sellername = QStringLiteral("娃哈哈");
        // The new name matches no other vendor, so the modify raises no question.
        QVERIFY(save(*back, EditMode::Modify, false).ok());
        QCOMPARE(SellerData::Load(QStringLiteral("S1"))->phone, QStringLiteral("0571"));
        // The add and the modify both leave the qcje column at zero.
        QCOMPARE(TestDb::value(QStringLiteral("select qcje from seller where sellerno='S1'")).toDouble(), 0.0);
    }

    // S1 is named by a row in djm2 and S2 by none. The checks run in this order: no code, in use,
    // then confirmation.
    void deleteRules()
    {
        TestDb db;
        TestDb::exec(
            QStringLiteral("insert into seller(sellerno,sellername,typeno) values('S1','a','01'),('S2','b','01')"));
        TestDb::exec(QStringLiteral("insert into djm2(pid,djtype,sellerno) values(1,'101','S1')"));
        QCOMPARE(SellerData::Delete(QString()).message, QStringLiteral("请选择厂商"));
        // The confirmation is given, yet the vendor in use is still refused.
        QCOMPARE(SellerData::Delete(QStringLiteral("S1"), {Question::ConfirmDelete}).message,
                 QStringLiteral("厂商正在使用，不能删除"));
        // Without ConfirmDelete, Delete returns the confirmation question as its message and
        // removes nothing, as the count below shows.
        QCOMPARE(SellerData::Delete(QStringLiteral("S2")).message, QStringLiteral("确定要删除吗？"));
        QCOMPARE(sellerCount(), 2);
        QVERIFY(SellerData::Delete(QStringLiteral("S2"), {Question::ConfirmDelete}).ok());
        QCOMPARE(sellerCount(), 1);
    }

    // Category "01" lists the vendor in its child "0101" but not the one in "02", so the match is
    // by code prefix. S2 was inserted before S1 yet comes second, so the list is ordered by vendor
    // code.
    void listByCategory()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into sellertype values('01','饮料'),('0101','碳酸')"));
        TestDb::exec(QStringLiteral("insert into seller(sellerno,sellername,typeno) values('S2','a','0101'),"
                                    "('S1','b','01'),('S3','c','02')"));
        QSqlQuery q = SellerData::ListByCategory(QStringLiteral("01"));
        QStringList got;
        // Column 0 is the vendor code. typename is each row's own category name, "碳酸" for S2, not
        // the name of the category asked for.
        while (q.next())
            got << q.value(0).toString() + QLatin1Char('/') + q.value(QStringLiteral("typename")).toString();
        QCOMPARE(got, QStringList({"S1/饮料", "S2/碳酸"}));
        // An empty category is refused before any vendor can be added.
        QCOMPARE(SellerData::CanAdd(QString()).message, QStringLiteral("请选择具体类别"));
    }
};

QTEST_GUILESS_MAIN(TestSellerData)
#include "tst_SellerData.moc"
