#pragma once
// The body of the goods and vendor category editors: toolbar, category tree and the code and
// name fields. Codes are typed after their parent's code; saved codes never change.

#include "CategoryData.h"

#include <QWidget>

class CategoryTree;
class QLabel;
class QLineEdit;
class QPushButton;

class CategoryEditor : public QWidget {
    Q_OBJECT
public:
    enum class State { Add = 1, Modify = 2, Browse = 3 };

    // `withExit` adds "退出", which emits exitRequested.
    CategoryEditor(CategoryKind kind, bool withExit, QWidget *parent = nullptr);

    // Fills the tree again and selects the root (or `code` when it is found).
    void FillTree(const QString &code = QString());
    State state() const { return m_state; }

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
    void setState(State s);

    CategoryKind m_kind;
    MyFun::CodeRule m_rule;
    State m_state = State::Browse;
};
