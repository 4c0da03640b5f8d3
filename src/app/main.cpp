// The shop program: connect to the shop database, log in, run the main window.
#include "Deadline.h"
#include "JxcApplication.h"
#include "Login.h"
#include "MainDM.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ShopLocation.h"
#include "TillCache.h"
#include "TillLink.h"
#include "TillSync.h"

#include <memory>

int main(int argc, char **argv)
{
    TJxcApplication app(argc, argv);
    TdmMain dm;
    // A server that does not answer is given up as quickly as a till's statement is.
    const bool up = [&] {
        Deadline::ScopedLimit quick(3000);
        return dm.ConnectDatabase();
    }();
    // A till of a server shop sells from its own copy while the server is away, even from the
    // start when the copy was made before.
    std::unique_ptr<TillSync> sync;
    QString why;
    const ShopLocation loc = ShopLocation::Parse(dm.path(), &why);
    if (why.isEmpty() && loc.postgres) {
        const QString tillId = TillCache::TillId();
        why = TillLink::Start(tillId, up);
        if (why.isEmpty() && !up && !TillLink::CopyTime().isValid())
            why = QStringLiteral("本机没有商品资料副本");
        if (why.isEmpty()) {
            sync = std::make_unique<TillSync>(dm.path(), tillId);
            // Back online once the server answers and nothing waits to be handed over.
            QObject::connect(sync.get(), &TillSync::status, sync.get(), [](const TillSync::Status &s) {
                if (TillLink::offline() && s.serverUp && s.waiting == 0)
                    TillLink::SetOffline(false);
            });
        } else {
            TillLink::Stop();
        }
    }
    if (!up && !TillLink::enabled()) {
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
