/*
 * Sends every message box through one replaceable MessageService. current() returns the installed
 * service or, when none is installed, the real BoxMessages. The Msg helpers differ only in
 * caption, icon and whether Yes/No is asked. ScriptedMessages installs itself on construction and
 * restores the service it replaced on destruction, so nested test doubles must be destroyed in
 * reverse order.
 */
#include "Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QStringList>

namespace {
class BoxMessages : public MessageService {
public:
    bool show(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon, bool yesNo) override
    {
        // Without a parent the box is owned by the active window, so it still sits over the
        // application.
        if (!parent)
            parent = QApplication::activeWindow();
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        }
        if (yesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Enter answers Yes and Esc answers No.
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        // A short text makes a box too narrow for the window manager to show its caption
        // ("提示" became "..."): the box is kept at least this wide.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addItem(new QSpacerItem(260, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                          grid->columnCount());
        // An information box returns false, since Ok never equals Yes.
        return box.exec() == QMessageBox::Yes;
    }
};

BoxMessages s_boxes;
MessageService *s_current = nullptr;
} // namespace

MessageService *MessageService::current()
{
    return s_current ? s_current : &s_boxes;
}

void MessageService::install(MessageService *service)
{
    // Not owned: the caller keeps the service alive while it is installed and must reinstall
    // nullptr or a predecessor before destroying it.
    s_current = service;
}

namespace Msg {
void Info(const QString &text, QWidget *parent)
{
    MessageService::current()->show(parent, QStringLiteral("提示"), text, MsgIcon::Information, false);
}
void Refuse(const QString &text, QWidget *parent)
{
    MessageService::current()->show(parent, QStringLiteral("提示"), text, MsgIcon::Error, false);
}
void Error(const QString &text, QWidget *parent)
{
    MessageService::current()->show(parent, QStringLiteral("错误"), text, MsgIcon::Error, false);
}
bool Ask(const QString &text, QWidget *parent)
{
    return MessageService::current()->show(parent, QStringLiteral("询问"), text, MsgIcon::Question, true);
}
void Show(const QString &caption, const QString &text, MsgIcon icon, QWidget *parent)
{
    MessageService::current()->show(parent, caption, text, icon, false);
}
} // namespace Msg

ScriptedMessages::ScriptedMessages() : m_previous(s_current)
{
    MessageService::install(this);
}

ScriptedMessages::~ScriptedMessages()
{
    MessageService::install(m_previous);
}

bool ScriptedMessages::show(QWidget *, const QString &caption, const QString &text, MsgIcon icon, bool yesNo)
{
    shown.append({caption, text, icon, yesNo});
    // Like a real box, anything but a question reads as false and uses no scripted answer.
    if (!yesNo)
        return false;
    // Scripted answers are used in order, one per question; once they run out every question gets
    // defaultAnswer.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QStringList ScriptedMessages::texts() const
{
    QStringList t;
    for (const Record &r : shown)
        t << r.text;
    return t;
}
