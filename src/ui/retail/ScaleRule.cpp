/*
 * Edits label-scale bar-code rules in a grid bound to a RecordTable, with RowEditor handling
 * append, modify, save, cancel, delete and the close check. reload() turns ScaleCodes::Rules(true)
 * into rows in kFields order. store turns an edited row back into a ScaleRule and saves it as an
 * add when the row had no original key, and as a modify otherwise. Flags are shown as T/F text and
 * read back case-insensitively.
 */
#include "ScaleRule.h"

#include "DataGrid.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "ScaleCodes.h"
#include "ScreenRegistry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmScaleRule);

namespace {
// Column order shared by setFields, reload's rows and initRow's value list. initRow skips ruleid
// by writing values[i] to kFields[i + 1], so reordering here breaks both.
const QStringList kFields{"ruleid", "rulename", "prefix", "codelen", "spnopos", "spnolen", "valuekind", "jepos",
                          "jelen",  "jedec",    "zlpos",  "zllen",   "zldec",   "chkflag", "stopflag"};

QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}
} // namespace

TfrmScaleRule::TfrmScaleRule(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmScaleRule"));
    setWindowTitle(QStringLiteral("电子秤条码"));
    auto *bar = new QHBoxLayout;
    AddEditButtons(this, bar, btnAppend, btnMdy, btnDel, btnSave, btnCancel, &btnExit);
    bar->addStretch(1);

    qry = new RecordTable(this);
    // ruleid, rulename, prefix, valuekind and both flag fields are text; every position, length
    // and decimal count is a number.
    QList<RecordField> defs;
    for (const QString &f : kFields)
        defs << RecordField{f,
                            f == "ruleid" || f == "rulename" || f == "prefix" || f == "valuekind" || f.endsWith("flag")
                                ? FieldType::Text
                                : FieldType::Float};
    qry->setFields(defs);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // ruleid has no column; it serves as the RowEditor key.
    grid->setColumns({GridColumn("rulename", "名称", 120).editing(), GridColumn("prefix", "前缀", 46).editing(),
                      GridColumn("codelen", "位数", 46).editing(), GridColumn("spnopos", "编码起始", 64).editing(),
                      GridColumn("spnolen", "编码位数", 64).editing(), GridColumn("valuekind", "内容", 56).editing(),
                      GridColumn("jepos", "金额起始", 64).editing(), GridColumn("jelen", "金额位数", 64).editing(),
                      GridColumn("jedec", "金额小数", 64).editing(), GridColumn("zlpos", "重量起始", 64).editing(),
                      GridColumn("zllen", "重量位数", 64).editing(), GridColumn("zldec", "重量小数", 64).editing(),
                      GridColumn("chkflag", "校验位", 52).editing(), GridColumn("stopflag", "停用", 46).editing()});
    grid->setReadOnly(false);
    grid->setTable(qry);
    grid->setMinimumSize(900, 260);

    auto *hint = new QLabel(QStringLiteral("位置从1数起，末位为校验位（校验位 T）。内容：JE 金额（分），ZL 重量（克），"
                                           "JEZL 金额与重量。条码中的商品编码即商品的商品编码（保留前导零）。"),
                            this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(grid, 1);
    v->addWidget(hint);

    rows = new RowEditor(qry, grid, QStringLiteral("ruleid"), this);
    rows->wireGridButtons(btnAppend, btnMdy, btnSave, btnCancel);
    rows->reload = [this] { reload(); };
    rows->initRow = [this](int row) { // the common 13-digit layout, to be changed
        const ScaleRule d;
        // Name and prefix start empty, the layout numbers come from a default ScaleRule, the check
        // digit is on (T) and stopped is off (F).
        const QVariantList values{QString(), QString(), d.codelen, d.spnopos, d.spnolen, d.valuekind, d.jepos,
                                  d.jelen,   d.jedec,   d.zlpos,   d.zllen,   d.zldec,   flag(true),  flag(false)};
        for (int i = 0; i < values.size(); ++i)
            qry->setValue(row, kFields.at(i + 1), values.at(i));
    };
    rows->store = [this](int row, const QString &original) {
        // Numbers are truncated to int, so a position typed as 2.9 becomes 2.
        auto n = [&](const char *f) { return int(qry->number(row, QLatin1String(f))); };
        ScaleRule r;
        r.ruleid = original.toLongLong();
        r.rulename = qry->text(row, QStringLiteral("rulename"));
        r.prefix = qry->text(row, QStringLiteral("prefix"));
        r.codelen = n("codelen");
        r.spnopos = n("spnopos");
        r.spnolen = n("spnolen");
        // The content kind is stored trimmed and upper-case, e.g. " jezl" becomes JEZL.
        r.valuekind = qry->text(row, QStringLiteral("valuekind")).trimmed().toUpper();
        r.jepos = n("jepos");
        r.jelen = n("jelen");
        r.jedec = n("jedec");
        r.zlpos = n("zlpos");
        r.zllen = n("zllen");
        r.zldec = n("zldec");
        // The check digit counts as on for any text except F, empty included, while stopped needs
        // T; both comparisons ignore case.
        r.checkdigit = qry->text(row, QStringLiteral("chkflag")).compare(QLatin1String("F"), Qt::CaseInsensitive) != 0;
        r.stopped = qry->text(row, QStringLiteral("stopflag")).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
        // An empty original key means the row was appended, so it is saved as new.
        return ScaleCodes::Save(r, original.isEmpty() ? EditMode::Add : EditMode::Modify);
    };
    // Called for each cell edit. An edit that rows->Changes does not count as a change passes;
    // otherwise the value is accepted only if the row can enter editing.
    qry->setEditHook([this](int row, int field, QVariant &value) {
        if (!rows->Changes(row, field, value))
            return true;
        return rows->Edit();
    });

    connect(btnDel, &QPushButton::clicked, this, &TfrmScaleRule::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmScaleRule::close);

    rows->Refresh(QString());
}

void TfrmScaleRule::reload()
{
    QList<QVariantList> list;
    // Each rule becomes a row in kFields order, with ruleid as text and the two booleans as T/F.
    for (const ScaleRule &r : ScaleCodes::Rules(true))
        list << QVariantList{QString::number(r.ruleid),
                             r.rulename,
                             r.prefix,
                             r.codelen,
                             r.spnopos,
                             r.spnolen,
                             r.valuekind,
                             r.jepos,
                             r.jelen,
                             r.jedec,
                             r.zlpos,
                             r.zllen,
                             r.zldec,
                             flag(r.checkdigit),
                             flag(r.stopped)};
    qry->loadRows(kFields, list);
}

void TfrmScaleRule::btnDelClick()
{
    // The key text is turned back into the numeric ruleid for ScaleCodes::Delete, along with the
    // answers RowEditor collected.
    rows->DeleteCurrent(
        [](const QString &key, const Answers &yes) { return ScaleCodes::Delete(key.toLongLong(), yes); });
}

bool TfrmScaleRule::FormKeyDown(QKeyEvent *e)
{
    // Only Return and Enter are candidates, and the key counts as handled only when EnterInGrid
    // takes it.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && rows->EnterInGrid();
}

void TfrmScaleRule::reject()
{
    // The dialog closes only when rows->MayClose agrees.
    if (rows->MayClose())
        TfrmModalBase::reject();
}
