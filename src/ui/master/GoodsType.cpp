/*
 * Registers the goods category page, a single CategoryEditor over goods categories filling the
 * page, with Enter moving between its fields.
 */
#include "GoodsType.h"

#include "CategoryEditor.h"
#include "KeyPreview.h"
#include "ScreenRegistry.h"

#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmGoodsType);

TfrmGoodsType::TfrmGoodsType(QWidget *parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmGoodsType"));
    setWindowTitle(QStringLiteral("商品类别"));
    editor = new CategoryEditor(CategoryKind::Goods, false, this);
    auto *v = new QVBoxLayout(this);
    v->addWidget(editor);
    keyPreview()->setEnterMovesOn(true);
}
