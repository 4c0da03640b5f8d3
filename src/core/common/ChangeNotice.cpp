/*
 * A single instance, built on first use, emits each sent table list as its changed signal.
 */
#include "ChangeNotice.h"

ChangeNotice &ChangeNotice::instance()
{
    static ChangeNotice notice;
    return notice;
}

void ChangeNotice::Send(const QStringList &tables)
{
    emit instance().changed(tables);
}
