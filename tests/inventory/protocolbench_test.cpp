/*
 * Times the inventory protocol on a large generated INVENTUR, once for each test engine. The
 * fixture skips unless the environment gives a row count, then builds the host schema. fill()
 * bulk-inserts the bookings with one insert-select over a cross join of a ten-row digit table. The
 * test then opens a ProtocolModel under four sort orders, timing the first batch and the read up
 * to ten batches further on. Results go to standard output, and the only assertion is that the
 * first open delivers exactly one batch.
 */
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"
#include "inventory/core/protocol.h"
#include "inventory/ui/protocolmodel.h"
#include "support/testdatabases.h"

#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

using namespace vk;
using namespace vk::test;

namespace {

// How long the protocol takes to its first screen of rows on a large
// INVENTUR. Runs only when VK_PROTOCOL_BENCH_ROWS gives the number of
// bookings (a power of ten, e.g. 1000000).
class ProtocolBench : public EngineTest
{
protected:
    void SetUp() override
    {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so both
        // cases skip; skipping before EngineTest::SetUp means no database is opened.
        rows = qEnvironmentVariableIntValue("VK_PROTOCOL_BENCH_ROWS");
        if (rows <= 0)
            GTEST_SKIP() << "VK_PROTOCOL_BENCH_ROWS not set";
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createHostSchema(*db);
    }

    void exec(const QString &sql)
    {
        Query q(*db, QStringLiteral("bench"));
        ExecSql(q, {sql});
    }

    // Fills INVENTUR from a cross join of digit tables: no engine's own row generator needed.
    void fill()
    {
        exec(QStringLiteral("create table ~VKBENCHDIGITS (D INTEGER)"));
        for (int d = 0; d < 10; ++d)
            exec(QStringLiteral("insert into ~VKBENCHDIGITS (D) values (%1)").arg(d));
        // The digit count is rounded, so the table gets 10^digits rows: 1000000 gives 6 joined
        // copies and a million rows, while 5000 rounds log10 3.7 up to 4 and gives 10000.
        const int digits = int(std::lround(std::log10(rows)));
        QStringList tables;
        QStringList number;
        // For 3 digits the running number becomes D0.D*100+D1.D*10+D2.D*1, so each row of the
        // cross join gets a distinct value from 0 to 999.
        for (int i = 0; i < digits; ++i) {
            tables << QStringLiteral("~VKBENCHDIGITS D%1").arg(i);
            // Digits in mixed order, so that the running number is no copy of PROTNR.
            number << QStringLiteral("D%1.D*%2").arg(i).arg(qint64(std::pow(10, digits - 1 - i)));
        }
        const SqlFormat &f = db->format();
        QElapsedTimer timer;
        timer.start();
        // The whole fill is one statement: rows with D0.D=0, one in ten, become kind 2 and the
        // rest kind 1, and every row uses article A1, whose MART row is inserted next.
        exec(QStringLiteral("insert into ~INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM,"
                            " BUCHZEIT, BUCHUSER, ARTNR, LFDNR, INVENTARNR, TYP, BEZEICHNUNG, HERSTELLER, LAGERORT,"
                            " BEMERKUNG, INVENTURKENNZEICHEN, CHARGENNR, FILIALE) select 'INV2024',"
                            " case when D0.D=0 then 2 else 1 end, 1, 0, ")
             + f.SqlDate(QDate(2024, 5, 1))
             + QStringLiteral(", '10:00', 'ADMIN', 'A1', ") + number.join(u'+')
             + QStringLiteral(", 'INV', 'Typ', 'Bezeichnung eines Artikels', 'Hersteller', 'L1', '', 0, '', 'F1' from ")
             + tables.join(QStringLiteral(", ")));
        exec(QStringLiteral("insert into ~MART (ARTNR, OBERGRUPPE, GRUPPE) values ('A1', 'OG1', 'G1')"));
        // The elapsed time covers the bulk insert and the MART row, but not the digit table.
        std::cout << "  filled " << rows << " bookings in " << timer.elapsed() << " ms" << std::endl;
    }

    int rows = 0;
};

TEST_P(ProtocolBench, FirstScreenOfRows)
{
    fill();
    struct Case
    {
        const char *name;
        QString sort;
    };
    // ProtocolSortItems().first() takes the first predefined sort order, listed here as article,
    // date, branch, location.
    const Case cases[] = {
        {"database order (start)", QString()},
        {"protocol number", QStringLiteral("INVENTUR.PROTNR")},
        {"title click on Lfd.Nr.", QStringLiteral("LFDNR")},
        {"article, date, branch, location", ProtocolSortItems().first()},
    };
    for (const Case &c : cases) {
        ProtocolFilter filter;
        filter.sortOrder = c.sort;
        // Each case gets a new model, so it starts with no rows loaded.
        ProtocolModel model(*db);
        QElapsedTimer timer;
        timer.start();
        model.open(ProtocolStatement(filter, *db));
        const qint64 firstScreen = timer.elapsed();
        // open() must fetch exactly one batch, which holds only when the default filter yields at
        // least kBatchRows rows.
        ASSERT_EQ(model.rowCount(), ProtocolModel::kBatchRows);
        timer.restart();
        // ensureRow reads on until row 10*kBatchRows is loaded, and that time is reported as the
        // scroll figure.
        model.ensureRow(10 * ProtocolModel::kBatchRows);
        const qint64 scroll = timer.elapsed();
        std::cout << "  " << databaseTypeName(GetParam()).toStdString() << ", " << c.name << ": first "
                  << ProtocolModel::kBatchRows << " rows in " << firstScreen << " ms, 10 more screens in " << scroll
                  << " ms" << std::endl;
    }
}

// One instance per engine from testEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ProtocolBench, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
