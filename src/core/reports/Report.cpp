/*
 * Works out a report's cells, sums and footers, and writes the report out as comma-separated text
 * or as a spreadsheet. Both writers read rows through ReportRows, which walks either the rows the
 * report holds or a query over a paged report's statement, one row at a time, and adds up the
 * footer sums as it goes. writeCsv builds text in a buffer and passes it to a callback in pieces.
 * Csv joins those pieces in memory, while WriteCsv streams them into a QSaveFile that is committed
 * only when every write succeeded. WriteXlsx gives the sheet writer callbacks that pull each row
 * when it is needed, so footer values are asked for only after the last row.
 */
#include "Report.h"

#include "Dialect.h"
#include "DisplayFormat.h"
#include "MyFun.h"
#include "Sql.h"
#include "XlsxSheet.h"

#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

// A linear search by field name: on duplicate fields the first one wins, and an absent field gives
// -1, which value() turns into an empty value and sum() into 0.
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

// Follows column order: a numeric column becomes Float and every other column Text.
QList<RecordField> Report::recordFields() const
{
    QList<RecordField> f;
    for (const ReportColumn &c : columns)
        f.append({c.field, c.numeric ? FieldType::Float : FieldType::Text});
    return f;
}

// An unknown field gives an invalid QVariant, and so does a row shorter than the columns, because
// QList::value returns a default value for an index out of range.
QVariant Report::value(int row, const QString &field) const
{
    const int i = indexOf(field);
    return i < 0 ? QVariant() : rows.at(row).value(i);
}

double Report::number(int row, const QString &field) const
{
    return MyFun::VarToFloatDef(value(row, field));
}

// Sums only the rows the report holds. A paged report holds none, so this gives 0 for it; its
// footer sums come from ReportRows instead.
double Report::sum(const QString &field) const
{
    const int i = indexOf(field);
    double s = 0;
    if (i >= 0)
        for (const QVariantList &r : rows)
            s += MyFun::VarToFloatDef(r.value(i));
    return s;
}

// Here col is an index into columns, not a field name; the row's value at that index is formatted
// with the column's numeric flag and format.
QString Report::text(int row, int col) const
{
    const ReportColumn &c = columns.at(col);
    return DisplayFormat::Cell(rows.at(row).value(col), c.numeric, c.format);
}

// Gives the fixed text, the column's sum in its own format, or the number of held rows; a NoFooter
// column gives an empty string.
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

// Returns true as soon as one column has a footer, so the writers add a footer row for the whole
// line even when only one column fills it.
bool Report::hasFooter() const
{
    for (const ReportColumn &c : columns)
        if (c.footer != ReportColumn::NoFooter)
            return true;
    return false;
}

namespace ReportText {

// Both dates are written as yyyy-MM-dd; an invalid QDate gives an empty string, which leaves that
// side of the line blank.
QString DateLine(const QDate &sdt, const QDate &edt)
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("日期：") + sdt.toString(fmt) + QStringLiteral(" 至 ") + edt.toString(fmt);
}

// Quotes a cell only when it holds a comma, a double quote or a newline, and doubles each inner
// quote, so a"b becomes "a""b".
static QString csvCell(const QString &t)
{
    if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')))
        return t;
    QString q = t;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {

// The rows of a report one after the other: those it holds, or those of its statement (a long
// list asked for in pages), read once and never all held. Sums the footer's columns on the way.
class ReportRows {
public:
    // The statement is wrapped as the derived table v so the key columns can be ordered as
    // v.<key>; keys djdate and pid give order by v.djdate, v.pid. Each report column is then
    // matched by field name to its position in the query's record, with -1 when the statement has
    // no such column.
    explicit ReportRows(const Report &r) : m_r(r), m_sums(r.columns.size(), 0.0)
    {
        if (!r.isPaged())
            return;
        QStringList order;
        for (const QString &k : r.paged.keyOrder)
            order << QStringLiteral("v.") + k;
        m_q = OpenList(
            QStringLiteral("select * from (%1) v").arg(r.paged.select) +
                (order.isEmpty() ? QString() : QStringLiteral(" order by ") + order.join(QStringLiteral(", "))),
            r.paged.params);
        const QSqlRecord rec = m_q.record();
        for (const ReportColumn &c : r.columns)
            m_source << rec.indexOf(c.field);
        m_own.resize(r.columns.size());
    }
    bool next()
    {
        // A paged row is copied into m_own each time. m_row therefore always points at the same
        // buffer, and only the current row is held.
        if (m_r.isPaged()) {
            if (!m_q.next())
                return false;
            for (int i = 0; i < m_source.size(); ++i)
                m_own[i] = m_source[i] < 0 ? QVariant() : Dialect::readValue(m_q.value(m_source[i]));
            m_row = &m_own;
        } else {
            // For held rows m_count is both the index of the next row and the number of rows read
            // so far.
            if (m_count >= m_r.rows.size())
                return false;
            m_row = &m_r.rows.at(m_count);
        }
        ++m_count;
        // Sums build up while rows are read, so footerValue is complete only after next() has
        // returned false.
        for (int i = 0; i < m_r.columns.size(); ++i)
            if (m_r.columns.at(i).footer == ReportColumn::Sum)
                m_sums[i] += MyFun::VarToFloatDef(m_row->value(i));
        return true;
    }
    // Meaningful only after next() has returned true, since m_row is null before the first row.
    QVariant value(int c) const { return m_row->value(c); }
    qsizetype count() const { return m_count; }
    QString text(int c) const
    {
        const ReportColumn &col = m_r.columns.at(c);
        return DisplayFormat::Cell(value(c), col.numeric, col.format);
    }
    // After the last row: a number for sums and counts, the text of a text footer.
    QVariant footerValue(int c) const
    {
        const ReportColumn &col = m_r.columns.at(c);
        if (col.footer == ReportColumn::Sum)
            return m_sums.at(c);
        if (col.footer == ReportColumn::Count)
            return double(m_count);
        return col.footer == ReportColumn::Text ? QVariant(col.footerText) : QVariant();
    }

private:
    const Report &m_r;
    QSqlQuery m_q;
    // The query column for each report column; it is filled only for a paged report.
    QList<int> m_source;
    QVariantList m_own;
    // Points either into m_r.rows or at m_own; only next() sets it.
    const QVariantList *m_row = nullptr;
    qsizetype m_count = 0;
    QList<double> m_sums;
};

// The report as comma-separated lines, handed on in pieces of about a megabyte.
qsizetype writeCsv(const Report &r, const std::function<void(const QByteArray &)> &put)
{
    // Indices of the shown columns. Cell position i in a line runs over these, while c elsewhere
    // is the index into the report's columns.
    QList<int> shown;
    for (int c = 0; c < r.columns.size(); ++c)
        if (r.columns.at(c).shown)
            shown << c;
    QString out;
    // Puts a comma before every cell except the first of a line.
    auto cell = [&out](int i, const QString &text) {
        if (i)
            out += QLatin1Char(',');
        out += csvCell(text);
    };
    auto endLine = [&] {
        out += QLatin1String("\r\n");
        // The buffer is handed on only at the end of a line, once it passes 524,288 UTF-16 units,
        // so every piece ends with a whole line.
        if (out.size() > (1 << 19)) {
            put(out.toUtf8());
            out.clear();
        }
    };
    // Sent as its own piece before the title row, so it heads the output.
    put(QByteArray("\xEF\xBB\xBF"));
    for (int i = 0; i < shown.size(); ++i) {
        const ReportColumn &col = r.columns.at(shown.at(i));
        // A title under a band is written as band-title, so band 期初 over title 数量 gives 期初-数量.
        cell(i, col.band.isEmpty() ? col.title : col.band + QLatin1Char('-') + col.title);
    }
    endLine();
    // Numbers without thousands separators, so that a spreadsheet reads them as numbers; codes
    // made of digits as text formulas, so that it keeps their leading zeros and every digit of
    // a barcode.
    QList<DisplayFormat::NumberShape> shapes;
    for (const ReportColumn &col : r.columns)
        shapes << DisplayFormat::Shape(QString(col.format).remove(QLatin1Char(',')));
    auto digitsOnly = [](const QString &t) {
        if (t.isEmpty())
            return false;
        for (const QChar ch : t)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
        return true;
    };
    ReportRows rows(r);
    while (rows.next()) {
        for (int i = 0; i < shown.size(); ++i) {
            const int c = shown.at(i);
            if (r.columns.at(c).numeric) {
                const QVariant v = rows.value(c);
                if (i)
                    out += QLatin1Char(',');
                if (!v.isNull() && v.isValid())
                    out += DisplayFormat::Number(v.toDouble(), shapes.at(c));
                continue;
            }
            const QString text = rows.text(c);
            // A digits-only text such as 00123 is written as ="00123"; any other text is quoted
            // only as csvCell requires.
            cell(i, digitsOnly(text) ? QStringLiteral("=\"") + text + QLatin1Char('"') : text);
        }
        endLine();
    }
    // Sums and counts come from ReportRows as doubles and get the number shape. Text footers and
    // empty footers go through toString, so a NoFooter column stays empty.
    if (r.hasFooter()) {
        for (int i = 0; i < shown.size(); ++i) {
            const int c = shown.at(i);
            const QVariant v = rows.footerValue(c);
            cell(i, v.typeId() == QMetaType::Double ? DisplayFormat::Number(v.toDouble(), shapes.at(c)) : v.toString());
        }
        endLine();
    }
    put(out.toUtf8());
    // The number of data rows, without the title row or the footer row.
    return rows.count();
}

} // namespace

QByteArray Csv(const Report &r)
{
    QByteArray all;
    writeCsv(r, [&all](const QByteArray &piece) { all += piece; });
    return all;
}

bool WriteCsv(const Report &r, const QString &path, QString *why, qsizetype *rows)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves an existing file at path as it was.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    qsizetype written = 0;
    if (ok)
        written = writeCsv(r, [&](const QByteArray &piece) { ok = ok && f.write(piece) == piece.size(); });
    // The count is passed back even when writing failed.
    if (rows)
        *rows = written;
    // A failed open, a failed write and a failed commit all give the same message naming the path.
    if (!ok || !f.commit()) {
        if (why)
            *why = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}

bool WriteXlsx(const Report &r, const QString &path, QString *why, qsizetype *written)
{
    SheetData data;
    QList<int> cols;
    // Only shown columns go to the sheet; cols maps sheet column k back to its report column.
    for (int c = 0; c < r.columns.size(); ++c) {
        const ReportColumn &rc = r.columns.at(c);
        if (!rc.shown)
            continue;
        data.columns.append({rc.title, rc.band, rc.width, rc.numeric, rc.format});
        cols.append(c);
    }
    ReportRows rows(r);
    // The row index from the sheet writer is ignored: each call moves ReportRows forward, so rows
    // must be asked for in order and cells read only from the current row.
    data.hasRow = [&rows](int) { return rows.next(); };
    data.cell = [&](int, int k) {
        // Numeric cells pass their raw value so the sheet can store a number; other cells pass
        // their display text.
        return r.columns.at(cols[k]).numeric ? rows.value(cols[k]) : QVariant(rows.text(cols[k]));
    };
    data.footer = r.hasFooter();
    // Valid once hasRow has returned false, when ReportRows' sums and count are complete.
    data.footerValue = [&](int k) { return rows.footerValue(cols[k]); };
    data.footerFormat = [&](int k) { return r.columns.at(cols[k]).format; };
    const bool ok = WriteSheetXlsx(data, path, why);
    if (written)
        *written = rows.count();
    return ok;
}

} // namespace ReportText
