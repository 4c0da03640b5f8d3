#pragma once
// A filter or header box that shows a name and keeps the code behind it (vendor, member,
// goods, category, brand). It cannot be typed into. Its button, or Enter while it is
// empty, asks the screen to open its picker (pickRequested); the screen then calls
// setPicked(code, name). Backspace or Delete empty both the name and the code.
//
//   connect(edtSeller, &PickerEdit::pickRequested, this, &TfrmCgSpSum::edtSellerButtonClick);
//   edtSeller->setPicked(dlg.sellerNo(), dlg.sellerName());  // later: edtSeller->code()

#include <QLineEdit>

class QAction;

class PickerEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PickerEdit(QWidget *parent = nullptr);

    void setPicked(const QString &code, const QString &name);
    void clearPicked();
    QString code() const { return m_code; }
    QString name() const { return text(); }
    bool isEmpty() const { return m_code.isEmpty() && text().isEmpty(); }
    QAction *button() const { return m_button; }

signals:
    void pickRequested();
    void pickChanged(); // set or cleared

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_code;
    QAction *m_button;
};
