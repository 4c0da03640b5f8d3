#pragma once
// Explorer-style navigation bar: groups with a caption and an icon that expand and collapse,
// each holding entries with icons. Entries are numbered by their position over the whole bar.
// From the keyboard: focusBar() (the main window's key) puts the focus in the bar, Up and Down
// move through the group captions and the entries of open groups, Enter or Space opens a
// group or an entry, Left goes back to an entry's group caption, Esc leaves the bar; the
// focused button is marked.

#include <QIcon>
#include <QList>
#include <QScrollArea>

class QToolButton;
class QVBoxLayout;

class TNavBar : public QScrollArea {
    Q_OBJECT
public:
    explicit TNavBar(QWidget *parent = nullptr);

    void clear();
    int addGroup(const QString &caption, const QIcon &icon);
    // Returns the entry's position among all entries of the bar.
    int addItem(int group, const QString &caption, const QIcon &icon);

    int groupCount() const { return m_groups.size(); }
    int itemCount() const { return m_items.size(); }
    int groupItemCount(int group) const;
    QString groupCaption(int group) const;
    bool isGroupVisible(int group) const;
    void setGroupVisible(int group, bool visible);
    bool isExpanded(int group) const;
    void setExpanded(int group, bool expanded);

    QToolButton *groupButton(int group) const;
    QToolButton *itemButton(int position) const;

    // Focuses the first entry of the open group, else the first group caption.
    void focusBar();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

signals:
    void groupExpanded(int group); // the user opened a group
    void itemClicked(int position);
    void leaveRequested(); // Esc in the bar

private:
    QList<QToolButton *> reachable() const; // captions and the entries of open groups, in order
    void keyFocus(QToolButton *b);

    struct Group {
        QWidget *box;
        QToolButton *header;
        QWidget *body;
        QVBoxLayout *bodyLayout;
        int items = 0;
    };
    QWidget *m_inner;
    QVBoxLayout *m_layout;
    QList<Group> m_groups;
    QList<QToolButton *> m_items;
};
