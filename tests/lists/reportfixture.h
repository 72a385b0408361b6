#pragma once

#include "db/startupsettings.h"
#include "lists/core/reportselection.h"
#include "lists/ui/reportlogon.h"
#include "support/testdatabases.h"

#include <QDate>
#include <QString>
#include <ostream>
#include <QStringList>
#include <memory>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vk::test {

// The folders of the shipped demo report forms and scripts, and of the
// golden files.
QString demoReportFolder();
QString demoScriptFolder();
QString goldenReportFolder();

// Compares a document with its golden file; VK_UPDATE_GOLDEN=1 writes the
// file instead.
void expectGolden(const QString &fileName, const QString &actual);

// The fields of one CSV line as the report export writes it.
QStringList csvFields(const QString &line);

// The demo store on a fresh database of each engine, with the inventory
// values of the period written as a new inventory does, and two cancelled
// bookings.
class ReportStoreTest : public EngineTest
{
protected:
    void SetUp() override;

    static QDate today() { return QDate(2024, 3, 15); }
    static QString inventoryName() { return QStringLiteral("INV2024"); }

    void exec(const QString &sql);
    // The first column of every row, as text.
    QStringList column(const QString &sql);

    std::unique_ptr<report::ReportEngine> newEngine() const;
    // Runs a demo report with the filters, as the reports page does.
    std::optional<report::ReportDocument> run(const QString &fileName, const ReportFilters &filters,
                                              const QString &branch = QString());
    // The filters the page starts with for the demo period.
    static ReportFilters defaultFilters();

    StartupSettings settings;
};

} // namespace vk::test
