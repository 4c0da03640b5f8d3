#pragma once
// The one way the core tells and asks the user. An operation answers its screen with a
// CheckResult: done, refused with a message (its caption and icon, and the field that should
// get the focus), or a Yes/No question that the screen asks before calling the operation
// again with the answer (RunAsking). An editor that talks to the user while it works (the
// document editor) hands each message to a Prompt, which shows it and returns the answer.

#include <QList>
#include <QString>
#include <functional>

class QDate;

// How a message is shown: "提示" with the information icon, "提示" with the error icon,
// "错误" with the error icon, or "询问" with Yes/No.
enum class MsgKind { Info, Refuse, Error, Ask, Plain }; // Plain: information with an empty title

// The questions an operation may ask before it goes on.
enum class Question {
    None,
    ConfirmDelete,   // "确定要删除吗？" and its siblings
    DuplicateGoods,  // same name and model
    DuplicateSeller, // same vendor name
    DuplicateMember, // same member name
    SaveChanges,     // "数据已修改，是否保存？"
    VoidDocument,    // "确认要作废吗？"
    ReverseDocument, // "确认要红冲吗？"
    DeleteLine,      // "要删除当前行吗？"
    ConfirmRestore,  // "确认要把文件 ... 恢复到系统中吗？"
    ConfirmInit,     // "数据删除后将不可恢复，继续吗？"
    ClearMember,     // the till's sale already has a member
};

// The questions answered Yes so far.
using Answers = QList<Question>;

// Adding a new row or modifying a stored one.
enum class EditMode { Add = 1, Modify = 2 };

struct CheckResult {
    enum Status { Ok, Refused, Asking, Cancelled };

    Status status = Ok;
    QString message;
    MsgKind kind = MsgKind::Info;
    QString focusField; // column name of the input that should get the focus; may be empty
    Question question = Question::None;

    bool ok() const { return status == Ok; }
    bool asking() const { return status == Asking; }
    QString caption() const; // "提示", "错误" or "询问"

    static CheckResult Done() { return {}; }
    static CheckResult Refuse(const QString &message, MsgKind kind = MsgKind::Info,
                              const QString &focusField = QString());
    static CheckResult Ask(Question question, const QString &message);
    // A message that reports rather than refuses ("作废成功"): status Ok, shown with its kind.
    static CheckResult Tell(const QString &message, MsgKind kind = MsgKind::Info);
};

// Shows a message or asks a question; true for Yes (and after any message that is not a question).
using Prompt = std::function<bool(const CheckResult &)>;

// Runs `op` with the answers given so far; while it asks a question, `ask` answers it
// (true = Yes) and the operation runs again with that answer added. A No ends with status
// Cancelled and nothing done.
CheckResult RunAsking(const std::function<CheckResult(const Answers &)> &op,
                      const std::function<bool(const CheckResult &)> &ask);

// Refuses a date range that starts after it ends ("开始日期不能大于终止日期"): such a range
// would list nothing and total zero, which reads as an empty shop.
CheckResult CheckDateRange(const QDate &start, const QDate &end);

// "[code]name", the display of a category, brand or type in a field or tree node.
QString CodeNameText(const QString &code, const QString &name);
// The code out of "[code]name": from the second character up to the first "]"; empty when
// the text is empty or carries no brackets.
QString CodeOfText(const QString &text);
