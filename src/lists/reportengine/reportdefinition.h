#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vk::report {

// How a report form is built, as read from its ".RPT" file (the format is
// described in docs/report-format.md). Formulas, selection and values stay
// text here; the engine parses them when the report runs, after the
// program has set formula values and the selection.

enum class JoinKind { Inner, Left };

struct JoinCondition
{
    QString leftTable;  // alias of an earlier table
    QString leftField;
    QString rightTable; // alias of this table
    QString rightField;
};

struct ReportTable
{
    QString alias;      // the name fields refer to: {ALIAS.FIELD}
    QString name;       // the table as the database knows it, with an owner part before a "."
    JoinKind join = JoinKind::Inner;
    QList<JoinCondition> conditions; // empty for the first table
    int line = 0;                    // of its section in the file, for messages
};

struct ReportFormula
{
    QString name;
    QString text;
    int line = 0;
};

enum class ValueFormat { Text, Integer, Quantity, Price, Amount, Date };

struct ReportColumn
{
    QString caption;
    QString value;         // formula text
    ValueFormat format = ValueFormat::Text;
    int widthPercent = 0;  // 0: as the content needs
    bool total = false;    // summed in group footers and at the end
    bool alignRight = false;
    int line = 0;
};

struct ReportGroup
{
    QString value;   // formula text of the group key
    QString caption; // column caption in the CSV export
    QString header;  // text template above the group
    QString footer;  // text template of the total line
    int line = 0;
};

struct SortKey
{
    QString value; // formula text
    bool descending = false;
    int line = 0;
};

enum class PageOrientation { Portrait, Landscape };

struct ReportDefinition
{
    QString name;             // subreports: their name; the main report: the file's base name
    QString title;            // text template
    QStringList headerLines;  // text templates under the title
    QStringList footerLines;  // text templates at the end
    QString emptyText = QStringLiteral("Keine Datensätze gefunden.");
    PageOrientation orientation = PageOrientation::Portrait;
    QString exportFileName;

    QList<ReportTable> tables;
    QList<ReportFormula> formulas;
    QStringList selection;    // record selection formula, as lines
    int selectionLine = 0;
    QList<SortKey> sortKeys;
    QList<ReportGroup> groups;
    QList<ReportColumn> columns;
    QList<ReportDefinition> subreports;
    int line = 0;

    ReportFormula *formula(const QString &formulaName);
    const ReportFormula *formula(const QString &formulaName) const;
    const ReportTable *table(const QString &tableAlias) const;
};

// Reads a report form; throws ReportError naming the line of a fault.
ReportDefinition parseReportDefinition(const QString &text, const QString &reportName);

// Reads the file: UTF-8, or Windows-1252 when it is no valid UTF-8.
ReportDefinition loadReportFile(const QString &path);

// Whether a text is a name a table, alias or field may have: a letter or
// "_", then letters, digits or "_" (ASCII only).
bool isPlainName(const QString &text);

// Whether a text is a table name with an optional owner: plain names
// joined by ".".
bool isQualifiedTableName(const QString &text);

} // namespace vk::report
