#pragma once
// One run of an import over a file (internal to the import): reading the cells of a row into
// values with their problems, the look-ups of categories, brands and member types, and the
// four kinds' rows (ImportRows.cpp).

#include "GoodsData.h"
#include "ImportRun.h"
#include "MemberData.h"
#include "QcyeData.h"
#include "SellerData.h"
#include "SheetReader.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

// A code or name as the import compares them: trimmed and without regard to letter case. Its
// hash and equality fold the case as they go, so no lower-case copy is made for a look-up.
size_t FoldedHash(QStringView text, size_t seed) noexcept;
bool SameFolded(QStringView a, QStringView b) noexcept;
struct NoCase {
    QString text;
    friend bool operator==(const NoCase &a, const NoCase &b) noexcept { return SameFolded(a.text, b.text); }
    friend size_t qHash(const NoCase &k, size_t seed) noexcept { return FoldedHash(k.text, seed); }
};

// Texts (codes, barcodes) → the code of the stored row that holds them, compared as NoCase. A
// shop's hundreds of thousands of goods are kept as a 64-bit digest of each text pointing into
// a list of texts and codes: quick to fill and to search, no text hashed twice. A digest found
// is checked against its text, and a text whose digest an earlier one has is kept aside, so it
// answers as a QHash over NoCase would.
class CodeIndex {
public:
    void reserve(qsizetype n);
    // `text` → `code` unless the text is there already (its first holder stays).
    void insertFirst(const QString &text, const QString &code);
    // The code of `text`; empty when none.
    QString value(QStringView text) const
    {
        const qsizetype at = find(text);
        return at < 0 ? QString() : m_codes.at(at);
    }
    bool contains(QStringView text) const { return find(text) >= 0; }

private:
    qsizetype find(QStringView text) const;
    QHash<quint64, qsizetype> m_at;     // digest → position in the lists + 1
    QHash<NoCase, qsizetype> m_aside;   // texts sharing the digest of an earlier one → position
    QStringList m_texts, m_codes;
};

// Adds `key` → `value` unless the key is there already (its first holder stays).
template <typename Hash>
void InsertFirst(Hash &h, const typename Hash::key_type &key, const typename Hash::mapped_type &value)
{
    if (!h.contains(key))
        h.insert(key, value);
}

// Names and codes of categories, brands or member types; a cell holds a name or a code.
struct ImportLookup {
    enum Kind { GoodsType, SellerType, Brand, MemberType };
    Kind kind = GoodsType;
    QString what;                   // "商品类别", "品牌", …
    QHash<NoCase, QString> byName;  // name → code
    QHash<NoCase, QString> byCode;  // code → code as stored
    QHash<NoCase, QString> created; // name → code made by this run (or to be made)
    qint64 next = 1;                // where the search for a free code goes on
};

class ImportJob {
public:
    ImportJob(const QString &path, const ImportOptions &o) : m_path(path), m_o(o) {}
    ImportResult run(bool titlesOnly);

private:
    bool onRow(int rowNumber, const QList<SheetCell> &cells);
    // The waiting rows checked and written in the file's order; false when cancelled.
    bool drain();
    // What the shop holds of the waiting rows, read at once (few statements for many rows).
    void fetchStored();
    bool findTitles(int rowNumber, const QList<SheetCell> &cells);
    void prepare();
    void dataRow();
    void finishPreview();

    // The cell of a field in the current row (null when the file has no such column).
    const SheetCell *cell(int field) const;
    int field(const char *name) const;
    bool has(int field) const { return cell(field) && !cell(field)->isEmpty(); }
    QString columnTitle(int field) const;
    void problem(int field, const QString &reason, bool warning = false);
    void refuse(int field, const QString &reason) { problem(field, reason); }
    // The text of a field (empty when absent); false when the row is refused for it.
    bool text(int field, QString *out);
    bool number(int field, double *out, bool *given);
    bool date(int field, QString *out);
    bool lookup(int field, ImportLookup &l, QString *code);
    QString createCode(ImportLookup &l, const QString &name);
    void loadLookup(ImportLookup &l);
    void preview(const QStringList &values);
    bool wantPreview() const { return m_r.preview.size() < 20; }

    void goodsRow();
    void membersRow();
    void vendorsRow();
    void openingRow();
    // What the shop holds that the rows are checked against, read while the file is opened.
    void loadStored();
    void loadStoredGoods();
    void loadStoredMembers();
    void loadStoredVendors();
    void loadStoredOpening();
    void prepareGoods();
    void prepareMembers();
    void prepareVendors();
    void prepareOpening();

    QString m_path;
    ImportOptions m_o;
    ImportResult m_r;
    bool m_titlesOnly = false;
    bool m_prepared = false;
    bool m_cancelled = false;
    QString m_fatal;
    QList<int> m_columnOfField;
    mutable QVarLengthArray<std::pair<const char *, int>, 32> m_fieldOfName; // field()'s answers
    const QList<SheetCell> *m_cells = nullptr;
    // Rows read from the file and not checked yet: they wait in batches so that the stored rows
    // they change are read a batch at a time (on a server, a round trip per statement).
    struct WaitingRow {
        int number;
        QList<SheetCell> cells;
    };
    QList<WaitingRow> m_waiting;
    int m_checked = 0; // rows checked (and written) so far
    int m_row = 0;
    bool m_refused = false;
    int m_seenRowsBeforeTitles = 0;
    bool m_textFile = false; // csv: every cell is text, numbers too
    // Keys met in the file so far → the first row that had them, kept by a 64-bit digest of the
    // key without regard to case so that a million rows stay small (two keys sharing a digest:
    // ~1 in 10^7 for a million rows).
    QHash<quint64, int> m_seenKeys, m_seenBarcodes;
    static quint64 digest(const QString &key) { return quint64(FoldedHash(key, 0x9e3779b97f4a7c15ULL)); }

    // What the shop holds, read once.
    CodeIndex m_codes;                                // code → code as stored
    CodeIndex m_barcodes;                             // barcode → goods code
    QHash<QString, QString> m_names;                  // lower name → code (members, vendors)
    QHash<quint64, QString> m_goodsNames;             // digest of lower name and model → code (for a warning)
    QHash<QString, std::pair<double, double>> m_bala; // opening stock rows: lower code → qcsl, qcje
    // The stored rows the waiting rows change (fetchStored), by lower code.
    QHash<QString, MemberRow> m_storedMembers;
    QHash<QString, SellerRow> m_storedVendors;
    ImportLookup m_type, m_brand;
    std::unique_ptr<GoodsData::GoodsWriter> m_goodsWriter;
    // Importing (not a dry run): the rows of the other kinds gather here.
    std::unique_ptr<MemberData::Writer> m_memberWriter;
    std::unique_ptr<SellerData::Writer> m_vendorWriter;
    std::unique_ptr<QcyeData::Writer> m_openingWriter;
};
