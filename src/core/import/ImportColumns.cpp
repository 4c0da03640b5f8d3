/*
 * Holds each kind's field list and turns a file's column titles into field indexes. Each title is
 * first normalized (bracketed notes, spaces and marks removed, lower case). That normalized text
 * is both the key under which a user's choice is stored in the settings section "Import_<kind
 * word>" and what is compared with each field's title and synonyms. FieldOfTitle reads the
 * settings before the tables, so a remembered choice outranks any built-in match, including a
 * remembered "-" for an ignored column. RememberMapping writes what FieldOfTitle later reads back.
 */
#include "ImportColumns.h"

#include "IniFile.h"

#include <QRegularExpression>

namespace ImportColumns {

namespace {

using F = ImportField;

// Splits a '|'-separated UTF-8 list; SkipEmptyParts makes "" give no synonyms at all, as for "性别"
// and "联系人".
QStringList words(const char *list)
{
    return QString::fromUtf8(list).split(u'|', Qt::SkipEmptyParts);
}

// Builds an ImportField in its member order; the name is read as Latin-1, the title, synonyms and
// example as UTF-8.
ImportField field(const char *name, const char *title, const char *synonyms, F::Type type, int width, bool required,
                  bool code, const char *example)
{
    return {QString::fromLatin1(name), QString::fromUtf8(title), words(synonyms), type, width, required, code,
            QString::fromUtf8(example)};
}

} // namespace

const QList<ImportField> &Fields(ImportKind kind)
{
    // The tables are function-local statics, built once on the first call and returned by
    // reference for the program's life. A synonym is compared only within its own kind, so "名称"
    // names spname for goods and membername for members.
    static const QList<ImportField> goods = {
        field("spno", "商品编码", "编码|货号|商品代码|商品编号|代码|自编码", F::Text, 20, true, true, "000001"),
        field("spname", "商品名称", "名称|品名|商品名|商品全称", F::Text, 60, true, false, "可口可乐"),
        field("spmodal", "商品型号", "型号|规格|规格型号|商品规格", F::Text, 60, false, false, "330ml"),
        field("spdw", "商品单位", "单位|计量单位|基本单位", F::Text, 10, false, false, "瓶"),
        field("hlpcode", "拼音简码", "简码|助记码|拼音码|拼音", F::Text, 20, false, false, "KKKL"),
        field("barcode", "商品条码", "条码|条形码|国际条码|商品条形码", F::Text, 30, false, true, "6901234567890"),
        field("typeno", "商品类别", "类别|分类|商品分类|类别名称|类别编码", F::Lookup, 0, true, false, ""),
        field("brandno", "品牌", "品牌名称|品牌编码|商品品牌", F::Lookup, 0, false, false, ""),
        field("inprice", "进货单价", "进价|进货价|采购价|采购单价|成本价", F::Price, 0, false, false, "2.10"),
        field("xsprice", "销售单价", "批发单价|批发价", F::Price, 0, false, false, "2.50"),
        field("lsprice", "零售单价", "售价|零售价|零售价格|单价", F::Price, 0, false, false, "3.00"),
        field("vipprice", "会员单价", "会员价|会员价格", F::Price, 0, false, false, "2.80"),
        field("score", "单品积分", "积分", F::Number, 0, false, false, "0"),
        field("mm", "备注", "说明|备注说明", F::Text, 0, false, false, "")};
    static const QList<ImportField> members = {
        field("membercode", "会员卡号", "卡号|会员编号|会员编码|会员号", F::Text, 20, true, true, "8000001"),
        field("membername", "会员名称", "姓名|会员姓名|名称", F::Text, 50, true, false, "张三"),
        field("typeno", "会员类别", "类别|会员类型|会员等级|等级", F::Lookup, 20, true, false, ""),
        field("sex", "性别", "", F::Text, 2, false, false, "男"),
        field("phone", "电话", "手机|手机号|联系电话|电话号码", F::Text, 20, false, true, "13800000000"),
        field("addr", "地址", "住址|联系地址", F::Text, 50, false, false, ""),
        field("email", "Email", "邮箱|电子邮件|e-mail", F::Text, 50, false, false, ""),
        field("sfz", "身份证号", "身份证|身份证号码", F::Text, 20, false, true, ""),
        field("birthday", "出生日期", "生日", F::Date, 0, false, false, "1990-05-01"),
        field("qcscore", "初始积分", "当前积分|积分|期初积分|剩余积分", F::Number, 0, false, false, "0"),
        field("hjje", "累计消费金额", "消费金额|累计消费", F::Price, 0, false, false, "0"),
        field("state", "状态", "会员状态", F::Text, 10, false, false, "正常"),
        field("mm", "备注", "说明", F::Text, 50, false, false, "")};
    static const QList<ImportField> vendors = {
        field("sellerno", "厂商编码", "编码|供应商编码|供货商编码|厂商编号|代码", F::Text, 20, true, true, "001"),
        field("sellername", "厂商名称", "名称|供应商|供应商名称|供货商|供货商名称|厂商", F::Text, 60, true, false,
              "某某食品有限公司"),
        field("hlpcode", "拼音简码", "简码|助记码", F::Text, 20, false, false, ""),
        field("typeno", "厂商类别", "类别|分类|供应商类别", F::Lookup, 0, true, false, ""),
        field("addr", "地址", "联系地址", F::Text, 0, false, false, ""),
        field("phone", "电话", "联系电话|手机", F::Text, 0, false, true, ""),
        field("psn", "联系人", "", F::Text, 0, false, false, ""),
        field("postno", "邮编", "邮政编码", F::Text, 0, false, true, ""),
        field("bank", "开户行", "开户银行", F::Text, 0, false, false, ""),
        field("accno", "帐号", "账号|银行账号|银行帐号", F::Text, 0, false, true, ""),
        field("taxno", "税号", "纳税人识别号", F::Text, 0, false, true, ""),
        field("mm", "备注", "说明", F::Text, 0, false, false, "")};
    // In opening stock neither spno nor barcode is marked required.
    static const QList<ImportField> opening = {
        field("spno", "商品编码", "编码|货号|商品代码|商品编号", F::Text, 20, false, true, "000001"),
        field("barcode", "商品条码", "条码|条形码", F::Text, 30, false, true, ""),
        field("qcsl", "期初数量", "数量|库存|库存数量|期初库存", F::Number, 0, false, false, "10"),
        field("qcje", "期初金额", "金额|库存金额|成本金额", F::Price, 0, false, false, "21.00")};
    // Opening, and any value outside the three named cases, falls through to the opening list.
    switch (kind) {
    case ImportKind::Goods:
        return goods;
    case ImportKind::Members:
        return members;
    case ImportKind::Vendors:
        return vendors;
    case ImportKind::Opening:
        break;
    }
    return opening;
}

QString KindName(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Goods:
        return QStringLiteral("商品");
    case ImportKind::Members:
        return QStringLiteral("会员");
    case ImportKind::Vendors:
        return QStringLiteral("厂商");
    case ImportKind::Opening:
        break;
    }
    return QStringLiteral("期初库存");
}

QString KindWord(ImportKind kind)
{
    // Indexes by the enum's underlying value, so this array must stay in the enum's order: Goods,
    // Members, Vendors, Opening.
    static const char *w[] = {"goods", "members", "vendors", "opening"};
    return QString::fromLatin1(w[int(kind)]);
}

// Compares without letter case, so "Goods" matches. On no match, *kind is left unchanged and false
// is returned.
bool ParseKind(const QString &word, ImportKind *kind)
{
    for (ImportKind k : {ImportKind::Goods, ImportKind::Members, ImportKind::Vendors, ImportKind::Opening})
        if (word.compare(KindWord(k), Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    return false;
}

QString NormalTitle(const QString &title)
{
    // The match is non-greedy, and any opening bracket may close with any closing one. So
    // "单价(元)（必填）" loses both notes, while an unclosed "(" stays in the title.
    static const QRegularExpression notes(QStringLiteral("[(（\\[【].*?[)）\\]】]"));
    static const QRegularExpression marks(QStringLiteral("[\\s\\x{3000}*＊:：]"));
    QString t = title;
    // Notes are removed before marks, so "( 必填 )" goes as a whole. For example, "* 商品编码（必填）:"
    // becomes "商品编码".
    t.remove(notes);
    t.remove(marks);
    return t.toLower();
}

static QString iniSection(ImportKind kind)
{
    return QStringLiteral("Import_") + KindWord(kind);
}

// Linear search by stored column name; returns -1 when the name is not one of the kind's fields.
static int byName(ImportKind kind, const QString &name)
{
    const auto &fs = Fields(kind);
    for (int i = 0; i < fs.size(); ++i)
        if (fs.at(i).name == name)
            return i;
    return -1;
}

int FieldOfTitle(ImportKind kind, const QString &title)
{
    const QString t = NormalTitle(title);
    // A title that normalizes to nothing (only spaces or marks) matches no field and is never
    // looked up in the settings.
    if (t.isEmpty())
        return -1;
    const QString remembered = ReadIniString(iniSection(kind), t, QString());
    // "-" is the remembered choice to ignore this title; it is returned before any built-in match
    // is tried.
    if (remembered == QLatin1String("-"))
        return -1;
    // A remembered name that is no longer among the fields is passed over, so the title falls back
    // to built-in matching.
    if (!remembered.isEmpty() && byName(kind, remembered) >= 0)
        return byName(kind, remembered);
    // Every field's title is tried before any synonym, and within each pass the first field wins.
    // For example, a vendor column "厂商" matches no title and is then found among sellername's
    // synonyms.
    const auto &fs = Fields(kind);
    for (int i = 0; i < fs.size(); ++i)
        if (NormalTitle(fs.at(i).title) == t)
            return i;
    for (int i = 0; i < fs.size(); ++i)
        for (const QString &s : fs.at(i).synonyms)
            if (NormalTitle(s) == t)
                return i;
    return -1;
}

QList<int> SuggestMapping(ImportKind kind, const QStringList &titles)
{
    QList<int> m;
    // Each column gets the field its title names, but a field already given to an earlier column
    // yields -1 for a later one. For goods, the titles "编码" and "商品编码" give spno, then -1.
    for (const QString &t : titles) {
        const int f = FieldOfTitle(kind, t);
        m.append(m.contains(f) ? -1 : f);
    }
    return m;
}

void RememberMapping(ImportKind kind, const QStringList &titles, const QList<int> &mapping)
{
    const auto &fs = Fields(kind);
    // Walks only as far as the shorter of titles and mapping.
    for (int c = 0; c < titles.size() && c < mapping.size(); ++c) {
        const QString t = NormalTitle(titles.at(c));
        if (t.isEmpty())
            continue;
        const int f = mapping.at(c);
        // A negative or out-of-range index is stored as "-", so the title is ignored next time.
        // When two columns share a normalized title, the later column's choice is the one kept.
        WriteIniString(iniSection(kind), t, f >= 0 && f < fs.size() ? fs.at(f).name : QStringLiteral("-"));
    }
}

} // namespace ImportColumns
