#pragma once
// What a spreadsheet of goods, members, vendors or opening stock may hold: each kind's fields
// with the title its screen shows, the other titles a shop's file may use for it (the
// catalogue's own export, another program's lists, common words), its width and whether a new
// row needs it. Titles are matched ignoring spaces, letter case and marks such as "*" or
// "(必填)"; a mapping the user chose is remembered per kind in the settings file.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

enum class ImportKind { Goods, Members, Vendors, Opening };
// How a row finds the stored row it updates.
enum class ImportKey { Code, Barcode };

struct ImportField {
    enum Type { Text, Number, Price, Date, Lookup };
    QString name;  // the stored column ("spno")
    QString title; // the screen's title ("商品编码"), written by the template
    QStringList synonyms;
    Type type = Text;
    int width = 0;         // characters; 0: no limit
    bool required = false; // a new row needs it
    bool code = false;     // a code or number that a spreadsheet may have stored as a number
    QString example;       // the template's example row
};

namespace ImportColumns {

const QList<ImportField> &Fields(ImportKind kind);
// "商品", "会员", "厂商", "期初库存"
QString KindName(ImportKind kind);
// "goods", "members", "vendors", "opening" (the command line's words)
bool ParseKind(const QString &word, ImportKind *kind);
QString KindWord(ImportKind kind);

// The title as compared: no spaces, marks or bracketed notes, lower case.
QString NormalTitle(const QString &title);
// The field (index into Fields) a title names, by the remembered mapping first, then titles
// and synonyms; -1 when none.
int FieldOfTitle(ImportKind kind, const QString &title);
// The mapping for a file's titles: one field index (or -1) per column, no field twice.
QList<int> SuggestMapping(ImportKind kind, const QStringList &titles);
// Remembers the user's choice for these titles (an ignored column is remembered too).
void RememberMapping(ImportKind kind, const QStringList &titles, const QList<int> &mapping);

} // namespace ImportColumns
