/*
 * Sums the rental and sale differences of a list's rows per main group and for the whole list,
 * then writes them as table rows through ListWriter. Every add() has to come before writeRows(),
 * because the rows are produced from the accumulated QMap. The map's key order puts the empty
 * group first.
 */
#include "listtotals.h"

#include "common/regionalsettings.h"
#include "listwriter.h"

namespace vk {

namespace {

// The document's own blank: the reader and the viewer keep value and sign together.
QString moneyCell(double value, const RegionalSettings &regional)
{
    // QChar 0xA0 is the non-breaking space inside the formatted amount. Written as the entity, it
    // reaches the document as markup instead of as a raw character.
    return regional.formatMoney(value).replace(QChar(0xA0), kNbsp);
}

} // namespace

void ListTotals::add(const QString &mainGroup, double rentalPieces, double salePieces, double price)
{
    // Without rental columns the rental side is dropped entirely, so value() of every line holds
    // the sale value only.
    if (!m_rentalColumns)
        rentalPieces = 0;
    TotalsLine &group = m_groups[mainGroup];
    // Each row counts twice: once in its group's line, which is created at zero on first use, and
    // once in the grand total. Example: 2 rental and 3 sale pieces at price 10 add 20 and 30, so
    // value() grows by 50.
    for (TotalsLine *line : {&group, &m_total}) {
        line->rentalPieces += rentalPieces;
        line->rentalValue += rentalPieces * price;
        line->salePieces += salePieces;
        line->saleValue += salePieces * price;
    }
}

QString ListTotals::noGroupCaption()
{
    return QStringLiteral("(ohne Obergruppe)");
}

void ListTotals::writeHeaderCells(ListWriter &writer) const
{
    const auto header = [&writer](const char *caption, const char *width) {
        writer.WriteCell(QString::fromUtf8(caption), kCenter, QString::fromLatin1(width), QStringLiteral("klein"),
                         kCenter);
    };
    // With rental columns the widths add up to 100% (20 + 4 × 15 + 20); without them they add up
    // to 70%.
    header("Obergruppe", "20%");
    if (m_rentalColumns) {
        header("M.Diff. Stück", "15%");
        header("M.Diff. Wert", "15%");
    }
    header("V.Diff. Stück", "15%");
    header("V.Diff. Wert", "15%");
    header("Diff. Wert gesamt", "20%");
}

void ListTotals::writeLine(ListWriter &writer, const RegionalSettings &regional, const QString &caption,
                           const TotalsLine &line, const QString &cssClass) const
{
    writer.WriteLine(QStringLiteral("<tr>"));
    writer.WriteTopCell(caption, kLeft, cssClass);
    if (m_rentalColumns) {
        writer.WriteTopCell(regional.formatNumber(line.rentalPieces, m_quantityDecimals, true), kRight, cssClass);
        writer.WriteTopCell(moneyCell(line.rentalValue, regional), kRight, cssClass);
    }
    writer.WriteTopCell(regional.formatNumber(line.salePieces, m_quantityDecimals, true), kRight, cssClass);
    writer.WriteTopCell(moneyCell(line.saleValue, regional), kRight, cssClass);
    writer.WriteTopCell(moneyCell(line.value(), regional), kRight, cssClass);
    writer.WriteLine(QStringLiteral("</tr>"));
}

void ListTotals::writeRows(ListWriter &writer, const RegionalSettings &regional) const
{
    // The empty key sorts first in the map, so articles without a main group lead. Every other key
    // is escaped with listText before it is written.
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        writeLine(writer, regional, it.key().isEmpty() ? noGroupCaption() : listText(it.key()), it.value(),
                  QStringLiteral("ZwiSumme"));
    // The grand total comes last and uses the class "Summe", which sets it apart from the group
    // rows' "ZwiSumme".
    writeLine(writer, regional, QStringLiteral("Gesamt"), m_total, QStringLiteral("Summe"));
}

} // namespace vk
