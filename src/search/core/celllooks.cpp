/*
 * Chooses the colours and font of one cell in the article and piece grids from the row's values
 * and the cell's field name. Each function starts from a default CellLook and overwrites parts of
 * it in a fixed order, so a later rule wins over an earlier one for the same property.
 */
#include "celllooks.h"

#include "common/regionalsettings.h"
#include "db/query.h"
#include "inventory/core/codes.h"

namespace vk {

namespace {

const QColor kSaleTint(215, 255, 255);
const QColor kSetText(113, 0, 225);
const QColor kAlarm(255, 45, 45);
const QColor kPieceSaleTint(128, 255, 255);

// The field is looked up by name in the row and converted through QVariant.
double number(const RowValue &row, const char *field)
{
    return row(QString::fromLatin1(field)).toDouble();
}

int integer(const RowValue &row, const char *field)
{
    return row(QString::fromLatin1(field)).toInt();
}

// Field names are compared without regard to case.
bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Statuses 1 to 8 have colours, 4 and 5 sharing blue; any other value gives an invalid colour,
// which pieceCellLook tests with isValid.
QColor statusColour(int status)
{
    switch (status) {
    case 1:
        return Qt::red;
    case 2:
        return Qt::yellow;
    case 3:
        return QColor(0, 255, 0); // lime
    case 4:
    case 5:
        return Qt::blue;
    case 6:
        return QColor(255, 0, 255); // fuchsia
    case 7:
        return QColor(0, 255, 255); // aqua
    case 8:
        return Qt::gray;
    default:
        return {};
    }
}

// A null value gives an invalid date; otherwise it is read with the German regional settings.
QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    return Field(value, RegionalSettings::german()).asDate();
}

} // namespace

CellLook articleCellLook(const RowValue &row, const QString &field, bool highlighted, bool multiStore,
                         const QColor &buttonColour)
{
    CellLook look;
    const int kind = integer(row, "ARTIKELART");
    const bool set = row(QStringLiteral("EINHEIT")).toString().trimmed().compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0;

    // Without highlighting, the sale tint is applied first, then a set overrides it, then the
    // ARTIKELART2 cell is styled as a button in the given colour.
    if (!highlighted) {
        if (kind == ArticleKind::Sale) {
            look.background = kSaleTint;
            look.text = Qt::black;
        }
        if (set) {
            look.background = Qt::white;
            look.text = kSetText;
        }
        if (is(field, "ARTIKELART2")) {
            look.background = buttonColour;
            look.text = Qt::white;
            look.bold = true;
            look.italic = true;
            look.fontFamily = QStringLiteral("Courier New");
            look.pointSize = 8;
        }
    }

    // Red where the stock does not allow what the article is for.
    auto alarm = [&] {
        if (highlighted)
            look.background = kAlarm;
        else
            look.text = Qt::red;
    };
    // A rental article alarms when either its target or its current stock is at most 0.
    if (kind == ArticleKind::Rental && !set
        && (number(row, "BESTANDSOLL") <= 0 || number(row, "BESTANDAKT") <= 0))
        alarm();

    if (kind == ArticleKind::Sale && !set) {
        if (number(row, "BESTANDAKTVERK") <= 0)
            alarm();
        if (is(field, "BESTANDSOLL")) {
            look.background = number(row, "BESTANDSOLL") > 0 ? QColor(Qt::yellow) : kAlarm;
            look.text = Qt::red;
        } else if (is(field, "BESTANDAKT")) {
            if (number(row, "BESTANDAKT") > 0) {
                look.background = Qt::yellow;
                look.text = Qt::red;
            } else {
                // Text and background are the same colour, so a current stock of zero or less is
                // not visible in the cell.
                look.background = kPieceSaleTint;
                look.text = kPieceSaleTint;
            }
        }
    }
    // For sale articles and sets, the BESTANDAKTVERK cell is reset to the sale tint with black
    // text, which overrides the alarm's red text in that cell.
    if (kind == ArticleKind::Sale && is(field, "BESTANDAKTVERK")) {
        look.background = kSaleTint;
        look.text = Qt::black;
    }
    if (set && is(field, "BESTANDAKTVERK")) {
        look.background = kSaleTint;
        look.text = Qt::black;
    }

    if (!highlighted && multiStore && branchStockFields().contains(field.toUpper()))
        look.bold = true;
    return look;
}

CellLook pieceCellLook(const RowValue &row, const QString &field, bool highlighted, const QDate &today)
{
    CellLook look;
    // Highlighted piece cells keep the default look.
    if (highlighted)
        return look;
    if (integer(row, "KENNZMIETEVERKAUF") == PieceStock::Sale) {
        look.background = kPieceSaleTint;
        look.text = Qt::black;
    }
    const int status = integer(row, "STATUSNR");
    if ((is(field, "STATUSNR") || is(field, "STATUS")) && statusColour(status).isValid())
        look.background = statusColour(status);

    // This overwrites the black text set with the sale tint; status 1 gives red text, status 5
    // blue, and non-disposable pieces grey.
    look.text = status == 1 ? QColor(Qt::red) : status == 5 ? QColor(Qt::blue) : QColor(Qt::black);
    if (integer(row, "DISPONIERBAR") <= 0)
        look.text = Qt::gray;

    if (is(field, "DATBIS")) {
        const QDate until = dateOf(row(QStringLiteral("DATBIS")));
        // Only dates after 30 December 1899 and before today mark the cell yellow.
        if (until.isValid() && until > QDate(1899, 12, 30) && until < today)
            look.background = Qt::yellow;
    }

    const QColor bg = look.background;
    // On red, blue or fuchsia backgrounds the text turns white, so a status-1 piece's status cell
    // shows white rather than red text.
    if (bg == QColor(Qt::red) || bg == QColor(Qt::blue) || bg == QColor(255, 0, 255))
        look.text = Qt::white;
    return look;
}

} // namespace vk
