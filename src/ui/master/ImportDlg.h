#pragma once
// "批量导入" and "生成模板" of the goods catalogue, the member list, the vendor list and the
// opening balances. The dialog shows how the file's columns map to the list's fields (the
// user may change it; the choice is remembered), runs the dry run (preview and problems) and
// then the import under a progress bar with 取消. The rules are core/import's.

#include "ImportRun.h"
#include "ModalBase.h"

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

class TfrmImport : public TfrmModalBase {
    Q_OBJECT
public:
    TfrmImport(QWidget *parent, ImportKind kind, const QString &path);
    bool imported() const { return m_imported; }

    QTableWidget *tblMap = nullptr;
    QTableWidget *tblPreview = nullptr;
    QTableWidget *tblProblems = nullptr;
    QTabWidget *tabs = nullptr;
    QRadioButton *rbCode = nullptr, *rbBarcode = nullptr;
    QCheckBox *chkCreate = nullptr;
    QLabel *lblSummary = nullptr;
    QPushButton *btnDry = nullptr, *btnImport = nullptr, *btnClose = nullptr;

public slots:
    void btnDryClick();
    void btnImportClick();

private:
    ImportOptions options(bool dryRun) const;
    void fillMapping();
    void showResult(const ImportResult &r);
    void optionsChanged();

    ImportKind m_kind;
    QString m_path;
    ImportResult m_titles;
    int m_dryRows = 0;
    bool m_imported = false;
};

// The file chooser of 批量导入 (tests replace it); empty when cancelled.
using OpenNameAsker = std::function<QString(QWidget *parent)>;
void SetImportFileAsker(OpenNameAsker asker);

// Adds "生成模板" and "批量导入" to a screen's tool bar; `imported` runs after rows were stored.
void AddImportButtons(QWidget *screen, QHBoxLayout *bar, ImportKind kind, std::function<void()> imported);
