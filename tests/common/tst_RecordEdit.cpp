// The record-editing state shared by the grid and dialog editors: its transitions, the store
// with its refusals and questions, and when closing asks "数据已修改，是否保存？".
#include "RecordEdit.h"

#include <QTest>

namespace {

// Turns each state into one letter, so that a whole run can be compared as a string such as "EEB".
// Any state other than Browse and Edit reads as I, which these tests reach only through Insert.
QString letter(RecordEdit::State s)
{
    return s == RecordEdit::State::Browse ? QStringLiteral("B")
           : s == RecordEdit::State::Edit ? QStringLiteral("E")
                                          : QStringLiteral("I");
}

// Three values standing for a stored record: text code, text name and a number. After a modify,
// Cancel hands back these three values.
const QVariantList kStored{QStringLiteral("B1"), QStringLiteral("甲"), 2.5};

// Runs one step of a script on `e`; returns what the step reports ("1"/"0", or the store status).
QString step(RecordEdit &e, const QString &action)
{
    // Each store supplies an operation that ignores the mode and answers and returns the given
    // result. Its question handler always says No, so an Ask result ends as cancelled.
    auto store = [&](CheckResult result) {
        const CheckResult r =
            e.Store([&](EditMode, const Answers &) { return result; }, [](const CheckResult &) { return false; });
        // ok() is checked first; any other status that is not Refused is reported as cancelled.
        return r.ok()                             ? QStringLiteral("ok")
               : r.status == CheckResult::Refused ? QStringLiteral("refused")
                                                  : QStringLiteral("cancelled");
    };
    if (action == QLatin1String("edit"))
        return e.Edit(kStored) ? QStringLiteral("1") : QStringLiteral("0");
    // An empty value list stands for no current record; Edit is expected to return false and stay
    // browsing.
    if (action == QLatin1String("edit-none"))
        return e.Edit({}) ? QStringLiteral("1") : QStringLiteral("0");
    if (action == QLatin1String("insert"))
        return e.Insert() ? QStringLiteral("1") : QStringLiteral("0");
    // Reports how many values Cancel hands back: the stored three after a modify, none after an
    // add.
    if (action == QLatin1String("cancel"))
        return QString::number(e.Cancel().size());
    if (action == QLatin1String("store"))
        return store(CheckResult::Done());
    if (action == QLatin1String("store-refused"))
        return store(CheckResult::Refuse(QStringLiteral("名称不能为空"), MsgKind::Refuse, QStringLiteral("brandname")));
    if (action == QLatin1String("store-no"))
        return store(CheckResult::Ask(Question::DuplicateSeller, QStringLiteral("继续保存吗？")));
    // An action name the script does not know aborts the whole run.
    qFatal("unknown step");
}

} // namespace

class TestRecordEdit : public QObject {
    Q_OBJECT
private slots:
    void transitions_data();
    void transitions();
    void storeRunsInTheStatesModeWithAnswers();
    void modifiedMeansDifferentFromStored();
    void mayClose_data();
    void mayClose();
};

// Each row is a script. The actions run in order on one RecordEdit, reports holds what each step
// returned, and states holds the letter of the state after each step.
void TestRecordEdit::transitions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("states");
    // states: the state after each step (B browse, E modify, I add)
    QTest::newRow("modify, store") << QStringList{"edit", "store"} << QStringList{"1", "ok"} << "EB";
    QTest::newRow("no record to modify") << QStringList{"edit-none"} << QStringList{"0"} << "B";
    // A second Edit while already modifying still returns true and leaves the state E; Cancel then
    // returns three values.
    QTest::newRow("modify twice keeps the first values")
        << QStringList{"edit", "edit", "cancel"} << QStringList{"1", "1", "3"} << "EEB";
    QTest::newRow("add, cancel gives nothing back") << QStringList{"insert", "cancel"} << QStringList{"1", "0"} << "IB";
    // Insert is refused while modifying, but Edit while adding returns true and keeps the add.
    QTest::newRow("add while modifying is refused") << QStringList{"edit", "insert"} << QStringList{"1", "0"} << "EE";
    QTest::newRow("modify while adding stays adding") << QStringList{"insert", "edit"} << QStringList{"1", "1"} << "II";
    // A refused store, or a question answered No, leaves the state unchanged, so the user can
    // correct the record and store again.
    QTest::newRow("refused store keeps the edit")
        << QStringList{"insert", "store-refused", "store"} << QStringList{"1", "refused", "ok"} << "IIB";
    QTest::newRow("question answered No keeps the edit")
        << QStringList{"edit", "store-no", "cancel"} << QStringList{"1", "cancelled", "3"} << "EEB";
    // In Browse, Store reports ok even though the operation would refuse, so nothing is checked
    // there.
    QTest::newRow("store while browsing does nothing") << QStringList{"store-refused"} << QStringList{"ok"} << "B";
    QTest::newRow("add after a store") << QStringList{"edit", "store", "insert"} << QStringList{"1", "ok", "1"}
                                       << "EBI";
}

void TestRecordEdit::transitions()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, reports);
    QFETCH(QString, states);
    RecordEdit e;
    QStringList got;
    QString after;
    for (const QString &s : steps) {
        got << step(e, s);
        after += letter(e.state());
    }
    QCOMPARE(got, reports);
    QCOMPARE(after, states);
    // editing() must be false exactly when the final state is Browse.
    QCOMPARE(e.editing(), !states.endsWith(QLatin1Char('B')));
}

// The operation asks about a duplicate member until the answers contain that question. The handler
// says Yes, so each Store runs the operation twice: first with no answers, then with the answered
// question.
void TestRecordEdit::storeRunsInTheStatesModeWithAnswers()
{
    RecordEdit e;
    QList<EditMode> modes;
    QList<Answers> answers;
    auto op = [&](EditMode m, const Answers &yes) {
        modes << m;
        answers << yes;
        if (!yes.contains(Question::DuplicateMember))
            return CheckResult::Ask(Question::DuplicateMember, QStringLiteral("继续保存吗？"));
        return CheckResult::Done();
    };
    QStringList asked;
    auto yes = [&](const CheckResult &q) {
        asked << q.message;
        return true;
    };
    QVERIFY(e.Insert());
    QVERIFY(e.Store(op, yes).ok());
    // Both runs carry the mode of the state Store began in: Add after Insert, Modify after Edit.
    QCOMPARE(modes, (QList<EditMode>{EditMode::Add, EditMode::Add}));
    QCOMPARE(answers.last(), Answers{Question::DuplicateMember});
    modes.clear();
    QVERIFY(e.Edit(kStored));
    QCOMPARE(e.mode(), EditMode::Modify);
    QVERIFY(e.Store(op, yes).ok());
    QCOMPARE(modes, (QList<EditMode>{EditMode::Modify, EditMode::Modify}));
    // One message per Store: the second record is asked again, not carried over from the first.
    QCOMPARE(asked.size(), 2);
    QVERIFY(e.stored().isEmpty()); // browsing holds no values

    // A refusal comes back whole: its message and the field to focus.
    QVERIFY(e.Edit(kStored));
    const CheckResult r = e.Store(
        [](EditMode, const Answers &) {
            return CheckResult::Refuse(QStringLiteral("名称不能为空"), MsgKind::Refuse, QStringLiteral("brandname"));
        },
        yes);
    QCOMPARE(r.status, CheckResult::Refused);
    QCOMPARE(r.focusField, QStringLiteral("brandname"));
    // After a refusal the stored values are still held, so the record can be corrected and stored
    // again.
    QCOMPARE(e.stored(), kStored);
}

// IsModified compares the current values with those given to Edit. While browsing it is false even
// for different values; while adding it is true even for an empty list.
void TestRecordEdit::modifiedMeansDifferentFromStored()
{
    RecordEdit e;
    QVERIFY(!e.IsModified({QStringLiteral("x")})); // browsing
    QVERIFY(e.Edit(kStored));
    QVERIFY(!e.IsModified(kStored));
    QVERIFY(e.IsModified({QStringLiteral("B1"), QStringLiteral("乙"), 2.5}));
    QVERIFY(e.IsModified({QStringLiteral("B1"), QStringLiteral("甲"), 3.0}));
    QVERIFY(e.IsModified({QStringLiteral("B1"), QStringLiteral("甲"), QVariant()})); // a number cleared
    e.Cancel();
    QVERIFY(e.Insert());
    QVERIFY(e.IsModified({})); // a new record counts as modified even when still empty
}

// Each row fixes the start state and the current name; answer and stores drive the stubbed
// question and store. The question comes only when the values count as modified. Yes then stores
// and No discards. A failed store keeps the window open and the state as it was.
void TestRecordEdit::mayClose_data()
{
    QTest::addColumn<QString>("start"); // B, E (stored values), I
    QTest::addColumn<QString>("name");  // the current second value
    QTest::addColumn<bool>("answer");   // Yes to the question
    QTest::addColumn<bool>("stores");   // the store succeeds
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("calls"); // s store, d discard
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("after");
    QTest::newRow("browsing") << "B"
                              << "甲" << true << true << false << "d" << true << "B";
    QTest::newRow("modify, nothing changed") << "E"
                                             << "甲" << true << true << false << "d" << true << "B";
    QTest::newRow("changed, Yes, stored") << "E"
                                          << "乙" << true << true << true << "s" << true << "B";
    QTest::newRow("changed, Yes, refused") << "E"
                                           << "乙" << true << false << true << "s" << false << "E";
    QTest::newRow("changed, No") << "E"
                                 << "乙" << false << true << true << "d" << true << "B";
    QTest::newRow("adding, No") << "I"
                                << "" << false << true << true << "d" << true << "B";
    QTest::newRow("adding, Yes, refused") << "I"
                                          << "" << true << false << true << "s" << false << "I";
}

void TestRecordEdit::mayClose()
{
    QFETCH(QString, start);
    QFETCH(QString, name);
    QFETCH(bool, answer);
    QFETCH(bool, stores);
    QFETCH(bool, asks);
    QFETCH(QString, calls);
    QFETCH(bool, closes);
    QFETCH(QString, after);
    RecordEdit e;
    if (start == QLatin1String("E"))
        QVERIFY(e.Edit(kStored));
    else if (start == QLatin1String("I"))
        QVERIFY(e.Insert());
    QStringList asked;
    QString called;
    // MayClose takes the current values, a question handler, a store callback that returns
    // success, and a discard callback.
    const bool closed = e.MayClose(
        {QStringLiteral("B1"), name, 2.5},
        [&](const CheckResult &q) {
            asked << q.message;
            return answer;
        },
        [&] {
            called += QLatin1Char('s');
            // The stub performs a real Store only when it succeeds, so a failed store leaves the
            // edit state in place. The operation returns Done and never asks, so no question
            // handler is given.
            if (stores)
                e.Store([](EditMode, const Answers &) { return CheckResult::Done(); }, nullptr);
            return stores;
        },
        [&] { called += QLatin1Char('d'); });
    // The exact message text is compared, so rewording the close question changes this
    // expectation.
    QCOMPARE(asked, asks ? QStringList{QStringLiteral("数据已修改，是否保存？")} : QStringList());
    QCOMPARE(called, calls);
    QCOMPARE(closed, closes);
    QCOMPARE(letter(e.state()), after);
}

QTEST_GUILESS_MAIN(TestRecordEdit)
#include "tst_RecordEdit.moc"
