#pragma once
// The application object: its name, the Chinese locale, the shared font, and the
// default error box for any error that no screen catches.

#include <QApplication>
#include <exception>

class TJxcApplication : public QApplication {
    Q_OBJECT
public:
    TJxcApplication(int &argc, char **argv);

    // Delivers the event; an error escaping a handler is shown and the program goes on.
    bool notify(QObject *receiver, QEvent *event) override;
};
