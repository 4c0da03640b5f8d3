#pragma once
// The log-in: a borderless window with a picture face. Accepted only for an operator on file
// whose password matches; it then records the operator as the session of the run.

#include <QDialog>
#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // Leaving the code box: looks the operator up. Returns false when it refused the code.
    bool edtCodeExit();
    void btnOkClick();

    QString operNo() const { return FOperNo; } // the operator remembered from the code box

    QLineEdit *edtCode;
    QLineEdit *edtPwd;
    QLineEdit *edtName;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forgetOperator();
    void Image1MouseDown(QMouseEvent *e);

    QLabel *Image1;
    QString FOperNo;
    QString FOperName;
    QString FPwd;
    QString m_lookedUp; // the code box text of the last look-up
    QPoint m_dragOffset;
    bool m_dragging = false;
};
