#pragma once
// 小票设置 of the till: paper width, the receipt printer (the desktop's printing, or one spoken
// to directly: a USB device file, a serial port, a network printer, a CUPS queue taking raw
// bytes), printing after each sale, the cash drawer and the customer display, kept in jxct.ini.
// 打印测试 prints a sample on the printer as set on the screen.

#include "CustomerDisplay.h"
#include "ModalBase.h"
#include "Receipt.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmLsSet : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmLsSet(QWidget *parent = nullptr);
    void accept() override; // stores the settings

    QRadioButton *rb58 = nullptr, *rb80 = nullptr;
    QComboBox *cbLink = nullptr; // how the printer is reached
    QComboBox *cbPrinter = nullptr;
    QLineEdit *edtDevice = nullptr, *edtSerial = nullptr, *edtHost = nullptr, *edtQueue = nullptr;
    QComboBox *cbBaud = nullptr;
    QSpinBox *edtPort = nullptr;
    QCheckBox *chkStatus = nullptr, *chkAuto = nullptr, *chkDrawer = nullptr;
    QCheckBox *chkDisplay = nullptr;
    QLineEdit *edtDisplayPort = nullptr;
    QComboBox *cbDisplayBaud = nullptr;
    QPushButton *btnPreview = nullptr, *btnTest = nullptr, *btnYes = nullptr, *btnCancel = nullptr;

private:
    ReceiptSettings chosen() const;
    DisplaySettings chosenDisplay() const;
    void showLinkRows();

    QFormLayout *m_form = nullptr;
    DisplaySettings m_display; // keeps the display's command bytes as they are in the file
};
