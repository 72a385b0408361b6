/*
 * Checks how protocol listing statements are built and how they run. The first part checks the
 * text from ProtocolOrderBy, ProtocolStatement, ProtocolStatementWindow and
 * IsComputedProtocolColumn on an unconnected database. The second part runs statements on each
 * test engine against the ProtocolFixture bookings I01 to I07 and the archive rows IA1 and IA2. It
 * lists them by inventory number through listed and reads their rows through ProtocolModel. Typed
 * texts must end up only inside literals, and a failing statement must leave the model empty after
 * one message.
 */
#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "inventory/core/protocol.h"
#include "inventory/ui/protocolmodel.h"
#include "protocolfixture.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// --- The statement as text ----------------------------------------------

struct OrderCase
{
    const char *sort;
    const char *orderBy;
};

// Each case pairs a sort text with the ORDER BY clause expected back.
class ProtocolOrderBy : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(ProtocolOrderBy, CompletesTheSortTextWithDateAndTime)
{
    // An empty sort gives no clause. A bare column name gets the INVENTUR. prefix, and a name that
    // already has it is not prefixed twice. Descending date and time are then appended, leaving
    // out whichever of the two the sort already names. BUCHDATUM keeps only BUCHZEIT DESC, and the
    // multi-column sort that lists BUCHDATUM also gets only BUCHZEIT DESC.
    EXPECT_EQ(vk::ProtocolOrderBy(QString::fromUtf8(GetParam().sort)), QString::fromUtf8(GetParam().orderBy));
}

INSTANTIATE_TEST_SUITE_P(
    Sorts, ProtocolOrderBy,
    ::testing::Values(
        OrderCase{"", ""},
        OrderCase{"INVENTUR.PROTNR", " ORDER BY INVENTUR.PROTNR, BUCHDATUM DESC, BUCHZEIT DESC"},
        OrderCase{"TYP", " ORDER BY INVENTUR.TYP, BUCHDATUM DESC, BUCHZEIT DESC"},
        OrderCase{"BUCHDATUM", " ORDER BY INVENTUR.BUCHDATUM, BUCHZEIT DESC"},
        OrderCase{"BUCHZEIT", " ORDER BY INVENTUR.BUCHZEIT, BUCHDATUM DESC"},
        OrderCase{"INVENTUR.BUCHDATUM , INVENTUR.ARTNR , INVENTUR.FILIALE , INVENTUR.LAGERORT , INVENTUR.PROTNR ",
                  " ORDER BY INVENTUR.BUCHDATUM , INVENTUR.ARTNR , INVENTUR.FILIALE , INVENTUR.LAGERORT , "
                  "INVENTUR.PROTNR , BUCHZEIT DESC"}));

TEST(ProtocolStatementText, DefaultAndEveryFilter)
{
    Database db; // unconnected: the literals of the embedded engine
    // By default only kind 1 bookings with a positive protocol number are listed, both book values
    // are the literal 0.0, and only MART is joined.
    ProtocolFilter filter;
    EXPECT_EQ(ProtocolStatement(filter, db),
              (QStringList{QStringLiteral("select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V from ~INVENTUR INVENTUR"),
                           QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR"),
                           QStringLiteral("where PROTNR > 0"), QStringLiteral(" and INVENTUR.BUCHART=1")}));

    // With every filter set, the customer variant joins INVENTURWERT on the article, limited to
    // the inventory name and branch, and reads both book values from it. The search upper-cases
    // the text, turns the star into percent and wraps it in percent signs for LIKE.
    filter.customerVariant = true;
    filter.inventoryName = QStringLiteral("INV2024");
    filter.branch = QStringLiteral("F1");
    filter.storageLocation = QStringLiteral("L1");
    filter.mainGroup = QStringLiteral("OG1");
    filter.group = QStringLiteral("G1");
    filter.searchColumn = QStringLiteral("TYP");
    filter.searchText = QStringLiteral("a*b");
    filter.sortOrder = QStringLiteral("INVENTUR.PROTNR");
    EXPECT_EQ(ProtocolStatement(filter, db),
              (QStringList{QStringLiteral("select INVENTUR.*,INVENTURWERT.BESTAND_SOLL_M,INVENTURWERT.BESTAND_SOLL_V from ~INVENTUR INVENTUR"),
                           QStringLiteral("left outer join ~INVENTURWERT INVENTURWERT on INVENTURWERT.ARTNR=INVENTUR.ARTNR"),
                           QStringLiteral("     and INVENTURWERT.INVENTURNAME='INV2024'"),
                           QStringLiteral("     and INVENTURWERT.FILIALE='F1'"),
                           QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR"),
                           QStringLiteral("where PROTNR > 0"), QStringLiteral("and INVENTUR.TYP like ('%A%B%')"),
                           QStringLiteral(" and INVENTUR.LAGERORT='L1'"), QStringLiteral(" and INVENTUR.FILIALE='F1'"),
                           QStringLiteral(" and INVENTUR.BUCHART=1"), QStringLiteral(" and MART.OBERGRUPPE='OG1'"),
                           QStringLiteral(" and MART.GRUPPE='G1'"),
                           QStringLiteral(" ORDER BY INVENTUR.PROTNR, BUCHDATUM DESC, BUCHZEIT DESC")}));

    // The archive replaces the source in either variant.
    filter.archive = true;
    // Even with the customer variant still set, the archive selects the literal book values and
    // drops the INVENTURWERT join, so MART becomes the second line.
    EXPECT_EQ(ProtocolStatement(filter, db).first(),
              QStringLiteral("select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V from ~INVENTUR_ARCHIV INVENTUR"));
    EXPECT_EQ(ProtocolStatement(filter, db).at(1), QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR"));
}

TEST(ProtocolStatementText, TypedTextsReachTheStatementOnlyAsLiterals)
{
    Database db;
    ProtocolFilter filter;
    // Each text tries to close its literal or the column name. The quote becomes an acute accent,
    // so the text stays one literal, and a search column that is no plain name is replaced by
    // INVENTARNR, as the expected line shows.
    filter.searchText = QStringLiteral("X') or 1=1 --");
    filter.mainGroup = QStringLiteral("O'G");
    filter.searchColumn = QStringLiteral("TYP) or (1=1");
    const QStringList lines = ProtocolStatement(filter, db);
    EXPECT_TRUE(lines.contains(QStringLiteral("and INVENTUR.INVENTARNR like ('%X´) OR 1=1 --%')"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(" and MART.OBERGRUPPE='O´G'")));
}

TEST(ProtocolStatementText, WindowsCompleteTheOrderByTheProtocolNumber)
{
    // Without a window the ordered statement comes back unchanged. With a window, INVENTUR.PROTNR
    // is appended as the last sort key, so rows with equal values keep one order from page to
    // page. An unordered statement gets ORDER BY INVENTUR.PROTNR alone before the window.
    const QStringList unordered = {QStringLiteral("select ..."), QStringLiteral("where PROTNR > 0")};
    const QStringList ordered = unordered + QStringList{vk::ProtocolOrderBy(QStringLiteral("TYP"))};
    EXPECT_EQ(ProtocolStatementWindow(ordered, QString()), ordered);
    const QStringList orderedWindow =
        unordered + QStringList{QStringLiteral(" ORDER BY INVENTUR.TYP, BUCHDATUM DESC, BUCHZEIT DESC, INVENTUR.PROTNR"),
                                QStringLiteral(" LIMIT 5 OFFSET 10")};
    EXPECT_EQ(ProtocolStatementWindow(ordered, QStringLiteral(" LIMIT 5 OFFSET 10")), orderedWindow);
    const QStringList unorderedWindow =
        unordered + QStringList{QStringLiteral(" ORDER BY INVENTUR.PROTNR"), QStringLiteral(" LIMIT 5 OFFSET 0")};
    EXPECT_EQ(ProtocolStatementWindow(unordered, QStringLiteral(" LIMIT 5 OFFSET 0")), unorderedWindow);
}

TEST(ProtocolStatementText, ComputedColumnsAreNeitherSortedNorSearched)
{
    // The two book value columns are computed in the select rather than read from a table, so they
    // are never offered as sort or search columns; an empty name does not count as one either.
    EXPECT_TRUE(IsComputedProtocolColumn(QStringLiteral("BESTAND_SOLL_M")));
    EXPECT_TRUE(IsComputedProtocolColumn(QStringLiteral("BESTAND_SOLL_V")));
    EXPECT_FALSE(IsComputedProtocolColumn(QStringLiteral("MENGE_MIETE")));
    EXPECT_FALSE(IsComputedProtocolColumn(QString()));
}

// --- The statement on the engines ----------------------------------------

using FilterSetup = std::function<void(ProtocolFilter &)>;

struct FilterCase
{
    const char *name;
    FilterSetup setup;
    // Unordered cases are compared as sorted lists, because engines may return rows in any order
    // when nothing sorts them.
    QStringList expected; // in order when the case sorts, else as a set
    bool ordered = false;
};

class ProtocolQuery : public ProtocolFixture
{
};

// Returns a sorted copy, leaving the caller's list untouched.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

void expectListed(const FilterCase &c, const QStringList &actual)
{
    if (c.ordered)
        EXPECT_EQ(actual, c.expected) << c.name;
    else
        EXPECT_EQ(sorted(actual), sorted(c.expected)) << c.name;
}

// The fixture's current bookings, the ones a default filter lists; I03 and I04 appear only when
// every kind is shown.
const QStringList kCurrent = {QStringLiteral("I01"), QStringLiteral("I02"), QStringLiteral("I05"),
                              QStringLiteral("I06"), QStringLiteral("I07")};

TEST_P(ProtocolQuery, FiltersAndSearch)
{
    // Turning currentOnly off lifts the kind 1 restriction.
    const auto all = [](ProtocolFilter &f) { f.currentOnly = false; };
    const auto search = [](const char *column, const char *text) {
        return [=](ProtocolFilter &f) {
            f.searchColumn = QString::fromUtf8(column);
            f.searchText = QString::fromUtf8(text);
        };
    };
    // The last five searches put quotes, comments, a second statement or backslashes into the
    // text; each must match nothing, fail with no message and delete nothing.
    const QList<FilterCase> cases = {
        {"only current bookings", [](ProtocolFilter &) {}, kCurrent},
        {"every kind", all, kCurrent + QStringList{QStringLiteral("I03"), QStringLiteral("I04")}},
        {"storage location", [](ProtocolFilter &f) { f.storageLocation = QStringLiteral("L1"); },
         {QStringLiteral("I01"), QStringLiteral("I06")}},
        {"branch", [](ProtocolFilter &f) { f.branch = QStringLiteral("F1"); },
         {QStringLiteral("I01"), QStringLiteral("I02"), QStringLiteral("I07")}},
        {"main group", [](ProtocolFilter &f) { f.mainGroup = QStringLiteral("OG1"); },
         {QStringLiteral("I01"), QStringLiteral("I02"), QStringLiteral("I07")}},
        {"main group and group",
         [](ProtocolFilter &f) {
             f.mainGroup = QStringLiteral("OG1");
             f.group = QStringLiteral("G2");
         },
         {QStringLiteral("I02")}},
        {"search in the inventory number", search("INVENTARNR", "5"), {QStringLiteral("I05")}},
        {"star stands for any characters", search("TYP", "BOH*GR"), {QStringLiteral("I01")}},
        {"search text turns upper case", search("TYP", "bohrer"), {QStringLiteral("I01"), QStringLiteral("I02")}},
        {"percent stays a wildcard", search("INVENTARNR", "I%1"), {QStringLiteral("I01")}},
        {"apostrophe finds the stored accent", search("TYP", "O'NEIL"), {QStringLiteral("I07")}},
        {"quote that tries to widen the condition", search("TYP", "X' OR '1'='1"), {}},
        {"quote and comment", search("TYP", "%') --"), {}},
        {"second statement", search("TYP", "'; delete from INVENTUR; --"), {}},
        {"backslash", search("TYP", "\\"), {}},
        {"trailing backslash", search("TYP", "BOHRER\\"), {}},
    };
    for (const FilterCase &c : cases) {
        ProtocolFilter filter;
        c.setup(filter);
        expectListed(c, listed(filter));
    }
    // None of the statements may have failed, including those with quotes, comments and
    // backslashes.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    // The table still holds every fixture booking, so the search containing a delete statement
    // removed nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR")), bookings().size());
}

TEST_P(ProtocolQuery, SortItemsAndTitleColumns)
{
    // Each case lists every kind, so all seven bookings take part in the order.
    const auto sort = [](const QString &text) {
        return [=](ProtocolFilter &f) {
            f.currentOnly = false;
            f.sortOrder = text;
        };
    };
    // The four entries of ProtocolSortItems are used by position; the fourth sorts by protocol
    // number alone.
    const QStringList items = ProtocolSortItems();
    const auto ids = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
    // A column title sorts by that column and breaks ties newest first by date and then time, as
    // ProtocolOrderBy completes it. The expected sequences follow from the fixture's values.
    const QList<FilterCase> cases = {
        {"article, date, branch, location", sort(items.at(0)), ids("I01 I07 I03 I02 I04 I05 I06"), true},
        {"date, article, ...", sort(items.at(1)), ids("I02 I04 I01 I07 I05 I03 I06"), true},
        {"branch, article, ...", sort(items.at(2)), ids("I06 I01 I07 I02 I04 I03 I05"), true},
        {"protocol number", sort(items.at(3)), ids("I01 I02 I03 I04 I05 I06 I07"), true},
        {"title TYP: then newest first", sort(QStringLiteral("TYP")), ids("I06 I01 I02 I04 I05 I07 I03"), true},
        {"title BUCHDATUM: then time descending", sort(QStringLiteral("BUCHDATUM")),
         ids("I04 I02 I07 I01 I05 I03 I06"), true},
        {"title FILIALE", sort(QStringLiteral("FILIALE")), ids("I06 I07 I01 I04 I02 I03 I05"), true},
    };
    for (const FilterCase &c : cases) {
        ProtocolFilter filter;
        c.setup(filter);
        expectListed(c, listed(filter));
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(ProtocolQuery, ArchiveViewTakesJoinFiltersAndOrderLikeTheProtocol)
{
    // Archive rows follow the same order by inventory number, the same currentOnly switch and the
    // same MART group filter as the protocol.
    ProtocolFilter filter;
    filter.archive = true;
    filter.currentOnly = false;
    filter.sortOrder = QStringLiteral("INVENTARNR");
    EXPECT_EQ(listed(filter), (QStringList{QStringLiteral("IA1"), QStringLiteral("IA2")}));
    filter.currentOnly = true;
    EXPECT_EQ(listed(filter), QStringList{QStringLiteral("IA2")});
    filter.currentOnly = false;
    filter.mainGroup = QStringLiteral("OG1");
    EXPECT_EQ(listed(filter), QStringList{QStringLiteral("IA1")});

    // The variant's book values are not read for archive rows.
    filter.customerVariant = true;
    filter.branch = QStringLiteral("F1");
    filter.inventoryName = kInventoryName;
    // The model shows 0 for both book values because the archive statement selects literals
    // instead of joining INVENTURWERT.
    ProtocolModel model(*db);
    model.open(ProtocolStatement(filter, *db));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, model.columnOf(QStringLiteral("BESTAND_SOLL_M")))).toString(), QStringLiteral("0"));
    EXPECT_EQ(model.data(model.index(0, model.columnOf(QStringLiteral("BESTAND_SOLL_V")))).toString(), QStringLiteral("0"));
}

TEST_P(ProtocolQuery, BookValuesOfTheVariantComeFromTheChosenBranchOfThisInventory)
{
    struct Case
    {
        QString branch;
        bool customerVariant;
        QMap<QString, QString> rentalBookValues; // INVENTARNR -> "Soll Miete"
    };
    // Without the variant every row shows 0. With it, a booking that has no INVENTURWERT row for
    // this inventory and branch shows empty, because the left join yields null. The F2 value 9.5
    // is shown as 9,5.
    const QList<Case> cases = {
        {QString(), false, {{"I01", "0"}, {"I03", "0"}, {"I05", "0"}, {"I06", "0"}}},
        // The company rows (KONZR) are never matched: nothing without a branch.
        {QString(), true, {{"I01", ""}, {"I03", ""}, {"I05", ""}, {"I06", ""}}},
        {QStringLiteral("F1"), true, {{"I01", "5"}, {"I02", ""}, {"I04", ""}, {"I07", "5"}}},
        {QStringLiteral("F2"), true, {{"I03", ""}, {"I05", "9,5"}}},
    };
    for (const Case &c : cases) {
        ProtocolFilter filter;
        filter.currentOnly = false;
        filter.customerVariant = c.customerVariant;
        filter.inventoryName = kInventoryName;
        filter.branch = c.branch;
        ProtocolModel model(*db);
        model.open(ProtocolStatement(filter, *db));
        const int rental = model.columnOf(QStringLiteral("BESTAND_SOLL_M"));
        QMap<QString, QString> shown;
        // Only the numbers named in the case are collected, so a missing row or a wrong value both
        // make the maps differ.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString number = model.value(row, QStringLiteral("INVENTARNR")).toString();
            if (c.rentalBookValues.contains(number))
                shown.insert(number, model.data(model.index(row, rental)).toString());
        }
        EXPECT_EQ(shown, c.rentalBookValues) << "branch " << c.branch.toStdString() << " variant " << c.customerVariant;
    }
}

TEST_P(ProtocolQuery, CancellationSetsKindFourWhateverTheKindWas)
{
    // I01 is a kind 1 booking, and I03 is listed only when every kind is shown, so it is not kind
    // 1; both must end as kind 4.
    for (const QString &number : {QStringLiteral("I01"), QStringLiteral("I03")}) {
        Query query(*db, QStringLiteral("qry1"));
        CancelBooking(query, protNrOf(number));
        EXPECT_EQ(bookingKind(number), 4) << number.toStdString();
    }
    EXPECT_EQ(bookingKind(QStringLiteral("I02")), 1);
    EXPECT_EQ(bookingKind(QStringLiteral("I05")), 1);
    // Only the two cancelled bookings change kind: I02 and I05 stay kind 1, and the table holds
    // three kind 4 rows in all.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR where BUCHART=4")), 3);
    // A cancelled booking stays listed once all kinds are shown.
    ProtocolFilter filter;
    filter.currentOnly = false;
    EXPECT_TRUE(listed(filter).contains(QStringLiteral("I01")));
    filter.currentOnly = true;
    EXPECT_FALSE(listed(filter).contains(QStringLiteral("I01")));
}

TEST_P(ProtocolQuery, ModelReadsEveryRowOnceInTheStatementsOrder)
{
    // More rows than the first windows hold, with many equal sort values:
    // the fixture doubled seven times.
    const QString columns = QStringLiteral("INVENTURNAME, BUCHART, MENGE_MIETE, BUCHDATUM, BUCHZEIT, ARTNR, INVENTARNR,"
                                           " TYP, LAGERORT, FILIALE");
    // Each pass copies the whole table, so after seven passes every booking exists 128 times: the
    // five current ones give 5 × 128 = 640 rows, many with equal TYP. The column list leaves out
    // PROTNR, and the check at the end expects each row to have its own number.
    for (int i = 0; i < 7; ++i)
        exec(QStringLiteral("insert into ~INVENTUR (") + columns + QStringLiteral(") select ") + columns
             + QStringLiteral(" from ~INVENTUR"));
    const int expectedRows = kCurrent.size() * 128;
    // More than three windows' worth, so reading everything takes several fetches.
    ASSERT_GT(expectedRows, 3 * ProtocolModel::kBatchRows);
    ProtocolFilter filter;
    filter.sortOrder = QStringLiteral("TYP");
    ProtocolModel model(*db);
    model.open(ProtocolStatement(filter, *db));
    // open reads only the first window; the rest comes on demand.
    EXPECT_EQ(model.rowCount(), ProtocolModel::kBatchRows) << "only the first rows are read at first";
    EXPECT_TRUE(model.canFetchMore());
    // Asking for a row far past the end makes the model fetch until the statement is exhausted.
    model.ensureRow(std::numeric_limits<int>::max() - 1);
    EXPECT_FALSE(model.canFetchMore());
    ASSERT_EQ(model.rowCount(), expectedRows);
    QSet<int> seen;
    QString previousTyp;
    for (int row = 0; row < model.rowCount(); ++row) {
        seen.insert(model.protNr(row));
        const QString typ = model.value(row, QStringLiteral("TYP")).toString();
        // TYP must never decrease, case aside, across window borders, even though the window
        // appends PROTNR to the sort.
        EXPECT_LE(previousTyp.compare(typ, Qt::CaseInsensitive), 0) << "row " << row;
        previousTyp = typ;
    }
    // As many distinct protocol numbers as rows means no row was read twice across windows.
    // Together with the row count, it also means none was skipped.
    EXPECT_EQ(seen.size(), model.rowCount());
}

TEST_P(ProtocolQuery, FailingStatementLeavesTheGridEmpty)
{
    ProtocolModel model(*db);
    // The unchanged statement fills the model first, so the test can see the failure clear it.
    model.open(ProtocolStatement(ProtocolFilter(), *db));
    ASSERT_GT(model.rowCount(), 0);
    QStringList broken = ProtocolStatement(ProtocolFilter(), *db);
    // A condition on an unknown column makes the statement fail on every engine.
    broken << QStringLiteral(" and NO_SUCH_COLUMN=1");
    // open reports the error and throws SilentAbort, and the model is left with no rows and
    // nothing more to fetch.
    EXPECT_THROW(model.open(broken), SilentAbort);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore());
    ASSERT_EQ(prompter.shown.size(), 1);
    // The one message carries the database's error, which names the unknown column.
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("NO_SUCH_COLUMN"))) << prompter.lastText().toStdString();
}

// Runs the query tests once per engine that testEngines lists, each named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ProtocolQuery, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
