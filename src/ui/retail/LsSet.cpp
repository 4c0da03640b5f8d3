#include "LsSet.h"

#include "CoreCall.h"
#include "KeyPreview.h"
#include "ReceiptPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kDefaultPrinter = QStringLiteral("（系统默认打印机）");

} // namespace

TfrmLsSet::TfrmLsSet(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmLsSet"));
    setWindowTitle(QStringLiteral("小票设置"));

    auto *paper = new QGroupBox(QStringLiteral("小票纸宽"), this);
    auto *pl = new QHBoxLayout(paper);
    rb58 = new QRadioButton(QStringLiteral("58毫米"), paper);
    rb58->setObjectName(QStringLiteral("rb58"));
    rb80 = new QRadioButton(QStringLiteral("80毫米"), paper);
    rb80->setObjectName(QStringLiteral("rb80"));
    pl->addWidget(rb58);
    pl->addWidget(rb80);
    pl->addStretch();

    cbPrinter = new QComboBox(this);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setMinimumWidth(260);
    cbPrinter->addItem(kDefaultPrinter, QString());
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        cbPrinter->addItem(name, name);
    chkAuto = new QCheckBox(QStringLiteral("每单结账后自动打印小票"), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("打印机："), cbPrinter);
    form->addRow(QString(), chkAuto);

    btnPreview = new QPushButton(QStringLiteral("预览样张"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setAutoDefault(false);
    QHBoxLayout *buttons = yesCancelBar(btnYes, QStringLiteral("确定"), btnCancel, QStringLiteral("取消"), true);
    buttons->insertWidget(0, btnPreview);
    auto *v = new QVBoxLayout(this);
    v->addWidget(paper);
    v->addLayout(form);
    v->addLayout(buttons);

    const ReceiptSettings s = ReceiptSettings::Load();
    (s.paperMm == 80 ? rb80 : rb58)->setChecked(true);
    int at = cbPrinter->findData(s.printer);
    if (at < 0) { // a printer that is gone keeps its place until another is chosen
        cbPrinter->addItem(s.printer, s.printer);
        at = cbPrinter->count() - 1;
    }
    cbPrinter->setCurrentIndex(at);
    chkAuto->setChecked(s.printAfterSale);

    connect(btnYes, &QPushButton::clicked, this, &TfrmLsSet::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        Receipt sample;
        if (CoreCall(this, [&] { sample = Receipts::Sample(); }))
            ReceiptPrint::Preview(this, sample, chosen());
    });
    keyPreview()->setCancelButton(btnCancel);
    rb58->setFocus();
}

ReceiptSettings TfrmLsSet::chosen() const
{
    ReceiptSettings s;
    s.paperMm = rb80->isChecked() ? 80 : 58;
    s.printer = cbPrinter->currentData().toString();
    s.printAfterSale = chkAuto->isChecked();
    return s;
}

void TfrmLsSet::accept()
{
    chosen().Save();
    TfrmModalBase::accept();
}
