// The shop program. Until the main window exists this shows which database it opened.
#include "MainDM.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tesmira进销存管理系统"));
    TdmMain dm;
    if (!dm.ConnectDatabase()) {
        QMessageBox::critical(nullptr, QStringLiteral("提示"), dm.connectError());
        return 1;
    }
    QLabel w(QStringLiteral("已打开数据库：%1").arg(dm.path()));
    w.setWindowTitle(QStringLiteral("Tesmira进销存管理系统"));
    w.resize(640, 200);
    w.show();
    return app.exec();
}
