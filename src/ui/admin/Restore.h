#pragma once
// "数据恢复": a backup archive replaces the shop's data, after it has been checked.

#include "ModalBase.h"

#include <functional>

class QProgressBar;
class QPushButton;

class TfrmRestore : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmRestore(QWidget *parent = nullptr);

    void btnYesClick();

    // The open-file dialog (tests stand in for it); empty when cancelled.
    std::function<QString(const QString &folder)> chooseFile; // opened in the backup folder

    QProgressBar *pbRestore;
    QPushButton *btnYes, *btnCancel;
};
