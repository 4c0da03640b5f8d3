#pragma once
// One column of a DataGrid: the field it shows, its title, width, display format,
// alignment, footer and the band title over it (two-level titles).
//
//   GridColumn("hjje", "合计金额", 80, "0.00").sumFooter()
//   GridColumn("djno", "单据编号").textFooter("条数：")
//   GridColumn("qcsl", "数量", 80).inBand("期初").sumFooter()

#include <QString>
#include <Qt>

struct GridColumn {
    enum Footer { NoFooter, Sum, Count, Text };

    GridColumn(const QString &field, const QString &title, int width = 100, const QString &format = QString())
        : field(field), title(title), format(format), width(width)
    {
    }

    // Footer: the sum of the column (format: the footer's own, else the column's).
    GridColumn &sumFooter(const QString &fmt = QString())
    {
        footer = Sum;
        footerFormat = fmt;
        return *this;
    }
    GridColumn &countFooter()
    {
        footer = Count;
        return *this;
    }
    // Footer: a fixed text such as "合计：" or "条数：" (right-aligned unless told).
    GridColumn &textFooter(const QString &text)
    {
        footer = Text;
        footerText = text;
        return *this;
    }
    GridColumn &hide()
    {
        visible = false;
        return *this;
    }
    GridColumn &aligned(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }
    GridColumn &footerAligned(Qt::Alignment a)
    {
        footerAlignment = a;
        return *this;
    }
    GridColumn &inBand(const QString &title)
    {
        band = title;
        return *this;
    }
    // The column takes the width the others leave free (at least its own width).
    GridColumn &stretching()
    {
        stretch = true;
        return *this;
    }
    // The cells of this column may be edited when the grid is not read-only.
    GridColumn &editing()
    {
        editable = true;
        return *this;
    }

    QString field;
    QString title;
    QString format; // "0.00", "0.####", "#,##0.00", "yyyy-MM-dd"; empty: as the value is
    int width = 100;
    bool visible = true;
    Qt::Alignment alignment = {}; // none given: numbers right, text left
    Footer footer = NoFooter;
    QString footerFormat;
    QString footerText;
    Qt::Alignment footerAlignment = {}; // none given: right
    QString band;
    bool editable = false;
    bool stretch = false;
};
