#pragma once

#include <QMap>
#include <QString>

namespace vk {

class ListWriter;
class RegionalSettings;

// The sums of one line of the totals: differences in pieces and their value.
struct TotalsLine
{
    double rentalPieces = 0;
    double rentalValue = 0;
    double salePieces = 0;
    double saleValue = 0;

    double value() const { return rentalValue + saleValue; }
};

// The totals a list ends with: the rental and sale differences of its rows
// in pieces and valued at the average purchase price, per main group and
// for the whole list. The rows are added as the list writes them.
class ListTotals
{
public:
    // rentalColumns: whether the list shows a rental side at all;
    // quantityDecimals: as the list's rows show quantities.
    explicit ListTotals(bool rentalColumns = true, int quantityDecimals = 1)
        : m_rentalColumns(rentalColumns)
        , m_quantityDecimals(quantityDecimals)
    {
    }

    void add(const QString &mainGroup, double rentalPieces, double salePieces, double price);

    const QMap<QString, TotalsLine> &groups() const { return m_groups; }
    const TotalsLine &total() const { return m_total; }

    // The header cells of the totals table (inside its opened header row).
    void writeHeaderCells(ListWriter &writer) const;
    // One row per main group in order of the group, then the row "Gesamt".
    void writeRows(ListWriter &writer, const RegionalSettings &regional) const;

    // The caption of the rows of articles without main group.
    static QString noGroupCaption();

private:
    void writeLine(ListWriter &writer, const RegionalSettings &regional, const QString &caption,
                   const TotalsLine &line, const QString &cssClass) const;

    bool m_rentalColumns;
    int m_quantityDecimals;
    QMap<QString, TotalsLine> m_groups;
    TotalsLine m_total;
};

} // namespace vk
