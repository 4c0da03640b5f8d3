#pragma once
// The vertical column of function buttons of the till (and of payment methods at checkout),
// shown a page at a time. The page size follows from the height: (height of the button
// area less its margins) / (button height + spacing), at least 1. Below the buttons the
// label lblPage ("第1页/共2页") and the buttons btnPageUp / btnPageDown, shown only when
// there is more than one page. The screen calls pageUp()/pageDown() for its Page Up and
// Page Down keys and findByKey() for its other keys. Buttons never take the focus.
//
//   menu->addItem("结账(F12)", TFuncItemObject{"SAVE", "结账", Qt::Key_F12});
//   connect(menu, &ButtonColumn::itemClicked, this, [this](int i, const TFuncItemObject &f) { RunFunc(f); });

#include "FuncItem.h"
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class ButtonColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIgnoreShift = -1;

    explicit ButtonColumn(QWidget *parent = nullptr);

    void clear();
    // `keyHint`: the key shown small at the button's right ("F4"), so a new cashier learns the keys.
    int addItem(const QString &caption, const TFuncItemObject &item, const QString &keyHint = QString());
    int count() const { return int(m_items.size()); }
    const TFuncItemObject &item(int index) const { return m_items.at(index).object; }
    QString caption(int index) const;
    QPushButton *button(int index) const { return m_items.at(index).button; }

    void setButtonHeight(int px);
    int buttonHeight() const { return m_buttonHeight; }
    void setSpacing(int px);
    // Captions of the page buttons (the till and checkout word them differently).
    void setPageButtonTexts(const QString &up, const QString &down);

    int pageSize() const { return m_pageSize; }
    int pageCount() const { return m_pageCount; }
    int curPage() const { return m_curPage; }
    void calcPages();
    void showPage();
    bool pageUp();   // false when already on the first page
    bool pageDown(); // false when already on the last page

    // The first button (any page, in column order) with this key; with a modifier index
    // other than kIgnoreShift the button's shift must match too. -1 when none.
    int findByKey(int key, int shift = kIgnoreShift) const;
    // The modifier index of held modifiers: Shift alone 0, Alt alone 1, Ctrl alone 2, else 255.
    static int ShiftIndex(Qt::KeyboardModifiers modifiers);
    // Acts as a click on the button.
    void click(int index);

signals:
    void itemClicked(int index, const TFuncItemObject &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPushButton *button;
        TFuncItemObject object;
    };
    QWidget *m_area;
    QVBoxLayout *m_areaLayout;
    QLabel *m_lblPage;
    QPushButton *m_btnPageUp;
    QPushButton *m_btnPageDown;
    QList<Entry> m_items;
    int m_buttonHeight = 32;
    int m_spacing = 2;
    int m_pageSize = 1;
    int m_pageCount = 1;
    int m_curPage = 1;
};
