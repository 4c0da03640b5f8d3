/*
 * Lets the user pick a folder and write a backup archive there. The constructor builds the form
 * and calls FormShow, which fills the folder box from BackupData's remembered folder. The "..."
 * button asks chooseFolder for a folder and remembers it at once, while a folder typed by hand is
 * remembered only after a backup into it has succeeded. btnYesClick drives the progress bar
 * through a BusyProgress while BackupData::Backup runs, then shows either the archive's path or
 * the refusal.
 */
#include "Backup.h"

#include "BackupData.h"
#include "BusyProgress.h"
#include "CoreCall.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "Messages.h"
#include "ScreenRegistry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmBackup);

// The notice panel of the backup and restore dialogs.
static QFrame *noticePanel(QWidget *parent, const QStringList &lines)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(panel);
    for (const QString &l : lines) {
        auto *label = new QLabel(l, panel);
        label->setStyleSheet(QStringLiteral("color: navy;"));
        v->addWidget(label);
    }
    return panel;
}

TfrmBackup::TfrmBackup(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("数据备份"));

    auto *box = new QGroupBox(QStringLiteral("提示"), this);
    pbBackup = new QProgressBar(box);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    pbBackup->setRange(0, 100);
    pbBackup->setValue(0);
    edtDir = new QLineEdit(box);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    edtDir->setMinimumWidth(320);
    btnDir = new QToolButton(box);
    btnDir->setObjectName(QStringLiteral("btnDir"));
    btnDir->setText(QStringLiteral("..."));
    auto *dirRow = new QHBoxLayout;
    dirRow->setSpacing(0);
    dirRow->addWidget(edtDir, 1);
    dirRow->addWidget(btnDir);
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("备份进度"), box), 0, 0);
    grid->addWidget(pbBackup, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("备份至->"), box), 1, 0);
    grid->addLayout(dirRow, 1, 1);
    // The notice spans both grid columns in the third row.
    grid->addWidget(noticePanel(box, {QStringLiteral("为安全起见，建议每天备份数据！"),
                                      QStringLiteral("备份文件的后缀为 .bak，压缩格式，支持winzip，winrar解压"),
                                      QStringLiteral("备份文件名份格式为：jxc_ls_yyyyMMdd_HHmmss.bak。")}),
                    2, 0, 1, 2);

    QHBoxLayout *buttons =
        yesCancelBar(btnYes, QStringLiteral("备份(&B)"), btnCancel, QStringLiteral("取消(&C)"), true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttons);

    // chooseFolder is a public member so it can be replaced; by default it opens the system folder
    // dialog at the given path and returns an empty string on cancel.
    chooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("请选择备份文件存放的目录"), start);
    };
    connect(btnDir, &QToolButton::clicked, this, &TfrmBackup::edtDirEditButtons0Click);
    connect(btnYes, &QPushButton::clicked, this, &TfrmBackup::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBackup::reject);
    keyPreview()->setCancelButton(btnCancel);

    // Called here so the box is filled before the dialog is first shown.
    FormShow();
}

void TfrmBackup::FormShow()
{
    CoreCall(this, [&] { edtDir->setText(BackupData::Folder()); });
}

// A folder as the box shows it and as it is remembered: native separators, one at the end.
static QString folderText(const QString &chosen)
{
    // Example on Windows: " C:/bak " becomes "C:\bak\"; a path that already ends in the separator
    // gets no second one.
    QString dir = QDir::toNativeSeparators(chosen.trimmed());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

void TfrmBackup::edtDirEditButtons0Click()
{
    // The dialog starts from whatever is in the box, typed or remembered.
    const QString chosen = chooseFolder(edtDir->text());
    if (chosen.isEmpty())
        return;
    const QString dir = folderText(chosen);
    edtDir->setText(dir);
    // Puts the cursor after the last character without selecting, so the tail of a long path stays
    // visible.
    edtDir->end(false);
    CoreCall(this, [&] { BackupData::RememberFolder(dir); });
}

void TfrmBackup::btnYesClick()
{
    QString archive;
    CheckResult r;
    // Reset before each attempt so a previous run's full bar does not linger.
    pbBackup->setValue(0);
    const bool ran = CoreCall(this, [&] {
        // busy exists only for the length of the call; the callback forwards each percentage
        // Backup reports to it.
        BusyProgress busy(pbBackup, 100);
        r = BackupData::Backup(edtDir->text(), &archive, [&](int p) { busy.setValue(p); });
    });
    // When the call did not complete, r holds nothing from Backup, so the handler stops here.
    if (!ran)
        return;
    if (!r.ok()) {
        ShowRefusal(this, r);
        edtDir->setFocus();
        return;
    }
    // Set to full in case the last percentage Backup reported was below 100.
    pbBackup->setValue(100);
    // A folder typed into the box is remembered like one chosen with "...", once a backup
    // has gone there.
    CoreCall(this, [&] { BackupData::RememberFolder(folderText(edtDir->text())); });
    // archive was filled by Backup through the pointer passed to it.
    Msg::Info(QStringLiteral("备份成功，文件名为：\n") + QDir::toNativeSeparators(archive), this);
}
