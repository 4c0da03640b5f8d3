#pragma once
// The one mapping between a master-data record struct and its table row: a table of columns,
// each naming the member that holds it (text, number with its stored decimals, or date).
// Reading a row, binding a row's values and the insert/update statements follow that table,
// so a column is named once.
//
//   static const QList<RecordColumn<BrandRow>> columns = {{"brandno", &BrandRow::brandno}, ...};
//   ReadRecord(q, row, columns);
//   SqlQuery::run(UpdateSql("brand", columns, "brandno"), RecordValues(row, columns));

#include "MyFun.h"
#include "RecordSql.h"
#include "Sql.h"

#include <QDate>
#include <QList>
#include <QStringList>

template <typename Row>
struct RecordColumn {
    RecordColumn(const char *n, QString Row::*m) : name(n), text(m) {}
    // `decimals` < 0: stored as given.
    RecordColumn(const char *n, double Row::*m, int decimals) : name(n), number(m), decimals(decimals) {}
    RecordColumn(const char *n, QDate Row::*m) : name(n), date(m) {}

    const char *name;
    QString Row::*text = nullptr;
    double Row::*number = nullptr;
    int decimals = -1;
    QDate Row::*date = nullptr;
};

// The statements over the column names: "insert into T(a,b,extra) values(:a,:b,extraValues)"
// and "update T set b=:b where key=:key" (the key and `keep` left as they are).
QString InsertSql(const char *table, const QStringList &columns, const QString &extraColumns = QString(),
                  const QString &extraValues = QString());
QString UpdateSql(const char *table, const QStringList &columns, const char *key, const QStringList &keep = {});
// "insert into T(a,b) values(:a0,:b0),(:a1,:b1),…" for `rows` rows, each row's parameters
// named by its column and its number from 0.
QString InsertManySql(const char *table, const QStringList &columns, int rows);
// A date bound as its text at 00:00:00; no date as a NULL text.
QVariant DateValue(const QDate &d);

template <typename Row>
QStringList ColumnNames(const QList<RecordColumn<Row>> &columns)
{
    QStringList names;
    for (const auto &c : columns)
        names << QString::fromLatin1(c.name);
    return names;
}

template <typename Row>
void ReadRecord(const SqlQuery &q, Row &row, const QList<RecordColumn<Row>> &columns)
{
    for (const auto &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        if (c.text)
            row.*(c.text) = q.toString(name);
        else if (c.number)
            row.*(c.number) = q.toDouble(name);
        else
            row.*(c.date) = MyFun::TextToDateTime(q.toString(name)).date();
    }
}

// The same from a statement that selects exactly `columns` in their order, from its column
// `first` on: by position, without looking each name up (for many rows).
template <typename Query, typename Row>
void ReadRecordInOrder(const Query &q, Row &row, const QList<RecordColumn<Row>> &columns, int first = 0)
{
    int i = first;
    for (const auto &c : columns) {
        if (c.text)
            row.*(c.text) = q.toString(i);
        else if (c.number)
            row.*(c.number) = q.toDouble(i);
        else if (const QString text = q.toString(i); !text.isEmpty()) // most rows leave a date out
            row.*(c.date) = MyFun::TextToDateTime(text).date();
        else
            row.*(c.date) = QDate();
        ++i;
    }
}

// The value a column stores: text never NULL, numbers rounded to their decimals, dates as text.
template <typename Row>
QVariant ColumnValue(const Row &row, const RecordColumn<Row> &c)
{
    if (c.text)
        return TextValue(row.*(c.text));
    if (c.number)
        return c.decimals < 0 ? row.*(c.number) : MyFun::RoundMoney(c.decimals, row.*(c.number));
    return DateValue(row.*(c.date));
}

// The values of the columns in their order (ColumnValue).
template <typename Row>
QVariantList RecordValueList(const Row &row, const QList<RecordColumn<Row>> &columns)
{
    QVariantList values;
    values.reserve(columns.size());
    for (const auto &c : columns)
        values << ColumnValue(row, c);
    return values;
}

// ":column" -> value (ColumnValue).
template <typename Row>
QVariantMap RecordValues(const Row &row, const QList<RecordColumn<Row>> &columns)
{
    QVariantMap values;
    for (const auto &c : columns)
        values.insert(QLatin1Char(':') + QString::fromLatin1(c.name), ColumnValue(row, c));
    return values;
}

template <typename Row>
QString InsertSql(const char *table, const QList<RecordColumn<Row>> &columns, const QString &extraColumns = QString(),
                  const QString &extraValues = QString())
{
    return InsertSql(table, ColumnNames(columns), extraColumns, extraValues);
}

template <typename Row>
QString UpdateSql(const char *table, const QList<RecordColumn<Row>> &columns, const char *key,
                  const QStringList &keep = {})
{
    return UpdateSql(table, ColumnNames(columns), key, keep);
}
