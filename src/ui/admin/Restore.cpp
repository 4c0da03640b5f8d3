/*
 * Restores the shop's data from a chosen .bak archive. The open dialog starts in the folder
 * BackupData remembers for backups. RestoreData::Restore is first called with no answers and
 * either refuses, succeeds or asks a question. After a Yes to that question, Restore runs again
 * with the question as its answer and now drives the progress bar. Whenever CoreCall does not
 * complete, the handler ends there.
 */
#include "Restore.h"

#include "BackupData.h"
#include "BusyProgress.h"
#include "CoreCall.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "Messages.h"
#include "RestoreData.h"
#include "ScreenRegistry.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmRestore);

TfrmRestore::TfrmRestore(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("数据恢复"));

    auto *box = new QGroupBox(QStringLiteral("提示"), this);
    auto *panel = new QFrame(box);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *notes = new QVBoxLayout(panel);
    // Three navy warning lines in a framed panel, styled like the backup notice.
    for (const char *line : {"恢复数据之前要慎重！", "恢复数据后，系统当前的数据将被取代",
                             "恢复数据时，应选择最后一次生成的最新备份文件"}) {
        auto *label = new QLabel(QString::fromUtf8(line), panel);
        label->setStyleSheet(QStringLiteral("color: navy;"));
        notes->addWidget(label);
    }
    pbRestore = new QProgressBar(box);
    pbRestore->setObjectName(QStringLiteral("pbRestore"));
    pbRestore->setRange(0, 100);
    pbRestore->setValue(0);
    pbRestore->setMinimumWidth(320);
    auto *grid = new QGridLayout(box);
    // The warnings span both grid columns in the top row.
    grid->addWidget(panel, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("恢复进度"), box), 1, 0);
    grid->addWidget(pbRestore, 1, 1);

    QHBoxLayout *buttons =
        yesCancelBar(btnYes, QStringLiteral("恢复(&R)"), btnCancel, QStringLiteral("取消(&C)"), true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttons);

    // chooseFile is a public member so it can be replaced; by default it shows only *.bak files
    // and returns an empty string on cancel.
    chooseFile = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("数据恢复"), folder,
                                            QStringLiteral("backup files(*.bak)"));
    };
    connect(btnYes, &QPushButton::clicked, this, &TfrmRestore::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmRestore::reject);
    keyPreview()->setCancelButton(btnCancel);
}

void TfrmRestore::btnYesClick()
{
    // Backups are looked for where they are made.
    QString folder;
    CoreCall(this, [&] { folder = BackupData::Folder(); });
    // If reading the folder did not complete, folder stays empty and the dialog opens in its
    // default place.
    const QString file = chooseFile(folder);
    if (file.isEmpty())
        return;
    CheckResult r;
    // The checks and the question first; the work with the progress bar after a Yes.
    if (!CoreCall(this, [&] { r = RestoreData::Restore(file); }))
        return;
    if (r.asking()) {
        // A No leaves the data and the progress bar untouched.
        if (!Msg::Ask(r.message, this))
            return;
        // Reset only before the run that does the work.
        pbRestore->setValue(0);
        if (!CoreCall(this, [&] {
                BusyProgress busy(pbRestore, 100);
                // The question that was asked is passed back as the answer given, and the second
                // result replaces r, so the checks below look at the final run.
                r = RestoreData::Restore(file, {r.question}, [&](int p) { busy.setValue(p); });
            }))
            return;
    }
    // Reached directly when the first call did not ask: it either refused or already succeeded.
    if (!r.ok()) {
        ShowRefusal(this, r);
        return;
    }
    // Set to full in case the last percentage reported was below 100.
    pbRestore->setValue(100);
    Msg::Info(QStringLiteral("恢复完毕"), this);
}
