/*
 * Stocktake editor: the shared editor screen set to the stocktake type, which chooses documents
 * through the stocktake list.
 */
#include "DjPd.h"

#include "DjPdQry.h"
#include "ScreenRegistry.h"

TfrmDjPd::TfrmDjPd(QWidget *parent) : TfrmDjEditor(DocTypes::Stocktake, QStringLiteral("盘 点 单"), parent) {}

qint64 TfrmDjPd::chooseDocument()
{
    return TfrmDjQuery::Choose<TfrmDjPdQry>(this);
}

JXC_REGISTER_SCREEN(TfrmDjPd);
