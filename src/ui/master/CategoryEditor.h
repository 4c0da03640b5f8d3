#pragma once
// The body of the goods and vendor category editors: toolbar, category tree and the code and
// name fields. Codes are typed after their parent's code; saved codes never change.

#include "CategoryData.h"
#include "RecordEdit.h"

#include <QWidget>

class CategoryTree;
class QLabel;
class QLineEdit;
class QPushButton;

class CategoryEditor : public QWidget {
    Q_OBJECT
public:
    using State = RecordEdit::State; // Browse, Edit (modify the name), Insert (a new category)

    // `withExit` adds "退出", which emits exitRequested.
    CategoryEditor(CategoryKind kind, bool withExit, QWidget *parent = nullptr);

    // Fills the tree again and selects the root (or `code` when it is found).
    void FillTree(const QString &code = QString());
    State state() const { return m_edit.state(); }

    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();

    QPushButton *btnAppend, *btnMdy, *btnDel, *btnSave, *btnCancel, *btnExit = nullptr;
    CategoryTree *tv;
    QLineEdit *edtNo, *edtName;
    QLabel *lblStep;

signals:
    void exitRequested();

private:
    void tvChange();
    // Buttons and fields after a change of state.
    void showState();

    CategoryKind m_kind;
    MyFun::CodeRule m_rule;
    RecordEdit m_edit;
};
