#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace vk::test {

// The first sheet of an .xlsx file as a spreadsheet program reads it: the
// cells with their type, value and number format, the frozen pane and the
// filter. Read with the system's unzip, so the test does not trust the
// library that wrote the file.
struct WorkbookCell
{
    QString type;        // the cell's t attribute: "" or "n" number, "s"/"inlineStr"/"str" text
    QString value;       // <v>, or the text of an inline string
    QString numberFormat; // the format code of its style; empty: General
    bool formula = false;
};

struct WorkbookSheet
{
    bool read = false;
    QList<QHash<int, WorkbookCell>> rows; // row index from 0, column index from 0
    QString frozenTopLeft;  // topLeftCell of a frozen pane
    QString autoFilter;     // ref of the autofilter
    QString sharedStrings;  // raw, for the tests that look for shared texts

    bool isNumber(int row, int column) const
    {
        const WorkbookCell c = rows.value(row).value(column);
        return !c.formula && (c.type.isEmpty() || c.type == QLatin1String("n")) && !c.value.isEmpty();
    }
    QString text(int row, int column) const { return rows.value(row).value(column).value; }
};

inline QByteArray unzipEntry(const QString &file, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

inline int columnIndex(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

inline WorkbookSheet readFirstSheet(const QString &file)
{
    WorkbookSheet sheet;
    // Styles: numFmtId per cellXfs entry, format code per custom numFmtId.
    QHash<int, QString> formatCodes{{14, QStringLiteral("mm-dd-yy")}, {22, QStringLiteral("m/d/yy h:mm")}};
    QList<int> styleFormats;
    QXmlStreamReader styles(unzipEntry(file, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == QLatin1String("numFmt"))
            formatCodes.insert(styles.attributes().value(QLatin1String("numFmtId")).toInt(),
                               styles.attributes().value(QLatin1String("formatCode")).toString());
        else if (styles.isStartElement() && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            styleFormats << styles.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    QStringList shared;
    QXmlStreamReader strings(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    }
    const QByteArray xml = unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (xml.isEmpty())
        return sheet;
    QXmlStreamReader r(xml);
    WorkbookCell cell;
    int column = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            if (r.isEndElement() && r.name() == QLatin1String("c") && column >= 0) {
                if (cell.type == QLatin1String("s"))
                    cell.value = shared.value(cell.value.toInt());
                sheet.rows.last().insert(column, cell);
                column = -1;
            }
            continue;
        }
        const auto name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == QLatin1String("row")) {
            const int index = a.value(QLatin1String("r")).toInt() - 1;
            while (sheet.rows.size() <= index)
                sheet.rows.append(QHash<int, WorkbookCell>());
        } else if (name == QLatin1String("c")) {
            cell = WorkbookCell();
            column = columnIndex(a.value(QLatin1String("r")));
            cell.type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            cell.numberFormat = formatCodes.value(styleFormats.value(style));
        } else if (name == QLatin1String("v") || name == QLatin1String("t")) {
            cell.value += r.readElementText();
        } else if (name == QLatin1String("f")) {
            cell.formula = true;
        } else if (name == QLatin1String("pane") && a.value(QLatin1String("state")) == QLatin1String("frozen")) {
            sheet.frozenTopLeft = a.value(QLatin1String("topLeftCell")).toString();
        } else if (name == QLatin1String("autoFilter")) {
            sheet.autoFilter = a.value(QLatin1String("ref")).toString();
        }
    }
    sheet.read = !r.hasError();
    return sheet;
}

} // namespace vk::test
