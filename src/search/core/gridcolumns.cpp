/*
 * Builds the fixed column lists for the article and piece grids of the article search. Each list
 * is built once into a function-local static and returned by reference, so every caller shares the
 * same list in the same order. The article list gets one computed column, whose value is derived
 * from two other fields of the row instead of being read from the query. Lookup by field ignores
 * case. Two more static lists name the branch stock fields and the article stock fields that the
 * dialog trades off in multi-store mode.
 */
#include "gridcolumns.h"

#include "inventory/core/codes.h"

namespace vk {

namespace {

// Combines ARTIKELART with whether EINZELARTIKEL is exactly 1. Any other value, including a
// missing field that converts to 0, counts as not single. The row accessor reads the other fields
// of the same row by name.
QVariant articleKindShortCode(const RowValue &row)
{
    return articleKindCode(row(QStringLiteral("ARTIKELART")).toInt(),
                           row(QStringLiteral("EINZELARTIKEL")).toInt() == 1);
}

} // namespace

const QList<GridColumn> &articleGridColumns()
{
    // An immediately invoked lambda lets the computed column and the looped price columns be
    // appended after the brace list. The static is initialised once, thread-safely under C++11,
    // and the returned reference stays valid for the program's life.
    static const QList<GridColumn> columns = [] {
        QList<GridColumn> list{
            textColumn("ARTNR", "Art.Nr.", 13),
            textColumn("TYP", "Typ", 21),
            textColumn("BEZEICHNUNG", "Bezeichnung", 35),
            numberColumn("BESTANDSOLL", "Ges.-~Best.", 10),
            numberColumn("BESTANDNICHTDISP", "Nicht~Disp.", 10),
            numberColumn("BESTANDAKTVERK", "Verk.~Bestand", 11),
            textColumn("OBERGRUPPE", "Obergruppe", 9),
            textColumn("GRUPPE", "Gruppe", 7),
            textColumn("UNTGRUPPE", "Unt.Gruppe", 10),
            textColumn("EINHEIT", "Einheit", 10),
            textColumn("HERSTELLER", "Hersteller", 20),
            textColumn("KUNDARTNR", "Bestell.Nr.", 20),
            smallIntColumn("ARTIKELART", "Art.~art", 10),
            smallIntColumn("EINZELARTIKEL", "Einzel-~Artikel", 11, CellFormat::Check),
            smallIntColumn("DISPOARTIKEL", "Dispo.~Artikel", 10, CellFormat::Check),
            smallIntColumn("LAGERARTIKEL", "Lager~artikel", 10, CellFormat::Check),
            textColumn("LAGERORT", "Lager~ort", 20),
            numberColumn("BESTANDAKT", "Akt.~Best.", 10),
            numberColumn("WERT", "Wert", 10, CellFormat::Money),
        };
        // When a loaded result has no ARTIKELART2 field, RecordTableModel::value falls back to
        // this column's compute function, which yields the short code.
        GridColumn kindCode = textColumn("ARTIKELART2", "Art", 12);
        kindCode.compute = articleKindShortCode;
        list << kindCode << numberColumn("BESTANDMIN", "Mind.~Best.", 12) << numberColumn("BESTANDBEST", "Best.~best.", 13)
             << numberColumn("BESELLVORSCHLMENGE", "Best.vor.~menge", 22);
        // Appends VKPREIS2 to VKPREIS6, titled "VK 2" to "VK 6". Each is width 10, Number format
        // and Float kind; the count starts at 2, so there is no VKPREIS1 column.
        for (int i = 2; i <= 6; ++i) {
            list << GridColumn{QStringLiteral("VKPREIS%1").arg(i), QStringLiteral("VK %1").arg(i), 10,
                               CellFormat::Number, ColumnKind::Float};
        }
        // These four are the fields branchStockFields names. In multi-store mode the dialog hides
        // the article stock columns, so these carry the stock.
        list << numberColumn("FILBESTGES", "Fil.~Ges.", 10) << numberColumn("FILBESTNICHTDISP", "Fil.~N.Disp", 10)
             << numberColumn("FILBESTGESAKTMIETE", "Fil.~Akt.Miete", 10)
             << numberColumn("FILBESTGESAKTVERK", "Fil.~Akt.Verk", 10);
        return list;
    }();
    return columns;
}

const QList<GridColumn> &pieceGridColumns()
{
    // No column here is computed, so a plain initialiser list suffices. ADRNUMMER and AUFTRNR are
    // spelled out in full to pair Text format with the Integer kind.
    static const QList<GridColumn> columns{
        textColumn("ARTNR", "Art.Nr.", 20),
        smallIntColumn("LFDNR", "Lfd.Nr.", 6),
        textColumn("IDENTNR", "Herst.Ser.Nr. (IdentNr.)", 20),
        textColumn("INVENTARNR", "Inv.Nr.", 20),
        textColumn("ALTEINVNR", "InterneNr.", 16),
        textColumn("KENNZEICHEN", "Kennzch.", 7),
        textColumn("HERSTELLER", "Herst.", 30),
        textColumn("HERSTELLERBEZ", "Herst.Bez.", 40),
        dateColumn("LIEFERDATUM", "Lief.dat.", 18),
        textColumn("LIEFERANT", "Lieferant", 10),
        dateColumn("ANSCHDATUM", "Ansch.dat.", 18),
        numberColumn("EKPREIS", "EK-Preis", 10),
        smallIntColumn("DISPONIERBAR", "Disp.bar", 10),
        textColumn("STATUS", "Status", 5),
        textColumn("LAGERORT", "Lagerort", 10),
        textColumn("RAUM", "Raum", 20),
        textColumn("FILIALE", "Filiale", 8),
        textColumn("AKTSTANDORT", "Akt.Standort", 20),
        {QStringLiteral("ADRNUMMER"), QStringLiteral("Bei Adr.Nr."), 10, CellFormat::Text, ColumnKind::Integer},
        {QStringLiteral("AUFTRNR"), QStringLiteral("Für Auftr.Nr."), 10, CellFormat::Text, ColumnKind::Integer},
        textColumn("EIGENTUEMER", "Eigentümer", 10),
        textColumn("ZUSINFO1", "Zus.Info1", 60),
        textColumn("ZUSINFO2", "Zus.Info2", 60),
        dateColumn("DATVON", "Dat.Von", 18),
        textColumn("ZEITVON", "Zeit.Von", 6),
        dateColumn("DATBIS", "Dat.Bis", 18),
        textColumn("ZEITBIS", "Zeit Bis", 6),
        smallIntColumn("STATUSNR", "STATUSNR", 10),
    };
    return columns;
}

// Linear scan that returns the first match, so with duplicate field names the earlier column wins.
// The pointer points into columns and is only valid while that list lives unchanged.
const GridColumn *findGridColumn(const QList<GridColumn> &columns, const QString &field)
{
    for (const GridColumn &column : columns) {
        if (column.field.compare(field, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

const QStringList &branchStockFields()
{
    // Same order as these fields take at the end of articleGridColumns.
    static const QStringList fields{QStringLiteral("FILBESTGES"), QStringLiteral("FILBESTNICHTDISP"),
                                    QStringLiteral("FILBESTGESAKTMIETE"), QStringLiteral("FILBESTGESAKTVERK")};
    return fields;
}

const QStringList &articleStockFields()
{
    // Not adjacent in the article list (BESTANDAKT comes later than the other three), so callers
    // must address each column by name rather than as a range.
    static const QStringList fields{QStringLiteral("BESTANDSOLL"), QStringLiteral("BESTANDAKT"),
                                    QStringLiteral("BESTANDAKTVERK"), QStringLiteral("BESTANDNICHTDISP")};
    return fields;
}

} // namespace vk
