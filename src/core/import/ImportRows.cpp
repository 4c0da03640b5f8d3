// The rows of each kind: what the shop holds is read once, each row is checked against it and
// against the rows before it in the file, then written through the master data's own rules
// (required fields, help codes from pinyin, the opening balances' checks).

#include "GoodsData.h"
#include "ImportJob.h"
#include "MemberData.h"
#include "MyFun.h"
#include "Pinyin.h"
#include "QcyeData.h"
#include "SellerData.h"
#include "Sql.h"

namespace {

// Trims and then lowers, which is the form the members', vendors' and opening-stock maps are keyed
// by; for example " AB01 " becomes "ab01".
QString lower(const QString &s)
{
    return s.trimmed().toLower();
}

// The 0x1f separator keeps the two parts apart, so name "ab" with model "c" and name "a" with
// model "bc" give different keys; both parts are trimmed and lowered first.
QString nameAndModel(const QString &name, const QString &model)
{
    return lower(name) + QChar(0x1f) + lower(model);
}

// Money as text with two decimals, for the preview columns.
QString money(double v)
{
    return MyFun::FormatFixed(2, v);
}

// The two overloads let readCodes fill either a QHash or a CodeIndex as its second map. In both,
// the first holder of a key stays.
void insertFirst(QHash<QString, QString> &h, const QString &key, const QString &code)
{
    InsertFirst(h, key, code);
}

void insertFirst(CodeIndex &index, const QString &key, const QString &code)
{
    index.insertFirst(key, code);
}

// Every code of a table, and the code of each text of a second column (its first holder).
template <typename Second>
void readCodes(const QString &sql, CodeIndex &codes, Second &second)
{
    // Column 0 of the query is the code and column 1 is the second text.
    RowReader q(sql);
    for (q.exec(); q.next();) {
        const QString code = q.toString(0);
        // Each code is mapped to itself, so a look-up in any letter case returns the code as it is
        // stored.
        codes.insertFirst(code, code);
        // A blank second text is not indexed, so rows with no name or barcode do not all collect
        // under one empty key.
        if (const QString k = lower(q.toString(1)); !k.isEmpty())
            insertFirst(second, k, code);
    }
}

} // namespace

// ---- goods ------------------------------------------------------------------------------

void ImportJob::loadStoredGoods()
{
    // One pass over the goods: codes, barcodes, and name and model together (the catalogue asks
    // before it stores a second goods of the same name and model; here a warning).
    const qint64 goods = SqlQuery::scalar(QStringLiteral("select count(*) from goods")).toLongLong();
    // The maps are sized from count(*) so they do not grow again and again while hundreds of
    // thousands of goods are added.
    m_codes.reserve(goods);
    m_barcodes.reserve(goods);
    m_goodsNames.reserve(goods);
    RowReader q(QStringLiteral("select spno, barcode, spname, spmodal from goods"));
    for (q.exec(); q.next();) {
        const QString code = q.toString(0);
        m_codes.insertFirst(code, code);
        // A blank barcode is not indexed. When two goods share a barcode, the first one read keeps
        // it.
        if (const QString barcode = q.toString(1); !barcode.trimmed().isEmpty())
            m_barcodes.insertFirst(barcode, code);
        // This uses insert rather than insertFirst, so a later goods with the same name and model
        // replaces the earlier one. The map only feeds a warning.
        m_goodsNames.insert(digest(nameAndModel(q.toString(2), q.toString(3))), code);
    }
    // m_type and m_brand answer the type and brand cells through lookup().
    m_type.kind = ImportLookup::GoodsType;
    loadLookup(m_type);
    m_brand.kind = ImportLookup::Brand;
    loadLookup(m_brand);
}

// The goods writer is made even for a dry run, because goodsRow and fetchStored call it without a
// null check.
void ImportJob::prepareGoods()
{
    // A dry run only reads the stored goods through it.
    m_goodsWriter = std::make_unique<GoodsData::GoodsWriter>(!m_o.dryRun);
}

void ImportJob::goodsRow()
{
    const int fCode = field("spno"), fBar = field("barcode"), fType = field("typeno"), fBrand = field("brandno");
    QString code, barcode;
    // Both cells are read before either one is tested, so a bad code and a bad barcode in one row
    // are both listed as problems.
    const bool codeOk = text(fCode, &code);
    const bool barOk = text(fBar, &barcode);
    if (!codeOk || !barOk)
        return;

    // The stored goods this row updates, if any.
    QString target;
    // Keyed by barcode, the barcode picks the stored goods, and a code given in the row must be
    // that goods' code. For example, if barcode 690123 is stored for A01, a row giving code A02 is
    // refused, while code "a01" passes because NoCase ignores case.
    if (m_o.key == ImportKey::Barcode) {
        if (barcode.isEmpty())
            return refuse(fBar, QStringLiteral("按条码导入时商品条码不能为空"));
        target = m_barcodes.value(barcode);
        if (!target.isEmpty() && !code.isEmpty() && NoCase{code} != NoCase{target})
            return refuse(fCode, QStringLiteral("条码 %1 属于商品 %2，编码不同").arg(barcode, target));
        // A new goods keyed by barcode cannot take a code that another goods already holds.
        if (target.isEmpty() && !code.isEmpty() && m_codes.contains(code))
            return refuse(fCode, QStringLiteral("商品编码已存在，不能重复（另一商品有此编码）"));
    } else {
        if (code.isEmpty())
            return refuse(fCode, QStringLiteral("商品编码不能为空"));
        target = m_codes.value(code);
    }
    // The key is the stored code when the row updates a goods, and the row's own code otherwise.
    // It is empty only for a new goods keyed by barcode with no code, and such a row skips the
    // duplicate check below.
    const QString key = target.isEmpty() ? code : target;
    if (!key.isEmpty()) {
        // value() returns 0 for a key no earlier row had, so any non-zero result is the row number
        // of the first holder.
        if (const int first = m_seenKeys.value(digest(key)))
            return refuse(m_o.key == ImportKey::Barcode ? fBar : fCode,
                          QStringLiteral("与第 %1 行重复，只导入第一行").arg(first));
    }
    // A barcode that is not stored yet is checked against earlier rows of the file. A stored
    // barcode is checked against its owner instead, so a row for goods A02 that uses A01's barcode
    // is refused.
    if (!barcode.isEmpty()) {
        const QString owner = m_barcodes.value(barcode);
        if (const int first = m_seenBarcodes.value(digest(barcode)); first && owner.isEmpty())
            return refuse(fBar, QStringLiteral("条码与第 %1 行重复").arg(first));
        if (!owner.isEmpty() && NoCase{owner} != NoCase{key})
            return refuse(fBar, QStringLiteral("条码已被商品 %1 使用").arg(owner));
    }

    // An update starts from the stored row, so a blank cell keeps the stored value and never
    // clears it.
    GoodsRow row;
    const bool update = !target.isEmpty();
    if (update) {
        // When stored() finds nothing, the row starts from its defaults and gets only the code.
        if (auto stored = m_goodsWriter->stored(target))
            row = *stored;
        // The stored code is kept in its stored letter case, not in the case of the row's cell.
        row.spno = target;
    } else {
        row.spno = code;
    }
    if (!barcode.isEmpty())
        row.barcode = barcode;
    // Any text refused here ends the row at once, and drain counts it as skipped.
    for (auto [name, member] : {std::pair{"spname", &GoodsRow::spname},
                                {"spmodal", &GoodsRow::spmodal},
                                {"spdw", &GoodsRow::spdw},
                                {"hlpcode", &GoodsRow::hlpcode},
                                {"mm", &GoodsRow::mm}}) {
        QString v;
        if (!text(field(name), &v))
            return;
        if (!v.isEmpty())
            row.*member = v;
    }
    QString typeno, brandno;
    // The || stops early, so a refused type means the brand is not looked up and no brand is
    // created for a row that is skipped anyway.
    if (!lookup(fType, m_type, &typeno) || !lookup(fBrand, m_brand, &brandno))
        return;
    if (!typeno.isEmpty())
        row.typeno = typeno;
    if (!brandno.isEmpty())
        row.brandno = brandno;
    // A price is set only when its cell is non-empty and is rounded to two decimals, so 1.005 is
    // stored through MyFun::RoundMoney(2, …).
    for (auto [name, member] : {std::pair{"inprice", &GoodsRow::inprice},
                                {"xsprice", &GoodsRow::xsprice},
                                {"lsprice", &GoodsRow::lsprice},
                                {"vipprice", &GoodsRow::vipprice},
                                {"score", &GoodsRow::score}}) {
        double v = 0;
        bool given = false;
        if (!number(field(name), &v, &given))
            return;
        if (given)
            row.*member = MyFun::RoundMoney(2, v);
    }
    // CheckRequired names the field to blame, and that name is turned back into a field index so
    // the problem carries the right column title.
    if (const CheckResult c = GoodsData::CheckRequired(row); !c.ok())
        return refuse(field(c.focusField.toLatin1().constData()), c.message);
    // A row refused anywhere above writes nothing, counts nothing and records no key.
    if (m_refused)
        return;
    // A blank help code is made from the pinyin initials of the name.
    if (row.hlpcode.trimmed().isEmpty())
        row.hlpcode = Pinyin::Initials(row.spname);
    const QString same = m_goodsNames.value(digest(nameAndModel(row.spname, row.spmodal)));
    // A goods with the same name and model that is this same goods raises no warning.
    if (!same.isEmpty() && NoCase{same} != NoCase{row.spno})
        problem(field("spname"), QStringLiteral("相同名称和型号的商品已存在（%1）").arg(same), true);

    // Keys are recorded only after every check has passed, so a refused row does not block a later
    // row that has the same key.
    if (!key.isEmpty())
        m_seenKeys.insert(digest(key), m_row);
    if (!barcode.isEmpty())
        InsertFirst(m_seenBarcodes, digest(barcode), m_row);
    // A dry run still counts and previews each row but writes nothing.
    if (!m_o.dryRun)
        m_goodsWriter->write(row, update ? EditMode::Modify : EditMode::Add);
    // Later rows meet this one's code and barcode through the digests above.
    ++(update ? m_r.updated : m_r.added);
    if (wantPreview())
        preview({row.spno, row.spname, row.spmodal, row.spdw, row.hlpcode, row.barcode, row.typeno, row.brandno,
                 money(row.inprice), money(row.xsprice), money(row.lsprice), money(row.vipprice),
                 SheetReader::NumberText(row.score), row.mm});
}

// ---- members ----------------------------------------------------------------------------

void ImportJob::loadStoredMembers()
{
    // Loads the stored member codes, and each lowered member name with the first code that has it.
    readCodes(QStringLiteral("select membercode, membername from member"), m_codes, m_names);
    m_type.kind = ImportLookup::MemberType;
    loadLookup(m_type);
}

void ImportJob::prepareMembers()
{
    // In a dry run no writer exists, and membersRow checks for it before writing.
    if (!m_o.dryRun)
        m_memberWriter = std::make_unique<MemberData::Writer>();
}

void ImportJob::membersRow()
{
    const int fCode = field("membercode");
    QString code;
    if (!text(fCode, &code))
        return;
    if (code.isEmpty())
        return refuse(fCode, QStringLiteral("会员卡号不能为空"));
    // The key is lowered so that it matches m_storedMembers, which fetchStored fills by lower
    // code.
    const QString key = lower(code);
    if (const int first = m_seenKeys.value(digest(key)))
        return refuse(fCode, QStringLiteral("与第 %1 行重复，只导入第一行").arg(first));
    const bool update = m_codes.contains(key);
    MemberRow row;
    if (update) {
        // The row is taken from the batch that fetchStored read. If it is not there, the single
        // member is loaded by its stored code.
        if (const auto it = m_storedMembers.constFind(key); it != m_storedMembers.cend())
            row = *it;
        else if (auto stored = MemberData::Load(m_codes.value(key)))
            row = *stored;
    } else {
        row.membercode = code;
    }
    for (auto [name, member] : {std::pair{"membername", &MemberRow::membername},
                                {"sex", &MemberRow::sex},
                                {"phone", &MemberRow::phone},
                                {"addr", &MemberRow::addr},
                                {"email", &MemberRow::email},
                                {"sfz", &MemberRow::sfz},
                                {"state", &MemberRow::state},
                                {"mm", &MemberRow::mm}}) {
        QString v;
        if (!text(field(name), &v))
            return;
        if (!v.isEmpty())
            row.*member = v;
    }
    // The check runs on the merged row, so a blank cell leaves the stored value to be checked.
    if (!MemberData::Sexes().contains(row.sex))
        return refuse(field("sex"), QStringLiteral("性别只能是“男”或“女”"));
    if (!MemberData::States().contains(row.state))
        return refuse(field("state"), QStringLiteral("状态只能是“正常”或“禁用”"));
    QString typeno, birthday;
    // date() returns "yyyy-MM-dd" text, which is parsed back into a QDate here.
    if (!lookup(field("typeno"), m_type, &typeno) || !date(field("birthday"), &birthday))
        return;
    if (!typeno.isEmpty())
        row.typeno = typeno;
    if (!birthday.isEmpty())
        row.birthday = QDate::fromString(birthday, QStringLiteral("yyyy-MM-dd"));
    // The spent amount (hjje) is not put into the row. It goes to the writer as a separate
    // argument.
    double points = 0, spent = 0;
    bool pointsGiven = false, spentGiven = false;
    if (!number(field("qcscore"), &points, &pointsGiven) || !number(field("hjje"), &spent, &spentGiven))
        return;
    if (pointsGiven)
        row.qcscore = points;
    if (const CheckResult c = MemberData::CheckRequired(row); !c.ok())
        return refuse(field(c.focusField.toLatin1().constData()), c.message);
    if (m_refused)
        return;
    // A stored member with the same name but a different code only raises a warning. A member's
    // own name never does.
    const QString sameName = m_names.value(lower(row.membername));
    if (!sameName.isEmpty() && lower(sameName) != key)
        problem(field("membername"), QStringLiteral("相同名称的会员已存在（%1）").arg(sameName), true);
    // This is a warning only, and the row still goes on.
    if (update && spentGiven)
        problem(field("hjje"), QStringLiteral("已有会员的累计消费金额保持不变"), true);

    m_seenKeys.insert(digest(key), m_row);
    if (m_memberWriter)
        m_memberWriter->write(row, update ? EditMode::Modify : EditMode::Add, spentGiven ? spent : 0);
    ++(update ? m_r.updated : m_r.added);
    if (wantPreview())
        preview({row.membercode, row.membername, row.typeno, row.sex, row.phone, row.addr, row.email, row.sfz,
                 row.birthday.isValid() ? row.birthday.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                 SheetReader::NumberText(row.qcscore), update || !spentGiven ? QString() : money(spent), row.state,
                 row.mm});
}

// ---- vendors ----------------------------------------------------------------------------

void ImportJob::loadStoredVendors()
{
    // Loads the vendor codes, and each lowered vendor name with the first code that has it.
    readCodes(QStringLiteral("select sellerno, sellername from seller"), m_codes, m_names);
    m_type.kind = ImportLookup::SellerType;
    loadLookup(m_type);
}

void ImportJob::prepareVendors()
{
    // In a dry run no writer exists, and vendorsRow checks for it before writing.
    if (!m_o.dryRun)
        m_vendorWriter = std::make_unique<SellerData::Writer>();
}

void ImportJob::vendorsRow()
{
    const int fCode = field("sellerno");
    QString code;
    if (!text(fCode, &code))
        return;
    if (code.isEmpty())
        return refuse(fCode, QStringLiteral("厂商编码不能为空"));
    const QString key = lower(code);
    if (const int first = m_seenKeys.value(digest(key)))
        return refuse(fCode, QStringLiteral("与第 %1 行重复，只导入第一行").arg(first));
    const bool update = m_codes.contains(key);
    SellerRow row;
    if (update) {
        // The row is taken from the batch that fetchStored read, or else the single vendor is
        // loaded by its stored code.
        if (const auto it = m_storedVendors.constFind(key); it != m_storedVendors.cend())
            row = *it;
        else if (auto stored = SellerData::Load(m_codes.value(key)))
            row = *stored;
    } else {
        row.sellerno = code;
    }
    for (auto [name, member] : {std::pair{"sellername", &SellerRow::sellername},
                                {"hlpcode", &SellerRow::hlpcode},
                                {"addr", &SellerRow::addr},
                                {"phone", &SellerRow::phone},
                                {"psn", &SellerRow::psn},
                                {"postno", &SellerRow::postno},
                                {"bank", &SellerRow::bank},
                                {"accno", &SellerRow::accno},
                                {"taxno", &SellerRow::taxno},
                                {"mm", &SellerRow::mm}}) {
        QString v;
        if (!text(field(name), &v))
            return;
        if (!v.isEmpty())
            row.*member = v;
    }
    QString typeno;
    if (!lookup(field("typeno"), m_type, &typeno))
        return;
    if (!typeno.isEmpty())
        row.typeno = typeno;
    if (const CheckResult c = SellerData::CheckRequired(row); !c.ok())
        return refuse(field(c.focusField.toLatin1().constData()), c.message);
    if (m_refused)
        return;
    const QString sameName = m_names.value(lower(row.sellername));
    // A vendor keeps its own name without a warning. Only another code holding the same name
    // warns.
    if (!sameName.isEmpty() && lower(sameName) != key)
        problem(field("sellername"), QStringLiteral("相同名称的厂商已存在（%1）").arg(sameName), true);
    // The help code is filled from the pinyin initials after the name check, and only when it is
    // blank.
    if (row.hlpcode.trimmed().isEmpty())
        row.hlpcode = Pinyin::Initials(row.sellername);

    // The key is recorded only after every check has passed, so a refused row does not block later
    // ones.
    m_seenKeys.insert(digest(key), m_row);
    if (m_vendorWriter)
        m_vendorWriter->write(row, update ? EditMode::Modify : EditMode::Add);
    ++(update ? m_r.updated : m_r.added);
    if (wantPreview())
        preview({row.sellerno, row.sellername, row.hlpcode, row.typeno, row.addr, row.phone, row.psn, row.postno,
                 row.bank, row.accno, row.taxno, row.mm});
}

// ---- opening stock ----------------------------------------------------------------------

void ImportJob::loadStoredOpening()
{
    // Goods codes go into m_codes, and lowered barcodes map to the goods code in m_barcodes; blank
    // barcodes are skipped.
    readCodes(QStringLiteral("select spno, barcode from goods"), m_codes, m_barcodes);
    // m_bala holds the opening rows already stored, which decides between add and update. Its
    // quantity and amount start an update.
    SqlQuery q(QStringLiteral("select spno, qcsl, qcje from bala"));
    for (q.exec(); q.next();)
        m_bala.insert(lower(q.toString(0)), {q.toDouble(1), q.toDouble(2)});
}

void ImportJob::prepareOpening()
{
    // m_fatal makes onRow stop the reading after the first data row, and run reports this message.
    if (QcyeData::Frozen()) {
        m_fatal = QStringLiteral("系统已开始业务，不允许操作（期初库存只能在没有单据时导入）");
        return;
    }
    // The writer is given two callbacks: one answers whether a goods code exists, and the other
    // whether an opening row already exists for it.
    if (!m_o.dryRun)
        m_openingWriter =
            std::make_unique<QcyeData::Writer>([this](const QString &spno) { return m_codes.contains(spno); },
                                               [this](const QString &spno) { return m_bala.contains(lower(spno)); });
}

void ImportJob::openingRow()
{
    const int fCode = field("spno"), fBar = field("barcode");
    QString code, barcode;
    if (!text(fCode, &code) || !text(fBar, &barcode))
        return;
    QString spno;
    // The code is used when keying by code, or when the barcode cell is blank. For example, keyed
    // by barcode, a row with code A01 and no barcode is still found by A01.
    if (!code.isEmpty() && (m_o.key == ImportKey::Code || barcode.isEmpty())) {
        spno = m_codes.value(code);
        if (spno.isEmpty())
            return refuse(fCode, QStringLiteral("商品不存在"));
    } else if (!barcode.isEmpty()) {
        spno = m_barcodes.value(barcode);
        if (spno.isEmpty())
            return refuse(fBar, QStringLiteral("没有此条码的商品"));
    } else {
        return refuse(fCode, QStringLiteral("请选择商品（商品编码或条码不能都为空）"));
    }
    const QString key = lower(spno);
    // Two rows that reach the same goods, one by code and one by barcode, also meet here, because
    // the key is the stored code.
    if (const int first = m_seenKeys.value(digest(key)))
        return refuse(fCode, QStringLiteral("商品已存在（与第 %1 行是同一商品）").arg(first));
    const bool update = m_bala.contains(key);
    QcyeRow row;
    row.spno = spno;
    // The stored quantity and amount stay unless their cells are given.
    if (update)
        std::tie(row.qcsl, row.qcje) = m_bala.value(key);
    double v = 0;
    bool given = false;
    if (!number(field("qcsl"), &v, &given))
        return;
    if (given)
        row.qcsl = v;
    if (!number(field("qcje"), &v, &given))
        return;
    if (given)
        row.qcje = v;
    if (m_refused)
        return;
    m_seenKeys.insert(digest(key), m_row);
    if (m_openingWriter) {
        // An update passes the stored code and an add passes an empty one. A failed check throws,
        // and run turns the exception into the import's error.
        const CheckResult r = m_openingWriter->store(update ? spno : QString(), row);
        if (!r.ok())
            throw DbError(r.message);
    }
    ++(update ? m_r.updated : m_r.added);
    if (wantPreview())
        preview({row.spno, barcode, SheetReader::NumberText(row.qcsl), money(row.qcje)});
}

// ---- what the shop holds of the waiting rows ---------------------------------------------

void ImportJob::fetchStored()
{
    if (m_o.kind == ImportKind::Opening)
        return; // read whole by prepareOpening
    // The stored rows the waiting rows would change, found by their key cell as the rows find them.
    const bool byBarcode = m_o.kind == ImportKind::Goods && m_o.key == ImportKey::Barcode;
    const int key = byBarcode ? field("barcode") : 0;
    QStringList targets;
    for (const WaitingRow &w : std::as_const(m_waiting)) {
        // cell() reads through m_cells, so it is pointed at each waiting row in turn and cleared
        // afterwards.
        m_cells = &w.cells;
        if (const SheetCell *c = cell(key); c && !c->isEmpty()) {
            // Rows whose key is not stored add nothing, since they will be added as new rows.
            const QString t = (byBarcode ? m_barcodes : m_codes).value(c->text);
            if (!t.isEmpty())
                targets << t;
        }
    }
    m_cells = nullptr;
    switch (m_o.kind) {
    case ImportKind::Goods:
        // The goods writer reads and keeps the stored goods of the batch itself.
        return m_goodsWriter->fetch(targets);
    case ImportKind::Members:
        // The map is cleared for each batch, so it only ever holds the rows of the current one.
        m_storedMembers.clear();
        for (const MemberRow &r : MemberData::LoadMany(targets))
            m_storedMembers.insert(lower(r.membercode), r);
        return;
    case ImportKind::Vendors:
        m_storedVendors.clear();
        for (const SellerRow &r : SellerData::LoadMany(targets))
            m_storedVendors.insert(lower(r.sellerno), r);
        return;
    case ImportKind::Opening:
        return;
    }
}
