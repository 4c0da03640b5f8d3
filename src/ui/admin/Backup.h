#pragma once
// "数据备份": the shop database into a zip archive in the chosen folder.

#include "ModalBase.h"

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TfrmBackup : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget *parent = nullptr);

    void FormShow();
    void edtDirEditButtons0Click();
    void btnYesClick();

    // The folder chooser (tests stand in for the system's dialog); empty when cancelled.
    std::function<QString(const QString &start)> chooseFolder;

    QProgressBar *pbBackup;
    QLineEdit *edtDir;
    QToolButton *btnDir;
    QPushButton *btnYes, *btnCancel;
};
