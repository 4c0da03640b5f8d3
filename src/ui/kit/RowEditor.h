#pragma once
// The editing of one row at a time in a list held in a RecordTable, as the in-place editors
// (brands, member types, opening balances) do it: browsing, editing a stored row or
// inserting a new one; 保存 runs the screen's store (its checks in order), 取消 discards,
// moving to another row stores first, and closing asks "数据已修改，是否保存？". The state and
// its rules are RecordEdit's (core); this class ties them to the table, the grid and the
// buttons, shows the messages and puts the focus where a refusal says.
//
//   RowEditor *rows = new RowEditor(&qry, grid, this);
//   rows->setButtons(btnAppend, btnMdy, btnSave, btnCancel);
//   rows->store = [](int row, const QString &originalKey) { return BrandData::Save(...); };
//   rows->reload = [this] { qry.load(BrandData::List()); };

#include "CheckResult.h"
#include "RecordEdit.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class DataGrid;
class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class RecordTable;
class QWidget;

class RowEditor : public QObject {
    Q_OBJECT
public:
    using State = RecordEdit::State;

    // `key` is the field that names a row (its code); `form` shows the messages.
    RowEditor(RecordTable *table, DataGrid *grid, const QString &key, QWidget *form);

    void setButtons(QAbstractButton *append, QAbstractButton *modify, QAbstractButton *save, QAbstractButton *cancel);
    // For a list edited in its own cells: the buttons as setButtons, and their clicks wired (添加 a
    // row with the first cell current, 修改, 保存, 取消), the grid keeping the keyboard.
    void wireGridButtons(QAbstractButton *append, QAbstractButton *modify, QAbstractButton *save,
                         QAbstractButton *cancel);
    // Stores row `row` (its checks first); `originalKey` is the stored code, empty for a new row.
    std::function<CheckResult(int row, const QString &originalKey)> store;
    // Reads the rows again from the database.
    std::function<void()> reload;
    // Values of a new row besides empty ones.
    std::function<void(int row)> initRow;
    // Focus fields by column name after a refusal; a column of the grid not listed here gets
    // the focus in its cell of the edited row.
    QHash<QString, QWidget *> focusFields;

    State state() const { return m_edit.state(); }
    bool editing() const { return m_edit.editing(); }
    int editedRow() const { return m_row; }
    // The row being edited or inserted has values that differ from the stored ones.
    bool isModified() const;

    // True when `value` typed into `field` of `row` differs from what the row holds (a cell
    // editor passed through without a change starts no edit).
    bool Changes(int row, int field, const QVariant &value) const;
    // Enter in the grid: the next editable cell of the row (an open cell editor is stored on
    // the way); from the last one the row is stored. False when the grid does not have the focus.
    bool EnterInGrid();

    // Puts the current row into edit mode (no rows: nothing); called too when the user
    // starts changing a browsed row.
    bool Edit();
    void Append();
    // Stores the edited row (a value still being typed in a cell first); true when stored (or nothing to store). A
    // refusal is shown and the focus goes to the field it names: its widget in focusFields, else its grid cell.
    bool Post();
    void Cancel();
    // Reloads and shows the row of `key` (the first row when it is gone).
    void Refresh(const QString &key);
    // "删除": a new row is only dropped; otherwise `remove` runs on the current row's key
    // (its checks and question through CheckedRun) and the rows are read again.
    void DeleteCurrent(const std::function<CheckResult(const QString &key, const Answers &yes)> &remove);
    // "数据已修改，是否保存？" when the row was changed (a value still being typed counts); Yes
    // stores it. False when the store was refused (the window stays open). No discards the change.
    bool MayClose();

signals:
    void stateChanged();

private:
    // Buttons after a change of state (the edited row forgotten when browsing).
    void showState();
    void commitTyped();
    void currentRowChanged(int row);
    // The row's values for the edit state; calculated fields count as empty (never "changed").
    QVariantList values(int row) const;
    // After a refusal: the field it names, or the cell of that column in the edited row.
    void focusRefused(const CheckResult &r);

    QPointer<RecordTable> m_table; // both may go before this editor when the form is destroyed
    QPointer<DataGrid> m_grid;
    QString m_key;
    QWidget *m_form;
    RecordEdit m_edit;
    int m_row = -1;
    bool m_moving = false;
    QPointer<QAbstractButton> m_append, m_modify, m_save, m_cancel;
};

// The toolbar of the editors: "添加", "修改", "删除", "保存", "取消" and, when `exit` is
// given, "退出", added to `bar` in that order.
void AddEditButtons(QWidget *parent, QHBoxLayout *bar, QPushButton *&append, QPushButton *&modify, QPushButton *&remove,
                    QPushButton *&save, QPushButton *&cancel, QPushButton **exit = nullptr);
