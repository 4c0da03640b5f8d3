#pragma once
// Column titles of a DataGrid in one or two levels: a column with a band title shows its
// own title in the lower half and shares the band title above with its neighbours of the
// same band ("期初" over "数量" and "成本金额"). Private to DataGrid.

#include <QHeaderView>
#include <QStringList>

class BandHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandHeader(QWidget *parent);
    // The band title of every column (empty: the column's title fills both levels).
    void setBands(const QStringList &bands);
    bool hasBands() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString bandOf(int logical) const { return logical < m_bands.size() ? m_bands.at(logical) : QString(); }
    QStringList m_bands;
};
