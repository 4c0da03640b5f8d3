#pragma once
// The band across the top of the main window: title, edition, slogan and three picture
// buttons (imgHome, imgHelp, imgExit).

#include <QWidget>

class QToolButton;

class TBanner : public QWidget {
    Q_OBJECT
public:
    explicit TBanner(QWidget *parent = nullptr);

    QToolButton *imgHome;
    QToolButton *imgHelp;
    QToolButton *imgExit;

protected:
    void paintEvent(QPaintEvent *e) override;
};
