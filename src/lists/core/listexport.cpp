/*
 * Turns a finished list document, read through ListTableReader, into either a semicolon-separated
 * CSV file or an Excel workbook written with libxlsxwriter. forEachSheetRow gives both writers the
 * same row sequence: the title, the head lines, one blank row, then the document's table rows with
 * runs of blanks collapsed. ValueReader reads the text of data cells back into numbers, dates or
 * date-times using the regional separators and date format, and each writer renders those in its
 * own form. Both writers leave an existing target untouched until the new file is complete, and
 * ListExport::write clears the last error and dispatches by format; on failure m_error holds a
 * German message for the user.
 */
#include "listexport.h"

#include "listtablereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <xlsxwriter.h>

namespace vk {

namespace {

// A cell as it leaves the program: the document's text read back into the
// number or date it shows.
struct ExportValue
{
    // Kind decides how a writer emits the cell: Empty cells are skipped, Text is written as a
    // string, the others as typed values.
    enum Kind { Empty, Text, Number, Date, DateTime };
    Kind kind = Empty;
    QString text;
    double number = 0;
    // decimals counts the digits after the decimal separator in the shown text and grouped records
    // whether a thousands separator appeared, so the exported figure keeps the document's look.
    int decimals = 0;
    bool grouped = false;
    QDateTime moment;
};

class ValueReader
{
public:
    // The pattern takes an optional minus, then either digits grouped in threes by the thousands
    // separator or plain digits, then an optional fraction captured as group 2; with "." and ","
    // as separators "1.234,5" and "-12" match, "12.34" does not.
    explicit ValueReader(const RegionalSettings &regional)
        : m_regional(regional)
        , m_number(QStringLiteral("^-?(\\d{1,3}(?:%1\\d{3})+|\\d+)(?:%2(\\d+))?$")
                       .arg(QRegularExpression::escape(QString(regional.thousandsSeparator())),
                            QRegularExpression::escape(QString(regional.decimalSeparator()))))
    {
    }

    // Trimmed text that is empty gives Empty; anything else starts as Text and becomes Number,
    // Date or DateTime only if it fully matches one of those forms.
    ExportValue read(const ListCell &cell) const
    {
        ExportValue value;
        value.text = cell.text.trimmed();
        if (value.text.isEmpty())
            return value;
        value.kind = ExportValue::Text;
        // Quantities stand right or in the middle; a left-aligned figure
        // is a number of an article or a piece and stays text.
        if (cell.alignment != 'l') {
            const QRegularExpressionMatch m = m_number.match(value.text);
            if (m.hasMatch()) {
                QString plain = value.text;
                plain.remove(m_regional.thousandsSeparator());
                plain.replace(m_regional.decimalSeparator(), QLatin1Char('.'));
                bool ok = false;
                const double number = plain.toDouble(&ok);
                if (ok) {
                    value.kind = ExportValue::Number;
                    value.number = number;
                    value.decimals = int(m.capturedLength(2));
                    value.grouped = value.text.contains(m_regional.thousandsSeparator());
                    return value;
                }
            }
        }
        // A date-time is at most two blank-separated parts; more parts keep the value as Text.
        const QStringList parts = value.text.split(QLatin1Char(' '));
        if (parts.size() > 2)
            return value;
        // The round trip through formatDate rejects texts that parseDate accepts in a form the
        // list writer would not produce.
        const QDate date = m_regional.parseDate(parts.first());
        // Only what the list writer writes: the short date, a blank, the long time.
        if (!date.isValid() || m_regional.formatDate(date) != parts.first())
            return value;
        if (parts.size() == 1) {
            value.kind = ExportValue::Date;
            value.moment = QDateTime(date, QTime(0, 0));
            return value;
        }
        // The time must be exactly HH:mm:ss; a valid date followed by anything else leaves the
        // value as Text.
        const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
        if (time.isValid()) {
            value.kind = ExportValue::DateTime;
            value.moment = QDateTime(date, time);
        }
        return value;
    }

private:
    const RegionalSettings &m_regional;
    QRegularExpression m_number;
};

// The rows of the sheet, the same for the workbook and the CSV file: the
// title, the lines under it, an empty row, then the document's body.
struct SheetRow
{
    // Title, HeadLine and Blank come from the reader's title and head lines; Header, Data and Text
    // mirror the kinds of the document's table rows.
    enum Kind { Title, HeadLine, Blank, Header, Data, Text };
    Kind kind = Data;
    QList<ListCell> cells;
};

// A browser shows a run of blanks as one: so does the sheet.
QString shownText(const QString &text)
{
    // The pattern is compiled once; trimming after the replacement also drops a single leading or
    // trailing blank.
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// Hands each row to take in sheet order and returns false as soon as take does, true once the
// reader has no more rows; the title row is sent only when the title is non-empty, the blank row
// always.
bool forEachSheetRow(ListTableReader &reader, const std::function<bool(const SheetRow &)> &take)
{
    // Builds a one-cell row, or a row with no cells when the text is empty, which both writers
    // turn into an empty line.
    auto single = [](SheetRow::Kind kind, const QString &text) {
        SheetRow row;
        row.kind = kind;
        if (!text.isEmpty()) {
            ListCell cell;
            cell.text = shownText(text);
            row.cells.append(cell);
        }
        return row;
    };
    if (!reader.title().isEmpty() && !take(single(SheetRow::Title, reader.title())))
        return false;
    for (const QString &line : reader.headLines()) {
        if (!take(single(SheetRow::HeadLine, line)))
            return false;
    }
    if (!take(single(SheetRow::Blank, QString())))
        return false;
    ListRow row;
    while (reader.next(row)) {
        SheetRow sheetRow;
        // Any document row that is neither Header nor Text becomes Data, and only Data cells are
        // later read as numbers or dates.
        sheetRow.kind = row.kind == ListRow::Header ? SheetRow::Header
                        : row.kind == ListRow::Text ? SheetRow::Text
                                                    : SheetRow::Data;
        sheetRow.cells = row.cells;
        for (ListCell &cell : sheetRow.cells)
            cell.text = shownText(cell.text);
        if (!take(sheetRow))
            return false;
    }
    return true;
}

QString couldNotWrite(const QString &target)
{
    return QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(target));
}

// --- CSV ---------------------------------------------------------------------

// A text that a spreadsheet would take for a formula gets an apostrophe in
// front; a lone sign (the lists' "-" for no period) is no formula.
QString csvText(const QString &text)
{
    // Tab and carriage return count as formula starts too; a one-character text such as "-" passes
    // unchanged.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (text.size() > 1 && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString csvQuoted(const QString &field)
{
    // A field is quoted only when it holds the separator, a quote or a line break; inner quotes
    // are doubled, so a"b becomes "a""b".
    if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Numbers and dates in the German forms whatever the workstation uses:
// decimal comma without grouping, day.month.year.
QString csvField(const ExportValue &value)
{
    switch (value.kind) {
    case ExportValue::Empty:
        return QString();
    case ExportValue::Number: {
        // The decimals read from the document keep its precision and grouping is dropped: 1234.5
        // with 2 decimals becomes "1234.50", then "1234,50".
        QString number = QString::number(value.number, 'f', value.decimals);
        number.replace(QLatin1Char('.'), QLatin1Char(','));
        return number;
    }
    case ExportValue::Date:
        return value.moment.date().toString(QStringLiteral("dd.MM.yyyy"));
    case ExportValue::DateTime:
        return value.moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case ExportValue::Text:
        break;
    }
    // The formula guard runs before quoting, so a guarded text is still quoted when it contains a
    // separator.
    return csvQuoted(csvText(value.text));
}

// --- Workbook ------------------------------------------------------------------

// A sheet name: at most 31 characters, none of []:*?/\ .
QString sheetName(const QString &listName)
{
    // Forbidden characters become "_", then the name is cut to 31 characters and trimmed; an empty
    // or all-blank result falls back to "Liste".
    QString name = listName;
    static const QRegularExpression invalid(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(invalid, QStringLiteral("_"));
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Liste") : name;
}

// Excel's number format for a figure as the document shows it.
QString numberFormat(const ExportValue &value)
{
    // A grouped figure with 2 decimals gets "#,##0.00", an ungrouped whole number "0".
    QString format = value.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (value.decimals > 0)
        format += QLatin1Char('.') + QString(value.decimals, QLatin1Char('0'));
    return format;
}

// Texts of a cell: XML allows no control characters but line breaks and tabs,
// and a cell holds at most 32,767 characters.
QByteArray cellText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    // Every character below 0x20 except line feed and tab is dropped, carriage return included;
    // the cut to 32,767 counts UTF-16 units before the conversion to UTF-8.
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            clean += c;
    }
    return clean.left(32767).toUtf8();
}

// Writes one worksheet row by row: add must be called in sheet order because constant-memory mode
// flushes each finished row, and close must be called to get a complete file; otherwise the
// destructor only releases the workbook.
class WorkbookWriter
{
public:
    WorkbookWriter(const QString &file, const QString &listName, const QString &title)
    {
        lxw_workbook_options options{};
        // Row by row: a list of the whole store does not have to fit in memory.
        options.constant_memory = LXW_TRUE;
        // The byte arrays are members so the pointers handed to the library point at live data for
        // the writer's whole life.
        m_tmpdir = QFile::encodeName(QDir::toNativeSeparators(QDir::tempPath()));
        options.tmpdir = m_tmpdir.data();
        m_workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        // Without a workbook m_sheet stays null, so opened() reports the failure and nothing else
        // is set up.
        if (!m_workbook)
            return;
        m_sheet = workbook_add_worksheet(m_workbook, sheetName(listName).toUtf8().constData());
        m_title = title.toUtf8();
        lxw_doc_properties properties{};
        properties.title = m_title.data();
        workbook_set_properties(m_workbook, &properties);
        worksheet_set_landscape(m_sheet);
        // One page wide and, with height 0, as many pages tall as needed.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        worksheet_set_paper(m_sheet, 9); // A4
    }

    ~WorkbookWriter()
    {
        // A run that ended early: closing frees the library's memory, the
        // caller throws the file away.
        if (m_workbook)
            workbook_close(m_workbook);
    }

    bool opened() const { return m_sheet != nullptr; }

    // Writes the row at m_row and advances it; returns false once any library call so far has
    // failed.
    bool add(const SheetRow &row, const ValueReader &values, const ListTableReader &reader)
    {
        // Only the first Header row freezes the panes and repeats on printed pages; later headers
        // are written as ordinary bold rows.
        if (row.kind == SheetRow::Header && m_firstHeader < 0) {
            m_firstHeader = m_row;
            // The header row stays in sight and is printed on every page.
            worksheet_freeze_panes(m_sheet, m_row + 1, 0);
            check(worksheet_repeat_rows(m_sheet, m_row, m_row));
        }
        // m_columns is the widest header or data row, which sets the autofilter's last column.
        if (row.kind == SheetRow::Header || row.kind == SheetRow::Data)
            m_columns = std::max(m_columns, int(row.cells.size()));
        for (int c = 0; c < row.cells.size(); ++c) {
            const ListCell &cell = row.cells.at(c);
            const ExportValue value = row.kind == SheetRow::Data ? values.read(cell) : textValue(cell.text);
            if (value.kind == ExportValue::Empty)
                continue;
            const ListCellStyle style = reader.style(cell.cssClass);
            Look look;
            // Title, header and text rows are always bold; a data cell is bold when the cell says
            // so or its CSS class's style does.
            look.bold = row.kind == SheetRow::Title || row.kind == SheetRow::Header || row.kind == SheetRow::Text
                        || cell.bold || (row.kind == SheetRow::Data && style.bold);
            look.big = row.kind == SheetRow::Title;
            look.header = row.kind == SheetRow::Header;
            look.wrap = value.text.contains(QLatin1Char('\n'));
            if (row.kind == SheetRow::Data && style.background.isValid())
                look.background = style.background.rgb() & 0xFFFFFF;
            int width = 0;
            switch (value.kind) {
            case ExportValue::Number:
                look.numberFormat = numberFormat(value);
                check(worksheet_write_number(m_sheet, m_row, c, value.number, format(look)));
                // The width estimate is the shown text's length, not that of the written number
                // format.
                width = int(value.text.size());
                break;
            case ExportValue::Date:
            case ExportValue::DateTime: {
                const bool withTime = value.kind == ExportValue::DateTime;
                look.numberFormat = withTime ? QStringLiteral("dd.mm.yyyy hh:mm:ss") : QStringLiteral("dd.mm.yyyy");
                const QDate d = value.moment.date();
                const QTime t = value.moment.time();
                lxw_datetime when{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
                check(worksheet_write_datetime(m_sheet, m_row, c, &when, format(look)));
                // The widths of the written forms dd.mm.yyyy and dd.mm.yyyy hh:mm:ss.
                width = withTime ? 19 : 10;
                break;
            }
            default:
                // Always as text: a value beginning with "=" never becomes a formula.
                check(worksheet_write_string(m_sheet, m_row, c, cellText(value.text).constData(), format(look)));
                // A text with line breaks is as wide as its longest line.
                for (const QString &line : value.text.split(QLatin1Char('\n')))
                    width = std::max(width, int(line.size()));
                break;
            }
            // Title and head lines run over the empty cells beside them.
            if (row.kind == SheetRow::Data || row.kind == SheetRow::Header) {
                // Only table rows set widths, since title and head lines may spill over
                // neighbouring empty cells.
                if (m_widths.size() <= c)
                    m_widths.resize(c + 1, 0);
                m_widths[c] = std::max(m_widths[c], width);
            }
        }
        ++m_row;
        return m_error == LXW_NO_ERROR;
    }

    // Column widths and the filter; false with the library's reason.
    bool close(QString *reason)
    {
        // Each width becomes chars * 1.1 + 2 within 6 to 60: 20 characters give 24, 100 give 60.
        for (int c = 0; c < m_widths.size(); ++c)
            check(worksheet_set_column(m_sheet, c, c, std::clamp(m_widths[c] * 1.1 + 2, 6.0, 60.0), nullptr));
        // The filter spans from the first header row to the last row written, across m_columns
        // columns.
        if (m_firstHeader >= 0 && m_columns > 0)
            check(worksheet_autofilter(m_sheet, m_firstHeader, 0, std::max<lxw_row_t>(m_row - 1, lxw_row_t(m_firstHeader)), m_columns - 1));
        // The workbook pointer is cleared so the destructor does not close it again; close's own
        // result counts only if no earlier call failed, so the first error is the one reported.
        lxw_error closed = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (m_error == LXW_NO_ERROR)
            m_error = closed;
        if (m_error != LXW_NO_ERROR && reason)
            *reason = QString::fromUtf8(lxw_strerror(m_error));
        return m_error == LXW_NO_ERROR;
    }

private:
    struct Look
    {
        QString numberFormat;
        bool bold = false;
        bool big = false;
        bool header = false;
        bool wrap = false;
        // 0xFFFFFFFF means no background of its own; masked colours never reach it.
        quint32 background = 0xFFFFFFFF; // none
    };

    static ExportValue textValue(const QString &text)
    {
        ExportValue value;
        value.text = text.trimmed();
        value.kind = value.text.isEmpty() ? ExportValue::Empty : ExportValue::Text;
        return value;
    }

    // Formats are cached under a key built from every Look field, e.g. "0.00|1000|4294967295" for
    // a bold two-decimal figure without background, so each distinct look adds only one format to
    // the workbook.
    lxw_format *format(const Look &look)
    {
        const QString key = look.numberFormat + QLatin1Char('|') + QString::number(look.bold) + QString::number(look.big)
                            + QString::number(look.header) + QString::number(look.wrap) + QLatin1Char('|')
                            + QString::number(look.background);
        const auto found = m_formats.constFind(key);
        if (found != m_formats.cend())
            return *found;
        lxw_format *format = workbook_add_format(m_workbook);
        if (!look.numberFormat.isEmpty())
            format_set_num_format(format, look.numberFormat.toUtf8().constData());
        if (look.bold)
            format_set_bold(format);
        if (look.big)
            format_set_font_size(format, 14);
        if (look.header) {
            format_set_bottom(format, LXW_BORDER_THIN);
            // Only header rows get the grey fill; a background colour is only set on data cells,
            // so the two never meet.
            format_set_bg_color(format, 0xD9D9D9);
        }
        if (look.wrap)
            format_set_text_wrap(format);
        if (look.background != 0xFFFFFFFF)
            format_set_bg_color(format, look.background);
        // Every cell is top-aligned so wrapped multi-line cells line up with their neighbours.
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        m_formats.insert(key, format);
        return format;
    }

    // Keeps the first failure; later errors are ignored.
    void check(lxw_error error)
    {
        if (m_error == LXW_NO_ERROR)
            m_error = error;
    }

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QByteArray m_tmpdir;
    QByteArray m_title;
    QHash<QString, lxw_format *> m_formats;
    QList<int> m_widths;
    lxw_row_t m_row = 0;
    int m_firstHeader = -1; // the row of the first table header
    int m_columns = 0;
    lxw_error m_error = LXW_NO_ERROR;
};

} // namespace

ListExport::ListExport(RegionalSettings regional)
    : m_regional(std::move(regional))
{
}

// Only a "csv" suffix, in any case, gives CSV; every other name, including one without a suffix,
// gives a workbook.
ListExportFormat ListExport::formatFor(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
               ? ListExportFormat::Csv
               : ListExportFormat::Workbook;
}

QString ListExport::suffix(ListExportFormat format)
{
    return format == ListExportFormat::Csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
}

QString ListExport::fileDialogFilter()
{
    return QStringLiteral("Excel-Arbeitsmappe (*.xlsx);;CSV (*.csv)");
}

// The trimmed list name, the inventory name if any and the ISO date if valid are joined by blanks;
// characters Windows forbids in names become "_", so list "Bestand" with no inventory and an
// invalid date gives "Bestand.xlsx".
QString ListExport::proposedFileName(const QString &listName, const QString &inventoryName, const QDate &date,
                                     ListExportFormat format)
{
    QStringList parts{listName.trimmed()};
    if (!inventoryName.trimmed().isEmpty())
        parts << inventoryName.trimmed();
    if (date.isValid())
        parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    QString name = parts.join(QLatin1Char(' '));
    static const QRegularExpression invalid(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1F]"));
    name.replace(invalid, QStringLiteral("_"));
    // Windows drops dots and blanks at the end of a name.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Liste");
    return name + QLatin1Char('.') + suffix(format);
}

bool ListExport::write(const QString &listFile, const QString &listName, const QString &target,
                       ListExportFormat format)
{
    m_error.clear();
    return format == ListExportFormat::Csv ? writeCsv(listFile, target) : writeWorkbook(listFile, listName, target);
}

bool ListExport::writeCsv(const QString &listFile, const QString &target)
{
    ListTableReader reader;
    if (!reader.open(listFile)) {
        m_error = QStringLiteral("Die Liste \"%1\" konnte nicht gelesen werden.").arg(QDir::toNativeSeparators(listFile));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = couldNotWrite(target);
        return false;
    }
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding.
    file.write("\xEF\xBB\xBF");
    const ValueReader values(m_regional);
    int columns = 0;
    // columns takes the width of the latest header; a failed write returns false and stops the
    // walk.
    forEachSheetRow(reader, [&](const SheetRow &row) {
        QStringList fields;
        if (row.kind == SheetRow::Header)
            columns = int(row.cells.size());
        for (const ListCell &cell : row.cells) {
            if (row.kind == SheetRow::Data) {
                fields << csvField(values.read(cell));
            } else {
                // Non-data cells skip number and date reading and are written as guarded, quoted
                // text.
                ExportValue text;
                text.kind = ExportValue::Text;
                text.text = cell.text.trimmed();
                fields << csvField(text);
            }
        }
        // Every line of a table has as many fields as its header.
        if (row.kind == SheetRow::Header || row.kind == SheetRow::Data) {
            // A data row shorter than its header is padded: a 5-column header and a 3-cell row
            // give two empty fields; longer rows are not cut.
            while (fields.size() < columns)
                fields << QString();
        }
        return file.write((fields.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8()) >= 0;
    });
    if (!file.commit()) {
        m_error = couldNotWrite(target);
        return false;
    }
    return true;
}

bool ListExport::writeWorkbook(const QString &listFile, const QString &listName, const QString &target)
{
    ListTableReader reader;
    if (!reader.open(listFile)) {
        m_error = QStringLiteral("Die Liste \"%1\" konnte nicht gelesen werden.").arg(QDir::toNativeSeparators(listFile));
        return false;
    }
    // Written beside the target and put in its place when complete: a
    // failed run leaves the previous file as it was.
    const QFileInfo targetInfo(target);
    // The temporary file lies in the target's directory, so the final rename stays on the same
    // drive; QTemporaryFile deletes it on every early return.
    QTemporaryFile part(targetInfo.absoluteDir().filePath(QStringLiteral(".vkexport-XXXXXX.xlsx")));
    if (!part.open()) {
        m_error = couldNotWrite(target);
        return false;
    }
    // It is closed so the library can write the file by its name.
    part.close();
    QString reason;
    {
        // The writer lives in its own block so its destructor has released the file before the
        // rename.
        WorkbookWriter writer(part.fileName(), listName, reader.title());
        if (!writer.opened()) {
            m_error = couldNotWrite(target);
            return false;
        }
        const ValueReader values(m_regional);
        // complete is false when add reported a failure and the walk stopped early.
        const bool complete = forEachSheetRow(reader, [&](const SheetRow &row) { return writer.add(row, values, reader); });
        if (!writer.close(&reason) || !complete) {
            m_error = couldNotWrite(target) + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason);
            return false;
        }
    }
    // QFile::rename does not overwrite an existing file, so the old target is removed first; this
    // fails while another program holds it open, which the message suggests.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        m_error = couldNotWrite(target) + QStringLiteral("\nIst sie in einem anderen Programm geöffnet?");
        return false;
    }
    if (!QFile::rename(part.fileName(), target)) {
        m_error = couldNotWrite(target);
        return false;
    }
    return true;
}

} // namespace vk
