/*
 * Drives one import of a file. run() takes a transaction and a larger page cache for a real
 * import, then hands the file to SheetReader, which calls loadStored while it reads and calls
 * onRow for each row. onRow passes rows to findTitles until a title row is found, calls prepare
 * once on the first data row, and then queues rows in batches. drain reads the stored rows of a
 * batch and checks each row through dataRow, counting refused rows as skipped and asking the
 * progress callback whether to go on. The cell helpers turn cells into text, numbers, dates and
 * codes and record each problem, and a problem that is not a warning marks the current row
 * refused. The case-folding hash and equality that NoCase and CodeIndex rely on are also defined
 * here.
 */
#include "ImportRun.h"

#include "BrandData.h"
#include "CategoryData.h"
#include "ChangeNotice.h"
#include "Dialect.h"
#include "ImportJob.h"
#include "MemberTypeData.h"
#include "MyFun.h"
#include "Sql.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <cmath>
#include <optional>

namespace {
constexpr int PreviewRows = 20;
// Problems beyond this count are not listed. They are only counted in problemsLeftOut.
constexpr int ListedProblems = 10000;
// The progress callback is asked once for every 250 rows checked.
constexpr int ProgressEvery = 250;
// onRow drains the queue as soon as it holds this many rows.
constexpr int WaitingRows = 256;

// A file's page cache made larger for an import's one transaction (its goods and their indexes
// change many pages, which would otherwise go out to the log and be read back), then put back.
class LargerCache {
public:
    LargerCache()
    {
        // PostgreSQL is left as it is. For SQLite the old cache size is read first so the
        // destructor can put it back.
        if (Dialect::isPostgres())
            return;
        m_was = SqlQuery::scalar(QStringLiteral("pragma cache_size")).toLongLong();
        // A negative SQLite cache_size is in KiB, so -32768 means 32768 KiB.
        SqlQuery::runUnprepared(QStringLiteral("pragma cache_size=-32768")); // 32 MB
        m_set = true;
    }
    ~LargerCache()
    {
        // A DbError is swallowed here because a destructor that throws while an exception is
        // already unwinding would end the program.
        if (m_set)
            try {
                SqlQuery::runUnprepared(QStringLiteral("pragma cache_size=%1").arg(m_was));
            } catch (const DbError &) {
                // a connection gone: its cache with it
            }
    }

private:
    qint64 m_was = 0;
    bool m_set = false;
};

// The tables an import of `kind` writes: its rows and the categories, brands or member types
// it adds on the way.
QStringList changedTables(ImportKind kind)
{
    // Opening stock falls out of the switch and writes only bala.
    switch (kind) {
    case ImportKind::Goods:
        return {QStringLiteral("goods"), QStringLiteral("goodstype"), QStringLiteral("brand")};
    case ImportKind::Members:
        return {QStringLiteral("member"), QStringLiteral("membertype")};
    case ImportKind::Vendors:
        return {QStringLiteral("seller"), QStringLiteral("sellertype")};
    case ImportKind::Opening:
        break;
    }
    return {QStringLiteral("bala")};
}

// Case folding without a look-up in Unicode's tables for the letters and digits of the Latin
// alphabet (most codes and barcodes are nothing else) and for Chinese characters (most names).
inline char16_t folded(QChar c) noexcept
{
    const char16_t u = c.unicode();
    // ASCII folds only A to Z, so 'Q' becomes 'q' and digits and signs stay as they are.
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    // The range 0x3400 to 0x9fff is returned unchanged.
    if (u >= 0x3400 && u < 0xa000) // Chinese characters have no letter case
        return u;
    // Any other character goes through Qt's full case folding, one UTF-16 unit at a time.
    return c.toCaseFolded().unicode();
}
} // namespace

size_t FoldedHash(QStringView text, size_t seed) noexcept
{
    // The text folded into a buffer on the stack (codes and names are short), then Qt's hash.
    const QStringView t = text.trimmed();
    // Up to 64 units fit on the stack, and longer texts use the heap.
    QVarLengthArray<char16_t, 64> buffer(t.size());
    for (qsizetype i = 0; i < t.size(); ++i)
        buffer[i] = folded(t[i]);
    // The hash is taken over the trimmed and folded units, so " AB" and "ab" hash alike, which
    // matches SameFolded.
    return qHash(QStringView(buffer.constData(), buffer.size()), seed);
}

bool SameFolded(QStringView a, QStringView b) noexcept
{
    const QStringView x = a.trimmed(), y = b.trimmed();
    // The lengths can be compared first because folding maps one unit to one unit.
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && folded(x[i]) != folded(y[i]))
            return false;
    return true;
}

namespace {
quint64 codeDigest(QStringView text)
{
    // The seed differs from ImportJob::digest's, so the two digests of one text are not the same
    // number.
    return quint64(FoldedHash(text, 0x2545f4914f6cdd1dULL));
}
} // namespace

void CodeIndex::reserve(qsizetype n)
{
    m_at.reserve(n);
    m_texts.reserve(n);
    m_codes.reserve(n);
}

void CodeIndex::insertFirst(const QString &text, const QString &code)
{
    // operator[] inserts 0 for a new digest. 0 means unused, because positions are stored plus
    // one.
    qsizetype &at = m_at[codeDigest(text)];
    // A text is already present when it equals the digest's first holder or has been kept aside,
    // and the first holder then stays.
    if (at > 0 && (SameFolded(m_texts.at(at - 1), text) || m_aside.contains({text})))
        return;
    m_texts.append(text);
    m_codes.append(code);
    // The first text with a digest goes into m_at. A different text with the same digest goes into
    // m_aside at its plain index. For example, if "A1" and "Z9" share a digest, "A1" gets m_at = 1
    // and "Z9" gets m_aside = 1.
    if (at == 0)
        at = m_texts.size();
    else
        m_aside.insert({text}, m_texts.size() - 1);
}

qsizetype CodeIndex::find(QStringView text) const
{
    const auto it = m_at.constFind(codeDigest(text));
    if (it == m_at.cend())
        return -1;
    // The result is a 0-based index into m_texts and m_codes.
    if (SameFolded(m_texts.at(*it - 1), text))
        return *it - 1;
    // The aside map is searched only when it holds something, which avoids making a QString on
    // most look-ups.
    return m_aside.isEmpty() ? -1 : m_aside.value({text.toString()}, -1);
}

QString ImportResult::summary() const
{
    return QStringLiteral("新增 %1 条，更新 %2 条，跳过 %3 条").arg(added).arg(updated).arg(skipped);
}

// ---- the run ----------------------------------------------------------------------------

ImportResult ImportJob::run(bool titlesOnly)
{
    m_titlesOnly = titlesOnly;
    m_r.mapping = m_o.mapping;
    // Both optionals are made only for a real import, not for reading titles or a dry run. Being
    // destroyed in reverse order, the transaction ends before the cache size is put back.
    std::optional<LargerCache> cache;
    std::optional<Transaction> t;
    try {
        if (!titlesOnly && !m_o.dryRun) {
            cache.emplace();
            t.emplace();
        }
        const QString suffix = QFileInfo(m_path).suffix().toLower();
        // For csv and txt files, numbers saved as text draw no warning in number().
        m_textFile = suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
        // The file is read on a thread of its own while its rows are checked and stored here.
        const SheetRowHandler onEach = [this](int n, const QList<SheetCell> &c) { return onRow(n, c); };
        // ReadAhead calls loadStored while it reads, and titles alone are read with plain Read.
        const SheetReadResult read = titlesOnly ? SheetReader::Read(m_path, onEach)
                                                : SheetReader::ReadAhead(m_path, onEach, {}, [this] { loadStored(); });
        if (!read.ok) {
            m_r.error = read.error;
            return m_r;
        }
        // The last batch is often smaller than WaitingRows and is drained here. It is skipped
        // after a cancel or a fatal error.
        if (!m_cancelled && m_fatal.isEmpty())
            drain(); // the last rows read
        if (m_cancelled) {
            m_r.cancelled = true;
            m_r.error = QStringLiteral("已取消导入，没有保存任何数据");
            return m_r;
        }
        if (!m_fatal.isEmpty()) {
            m_r.error = m_fatal;
            return m_r;
        }
        if (m_r.titleRow == 0) {
            // The empty-sheet message is shown only when no row was seen at all. Otherwise the
            // first template title is given as an example.
            m_r.error = m_r.titles.isEmpty() && m_row == 0
                            ? QStringLiteral("工作表是空的，没有可导入的行")
                            : QStringLiteral("找不到标题行：第一行应是列标题，如“%1”（可先生成模板）")
                                  .arg(ImportColumns::Fields(m_o.kind).first().title);
            return m_r;
        }
        // A title cell merged over several columns leaves the others without titles.
        for (const SheetMerge &m : read.merges)
            if (m.row1 <= m_r.titleRow - 1 && m.row2 >= m_r.titleRow - 1 && m.col2 > m.col1) {
                m_r.error = QStringLiteral("标题行有合并单元格 %1%2:%3%4，请取消合并、每列一个标题后再导入")
                                .arg(SheetReader::ColumnName(m.col1))
                                .arg(m.row1 + 1)
                                .arg(SheetReader::ColumnName(m.col2))
                                .arg(m.row2 + 1);
                return m_r;
            }
        if (titlesOnly) {
            m_r.ok = true;
            return m_r;
        }
        // A file that has titles but no data rows is an error and not an empty success.
        if (m_r.rows == 0) {
            m_r.error = QStringLiteral("只有标题行，没有可导入的数据");
            return m_r;
        }
        // Each writer that exists is finished before the commit; in a dry run only the goods
        // writer exists.
        if (m_goodsWriter)
            m_goodsWriter->finish();
        if (m_memberWriter)
            m_memberWriter->finish();
        if (m_vendorWriter)
            m_vendorWriter->finish();
        if (m_openingWriter)
            m_openingWriter->finish();
        // Only a real import has a transaction. The change notice goes out only after the commit
        // has succeeded.
        if (t) {
            t->commit();
            ChangeNotice::Send(changedTables(m_o.kind));
        }
        m_r.ok = true;
    } catch (const DbError &e) {
        // A DbError from any step ends up here, including the reading, the writers, opening-stock
        // checks and new categories.
        m_r.ok = false;
        m_r.error = QStringLiteral("导入失败(%1)，没有保存任何数据").arg(e.message());
    }
    return m_r;
}

bool ImportJob::onRow(int rowNumber, const QList<SheetCell> &cells)
{
    // Returning false makes the reader stop, which is how ten rows without titles end the read.
    if (m_r.titleRow == 0)
        return findTitles(rowNumber, cells);
    // When reading titles only, reading stops at the first row after the title row.
    if (m_titlesOnly)
        return false;
    ++m_r.rows;
    // prepare waits for the first data row because it needs m_columnOfField, which is set from the
    // title row.
    if (!m_prepared) {
        prepare();
        m_prepared = true;
        if (!m_fatal.isEmpty())
            return false;
    }
    m_waiting.append({rowNumber, cells});
    // When the batch is full, drain's result is returned, so a cancel also stops the reader.
    return m_waiting.size() < WaitingRows || drain();
}

bool ImportJob::drain()
{
    if (m_waiting.isEmpty())
        return true;
    // fetchStored reads m_waiting, so it has to run before the list is taken.
    fetchStored();
    const QList<WaitingRow> rows = std::exchange(m_waiting, {});
    for (const WaitingRow &w : rows) {
        m_row = w.number;
        m_cells = &w.cells;
        // m_refused is reset for each row, and problem() sets it when it records a refusal.
        m_refused = false;
        dataRow();
        if (m_refused)
            ++m_r.skipped;
        ++m_checked;
        // Progress is reported only when importing, once every 250 checked rows, and a false from
        // the callback cancels the run.
        if (!m_o.dryRun && m_o.progress && m_checked % ProgressEvery == 0 && !m_o.progress(m_checked, m_o.total)) {
            m_cancelled = true;
            m_cells = nullptr;
            return false;
        }
    }
    m_cells = nullptr;
    return true;
}

// The title row is the first row (of the first ten) naming at least two fields; a banner
// above it is passed over.
bool ImportJob::findTitles(int rowNumber, const QList<SheetCell> &cells)
{
    m_row = rowNumber;
    QStringList titles;
    for (const SheetCell &c : cells)
        titles << c.text.trimmed();
    // A mapping the user gave is used as it is. Otherwise one is suggested from the titles.
    const QList<int> m = m_o.mapping.isEmpty() ? ImportColumns::SuggestMapping(m_o.kind, titles) : m_o.mapping;
    int named = 0;
    for (int f : m)
        named += f >= 0 ? 1 : 0;
    // A user's mapping needs only one named column for its row to count as the title row.
    if (named >= 2 || (!m_o.mapping.isEmpty() && named >= 1)) {
        m_r.titleRow = rowNumber;
        m_r.titles = titles;
        m_r.mapping = m;
        const auto &fields = ImportColumns::Fields(m_o.kind);
        m_columnOfField = QList<int>(fields.size(), -1);
        // The first column mapped to a field wins, and mapping entries outside the field list are
        // ignored.
        for (int c = 0; c < m.size() && c < titles.size(); ++c)
            if (m.at(c) >= 0 && m.at(c) < fields.size() && m_columnOfField[m.at(c)] < 0)
                m_columnOfField[m.at(c)] = c;
        return true;
    }
    if (m_r.titles.isEmpty())
        m_r.titles = titles; // for the message when no row fits
    // Returns false on the tenth row without titles, which ends the reading.
    return ++m_seenRowsBeforeTitles < 10;
}

void ImportJob::prepare()
{
    // The key column must be there; the others may be left out (an update of prices only).
    const auto &fs = ImportColumns::Fields(m_o.kind);
    // Keying by barcode counts only when this kind has a barcode field.
    const bool byBarcode = m_o.key == ImportKey::Barcode && field("barcode") >= 0;
    const int key = byBarcode ? field("barcode") : 0;
    // Opening stock needs either the code column (field 0) or the barcode column.
    if (m_o.kind == ImportKind::Opening && m_columnOfField[0] < 0 && m_columnOfField[field("barcode")] < 0) {
        m_fatal = QStringLiteral("文件中没有“商品编码”或“商品条码”列");
        return;
    }
    if (m_o.kind != ImportKind::Opening && m_columnOfField[key] < 0) {
        m_fatal = QStringLiteral("文件中没有“%1”列").arg(fs.at(key).title);
        return;
    }
    switch (m_o.kind) {
    case ImportKind::Goods:
        prepareGoods();
        break;
    case ImportKind::Members:
        prepareMembers();
        break;
    case ImportKind::Vendors:
        prepareVendors();
        break;
    case ImportKind::Opening:
        prepareOpening();
        break;
    }
    // previewTitles gets one title per field, in the order of the field list.
    for (const ImportField &f : fs)
        m_r.previewTitles << f.title;
}

void ImportJob::loadStored()
{
    switch (m_o.kind) {
    case ImportKind::Goods:
        return loadStoredGoods();
    case ImportKind::Members:
        return loadStoredMembers();
    case ImportKind::Vendors:
        return loadStoredVendors();
    case ImportKind::Opening:
        return loadStoredOpening();
    }
}

void ImportJob::dataRow()
{
    switch (m_o.kind) {
    case ImportKind::Goods:
        return goodsRow();
    case ImportKind::Members:
        return membersRow();
    case ImportKind::Vendors:
        return vendorsRow();
    case ImportKind::Opening:
        return openingRow();
    }
}

// ---- cells ------------------------------------------------------------------------------

int ImportJob::field(const char *name) const
{
    // Asked for by the same few names for every row: each answer kept by the name's address.
    for (const auto &[known, at] : m_fieldOfName)
        if (known == name)
            return at;
    // A name not in the field list gives -1, and cell() returns null for it.
    const auto &fs = ImportColumns::Fields(m_o.kind);
    int at = -1;
    for (int i = 0; i < fs.size() && at < 0; ++i)
        if (fs.at(i).name == QLatin1String(name))
            at = i;
    // The cache is keyed by the pointer and not the text, so the same text at another address only
    // adds a second entry.
    m_fieldOfName.append({name, at});
    return at;
}

const SheetCell *ImportJob::cell(int field) const
{
    // There is no cell for an unknown field, an unmapped column or when no row is current.
    if (field < 0 || field >= m_columnOfField.size() || !m_cells)
        return nullptr;
    const int c = m_columnOfField.at(field);
    if (c < 0)
        return nullptr;
    static const SheetCell empty;
    // A row shorter than the mapped column gets a shared empty cell rather than null.
    return c < m_cells->size() ? &m_cells->at(c) : &empty;
}

QString ImportJob::columnTitle(int field) const
{
    const int c = field >= 0 && field < m_columnOfField.size() ? m_columnOfField.at(field) : -1;
    if (c >= 0 && c < m_r.titles.size() && !m_r.titles.at(c).isEmpty())
        return m_r.titles.at(c);
    return field >= 0 ? ImportColumns::Fields(m_o.kind).at(field).title : QString();
}

void ImportJob::problem(int field, const QString &reason, bool warning)
{
    if (!warning)
        m_refused = true;
    if (m_r.problems.size() >= ListedProblems) {
        ++m_r.problemsLeftOut;
        return;
    }
    m_r.problems.append({m_row, columnTitle(field), reason, warning});
}

bool ImportJob::text(int f, QString *out)
{
    out->clear();
    const SheetCell *c = cell(f);
    if (!c || c->isEmpty())
        return true;
    const ImportField &def = ImportColumns::Fields(m_o.kind).at(f);
    static const QRegularExpression scientific(QStringLiteral("^[0-9](\\.[0-9]+)?[eE]\\+[0-9]+$"));
    // Code fields refuse numbers of 15 or more digits and scientific-notation text such as
    // "6.90123E+12", since their digits are already lost.
    if (def.code &&
        ((c->kind == SheetCell::Number && std::fabs(c->number) >= 1e15) ||
         (c->kind == SheetCell::Text && c->text.contains(u'+') && scientific.match(c->text.trimmed()).hasMatch()))) {
        refuse(f, QStringLiteral("以数字保存，已丢失位数（%1）；请把这一列设为文本后重新输入")
                      .arg(c->kind == SheetCell::Number
                               ? QString::number(c->number, 'G', 6).replace(u'+', QStringLiteral("+"))
                               : c->text.trimmed()));
        return false;
    }
    *out = c->text.trimmed();
    // The width is counted in characters of the trimmed text.
    if (def.width > 0 && out->size() > def.width) {
        refuse(f, QStringLiteral("有 %1 个字，超过 %2 个字").arg(out->size()).arg(def.width));
        return false;
    }
    return true;
}

bool ImportJob::number(int f, double *out, bool *given)
{
    *given = false;
    const SheetCell *c = cell(f);
    if (!c || c->isEmpty())
        return true;
    const ImportField &def = ImportColumns::Fields(m_o.kind).at(f);
    double v = c->number;
    // Number cells are taken as they are, and only text cells are parsed.
    if (c->kind != SheetCell::Number) {
        QString t = c->text.trimmed();
        // Strips a leading ￥, ¥ or $, a trailing 元, commas of either width and all whitespace. For
        // example, "￥1,234.50" reads as 1234.5 with a warning.
        static const QRegularExpression signs(QStringLiteral("^[￥¥$]|元$|[,，\\s]"));
        const QString bare = QString(t).remove(signs);
        bool ok = false;
        v = bare.toDouble(&ok);
        if (!ok) {
            refuse(f, QStringLiteral("“%1”不是数字").arg(t));
            return false;
        }
        if (bare != t)
            problem(f, QStringLiteral("“%1”带有符号，按 %2 读入").arg(t, SheetReader::NumberText(v)), true);
        else if (!m_textFile)
            problem(f, QStringLiteral("数字“%1”是以文字保存的，按数字读入").arg(t), true);
    }
    // Only Price fields refuse negative values, so score or quantity may be below zero.
    if (def.type == ImportField::Price && v < 0) {
        refuse(f, QStringLiteral("价格不能小于 0（%1）").arg(SheetReader::NumberText(v)));
        return false;
    }
    *out = v;
    *given = true;
    return true;
}

bool ImportJob::date(int f, QString *out)
{
    out->clear();
    const SheetCell *c = cell(f);
    if (!c || c->isEmpty())
        return true;
    QDate d;
    // Date cells are taken from the first ten characters of their "yyyy-MM-dd" text.
    if (c->kind == SheetCell::Date)
        d = QDate::fromString(c->text.left(10), QStringLiteral("yyyy-MM-dd"));
    else if (c->kind == SheetCell::Number && c->number > 0 && c->number < 2958466)
        d = QDate(1899, 12, 30).addDays(qint64(c->number));
    else {
        QString t = c->text.trimmed();
        // "1990年5月1日" and "1990/5/1 08:00" both become "1990-5-1" before parsing, and any time
        // after a space is dropped.
        t.replace(u'/', u'-').replace(u'.', u'-').replace(u'年', u'-').replace(u'月', u'-').remove(u'日');
        d = QDate::fromString(t.section(u' ', 0, 0), QStringLiteral("yyyy-M-d"));
    }
    if (!d.isValid()) {
        refuse(f, QStringLiteral("“%1”不是日期（应如 1990-05-01）").arg(c->text.trimmed()));
        return false;
    }
    *out = d.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

void ImportJob::loadLookup(ImportLookup &l)
{
    QString sql;
    switch (l.kind) {
    case ImportLookup::GoodsType:
        sql = QStringLiteral("select typeno, typename from goodstype");
        l.what = QStringLiteral("商品类别");
        break;
    case ImportLookup::SellerType:
        sql = QStringLiteral("select typeno, typename from sellertype");
        l.what = QStringLiteral("厂商类别");
        break;
    case ImportLookup::Brand:
        sql = QStringLiteral("select brandno, brandname from brand");
        l.what = QStringLiteral("品牌");
        break;
    case ImportLookup::MemberType:
        sql = QStringLiteral("select typeno, typename from membertype");
        l.what = QStringLiteral("会员类别");
        break;
    }
    SqlQuery q(sql);
    for (q.exec(); q.next();) {
        const QString code = q.toString(0);
        // Each code maps to itself. A name shared by two codes keeps the first one read.
        l.byCode.insert({code}, code);
        InsertFirst(l.byName, {q.toString(1)}, code);
    }
}

// A name first, then a code; an unknown one is made when the user chose so.
bool ImportJob::lookup(int f, ImportLookup &l, QString *code)
{
    code->clear();
    QString t;
    if (!text(f, &t))
        return false;
    if (t.isEmpty())
        return true;
    // "[01]饮料", as the catalogue's fields show a category.
    if (t.startsWith(u'[') && t.contains(u']')) {
        if (const auto it = l.byCode.constFind({t.mid(1, t.indexOf(u']') - 1)}); it != l.byCode.cend()) {
            *code = *it;
            return true;
        }
        t = t.mid(t.indexOf(u']') + 1).trimmed();
    }
    const NoCase k{t};
    // Names are searched first, then codes, then names created by this run, so a second row naming
    // the same new category reuses its code.
    for (const QHash<NoCase, QString> *h : {&l.byName, &l.byCode, &l.created})
        if (const auto it = h->constFind(k); it != h->cend()) {
            *code = *it;
            return true;
        }
    if (!m_o.createMissing) {
        refuse(f, QStringLiteral("%1“%2”不存在（可选择新建缺少的%1）").arg(l.what, t));
        return false;
    }
    *code = createCode(l, t);
    if (code->isEmpty()) {
        refuse(f, QStringLiteral("无法为%1“%2”编号（第一级的编码已用完）").arg(l.what, t));
        return false;
    }
    // A new category, brand or type is a warning, and the row itself is not refused.
    problem(f, QStringLiteral("将新建%1“%2”（编码 %3）").arg(l.what, t, *code), true);
    return true;
}

// The next free code: a first-level category code of the code rule's width, or a number of
// three digits and more for brands and member types. Made at once when importing.
QString ImportJob::createCode(ImportLookup &l, const QString &name)
{
    int width = 3;
    MyFun::CodeRule rule;
    if (l.kind == ImportLookup::GoodsType || l.kind == ImportLookup::SellerType) {
        rule = CategoryData::LoadRule(l.kind == ImportLookup::GoodsType ? CategoryKind::Goods : CategoryKind::Seller);
        // The width is the length of the first level in the code rule, or 2 when the rule has no
        // levels.
        width = rule.levels > 0 ? rule.len[0] : 2;
    }
    QString code;
    // The limit is 10^width − 1, capped at 999999999 for widths of 9 or more; width 2 gives 99.
    const qint64 limit = width >= 9 ? 999999999 : qint64(std::pow(10, width)) - 1;
    bool wide = l.kind == ImportLookup::Brand || l.kind == ImportLookup::MemberType;
    // Brands and member types can go past the limit up to 9999999, so once 001 to 999 are taken
    // the next code is "1000".
    for (qint64 n = l.next; n <= limit || (wide && n < 10000000); ++n) {
        const QString c = QString::number(n).rightJustified(width, u'0');
        if (!l.byCode.contains({c})) {
            code = c;
            // next resumes after the code found, so later calls do not scan the codes already
            // used.
            l.next = n + 1;
            break;
        }
    }
    if (code.isEmpty())
        return code;
    // The code is registered before saving, so a dry run also reuses it for later rows.
    l.byCode.insert({code}, code);
    l.created.insert({name}, code);
    if (m_o.dryRun)
        return code;
    CheckResult r;
    switch (l.kind) {
    case ImportLookup::GoodsType:
    case ImportLookup::SellerType:
        r = CategoryData::Save(l.kind == ImportLookup::GoodsType ? CategoryKind::Goods : CategoryKind::Seller, rule,
                               EditMode::Add, code, name);
        break;
    case ImportLookup::Brand:
        r = BrandData::Save({code, name}, EditMode::Add);
        break;
    case ImportLookup::MemberType: {
        MemberTypeRow t;
        t.typeno = code;
        t.typename_ = name;
        r = MemberTypeData::Save(t, EditMode::Add);
        break;
    }
    }
    // A failed save throws, and run reports the whole import as failed.
    if (!r.ok())
        throw DbError(r.message);
    return code;
}

void ImportJob::preview(const QStringList &values)
{
    // The cap is 20, the same as wantPreview's.
    if (m_r.preview.size() < PreviewRows)
        m_r.preview.append(values);
}

// ---- entry points ---------------------------------------------------------------------

namespace Import {

ImportResult ReadTitles(const QString &path, ImportKind kind)
{
    ImportOptions o;
    o.kind = kind;
    // Only the kind is set, and every other option keeps its default.
    return ImportJob(path, o).run(true);
}

ImportResult Run(const QString &path, const ImportOptions &options)
{
    return ImportJob(path, options).run(false);
}

QString ProblemsPathBeside(const QString &path)
{
    const QFileInfo fi(path);
    // For example, "/data/goods.xlsx" gives "/data/goods_问题.xlsx", while "a.b.xlsx" keeps "a.b" as
    // its base name.
    return fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral("_问题.xlsx"));
}

} // namespace Import
