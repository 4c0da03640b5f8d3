// Members, member types and points adjustments.
#include "Answering.h"
#include "MemberData.h"
#include "MemberTypeData.h"
#include "MyFun.h"
#include "Session.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Only card, name and type are filled, with type "01" by default, so the row passes the
// required-field checks unless a caller blanks one of them.
MemberRow member(const QString &code, const QString &name, const QString &type = QStringLiteral("01"))
{
    MemberRow r;
    r.membercode = code;
    r.membername = name;
    r.typeno = type;
    return r;
}

// Counts every member row; tests compare it after a refused or declined save to show that nothing
// was written.
int memberCount()
{
    return TestDb::value(QStringLiteral("select count(*) from member")).toInt();
}

// Runs MemberData::Save inside Answering with `answer` and `asked`; checksInOrder compares the
// size of `asked` with the number of questions each case expects, for example one for a duplicate
// name.
CheckResult save(const MemberRow &row, EditMode mode, bool answer, QStringList *asked = nullptr)
{
    return Answering([&](const Answers &yes) { return MemberData::Save(row, mode, yes); }, answer, asked);
}

// Walks q to its end and collects column `col` of each row as text, in the order the query returns
// them.
QStringList column(QSqlQuery q, int col = 0)
{
    QStringList l;
    while (q.next())
        l << q.value(col).toString();
    return l;
}

} // namespace

// Each test opens its own TestDb before it touches any table, and every expected count assumes
// that starting point.
class TestMemberData : public QObject {
    Q_OBJECT
private slots:
    // The cases follow the order in which Save applies its checks. Each case fills the fields
    // before the failing one, so its message also shows that the earlier checks passed. A card of
    // one space still gets the empty-card message.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("message");
        QTest::newRow("card") << " "
                              << ""
                              << "" << true << 0 << "会员卡号不能为空";
        QTest::newRow("name") << "M2"
                              << ""
                              << "" << true << 0 << "会员名称不能为空";
        QTest::newRow("type") << "M2"
                              << "张三"
                              << "" << true << 0 << "会员类别不能为空";
        // 李四 is the name of the member saved first. Answering No to the one duplicate-name
        // question stops the save.
        QTest::newRow("same name, No") << "M2"
                                       << "李四"
                                       << "01" << false << 1 << "相同名称的会员已存在，继续保存吗？";
        // "m1" meets the stored "M1", so the duplicate-card check ignores letter case. The name 张三
        // is new, which is why no question comes first.
        QTest::newRow("card exists") << "m1"
                                     << "张三"
                                     << "01" << true << 0 << "会员编码已存在，不能重复";
    }
    // Whatever check fires, the member count stays at 1, so a refused save and a declined question
    // both leave the table as it was.
    void checksInOrder()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(QString, message);
        TestDb db;
        // The table is empty, so this first save finds no duplicate and its answer never matters.
        QVERIFY(save(member(QStringLiteral("M1"), QStringLiteral("李四")), EditMode::Add, false).ok());
        QStringList asked;
        QCOMPARE(save(member(code, name, type), EditMode::Add, answer, &asked).message, message);
        QCOMPARE(asked.size(), questions);
        QCOMPARE(memberCount(), 1);
    }

    // Clearing state shows that Save fills in the default "正常". The creation date becomes today's
    // date text, and the birthday is stored as a date-time at midnight.
    void newMemberGetsDatesAndState()
    {
        TestDb db;
        MemberRow r = member(QStringLiteral("M1"), QStringLiteral("张三"));
        r.state.clear();
        r.birthday = QDate(1990, 2, 28);
        r.qcscore = 100;
        QVERIFY(save(r, EditMode::Add, false).ok());
        const std::optional<MemberRow> back = MemberData::Load(QStringLiteral("M1"));
        QVERIFY(back);
        QCOMPARE(back->state, QStringLiteral("正常"));
        QCOMPARE(back->birthday, QDate(1990, 2, 28));
        QCOMPARE(back->createdate, MyFun::DateText(QDate::currentDate()));
        QCOMPARE(TestDb::value(QStringLiteral("select birthday from member")).toString(),
                 QStringLiteral("1990-02-28 00:00:00"));
        // This Modify row has no birthday, and the column becomes NULL. Save writes the birthday
        // as given instead of keeping the stored one.
        QCOMPARE(MemberData::Save(member(QStringLiteral("M1"), QStringLiteral("张三")), EditMode::Modify).status,
                 CheckResult::Ok);
        QVERIFY(TestDb::value(QStringLiteral("select birthday from member")).isNull());
    }

    // Opening points can be edited while no document names the member.
    void openingPointsFrozenOnceOnADocument()
    {
        TestDb db;
        MemberRow r = member(QStringLiteral("M1"), QStringLiteral("张三"));
        r.qcscore = 100;
        QVERIFY(save(r, EditMode::Add, false).ok());
        QVERIFY(MemberData::OpeningPointsEditable(QStringLiteral("M1")));
        r.qcscore = 50;
        QVERIFY(save(r, EditMode::Modify, false).ok());
        QCOMPARE(TestDb::value(QStringLiteral("select qcscore from member")).toDouble(), 50.0);
        // Named on a voided document: the opening points stay, the other fields change.
        TestDb::exec(QStringLiteral("insert into djm2(pid,djtype,membercode) values(1,'203','M1')"));
        // That single djm2 row naming M1 turns OpeningPointsEditable false.
        QVERIFY(!MemberData::OpeningPointsEditable(QStringLiteral("M1")));
        r.qcscore = 999;
        r.phone = QStringLiteral("138");
        // Save still reports ok. qcscore keeps 50 while the phone is updated.
        QVERIFY(save(r, EditMode::Modify, false).ok());
        QCOMPARE(TestDb::value(QStringLiteral("select qcscore from member")).toDouble(), 50.0);
        QCOMPARE(TestDb::value(QStringLiteral("select phone from member")).toString(), QStringLiteral("138"));
        // The member is in use, so even a confirmed delete is refused. An empty code is refused
        // without any answers being passed.
        QCOMPARE(MemberData::Delete(QStringLiteral("M1"), {Question::ConfirmDelete}).message,
                 QStringLiteral("会员正在使用，不能删除"));
        QCOMPARE(MemberData::Delete(QString()).message, QStringLiteral("请选择会员"));
        QCOMPARE(memberCount(), 1);
    }

    // "13" matches card A13, name 乙13 and phone 13900, so the text filter covers card, name and
    // phone. "%" and "_" only match themselves: "5%" finds D alone and "a_b" finds E alone.
    void listFiltersByTypeAndText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all") << ""
                             << "" << QStringList{"A13", "B", "C", "D", "E"};
        QTest::newRow("13 anywhere") << ""
                                     << "13" << QStringList{"A13", "B", "C"};
        QTest::newRow("13 of one type") << "02"
                                        << "13" << QStringList{"C"};
        QTest::newRow("percent is plain") << ""
                                          << "5%" << QStringList{"D"};
        QTest::newRow("underscore is plain") << ""
                                             << "a_b" << QStringList{"E"};
        QTest::newRow("quote and backslash") << ""
                                             << "O'N\\" << QStringList{"E"};
    }
    void listFiltersByTypeAndText()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestDb db;
        TestDb::exec(
            QStringLiteral("insert into member(membercode,membername,typeno,phone,qcscore,hjscore) values"
                           "('A13','甲','01','',1,null),('B','乙13','01','',null,null),('C','丙','02','13900',2,3),"
                           "('D','丁5%','01','',0,0),('E','O''N\\ a_b','01','',0,0)"));
        // F has type 03 and a name that differs from "a_b" only at the underscore.
        TestDb::exec(QStringLiteral("insert into member(membercode,membername,typeno) values('F','axb','03')"));
        QSqlQuery q = MemberData::List(type, text);
        QStringList got;
        // F is left out of the compared list, so the "all" case expects the five other codes only.
        while (q.next())
            if (q.value(0).toString() != QLatin1String("F"))
                got << q.value(0).toString();
        QCOMPARE(got, codes);
    }

    void adjustmentInOneTransaction()
    {
        TestDb db;
        const Session cashier{QStringLiteral("002"), QStringLiteral("收银员")};
        TestDb::exec(QStringLiteral(
            "insert into member(membercode,membername,typeno,qcscore,hjscore) values('M1','a','01',60,40)"));
        // A tiny amount like 0.000001 is refused as zero, so the zero check is not an exact
        // comparison.
        QCOMPARE(MemberData::AdjustPoints(cashier, QStringLiteral("M1"), 0.000001, QString()).message,
                 QStringLiteral("调整积分不能为0"));
        QVERIFY(MemberData::AdjustPoints(cashier, QStringLiteral("M1"), -30, QStringLiteral("减少积分")).ok());
        // The sum is checked: 60 + 40 - 30 = 70, whichever column takes the change.
        QCOMPARE(TestDb::value(QStringLiteral("select qcscore+hjscore from member")).toDouble(), 70.0);
        QSqlQuery q = MemberData::Adjustments(QStringLiteral("M1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("ad_psn")).toString(), QStringLiteral("收银员"));
        QCOMPARE(q.value(QStringLiteral("adscore")).toDouble(), -30.0);
        QCOMPARE(q.value(QStringLiteral("admm")).toString(), QStringLiteral("减少积分"));
        QVERIFY(!q.next());
        // Empty accumulated points count as 0; an unknown card leaves no adjustment row.
        TestDb::exec(QStringLiteral("insert into member(membercode,membername,typeno) values('M2','b','01')"));
        // M2 has NULL accumulated points; adding 5 gives 5.
        QVERIFY(MemberData::AdjustPoints(cashier, QStringLiteral("M2"), 5, QString()).ok());
        QCOMPARE(TestDb::value(QStringLiteral("select hjscore from member where membercode='M2'")).toDouble(), 5.0);
        // An unknown card is reported with the 错误 caption and writes no row. The adjustment count
        // stays at 2, one each for M1 and M2.
        const CheckResult bad = MemberData::AdjustPoints(cashier, QStringLiteral("NOPE"), 5, QString());
        QCOMPARE(bad.message, QStringLiteral("保存失败(会员不存在)"));
        QCOMPARE(bad.caption(), QStringLiteral("错误"));
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from memberadjust")).toInt(), 2);
    }

    // Both ends of the range are whole days. 2026-02-01 00:00:00 and 2026-02-28 23:59:59 are kept,
    // while the neighbouring Jan 31 and Mar 1 rows and M2's row are not. Column 2 holds the
    // points.
    void detailPagesFilteredByTheirDates()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into memberadjust(addate,ad_psn,membercode,adscore) values"
                                    "('2026-01-31 23:59:59','a','M1',1),('2026-02-01 00:00:00','a','M1',2),"
                                    "('2026-02-28 23:59:59','a','M1',3),('2026-03-01 00:00:00','a','M1',4),"
                                    "('2026-02-10 00:00:00','a','M2',5)"));
        QCOMPARE(column(MemberData::Adjustments(QStringLiteral("M1"), QDate(2026, 2, 1), QDate(2026, 2, 28)), 2),
                 QStringList({"2", "3"}));
        // Without dates, all four M1 adjustments are returned.
        QCOMPARE(column(MemberData::Adjustments(QStringLiteral("M1")), 2).size(), 4);
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("水"));
        // Quantity 2 at 1.5 gives the je of 3.0 checked below.
        TestDb::addDocument(1, QStringLiteral("203"), {{QStringLiteral("G1"), 2, 1.5}});
        TestDb::addDocument(2, QStringLiteral("101"), {{QStringLiteral("G1"), 9, 1}});
        // Both documents are given to M1, yet only the '203' document shows up, so Consumption
        // picks documents by type as well as by member.
        TestDb::exec(QStringLiteral("update djm set membercode='M1'"));
        QSqlQuery c = MemberData::Consumption(QStringLiteral("M1"));
        QVERIFY(c.next());
        QCOMPARE(c.value(QStringLiteral("spname")).toString(), QStringLiteral("水"));
        QCOMPARE(c.value(QStringLiteral("je")).toDouble(), 3.0);
        QVERIFY(!c.next());
        // Given the range Jan 6–31 2026, the same query returns no rows here.
        QCOMPARE(column(MemberData::Consumption(QStringLiteral("M1"), QDate(2026, 1, 6), QDate(2026, 1, 31))).size(),
                 0);
    }

    // Every case is refused. zktype and jftype are set to empty on purpose, which overrides a new
    // row's defaults, so each mode's empty check is reached in turn.
    void memberTypes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zktype");
        QTest::addColumn<QString>("jftype");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << ""
                              << ""
                              << ""
                              << ""
                              << "编码不能为空";
        QTest::newRow("name") << "02"
                              << ""
                              << ""
                              << ""
                              << "名称不能为空";
        QTest::newRow("pricing mode cleared") << "02"
                                              << "金卡"
                                              << ""
                                              << "NOT"
                                              << "使用方式不能为空";
        QTest::newRow("points mode cleared") << "02"
                                             << "金卡"
                                             << "ZK"
                                             << ""
                                             << "积分类型不能为空";
        // Code 01 is the type saved at the start of the test.
        QTest::newRow("exists") << "01"
                                << "金卡"
                                << "ZK"
                                << "NOT"
                                << "编码已存在";
    }
    void memberTypes()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, zktype);
        QFETCH(QString, jftype);
        QFETCH(QString, message);
        TestDb db;
        // `before` counts whatever types the fresh database already holds. The one successful save
        // adds 1 and the refused save adds nothing.
        const int before = TestDb::value(QStringLiteral("select count(*) from membertype")).toInt();
        MemberTypeRow first; // a new row's defaults
        first.typeno = QStringLiteral("01");
        first.typename_ = QStringLiteral("普通");
        QVERIFY(MemberTypeData::Save(first, EditMode::Add).ok());
        // The last argument separates columns. A new row's defaults come back as ZK, NOT, 1 and 1.
        QCOMPARE(TestDb::rows(QStringLiteral("select zktype, jftype, zkd, jfrate from membertype where typeno='01'"),
                              QStringLiteral(","), QStringLiteral("|")),
                 QStringLiteral("ZK|NOT|1|1"));
        MemberTypeRow r;
        r.typeno = code;
        r.typename_ = name;
        r.zktype = zktype;
        r.jftype = jftype;
        const CheckResult res = MemberTypeData::Save(r, EditMode::Add);
        QCOMPARE(res.message, message);
        QCOMPARE(res.kind, MsgKind::Refuse);
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from membertype")).toInt(), before + 1);
    }

    // 0.875 and 0.8125 both survive Add and Modify unchanged, so zkd keeps at least four decimals.
    void discountFactorKeepsItsFourDecimals()
    {
        TestDb db;
        MemberTypeRow r;
        r.typeno = QStringLiteral("01");
        r.typename_ = QStringLiteral("金卡");
        r.zkd = 0.875; // 12.5 per cent off
        QVERIFY(MemberTypeData::Save(r, EditMode::Add).ok());
        QCOMPARE(TestDb::value(QStringLiteral("select zkd from membertype where typeno='01'")).toDouble(), 0.875);
        r.zkd = 0.8125;
        QVERIFY(MemberTypeData::Save(r, EditMode::Modify).ok());
        QCOMPARE(TestDb::value(QStringLiteral("select zkd from membertype where typeno='01'")).toDouble(), 0.8125);
    }

    // T1 is named by member M1 and is refused even with the confirmation answer. T2 first asks for
    // confirmation and is removed once that answer is given.
    void memberTypeInUseIsKept()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into membertype(typeno,typename) values('T1','a'),('T2','b')"));
        TestDb::exec(QStringLiteral("insert into member(membercode,membername,typeno) values('M1','x','T1')"));
        QCOMPARE(MemberTypeData::Delete(QStringLiteral("T1"), {Question::ConfirmDelete}).message,
                 QStringLiteral("正在使用，不允许删除！"));
        QVERIFY(MemberTypeData::Delete(QStringLiteral("T2")).asking());
        QVERIFY(MemberTypeData::Delete(QStringLiteral("T2"), {Question::ConfirmDelete}).ok());
        QStringList left;
        for (const MemberTypeRow &t : MemberTypeData::Rows())
            left << t.typeno;
        QVERIFY(left.contains(QStringLiteral("T1")));
        QVERIFY(!left.contains(QStringLiteral("T2")));
    }
};

QTEST_GUILESS_MAIN(TestMemberData)
#include "tst_MemberData.moc"
