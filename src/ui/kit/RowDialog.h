#pragma once
// Base of the vendor and member dialogs, which edit one row of their opener's list: the
// buttons "添加(&A)", "保存(&S)", "取消(&C)" and "关闭(&E)" follow the row's state (browsing,
// editing, inserting); typing in a field puts the row into editing; closing with unsaved
// changes asks "数据已修改，是否保存？". A saved row is written into the list at once. The state
// and its rules are RecordEdit's (core); the watched fields are the record's values.
//
// A dialog derived from it builds its fields, passes each to watch(), puts buttonBar() under
// them and implements the five hooks below.

#include "CheckResult.h"
#include "ModalBase.h"
#include "RecordEdit.h"

#include <QHash>

class QHBoxLayout;
class QPushButton;
class RecordTable;

class TfrmRowDialog : public TfrmModalBase {
    Q_OBJECT
public:
    using State = RecordEdit::State;

    explicit TfrmRowDialog(QWidget *parent = nullptr);

    // The list the dialog edits and its current row (-1: none); the fields show that row.
    void setTarget(RecordTable *table, int row);
    RecordTable *table() const { return m_table; }
    int currentRow() const { return m_row; }
    State state() const { return m_edit.state(); }
    // Modifying one row: "添加(&A)" hidden, and a successful save closes the dialog.
    void setModifyOnly();
    bool modifyOnly() const { return m_modifyOnly; }

    // A new, empty row: state inserting, focus in the first field.
    void Append();
    // Stores the row through the checks; true when it was stored (the dialog is then browsing).
    bool Post();
    // Drops the pending change: the fields show the current row again.
    void Cancel();

    void btnAddClick() { Append(); }
    void btnSaveClick();
    void btnCancelClick() { Cancel(); }
    // "关闭(&E)", Esc and the window's close button: unsaved changes are asked about first.
    void reject() override;

    QPushButton *btnAdd, *btnSave, *btnCancel, *btnClose;

protected:
    // Empties the fields for a new row.
    virtual void clearFields() = 0;
    // Shows row `row` of the list in the fields.
    virtual void loadFields(const RecordTable &table, int row) = 0;
    // Stores the fields (Add while inserting, else Modify) through the core's checks.
    virtual CheckResult saveFields(EditMode mode, const Answers &yes) = 0;
    // Writes the row just stored into row `row` of the list.
    virtual void refreshRow(RecordTable *table, int row) = 0;
    // Enables the fields for the state (the code field only while inserting, ...).
    virtual void updateFields() = 0;

    // A change of the field puts the row into editing; its value is part of the record.
    void watch(QWidget *field);
    // Refreshes buttons and fields after a change of state.
    void stateChanged();
    // The four buttons in a row, right-aligned, after `lastField` in tab order.
    QHBoxLayout *buttonBar(QWidget *lastField);
    // Puts the row into editing (inserting when the list has no current row).
    void markEdited();

    QHash<QString, QWidget *> m_fieldOf; // column -> field, for the focus after a refusal
    QWidget *m_firstField = nullptr;

private:
    void showCurrent();
    void updateButtons();
    // The values of the watched fields, in the order they were watched.
    QVariantList values() const;

    RecordTable *m_table = nullptr;
    int m_row = -1;
    RecordEdit m_edit;
    QList<QWidget *> m_watched;
    QVariantList m_shown; // the values as the row (or the empty form) was shown
    bool m_modifyOnly = false;
    bool m_loading = false;
};
