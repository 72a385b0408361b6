#pragma once

#include "common/preference.h"
#include "common/regionalsettings.h"

#include <QDate>
#include <QString>

namespace vk {

// The names the lists carry outside the program: sheet names and the first
// word of the file names proposed.
inline const QString kCountListName = QStringLiteral("Zählliste");
inline const QString kDifferenceListName = QStringLiteral("Differenzliste");
inline const QString kTakeOverListName = QStringLiteral("Übernahme-Protokoll");

namespace listExportKeys {
// The folder the user last saved a list into; empty: the documents folder.
inline const Preference<QString> folder{kInvSettingsSection, QStringLiteral("ListExportFolder"), QString()};
} // namespace listExportKeys

enum class ListExportFormat {
    Workbook, // Excel workbook (.xlsx)
    Csv,      // semicolon-separated text for German spreadsheets
};

// Saves a list document, as the list writer wrote it, as an Excel workbook
// or as CSV: the same rows and columns as the document (title and head
// lines, each table's header, group headings, data rows), numbers and dates
// as values instead of the texts the document shows. Works for any of the
// lists: it reads only the document.
class ListExport
{
public:
    // The formats the document's numbers and dates were written in.
    explicit ListExport(RegionalSettings regional = RegionalSettings::german());

    // False on failure, with errorText() saying why; an existing target is
    // replaced only by a complete file.
    bool write(const QString &listFile, const QString &listName, const QString &target, ListExportFormat format);
    QString errorText() const { return m_error; }

    // By the file name's suffix: ".csv" is CSV, anything else a workbook.
    static ListExportFormat formatFor(const QString &fileName);
    static QString suffix(ListExportFormat format);
    // The filter of the save dialog, the workbook first.
    static QString fileDialogFilter();
    // "<list> <inventory> <yyyy-MM-dd>.<suffix>", with the characters that
    // are not allowed in file names (Windows is strictest) replaced.
    static QString proposedFileName(const QString &listName, const QString &inventoryName, const QDate &date,
                                    ListExportFormat format);

private:
    bool writeWorkbook(const QString &listFile, const QString &listName, const QString &target);
    bool writeCsv(const QString &listFile, const QString &target);

    RegionalSettings m_regional;
    QString m_error;
};

} // namespace vk
