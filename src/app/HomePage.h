#pragma once
// The home page of the workspace: six shortcut buttons on a picture kept in the middle.
// Each button's "tag" property is the navigation entry whose right it needs.

#include <QList>
#include <QWidget>

class QToolButton;

class THomePage : public QWidget {
    Q_OBJECT
public:
    explicit THomePage(QWidget *parent = nullptr);

    struct Shortcut {
        const char *name; // imgKc ...
        QString label;
        int tag;
        QString className;
        QString caption; // page caption; empty: opened as a dialog
    };
    static const QList<Shortcut> &shortcuts();

    QToolButton *button(int i) const { return m_buttons.value(i); }
    QWidget *picture() const { return m_picture; }

signals:
    void shortcutClicked(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *m_picture;
    QList<QToolButton *> m_buttons;
};
