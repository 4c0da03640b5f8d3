#pragma once
// The document list ("查询单据") shared by the purchase receipts and the stocktakes: a filter
// (date range, vendor, number range, state, operator), the headers found, newest first, and
// the lines of the current header. "查看" closes it with the chosen document: opened from the
// editor (Choose) the editor takes it; opened on its own (from the navigation) the document
// opens on the editor's page. TfrmDjCgQry and TfrmDjPdQry only name their type and editor.

#include "ModalBase.h"
#include "RecordTable.h"

class DataGrid;
class DateRange;
class PickerEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmDjQuery : public TfrmModalBase {
    Q_OBJECT
public:
    // editorClass: the editor page that shows a document chosen here ("TfrmDjCg").
    TfrmDjQuery(const QString &djtype, const QString &editorClass, QWidget *parent = nullptr);

    qint64 chosenPid() const { return m_chosen; } // after Accepted

    // Opens the list modally; the chosen document's id, 0 when closed without a choice.
    template <class Dialog>
    static qint64 Choose(QWidget *parent)
    {
        Dialog d(parent);
        d.m_returnsChoice = true;
        return d.exec() == QDialog::Accepted ? d.chosenPid() : 0;
    }

    void btnQueryClick();  // 查询[F2]
    void btnBrowseClick(); // 查看[F3]

protected:
    bool FormKeyDown(QKeyEvent *e) override;

private:
    void showLines();
    bool voidedChosen() const;
    void openOnEditorPage(qint64 pid);

    QString m_djtype;
    QString m_editorClass;
    bool m_returnsChoice = false;
    RecordTable m_qryM;
    RecordTable m_qryD;
    DateRange *m_range;
    PickerEdit *m_edtSeller = nullptr;
    QLineEdit *m_edtDjno, *m_edtDjno2, *m_edtOper;
    QComboBox *m_cboState;
    DataGrid *m_grid, *m_gridD;
    bool m_shownVoided = false; // the state of the headers shown
    qint64 m_chosen = 0;
};
