/*
 * Purchase receipt page: the shared editor for Purchase documents, whose list button opens
 * TfrmDjCgQry.
 */
#include "DjCg.h"

#include "DjCgQry.h"
#include "ScreenRegistry.h"

TfrmDjCg::TfrmDjCg(QWidget *parent) : TfrmDjEditor(DocTypes::Purchase, QStringLiteral("进 货 单"), parent) {}

qint64 TfrmDjCg::chooseDocument()
{
    return TfrmDjQuery::Choose<TfrmDjCgQry>(this);
}

JXC_REGISTER_SCREEN(TfrmDjCg);
