#include "gridcolumns.h"

#include "inventory/core/codes.h"

namespace vk {

namespace {

QVariant articleKindShortCode(const RowValue &row)
{
    return articleKindCode(row(QStringLiteral("ARTIKELART")).toInt(),
                           row(QStringLiteral("EINZELARTIKEL")).toInt() == 1);
}

GridColumn text(const char *field, const char *title, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, CellFormat::Text, ColumnKind::Text};
}

GridColumn number(const char *field, const char *title, int width, CellFormat format = CellFormat::Number)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, format, ColumnKind::Float};
}

GridColumn smallInt(const char *field, const char *title, int width, CellFormat format = CellFormat::Text)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, format, ColumnKind::SmallInt};
}

GridColumn date(const char *field, const char *title, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, CellFormat::Date, ColumnKind::DateTime};
}

} // namespace

const QList<GridColumn> &articleGridColumns()
{
    static const QList<GridColumn> columns = [] {
        QList<GridColumn> list{
            text("ARTNR", "Art.Nr.", 13),
            text("TYP", "Typ", 21),
            text("BEZEICHNUNG", "Bezeichnung", 35),
            number("BESTANDSOLL", "Ges.-~Best.", 10),
            number("BESTANDNICHTDISP", "Nicht~Disp.", 10),
            number("BESTANDAKTVERK", "Verk.~Bestand", 11),
            text("OBERGRUPPE", "Obergruppe", 9),
            text("GRUPPE", "Gruppe", 7),
            text("UNTGRUPPE", "Unt.Gruppe", 10),
            text("EINHEIT", "Einheit", 10),
            text("HERSTELLER", "Hersteller", 20),
            text("KUNDARTNR", "Bestell.Nr.", 20),
            smallInt("ARTIKELART", "Art.~art", 10),
            smallInt("EINZELARTIKEL", "Einzel-~Artikel", 11, CellFormat::Check),
            smallInt("DISPOARTIKEL", "Dispo.~Artikel", 10, CellFormat::Check),
            smallInt("LAGERARTIKEL", "Lager~artikel", 10, CellFormat::Check),
            text("LAGERORT", "Lager~ort", 20),
            number("BESTANDAKT", "Akt.~Best.", 10),
            number("WERT", "Wert", 10, CellFormat::Money),
        };
        GridColumn kindCode = text("ARTIKELART2", "Art", 12);
        kindCode.compute = articleKindShortCode;
        list << kindCode << number("BESTANDMIN", "Mind.~Best.", 12) << number("BESTANDBEST", "Best.~best.", 13)
             << number("BESELLVORSCHLMENGE", "Best.vor.~menge", 22);
        for (int i = 2; i <= 6; ++i) {
            list << GridColumn{QStringLiteral("VKPREIS%1").arg(i), QStringLiteral("VK %1").arg(i), 10,
                               CellFormat::Number, ColumnKind::Float};
        }
        list << number("FILBESTGES", "Fil.~Ges.", 10) << number("FILBESTNICHTDISP", "Fil.~N.Disp", 10)
             << number("FILBESTGESAKTMIETE", "Fil.~Akt.Miete", 10)
             << number("FILBESTGESAKTVERK", "Fil.~Akt.Verk", 10);
        return list;
    }();
    return columns;
}

const QList<GridColumn> &pieceGridColumns()
{
    static const QList<GridColumn> columns{
        text("ARTNR", "Art.Nr.", 20),
        smallInt("LFDNR", "Lfd.Nr.", 6),
        text("IDENTNR", "Herst.Ser.Nr. (IdentNr.)", 20),
        text("INVENTARNR", "Inv.Nr.", 20),
        text("ALTEINVNR", "InterneNr.", 16),
        text("KENNZEICHEN", "Kennzch.", 7),
        text("HERSTELLER", "Herst.", 30),
        text("HERSTELLERBEZ", "Herst.Bez.", 40),
        date("LIEFERDATUM", "Lief.dat.", 18),
        text("LIEFERANT", "Lieferant", 10),
        date("ANSCHDATUM", "Ansch.dat.", 18),
        number("EKPREIS", "EK-Preis", 10),
        smallInt("DISPONIERBAR", "Disp.bar", 10),
        text("STATUS", "Status", 5),
        text("LAGERORT", "Lagerort", 10),
        text("RAUM", "Raum", 20),
        text("FILIALE", "Filiale", 8),
        text("AKTSTANDORT", "Akt.Standort", 20),
        {QStringLiteral("ADRNUMMER"), QStringLiteral("Bei Adr.Nr."), 10, CellFormat::Text, ColumnKind::Integer},
        {QStringLiteral("AUFTRNR"), QStringLiteral("Für Auftr.Nr."), 10, CellFormat::Text, ColumnKind::Integer},
        text("EIGENTUEMER", "Eigentümer", 10),
        text("ZUSINFO1", "Zus.Info1", 60),
        text("ZUSINFO2", "Zus.Info2", 60),
        date("DATVON", "Dat.Von", 18),
        text("ZEITVON", "Zeit.Von", 6),
        date("DATBIS", "Dat.Bis", 18),
        text("ZEITBIS", "Zeit Bis", 6),
        smallInt("STATUSNR", "STATUSNR", 10),
    };
    return columns;
}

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
    static const QStringList fields{QStringLiteral("FILBESTGES"), QStringLiteral("FILBESTNICHTDISP"),
                                    QStringLiteral("FILBESTGESAKTMIETE"), QStringLiteral("FILBESTGESAKTVERK")};
    return fields;
}

const QStringList &articleStockFields()
{
    static const QStringList fields{QStringLiteral("BESTANDSOLL"), QStringLiteral("BESTANDAKT"),
                                    QStringLiteral("BESTANDAKTVERK"), QStringLiteral("BESTANDNICHTDISP")};
    return fields;
}

} // namespace vk
