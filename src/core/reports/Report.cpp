#include "Report.h"

#include "DisplayFormat.h"
#include "MyFun.h"
#include "XlsxSheet.h"

#include <functional>

int Report::indexOf(const QString &field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).field == field)
            return i;
    return -1;
}

QStringList Report::fields() const
{
    QStringList f;
    for (const ReportColumn &c : columns)
        f << c.field;
    return f;
}

QVariant Report::value(int row, const QString &field) const
{
    const int i = indexOf(field);
    return i < 0 ? QVariant() : rows.at(row).value(i);
}

double Report::number(int row, const QString &field) const
{
    return MyFun::VarToFloatDef(value(row, field));
}

double Report::sum(const QString &field) const
{
    const int i = indexOf(field);
    double s = 0;
    if (i >= 0)
        for (const QVariantList &r : rows)
            s += MyFun::VarToFloatDef(r.value(i));
    return s;
}

QString Report::text(int row, int col) const
{
    const ReportColumn &c = columns.at(col);
    return DisplayFormat::Cell(rows.at(row).value(col), c.numeric, c.format);
}

QString Report::footer(int col) const
{
    const ReportColumn &c = columns.at(col);
    if (c.footer == ReportColumn::Text)
        return c.footerText;
    if (c.footer == ReportColumn::Sum)
        return DisplayFormat::Number(sum(c.field), c.format);
    if (c.footer == ReportColumn::Count)
        return QString::number(rows.size());
    return QString();
}

bool Report::hasFooter() const
{
    for (const ReportColumn &c : columns)
        if (c.footer != ReportColumn::NoFooter)
            return true;
    return false;
}

namespace ReportText {

QString DateLine(const QDate &sdt, const QDate &edt)
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("日期：") + sdt.toString(fmt) + QStringLiteral(" 至 ") + edt.toString(fmt);
}

static QString csvCell(const QString &t)
{
    if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')))
        return t;
    QString q = t;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QByteArray Csv(const Report &r)
{
    QList<int> shown;
    for (int c = 0; c < r.columns.size(); ++c)
        if (r.columns.at(c).shown)
            shown << c;
    QString out;
    auto line = [&](const std::function<QString(int)> &cell) {
        for (int i = 0; i < shown.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            out += csvCell(cell(shown.at(i)));
        }
        out += QLatin1String("\r\n");
    };
    line([&](int c) {
        const ReportColumn &col = r.columns.at(c);
        return col.band.isEmpty() ? col.title : col.band + QLatin1Char('-') + col.title;
    });
    // Numbers without thousands separators, so that a spreadsheet reads them as numbers; codes
    // made of digits as text formulas, so that it keeps their leading zeros and every digit of
    // a barcode.
    QStringList plain;
    for (const ReportColumn &col : r.columns)
        plain << QString(col.format).remove(QLatin1Char(','));
    auto digitsOnly = [](const QString &t) {
        if (t.isEmpty())
            return false;
        for (const QChar ch : t)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
        return true;
    };
    for (int row = 0; row < r.rows.size(); ++row)
        line([&](int c) {
            const ReportColumn &col = r.columns.at(c);
            if (col.numeric)
                return DisplayFormat::Cell(r.rows.at(row).value(c), true, plain.at(c));
            const QString text = r.text(row, c);
            return digitsOnly(text) ? QStringLiteral("=\"") + text + QLatin1Char('"') : text;
        });
    if (r.hasFooter())
        line([&](int c) {
            const ReportColumn &col = r.columns.at(c);
            return col.footer == ReportColumn::Sum ? DisplayFormat::Number(r.sum(col.field), plain.at(c))
                                                   : r.footer(c);
        });
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

bool WriteXlsx(const Report &r, const QString &path, QString *why)
{
    SheetData data;
    QList<int> cols;
    for (int c = 0; c < r.columns.size(); ++c) {
        const ReportColumn &rc = r.columns.at(c);
        if (!rc.shown)
            continue;
        data.columns.append({rc.title, rc.band, rc.width, rc.numeric, rc.format});
        cols.append(c);
    }
    data.rows = int(r.rows.size());
    data.cell = [&](int row, int k) {
        return r.columns.at(cols[k]).numeric ? r.rows.at(row).value(cols[k]) : QVariant(r.text(row, cols[k]));
    };
    data.footer = r.hasFooter();
    data.footerValue = [&](int k) -> QVariant {
        const ReportColumn &rc = r.columns.at(cols[k]);
        if (rc.footer == ReportColumn::Sum)
            return r.sum(rc.field);
        if (rc.footer == ReportColumn::Count)
            return double(r.rows.size());
        return rc.footer == ReportColumn::Text ? QVariant(rc.footerText) : QVariant();
    };
    data.footerFormat = [&](int k) { return r.columns.at(cols[k]).format; };
    return WriteSheetXlsx(data, path, why);
}

} // namespace ReportText
