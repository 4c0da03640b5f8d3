/*
 * Wraps a read-only line edit so it shows a picked name while keeping its code apart. The trailing
 * button and Enter on an empty box both emit pickRequested. setPicked and clearPicked are the only
 * ways to change the value, and each reports a change through pickChanged.
 */
#include "PickerEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>

PickerEdit::PickerEdit(QWidget *parent) : QLineEdit(parent)
{
    // Read-only stops typing, but key presses still reach keyPressEvent below, which handles
    // Backspace, Delete and Enter itself.
    setReadOnly(true);
    m_button = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_button->setObjectName(QStringLiteral("btnPick"));
    m_button->setToolTip(QStringLiteral("选择"));
    connect(m_button, &QAction::triggered, this, &PickerEdit::pickRequested);
}

void PickerEdit::setPicked(const QString &code, const QString &name)
{
    m_code = code;
    setText(name);
    // Keeps the start of a long name in view.
    setCursorPosition(0);
    emit pickChanged();
}

void PickerEdit::clearPicked()
{
    // Captured before clearing, so pickChanged is emitted only when there was something to remove.
    const bool had = !isEmpty();
    m_code.clear();
    clear();
    if (had)
        emit pickChanged();
}

void PickerEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        clearPicked();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isEmpty()) {
            event->accept();
            emit pickRequested();
            return;
        }
        // With a value present, Enter falls through to the base handler and opens no picker.
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}
