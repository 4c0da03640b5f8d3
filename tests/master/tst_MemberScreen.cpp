// The member file: list filters, the detail pages with their own dates, the member dialog
// (birth date, creation date, opening points), deleting, and points adjustments with their
// refusal and roll-back.
#include "AppSession.h"
#include "CategoryTree.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "Member.h"
#include "MemberAdj.h"
#include "MemberMdy.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "NumberEdit.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "SelMemberType.h"
#include "Session.h"
#include "Sql.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The first of this month at 10:00 falls inside a date range that starts on the 1st. kLastYear is
// today's date one year back, at 09:00.
const QString kThisMonth = QDate::currentDate().toString("yyyy-MM-01 10:00:00");
const QString kLastYear = QDate::currentDate().addYears(-1).toString("yyyy-MM-dd 09:00:00");

// The shop has two types and four members. M001's points are 40 + 60 = 100; M130 has NULL points
// and state 禁用; M200 has 5. There are two sales of M001, with je 3 this month and je 6 a year ago,
// and two adjustments of M001: +10 this month and -5 a year ago.
void arrangeShop()
{
    TestDb::exec("insert into membertype(typeno, typename, zktype, zkd, jftype, jfrate) values"
                 " ('01', '金卡', 'ZK', 0.9, 'JE', 1), ('02', '银卡', 'LS', 1, 'NOT', 1)");
    TestDb::exec("insert into member(membercode, membername, typeno, phone, qcscore, hjscore, state) values"
                 " ('M001', '张三', '01', '13800001111', 40, 60, '正常'),"
                 " ('M002', '李13', '02', '010-888', 0, 0, '正常'),"
                 " ('M130', '王五', '02', '', null, null, '禁用'),"
                 " ('M200', '赵六', '01', '', 5, 0, '正常')");
    TestDb::addGoods("G1", "可乐");
    // Two retail sales of M001: one this month, one a year ago.
    for (const auto &[pid, date] : QList<QPair<int, QString>>{{1, kThisMonth}, {2, kLastYear}}) {
        TestDb::exec("insert into djm(pid, djtype, djno, djdate, membercode) values(:p, '203', :no, :d, 'M001')",
                     {{":p", pid}, {":no", QString::number(pid)}, {":d", date}});
        TestDb::exec("insert into djd(pid, xh, spno, sl, price, je) values(:p, 1, 'G1', :sl, 3, :je)",
                     {{":p", pid}, {":sl", pid}, {":je", 3 * pid}});
    }
    TestDb::exec("insert into memberadjust(addate, ad_psn, membercode, adscore, admm) values"
                 " (:a, 'admin', 'M001', 10, '增加积分'), (:b, 'admin', 'M001', -5, '减少积分')",
                 {{":a", kThisMonth}, {":b", kLastYear}});
}

// Text of `field` in each row of t, from top to bottom.
QStringList column(const RecordTable *t, const char *field)
{
    QStringList l;
    for (int r = 0; r < t->rows(); ++r)
        l << t->text(r, field);
    return l;
}

// Position of the card in the loaded list, or -1 when it is absent.
int rowOf(const TfrmMember &w, const QString &code)
{
    return column(w.qryMember, "membercode").indexOf(code);
}

// Columns of a member row, "/" between them (none as empty).
QString memberValue(const QString &code, const QString &columns)
{
    // NULL columns come out empty, so M301's type and birthday give "01/".
    return TestDb::rows(QStringLiteral("select %1 from member where membercode=:c").arg(columns), ",", "/",
                        {{":c", code}});
}

} // namespace

class TestMemberScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so every screen works as user 001 "admin", the name later recorded in
    // ad_psn.
    void init() { SetCurrentSession({"001", "admin"}); }

    // "全部" means every type. "13" matches M001's phone, M002's name and M130's card, but nothing
    // of M200. M130 is listed although its state is 禁用. No member contains "%".
    void listFilters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all") << "全部"
                             << "" << QStringList{"M001", "M002", "M130", "M200"};
        QTest::newRow("card, name or phone") << "全部"
                                             << "13" << QStringList{"M001", "M002", "M130"};
        QTest::newRow("within a type") << "银卡"
                                       << "13" << QStringList{"M002", "M130"};
        QTest::newRow("type only") << "金卡"
                                   << "" << QStringList{"M001", "M200"};
        QTest::newRow("percent is plain text") << "全部"
                                               << "%" << QStringList{};
    }
    void listFilters()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        QCOMPARE(w.cboType->itemText(0), QStringLiteral("全部"));
        w.cboType->setCurrentText(type);
        Type(w.edtCon, text);
        Press(w.btnQuery);
        QCOMPARE(column(w.qryMember, "membercode"), codes);
        // With no member left in the list, both detail pages are cleared as well.
        if (codes.isEmpty()) {
            // No member: the detail pages are empty too.
            QCOMPARE(w.qryDetail->rows(), 0);
            QCOMPARE(w.qryAdjust->rows(), 0);
        }
    }

    // Row 0 is M001, whose 40 + 60 show as 100, and M130's NULL points show as 0. The detail
    // page's dates start on the 1st of this month, and the adjustment page's dates end today.
    void listShowsNamesAndCurrentPoints()
    {
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        QCOMPARE(w.pages->currentIndex(), 0);
        QCOMPARE(w.gridMember->cellText(0, w.gridMember->columnOf("typename")), QStringLiteral("金卡"));
        QCOMPARE(w.gridMember->cellText(0, w.gridMember->columnOf("score")), QStringLiteral("100"));
        QCOMPARE(w.gridMember->cellText(rowOf(w, "M130"), w.gridMember->columnOf("score")), QStringLiteral("0"));
        QCOMPARE(w.dateDetail->startDate(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        QCOMPARE(w.dateAdjust->endDate(), QDate::currentDate());
    }

    void detailPagesFollowTheMemberAndFilterByTheirOwnDates()
    {
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        // The current member's details, unfiltered.
        QCOMPARE(column(w.qryDetail, "djno"), QStringList({"2", "1"}));
        // The footer totals je over both sales: 3 + 6 = 9.00.
        QCOMPARE(w.gridDetail->footerText(w.gridDetail->columnOf("je")), QStringLiteral("9.00"));
        QCOMPARE(column(w.qryAdjust, "adscore"), QStringList({"-5", "10"}));
        QCOMPARE(w.lblDetailMember->text(), QStringLiteral("会员：[M001]张三"));
        // Each page's "查询" applies its own dates only.
        Press(w.btnDetailQuery);
        QCOMPARE(column(w.qryDetail, "djno"), QStringList{"1"});
        QCOMPARE(column(w.qryAdjust, "adscore"), QStringList({"-5", "10"}));
        // From two years ago to six months ago, only last year's -5 remains, and the detail page
        // keeps its earlier filter.
        w.dateAdjust->setDates(QDate::currentDate().addYears(-2), QDate::currentDate().addMonths(-6));
        Press(w.btnAdjustQuery);
        QCOMPARE(column(w.qryAdjust, "adscore"), QStringList{"-5"});
        QCOMPARE(column(w.qryDetail, "djno"), QStringList{"1"});
        // Another member: his details, unfiltered.
        w.gridMember->setCurrentRow(rowOf(w, "M002"));
        QCOMPARE(w.qryDetail->rows(), 0);
        w.gridMember->setCurrentRow(rowOf(w, "M001"));
        QCOMPARE(w.qryDetail->rows(), 2);
        QCOMPARE(w.qryAdjust->rows(), 2);
    }

    // In add mode, Save keeps the dialog open for the next member and the Add button clears the
    // type. The first member gets the filter's type 02; the second gets type 01 through
    // setMemberType.
    void addLoopStoresBirthdayCreationDateAndType()
    {
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        w.cboType->setCurrentText("银卡");
        ScriptedMessages msgs;
        OnNextModal<TfrmMemberMdy>([&] { Press(w.btnAppend); },
                                   [](TfrmMemberMdy *d) {
                                       QCOMPARE(d->windowTitle(), QStringLiteral("添加会员信息"));
                                       QCOMPARE(d->edtType->text(), QStringLiteral("[02]银卡")); // the filter's type
                                       QCOMPARE(d->cboState->currentText(), QStringLiteral("正常"));
                                       QVERIFY(d->edtQcscore->isEnabled());
                                       Type(d->edtCode, "M300");
                                       Type(d->edtName, "孙七");
                                       d->cboSex->setCurrentText("女");
                                       d->edtBirthday->setDate(QDate(1990, 2, 28));
                                       // Negative, fractional opening points are accepted and
                                       // stored as -12.5, and accumulated points start at 0.
                                       Retype(d->edtQcscore, "-12.5");
                                       Press(d->btnSave);
                                       QVERIFY(d->isVisible());
                                       Press(d->btnAdd);
                                       QCOMPARE(d->edtType->text(), QString());
                                       Type(d->edtCode, "M301");
                                       Type(d->edtName, "周八");
                                       d->setMemberType("01", "金卡"); // as the type picker does
                                       Press(d->btnSave);
                                       Press(d->btnClose);
                                   });
        // The whole add loop passes without a single message.
        QVERIFY(msgs.shown.isEmpty());
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QCOMPARE(memberValue("M300", "typeno, sex, birthday, qcscore, hjscore, state"),
                 QStringLiteral("02/女/1990-02-28 00:00:00/-12.5/0/正常"));
        QVERIFY(memberValue("M300", "createdate").startsWith(today));
        // M301 was given no birthday, so the column is NULL.
        QCOMPARE(memberValue("M301", "typeno, birthday"), QStringLiteral("01/"));
        QVERIFY(TestDb::value("select birthday from member where membercode='M301'").isNull());
        // The four seeded members come first, then the two new cards. The current row, 5, is the
        // last one saved, M301.
        QCOMPARE(column(w.qryMember, "membercode").mid(4), QStringList({"M300", "M301"}));
        QCOMPARE(w.gridMember->currentRow(), 5);
        // The grid shows only the date part of the birthday and of the creation date.
        QCOMPARE(w.gridMember->cellText(4, w.gridMember->columnOf("birthday")), QStringLiteral("1990-02-28"));
        QCOMPARE(w.gridMember->cellText(4, w.gridMember->columnOf("createdate")), today);
    }

    // count is the table size afterwards. 4 means nothing was stored and 5 means the save went
    // through. Only the duplicate-name question can lead to 5.
    void saveRefusalsInOrder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("type");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("count");
        const QString dup = QStringLiteral("相同名称的会员已存在，继续保存吗？");
        QTest::newRow("card number") << ""
                                     << "" << false << QList<bool>{} << QStringList{"会员卡号不能为空"} << 4;
        QTest::newRow("name") << "M9"
                              << "" << false << QList<bool>{} << QStringList{"会员名称不能为空"} << 4;
        QTest::newRow("type") << "M9"
                              << "孙" << false << QList<bool>{} << QStringList{"会员类别不能为空"} << 4;
        QTest::newRow("same name, No") << "M9"
                                       << "张三" << true << QList<bool>{false} << QStringList{dup} << 4;
        QTest::newRow("same name, Yes") << "M9"
                                        << "张三" << true << QList<bool>{true} << QStringList{dup} << 5;
        // "m001" meets the stored M001 regardless of case. The name 孙 is new, so no question comes
        // before the refusal.
        QTest::newRow("card exists") << "m001"
                                     << "孙" << true << QList<bool>{} << QStringList{"会员编码已存在，不能重复"} << 4;
    }
    void saveRefusalsInOrder()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, type);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, messages);
        QFETCH(int, count);
        TestDb db;
        arrangeShop();
        TfrmMemberMdy d;
        // Append opens an empty add-mode dialog with no type. Cases whose check lies after the
        // type check set one first.
        d.Append();
        if (type)
            d.setMemberType("01", "金卡");
        ScriptedMessages msgs;
        msgs.answers = answers;
        Type(d.edtCode, code);
        Type(d.edtName, name);
        Press(d.btnSave);
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(TestDb::value("select count(*) from member").toInt(), count);
        // After a refusal the typed name is still in the dialog.
        if (count == 4)
            QCOMPARE(d.edtName->text(), name);
    }

    // With a djm2 row naming M200, the opening-points field is disabled: the typed 77 is ignored
    // and 5 stays, while the phone is still saved and shown in the list.
    void openingPointsFollowUse_data()
    {
        QTest::addColumn<bool>("onDocument");
        QTest::addColumn<QString>("stored");
        QTest::newRow("free member") << false << "77";
        QTest::newRow("named on a document") << true << "5";
    }
    void openingPointsFollowUse()
    {
        QFETCH(bool, onDocument);
        QFETCH(QString, stored);
        TestDb db;
        arrangeShop();
        if (onDocument)
            TestDb::exec("insert into djm2(pid, djtype, djno, djdate, membercode) values(9, '203', '9', :d, 'M200')",
                         {{":d", kLastYear}});
        TfrmMember w;
        w.show();
        w.gridMember->setCurrentRow(rowOf(w, "M200"));
        ScriptedMessages msgs;
        OnNextModal<TfrmMemberMdy>([&] { Press(w.btnMdy); },
                                   [onDocument](TfrmMemberMdy *d) {
                                       QCOMPARE(d->windowTitle(), QStringLiteral("修改会员信息"));
                                       // In modify mode the Add button is hidden, the card cannot
                                       // be changed and Save closes the dialog.
                                       QVERIFY(d->btnAdd->isHidden());
                                       QVERIFY(!d->edtCode->isEnabled());
                                       QCOMPARE(d->edtQcscore->isEnabled(), !onDocument);
                                       Retype(d->edtQcscore, "77");
                                       Type(d->edtPhone, "139");
                                       Press(d->btnSave);
                                       QVERIFY(!d->isVisible());
                                   });
        QCOMPARE(memberValue("M200", "qcscore"), stored);
        QCOMPARE(memberValue("M200", "phone"), QStringLiteral("139"));
        QCOMPARE(w.qryMember->text(rowOf(w, "M200"), "phone"), QStringLiteral("139"));
    }

    // Closing with changes asks once. Yes saves and closes, and No discards and closes. With an
    // empty name, Yes is refused by the name check, so the dialog stays open and nothing is
    // stored.
    void closeAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("stored");
        const QString ask = QStringLiteral("数据已修改，是否保存？");
        QTest::newRow("Yes saves") << "赵六六" << true << QStringList{ask} << false << "赵六六";
        QTest::newRow("No drops") << "赵六六" << false << QStringList{ask} << false << "赵六";
        QTest::newRow("Yes, refused: stays open")
            << "" << true << QStringList{ask, "会员名称不能为空"} << true << "赵六";
    }
    void closeAsksAboutUnsavedChanges()
    {
        QFETCH(QString, name);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, open);
        QFETCH(QString, stored);
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        w.gridMember->setCurrentRow(rowOf(w, "M200"));
        TfrmMemberMdy d;
        d.setModifyOnly();
        d.setTarget(w.qryMember, rowOf(w, "M200"));
        d.show();
        ScriptedMessages msgs;
        msgs.answers = {answer};
        Retype(d.edtName, name);
        Press(d.btnClose);
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(d.isVisible(), open);
        QCOMPARE(memberValue("M200", "membername"), stored);
    }

    void typePickerPutsTheRowIntoEditing()
    {
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        TfrmMemberMdy d;
        d.setModifyOnly();
        d.setTarget(w.qryMember, rowOf(w, "M200"));
        d.show();
        // Save starts disabled because nothing has changed yet.
        QVERIFY(!d.btnSave->isEnabled());
        OnNextModal<TfrmSelMemberType>([&] { d.edtType->button()->trigger(); },
                                       [](TfrmSelMemberType *p) {
                                           QVERIFY(p->tv->SelectCode("02"));
                                           Press(p->btnOk);
                                       });
        QCOMPARE(d.edtType->text(), QStringLiteral("[02]银卡"));
        // Choosing a type in the picker puts the dialog into Edit, so Save becomes available.
        QCOMPARE(d.state(), TfrmRowDialog::State::Edit);
        Press(d.btnSave);
        QVERIFY(!d.isVisible());
        QCOMPARE(memberValue("M200", "typeno"), QStringLiteral("02"));
        // The list row shows the new type's name, not just its code.
        QCOMPARE(w.qryMember->text(rowOf(w, "M200"), "typename"), QStringLiteral("银卡"));
    }

    void refusedWithoutMember_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("modify") << "btnMdy";
        QTest::newRow("delete") << "btnDel";
        QTest::newRow("adjust points") << "btnAdj";
    }
    // The database is empty, so the list has no current member and each button gives the same
    // refusal. The button is found by its object name.
    void refusedWithoutMember()
    {
        QFETCH(QString, button);
        TestDb db;
        TfrmMember w;
        w.show();
        ScriptedMessages msgs;
        Press(w.findChild<QPushButton *>(button));
        QCOMPARE(msgs.texts(), QStringList{"请选择会员"});
    }

    // M001 is named on a sale and is refused without a confirmation question. M002 is asked about,
    // and the Yes answer deletes it. The list then has as many rows as the table.
    void deleteInUseIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("count");
        QTest::newRow("named on a sale") << "M001" << QStringList{"会员正在使用，不能删除"} << 4;
        QTest::newRow("free") << "M002" << QStringList{"确定要删除吗？"} << 3;
    }
    void deleteInUseIsRefused()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, messages);
        QFETCH(int, count);
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        w.gridMember->setCurrentRow(rowOf(w, code));
        ScriptedMessages msgs;
        msgs.answers = {true};
        Press(w.btnDel);
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(TestDb::value("select count(*) from member").toInt(), count);
        QCOMPARE(w.qryMember->rows(), count);
    }

    void typeFilterFollowsTheTypeEditor()
    {
        TestDb db;
        arrangeShop();
        // A stand-in for the member type editor, in which a type is added before it closes.
        ScreenRegistry::Override editor("TfrmMemberType", ScreenRegistry::Kind::Dialog,
                                        [](QWidget *parent) { return new QDialog(parent); });
        TfrmMember w;
        w.show();
        w.cboType->setCurrentText("银卡");
        OnNextModal<QDialog>([&] { Press(w.btnType); },
                             [](QDialog *d) {
                                 // The type is added while the editor is still open, so the list
                                 // of types can only reflect it if it is reloaded after the dialog
                                 // closes.
                                 TestDb::exec("insert into membertype(typeno, typename) values('00', '钻石卡')");
                                 d->accept();
                             });
        QStringList items;
        for (int i = 0; i < w.cboType->count(); ++i)
            items << w.cboType->itemText(i);
        // The combo is rebuilt with "全部" first, and the new type '00' appears ahead of '01' and
        // '02'. The earlier 银卡 choice is dropped in favour of "全部".
        QCOMPARE(items, QStringList({"全部", "钻石卡", "金卡", "银卡"}));
        QCOMPARE(w.cboType->currentText(), QStringLiteral("全部"));
    }

    void adjustmentIsRecordedAndTheListReturnsToTheMember()
    {
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        w.gridMember->setCurrentRow(rowOf(w, "M001"));
        ScriptedMessages msgs;
        OnNextModal<TfrmMemberAdj>([&] { Press(w.btnAdj); },
                                   [](TfrmMemberAdj *d) {
                                       // The label shows M001's current points, 40 + 60 = 100, and
                                       // the amount starts at 0.
                                       QCOMPARE(d->lblScore->text(), QStringLiteral("100"));
                                       QCOMPARE(d->edtScore->text(), QStringLiteral("0"));
                                       Press(d->btnOk); // 0 is refused and the dialog stays
                                       QVERIFY(d->isVisible());
                                       Retype(d->edtScore, "-30");
                                       d->cboMm->setCurrentText("减少积分");
                                       // F2 confirms the adjustment, as OK does, and closes the
                                       // dialog.
                                       QTest::keyClick(d->edtScore, Qt::Key_F2);
                                       QVERIFY(!d->isVisible());
                                   });
        QCOMPARE(msgs.texts(), QStringList{"调整积分不能为0"});
        // 100 - 30 = 70, checked as a sum so either points column may take the change.
        QCOMPARE(memberValue("M001", "qcscore + hjscore"), QStringLiteral("70"));
        // The newest adjustment row has the session's user, the amount and the chosen reason.
        QCOMPARE(TestDb::rows("select ad_psn, adscore, admm from memberadjust where membercode='M001'"
                              " order by pid desc limit 1",
                              ",", "/"),
                 QStringLiteral("admin/-30/减少积分"));
        // The list is reloaded and M001 stays current, now with 70 points. Its adjustment page
        // shows the two seeded rows plus the new one.
        QCOMPARE(w.qryMember->text(w.gridMember->currentRow(), "membercode"), QStringLiteral("M001"));
        QCOMPARE(w.qryMember->number(w.gridMember->currentRow(), "score"), 70.0);
        QCOMPARE(w.qryAdjust->rows(), 3);
    }

    // A big shop's members: the list shows its first rows at once and reads the others as it
    // is scrolled to them; finding reaches members not read yet.
    void manyMembersReadAsScrolled()
    {
        TestDb db;
        arrangeShop();
        // 20 more than three pages' worth. The zero-padded codes N0000… sort after the M codes in
        // numeric order.
        const int n = 3 * RecordTable::PageRows + 20;
        {
            // All the inserts run in one Transaction with a single commit.
            Transaction t;
            for (int i = 0; i < n; ++i)
                TestDb::exec(
                    "insert into member(membercode, membername, typeno, qcscore, hjscore, state)"
                    " values(:c, :n, '02', :s, 0, '正常')",
                    {{":c", QString("N%1").arg(i, 4, 10, QChar('0'))}, {":n", QString("会员%1").arg(i)}, {":s", i}});
            t.commit();
        }
        TfrmMember w;
        w.show();
        // The list is paged, yet rows() already counts all n + 4 members.
        QVERIFY(w.qryMember->isPaged());
        QCOMPARE(w.qryMember->rows(), n + 4);
        // The sum covers rows not read yet: M001's 100, M200's 5, and 0 + 1 + … + (n - 1) = n(n -
        // 1)/2 from the new members.
        QCOMPARE(w.qryMember->sum(w.qryMember->fieldIndex("score")), 100.0 + 5 + double(n) * (n - 1) / 2);
        const int code = w.gridMember->columnOf("membercode");
        // Reading the last row and a middle row makes the table fetch those pages. The new member
        // i sits at row i + 4.
        QCOMPARE(w.gridMember->cellText(n + 3, code), QString("N%1").arg(n - 1, 4, 10, QChar('0')));
        QCOMPARE(w.gridMember->cellText(n / 2 + 4, code), QString("N%1").arg(n / 2, 4, 10, QChar('0')));

        // Found by a name far down the list, its details shown; then all of them again.
        Type(w.edtCon, "会员700");
        Press(w.btnQuery);
        QCOMPARE(column(w.qryMember, "membercode"), QStringList{"N0700"});
        // The only row found becomes current, so the detail label follows it.
        QCOMPARE(w.lblDetailMember->text(), QStringLiteral("会员：[N0700]会员700"));
        w.edtCon->clear();
        Press(w.btnQuery);
        // With the text cleared, every member is listed again and the last row can still be
        // reached.
        QCOMPARE(w.qryMember->rows(), n + 4);
        QCOMPARE(w.gridMember->cellText(n + 3, code), QString("N%1").arg(n - 1, 4, 10, QChar('0')));
    }

    // A member added and one's points changed in another tab show when the list is back in sight.
    void followsMembersSavedElsewhere()
    {
        TestDb db;
        arrangeShop();
        TfrmMember w;
        w.show();
        // M300 is not in the list before it is saved.
        QCOMPARE(rowOf(w, "M300"), -1);
        w.hide();
        MemberRow m;
        m.membercode = "M300";
        m.membername = "新会员";
        m.typeno = "01";
        const CheckResult saved = MemberData::Save(m, EditMode::Add);
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        // The list does not change while it is hidden.
        QCOMPARE(rowOf(w, "M300"), -1);
        w.show();
        // Showing the window again reloads the list, which now has the four seeded members plus
        // M300.
        QVERIFY(rowOf(w, "M300") >= 0);
        QCOMPARE(w.qryMember->rows(), 5);
    }

    void escClosesWithoutAdjusting()
    {
        TestDb db;
        arrangeShop();
        // A dump of both tables taken before the dialog opens; after Esc the dump must be
        // identical.
        const QString before = TestDb::dump({"member", "memberadjust"});
        TfrmMember w;
        w.show();
        ScriptedMessages msgs;
        OnNextModal<TfrmMemberAdj>([&] { Press(w.btnAdj); },
                                   [](TfrmMemberAdj *d) {
                                       Retype(d->edtScore, "5");
                                       QTest::keyClick(d->edtScore, Qt::Key_Escape);
                                       QVERIFY(!d->isVisible());
                                       // Esc rejects the dialog without any message, even though
                                       // an amount was typed.
                                       QCOMPARE(d->result(), int(QDialog::Rejected));
                                   });
        QVERIFY(msgs.shown.isEmpty());
        QCOMPARE(TestDb::dump({"member", "memberadjust"}), before);
    }

    // Each case makes one step of the adjustment fail: either the points update or the insert of
    // the record.
    void failedAdjustmentLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("points update fails") << "before update on member";
        QTest::newRow("record insert fails") << "before insert on memberadjust";
    }
    void failedAdjustmentLeavesNothing()
    {
        QFETCH(QString, trigger);
        TestDb db;
        arrangeShop();
        // The trigger named "stop" fails with the given text at the chosen step.
        TestDb::failWhen(QStringLiteral("stop"), trigger, QStringLiteral("磁盘已满"));
        const QString before = TestDb::dump({"member", "memberadjust"});
        TfrmMember w;
        w.show();
        w.gridMember->setCurrentRow(rowOf(w, "M200"));
        ScriptedMessages msgs;
        OnNextModal<TfrmMemberAdj>([&] { Press(w.btnAdj); },
                                   [](TfrmMemberAdj *d) {
                                       Retype(d->edtScore, "12.3456");
                                       Press(d->btnOk);
                                   });
        // The failure text is shown inside the save-failed message with the 错误 caption. Both
        // tables match the earlier dump, so the step that did succeed is rolled back too.
        QCOMPARE(msgs.texts(), QStringList{"保存失败(磁盘已满)"});
        QCOMPARE(msgs.shown[0].caption, QStringLiteral("错误"));
        QCOMPARE(TestDb::dump({"member", "memberadjust"}), before);
        // After the failure the list keeps M200 as the current member.
        QCOMPARE(w.qryMember->text(w.gridMember->currentRow(), "membercode"), QStringLiteral("M200"));
    }
};

QTEST_MAIN(TestMemberScreen)
#include "tst_MemberScreen.moc"
