#pragma once
// The goods picker "选择商品": search by code, name, model, help code or barcode, or browse
// by category (F2) or brand (F3); F4 focuses the list.

#include "SelListBase.h"

class TfrmSelGoods : public TfrmSelListBase {
    Q_OBJECT
public:
    // A search lists at most this many goods (a short text may match nearly all of them).
    static constexpr int kShownGoods = 1000;

    explicit TfrmSelGoods(QWidget *parent = nullptr);

    QString spno() const { return m_spno; }
    QString spname() const { return m_spname; }
    QString spmodal() const { return m_spmodal; }
    QString spdw() const { return m_spdw; }
    QString barcode() const { return m_barcode; }

    // Opens the picker modally with `text` preset; true and *spno set when the user chose.
    static bool Pick(QWidget *parent, const QString &text, QString *spno);

    CategoryTree *tvType = nullptr;
    CategoryTree *tvBrand = nullptr;

protected:
    PagedSource searchList(const QString &text) override;
    int searchCap() const override { return kShownGoods; }
    PagedSource nodeList(int page, const QString &code) override;
    void takeResult(const RecordTable &list, int row) override;
    bool FormKeyDown(QKeyEvent *e) override;

private:
    QString m_spno, m_spname, m_spmodal, m_spdw, m_barcode;
};
