#pragma once
// Every message box of the program goes through here: "提示", "询问", "错误" (and the few
// other captions such as "成功") with their icons. Tests install ScriptedMessages, which
// records each message and answers questions from a script.

#include <QList>
#include <QString>

class QWidget;

enum class MsgIcon { Information, Error, Question, Warning };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows a modal message. For questions (Yes/No) the result is true for Yes.
    virtual bool show(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon, bool yesNo) = 0;

    static MessageService *current();
    static void install(MessageService *service); // nullptr: back to real message boxes
};

namespace Msg {
void Info(const QString &text, QWidget *parent = nullptr);   // "提示", information icon
void Refuse(const QString &text, QWidget *parent = nullptr); // "提示", error icon (refused input)
void Error(const QString &text, QWidget *parent = nullptr);  // "错误", error icon
bool Ask(const QString &text, QWidget *parent = nullptr);    // "询问", Yes/No, question icon; true = Yes
void Show(const QString &caption, const QString &text, MsgIcon icon, QWidget *parent = nullptr);
} // namespace Msg

// Test double: records every message; answers questions from `answers` in order, then
// `defaultAnswer`. Installs itself while it lives.
class ScriptedMessages : public MessageService {
public:
    struct Record {
        QString caption;
        QString text;
        MsgIcon icon;
        bool question;
    };
    ScriptedMessages();
    ~ScriptedMessages() override;
    bool show(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon, bool yesNo) override;

    QList<Record> shown;
    QList<bool> answers;
    bool defaultAnswer = false;

    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

private:
    MessageService *m_previous;
};
