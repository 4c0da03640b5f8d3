// The shop program: connect to the shop database, log in, run the main window.
#include "JxcApplication.h"
#include "Login.h"
#include "MainDM.h"
#include "MainFrm.h"
#include "Messages.h"

int main(int argc, char **argv)
{
    TJxcApplication app(argc, argv);
    TdmMain dm;
    if (!dm.ConnectDatabase()) {
        Msg::Refuse(dm.connectError());
        return 1;
    }
    {
        TfrmLogin login;
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    TfrmMain main;
    main.ShowMaximised();
    return app.exec();
}
