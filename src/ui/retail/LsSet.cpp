/*
 * Builds the receipt settings dialog from the stored ReceiptSettings and DisplaySettings, fills
 * every widget, and shows only the form rows that the chosen connection kind needs. chosen() and
 * chosenDisplay() read the screen back into settings objects. Preview and the print test use
 * chosen() directly, so they act on what is on screen before anything is stored. accept() refuses
 * a connection kind whose address field is empty; otherwise it saves the receipt settings, then
 * the display settings, then closes through the base dialog.
 */
#include "LsSet.h"

#include "CoreCall.h"
#include "CounterDevices.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "ReceiptPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// First entry of the printer list. It carries an empty string as data, which chosen() stores as
// the printer name and which stands for the system's default printer.
const QString kDefaultPrinter = QStringLiteral("（系统默认打印机）");

// A baud-rate combo holding each rate of PrinterLink::Bauds(), with the number as item data,
// preset to `current`.
QComboBox *baudBox(QWidget *parent, const QString &name, int current)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(name);
    for (const int v : PrinterLink::Bauds())
        b->addItem(QString::number(v), v);
    // findData gives -1 for a stored rate that is not offered, so qMax falls back to the first
    // rate in the list.
    b->setCurrentIndex(qMax(0, b->findData(current)));
    return b;
}

QLineEdit *textBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Widgets are created first and given their stored values afterwards. The signals are connected
// only after that, so presetting cbLink does not run showLinkRows, which is called once by hand
// instead.
TfrmLsSet::TfrmLsSet(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmLsSet"));
    setWindowTitle(QStringLiteral("小票设置"));
    const ReceiptSettings s = ReceiptSettings::Load();
    m_display = DisplaySettings::Load();

    auto *paper = new QGroupBox(QStringLiteral("小票纸宽"), this);
    auto *pl = new QHBoxLayout(paper);
    rb58 = new QRadioButton(QStringLiteral("58毫米（32字符）"), paper);
    rb58->setObjectName(QStringLiteral("rb58"));
    rb80 = new QRadioButton(QStringLiteral("80毫米（48字符）"), paper);
    rb80->setObjectName(QStringLiteral("rb80"));
    pl->addWidget(rb58);
    pl->addWidget(rb80);
    pl->addStretch();

    auto *printer = new QGroupBox(QStringLiteral("小票打印机"), this);
    m_form = new QFormLayout(printer);
    cbLink = new QComboBox(printer);
    cbLink->setObjectName(QStringLiteral("cbLink"));
    cbLink->addItem(QStringLiteral("系统打印机"), int(PrinterLink::Kind::Desktop));
    cbLink->addItem(QStringLiteral("USB 打印机（设备文件）"), int(PrinterLink::Kind::Device));
    cbLink->addItem(QStringLiteral("串口打印机"), int(PrinterLink::Kind::Serial));
    cbLink->addItem(QStringLiteral("网络打印机（TCP 9100）"), int(PrinterLink::Kind::Network));
    cbLink->addItem(QStringLiteral("CUPS 打印队列（原始数据）"), int(PrinterLink::Kind::Cups));
    cbPrinter = new QComboBox(printer);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setMinimumWidth(260);
    cbPrinter->addItem(kDefaultPrinter, QString());
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        cbPrinter->addItem(name, name);
    edtDevice = textBox(printer, QStringLiteral("edtDevice"), s.link.device);
    edtSerial = textBox(printer, QStringLiteral("edtSerial"), s.link.serialPort);
    cbBaud = baudBox(printer, QStringLiteral("cbBaud"), s.link.baud);
    edtHost = textBox(printer, QStringLiteral("edtHost"), s.link.host);
    edtHost->setPlaceholderText(QStringLiteral("例如 192.168.1.50"));
    edtPort = new QSpinBox(printer);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    // The spin box clamps the saved port to 1..65535, so an out-of-range value in the file shows
    // as the nearest bound.
    edtPort->setRange(1, 65535);
    edtPort->setValue(s.link.port);
    edtQueue = textBox(printer, QStringLiteral("edtQueue"), s.link.queue);
    chkStatus = new QCheckBox(QStringLiteral("打印前查询打印机状态（缺纸、脱机）"), printer);
    chkStatus->setObjectName(QStringLiteral("chkStatus"));
    chkStatus->setChecked(s.link.askStatus);
    // showLinkRows hides rows by their field widget, so every per-kind widget must be added here
    // as a row of m_form.
    m_form->addRow(QStringLiteral("连接方式："), cbLink);
    m_form->addRow(QStringLiteral("打印机："), cbPrinter);
    m_form->addRow(QStringLiteral("设备文件："), edtDevice);
    m_form->addRow(QStringLiteral("串口："), edtSerial);
    m_form->addRow(QStringLiteral("波特率："), cbBaud);
    m_form->addRow(QStringLiteral("地址："), edtHost);
    m_form->addRow(QStringLiteral("端口："), edtPort);
    m_form->addRow(QStringLiteral("CUPS 队列："), edtQueue);
    m_form->addRow(QString(), chkStatus);

    chkAuto = new QCheckBox(QStringLiteral("每单结账后自动打印小票"), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    chkDrawer = new QCheckBox(QStringLiteral("现金收款后打开钱箱（接在小票打印机上）"), this);
    chkDrawer->setObjectName(QStringLiteral("chkDrawer"));

    auto *display = new QGroupBox(QStringLiteral("顾客显示屏"), this);
    auto *dl = new QHBoxLayout(display);
    chkDisplay = new QCheckBox(QStringLiteral("使用"), display);
    chkDisplay->setObjectName(QStringLiteral("chkDisplay"));
    chkDisplay->setChecked(m_display.enabled);
    edtDisplayPort = textBox(display, QStringLiteral("edtDisplayPort"), m_display.port);
    cbDisplayBaud = baudBox(display, QStringLiteral("cbDisplayBaud"), m_display.baud);
    dl->addWidget(chkDisplay);
    dl->addWidget(new QLabel(QStringLiteral("串口："), display));
    dl->addWidget(edtDisplayPort, 1);
    dl->addWidget(new QLabel(QStringLiteral("波特率："), display));
    dl->addWidget(cbDisplayBaud);

    btnPreview = new QPushButton(QStringLiteral("预览样张"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    // Not auto-default, so Enter in a field does not start a preview or a test print.
    btnPreview->setAutoDefault(false);
    btnTest = new QPushButton(QStringLiteral("打印测试"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAutoDefault(false);
    // yesCancelBar fills btnYes and btnCancel. Preview and test are both inserted at index 0, so
    // the bar reads preview, test, then the bar's own buttons.
    QHBoxLayout *buttons = yesCancelBar(btnYes, QStringLiteral("确定"), btnCancel, QStringLiteral("取消"), true);
    buttons->insertWidget(0, btnTest);
    buttons->insertWidget(0, btnPreview);
    auto *v = new QVBoxLayout(this);
    v->addWidget(paper);
    v->addWidget(printer);
    v->addWidget(chkAuto);
    v->addWidget(chkDrawer);
    v->addWidget(display);
    v->addLayout(buttons);

    (s.paperMm == 80 ? rb80 : rb58)->setChecked(true);
    // An empty stored name matches the default entry's empty data at index 0.
    int at = cbPrinter->findData(s.printer);
    if (at < 0) { // a printer that is gone keeps its place until another is chosen
        cbPrinter->addItem(s.printer, s.printer);
        at = cbPrinter->count() - 1;
    }
    cbPrinter->setCurrentIndex(at);
    // A stored kind missing from the list falls back to the first entry, the system printer.
    cbLink->setCurrentIndex(qMax(0, cbLink->findData(int(s.link.kind))));
    chkAuto->setChecked(s.printAfterSale);
    chkDrawer->setChecked(s.openDrawer);
    showLinkRows();

    connect(cbLink, &QComboBox::currentIndexChanged, this, &TfrmLsSet::showLinkRows);
    connect(btnYes, &QPushButton::clicked, this, &TfrmLsSet::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sample receipt is laid out with the settings on screen; if CoreCall does not report
    // success while building the sample, no preview is shown.
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        Receipt sample;
        if (CoreCall(this, [&] { sample = Receipts::Sample(); }))
            ReceiptPrint::Preview(this, sample, chosen());
    });
    connect(btnTest, &QPushButton::clicked, this, [this] {
        btnTest->setEnabled(false); // one test at a time; the printer answers within its time
        // The callback gets an empty string on success and the reason otherwise. It re-enables the
        // button in both cases.
        CounterDevices::PrintTest(this, chosen(), [this](const QString &why) {
            btnTest->setEnabled(true);
            if (why.isEmpty())
                Msg::Info(QStringLiteral("打印测试已发送到打印机"), this);
            else
                Msg::Refuse(QStringLiteral("小票打印失败(%1)").arg(why), this);
        });
    });
    keyPreview()->setCancelButton(btnCancel);
    rb58->setFocus();
}

// Shows the printer row for the system printer, the device file for USB, port and baud for serial,
// address and port for network, and the queue for CUPS. The status query row appears only for
// serial and network. The drawer box is disabled for the system printer but keeps its checked
// state.
void TfrmLsSet::showLinkRows()
{
    const auto kind = PrinterLink::Kind(cbLink->currentData().toInt());
    using K = PrinterLink::Kind;
    m_form->setRowVisible(cbPrinter, kind == K::Desktop);
    m_form->setRowVisible(edtDevice, kind == K::Device);
    m_form->setRowVisible(edtSerial, kind == K::Serial);
    m_form->setRowVisible(cbBaud, kind == K::Serial);
    m_form->setRowVisible(edtHost, kind == K::Network);
    m_form->setRowVisible(edtPort, kind == K::Network);
    m_form->setRowVisible(edtQueue, kind == K::Cups);
    m_form->setRowVisible(chkStatus, kind == K::Serial || kind == K::Network);
    chkDrawer->setEnabled(kind != K::Desktop);
}

// Reads every widget, visible or not, so switching the connection kind keeps the other kinds'
// values. Text fields are trimmed, and the printer name is the item data (empty for the default).
ReceiptSettings TfrmLsSet::chosen() const
{
    ReceiptSettings s;
    s.paperMm = rb80->isChecked() ? 80 : 58;
    s.printer = cbPrinter->currentData().toString();
    s.printAfterSale = chkAuto->isChecked();
    s.openDrawer = chkDrawer->isChecked();
    s.link.kind = PrinterLink::Kind(cbLink->currentData().toInt());
    s.link.device = edtDevice->text().trimmed();
    s.link.serialPort = edtSerial->text().trimmed();
    s.link.baud = cbBaud->currentData().toInt();
    s.link.host = edtHost->text().trimmed();
    s.link.port = edtPort->value();
    s.link.queue = edtQueue->text().trimmed();
    s.link.askStatus = chkStatus->isChecked();
    return s;
}

// Starts from the loaded m_display so that settings not on this screen are saved back unchanged;
// only enabled, port and baud come from the widgets.
DisplaySettings TfrmLsSet::chosenDisplay() const
{
    DisplaySettings d = m_display;
    d.enabled = chkDisplay->isChecked();
    d.port = edtDisplayPort->text().trimmed();
    d.baud = cbDisplayBaud->currentData().toInt();
    return d;
}

// Checks only the field the chosen kind needs: Network with an empty address is refused with a
// message and the dialog stays open, while the system printer and the port (always in range) are
// never refused. Receipt settings are saved before display settings, and the base accept closes
// the dialog last.
void TfrmLsSet::accept()
{
    const ReceiptSettings s = chosen();
    using K = PrinterLink::Kind;
    const QString missing = s.link.kind == K::Device && s.link.device.isEmpty() ? QStringLiteral("请输入设备文件")
                            : s.link.kind == K::Serial && s.link.serialPort.isEmpty() ? QStringLiteral("请输入串口")
                            : s.link.kind == K::Network && s.link.host.isEmpty() ? QStringLiteral("请输入打印机地址")
                            : s.link.kind == K::Cups && s.link.queue.isEmpty() ? QStringLiteral("请输入 CUPS 队列")
                                                                               : QString();
    if (!missing.isEmpty()) {
        Msg::Refuse(missing, this);
        return;
    }
    s.Save();
    chosenDisplay().Save();
    TfrmModalBase::accept();
}
