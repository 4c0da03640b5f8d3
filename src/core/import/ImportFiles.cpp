// The files an import writes: the problem list beside the file, and the template a shop
// fills in.

#include "ImportRun.h"

#include "GoodsData.h"
#include "Sql.h"
#include "XlsxSheet.h"

#include <QFile>
#include <xlsxwriter.h>

namespace Import {

// Writes the problem list as four columns: row number, column, problem and what was done. Only the
// row number is marked numeric, with the format "0".
bool WriteProblems(const ImportResult &r, const QString &xlsx, QString *why)
{
    SheetData data;
    data.columns = {{QStringLiteral("行号"), QString(), 50, true, QStringLiteral("0")},
                    {QStringLiteral("列"), QString(), 100, false, QString()},
                    {QStringLiteral("问题"), QString(), 420, false, QString()},
                    {QStringLiteral("处理"), QString(), 60, false, QString()}};
    // Adds one extra row when problems were left out of the list. For example, 200 listed and 35
    // left out give 201 rows.
    data.rows = int(r.problems.size()) + (r.problemsLeftOut > 0 ? 1 : 0);
    // The cell callback reads r by reference; it is used only during WriteSheetXlsx below, while r
    // is still alive.
    data.cell = [&](int row, int col) -> QVariant {
        // The extra last row shows only the count of unlisted problems, in the problem column; its
        // other cells are empty.
        if (row >= r.problems.size())
            return col == 2 ? QVariant(QStringLiteral("另有 %1 个问题未列出").arg(r.problemsLeftOut)) : QVariant();
        const ImportProblem &p = r.problems.at(row);
        switch (col) {
        case 0:
            return p.row;
        case 1:
            return p.column;
        case 2:
            return p.reason;
        default:
            // The fourth column says "照样导入" for a warning (the row was imported anyway) and "跳过"
            // otherwise.
            return p.warning ? QStringLiteral("照样导入") : QStringLiteral("跳过");
        }
    };
    return WriteSheetXlsx(data, xlsx, why);
}

namespace {

// Owns a libxlsxwriter workbook. encodeName gives the path in the file system's encoding. The
// destructor closes a workbook that is still open, which writes it out, so an early return still
// leaves a file holding what was added so far.
struct Book {
    explicit Book(const QString &path) : name(QFile::encodeName(path)) { wb = workbook_new(name.constData()); }
    ~Book()
    {
        if (wb)
            workbook_close(wb);
    }
    QByteArray name;
    lxw_workbook *wb = nullptr;
};

void put(lxw_worksheet *ws, int row, int col, const QString &text, lxw_format *f)
{
    // libxlsxwriter takes UTF-8 text; the temporary array lives until the call returns.
    worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), f);
}

// The lists a column's cells may name: (title, select of code and name).
QList<QPair<QString, QString>> listsOf(ImportKind kind)
{
    // A list's title must equal a Lookup field's title (for example, "商品类别" is typeno's) for
    // WriteTemplate to use its first row as that field's example. Opening stock has no lists, so
    // its template has no second sheet.
    switch (kind) {
    case ImportKind::Goods:
        return {{QStringLiteral("商品类别"), QStringLiteral("select typeno, typename from goodstype order by typeno")},
                {QStringLiteral("品牌"), QStringLiteral("select brandno, brandname from brand order by brandno")}};
    case ImportKind::Members:
        return {
            {QStringLiteral("会员类别"), QStringLiteral("select typeno, typename from membertype order by typeno")}};
    case ImportKind::Vendors:
        return {
            {QStringLiteral("厂商类别"), QStringLiteral("select typeno, typename from sellertype order by typeno")}};
    case ImportKind::Opening:
        break;
    }
    return {};
}

} // namespace

bool WriteTemplate(ImportKind kind, const QString &xlsx, QString *why)
{
    const auto &fields = ImportColumns::Fields(kind);
    const auto lists = listsOf(kind);
    // The example names the first category, brand or type that exists.
    QHash<QString, QString> firstOf;
    // The database is read before the file is created, so a failure here leaves no file behind.
    try {
        for (const auto &l : lists) {
            SqlQuery q(l.second);
            q.exec();
            if (q.next())
                firstOf.insert(l.first, q.toString(1));
        }
    } catch (const DbError &e) {
        if (why)
            *why = e.message();
        return false;
    }
    Book book(xlsx);
    if (!book.wb) {
        if (why)
            *why = QStringLiteral("无法创建文件 %1").arg(xlsx);
        return false;
    }
    // Titles are bold, and required titles are bold and blue. The "@" number format makes a cell
    // text in the spreadsheet.
    lxw_format *title = workbook_add_format(book.wb);
    format_set_bold(title);
    lxw_format *required = workbook_add_format(book.wb);
    format_set_bold(required);
    format_set_font_color(required, LXW_COLOR_BLUE);
    lxw_format *textCell = workbook_add_format(book.wb);
    format_set_num_format(textCell, "@");
    lxw_worksheet *ws = workbook_add_worksheet(book.wb, ImportColumns::KindName(kind).toUtf8().constData());
    for (int c = 0; c < fields.size(); ++c) {
        const ImportField &f = fields.at(c);
        // Text and Lookup columns are formatted as text. A width over 30, or 0 (no limit), gives a
        // column 16 wide and any other width gives 14. So spname (60) and inprice (0) get 16, and
        // spno (20) gets 14.
        const bool isText = f.type == ImportField::Text || f.type == ImportField::Lookup;
        // Codes and barcodes as text, so a long number keeps every digit.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), f.width > 30 || f.width == 0 ? 16 : 14,
                             isText ? textCell : nullptr);
        put(ws, 0, c, f.title, f.required ? required : title);
        QString example = f.example;
        // A Lookup example is the first name its list returned, or empty when that table has no
        // rows. An empty example leaves the second row's cell blank.
        if (f.type == ImportField::Lookup)
            example = firstOf.value(f.title);
        if (example.isEmpty())
            continue;
        // Text, Lookup and Date examples are written as text, so "1990-05-01" stays as typed.
        // Number and Price examples are written as numbers, with "2.10" becoming 2.1.
        if (isText || f.type == ImportField::Date)
            put(ws, 1, c, example, textCell);
        else
            worksheet_write_number(ws, 1, lxw_col_t(c), example.toDouble(), nullptr);
    }
    // Freezes the title row so it stays in view.
    worksheet_freeze_panes(ws, 1, 0);

    // The second sheet: what the category, brand and type columns may name.
    if (!lists.isEmpty()) {
        lxw_worksheet *ref = workbook_add_worksheet(book.wb, "可选值");
        int col = 0;
        try {
            for (const auto &l : lists) {
                put(ref, 0, col, l.first + QStringLiteral("编码"), title);
                put(ref, 0, col + 1, l.first + QStringLiteral("名称"), title);
                worksheet_set_column(ref, lxw_col_t(col), lxw_col_t(col + 1), 16, textCell);
                SqlQuery q(l.second);
                int row = 1;
                for (q.exec(); q.next(); ++row) {
                    put(ref, row, col, q.toString(0), textCell);
                    put(ref, row, col + 1, q.toString(1), textCell);
                }
                // Each list takes a code column and a name column, and the step of 3 leaves one
                // blank column between lists. For goods, categories fill A–B and brands fill D–E.
                col += 3;
            }
        } catch (const DbError &e) {
            // Returning here leaves the workbook open; Book's destructor then writes the partial
            // file.
            if (why)
                *why = e.message();
            return false;
        }
    }
    const lxw_error e = workbook_close(book.wb);
    // Clearing wb keeps Book's destructor from closing the workbook a second time.
    book.wb = nullptr;
    if (e != LXW_NO_ERROR) {
        if (why)
            *why = QStringLiteral("无法写入文件 %1").arg(xlsx);
        return false;
    }
    return true;
}

} // namespace Import

namespace Import {

// Exports the catalogue under the goods fields' titles, which FieldOfTitle matches when such a
// file is read back.
bool ExportGoods(const QString &xlsx, QString *why, int *rows)
{
    // The catalogue's columns and titles; a category and a brand by their names, as the list shows them.
    static const char *const sources[] = {"spno",    "spname",   "spmodal",   "spdw",    "hlpcode",
                                          "barcode", "typename", "brandname", "inprice", "xsprice",
                                          "lsprice", "vipprice", "score",     "mm"};
    // sources runs parallel to the goods fields by index, 14 entries each. typename and brandname
    // stand where the fields have typeno and brandno.
    const auto &fields = ImportColumns::Fields(ImportKind::Goods);
    QList<QVariantList> values;
    // Every row is read into memory before any file is written, so a database failure writes
    // nothing.
    try {
        SqlQuery q(GoodsData::SelectSql() + QStringLiteral(" order by g.spno"));
        for (q.exec(); q.next();) {
            QVariantList v;
            for (int c = 0; c < fields.size(); ++c) {
                const QString src = QString::fromLatin1(sources[c]);
                // Price and Number columns are read as numbers (an empty value reads as 0); the
                // rest are read as text.
                if (fields.at(c).type == ImportField::Price || fields.at(c).type == ImportField::Number)
                    v << q.toDouble(src);
                else
                    v << q.toString(src);
            }
            values << v;
        }
    } catch (const DbError &e) {
        if (why)
            *why = e.message();
        return false;
    }
    SheetData data;
    for (const ImportField &f : fields) {
        const bool num = f.type == ImportField::Price || f.type == ImportField::Number;
        // Price columns show two decimals; Number columns are numeric with no format.
        data.columns.append(
            {f.title, QString(), 100, num, f.type == ImportField::Price ? QStringLiteral("0.00") : QString()});
    }
    data.rows = int(values.size());
    data.cell = [&](int row, int col) { return values.at(row).at(col); };
    // The count is set before writing, so it is filled in even when WriteSheetXlsx then fails.
    if (rows)
        *rows = data.rows;
    return WriteSheetXlsx(data, xlsx, why);
}

} // namespace Import
