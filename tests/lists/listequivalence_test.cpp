#include "listsfixture.h"

#include "lists/core/countlist.h"
#include "lists/core/differencelist.h"
#include "support/randomstore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vk::test {

namespace {

// Where the list runs: no branch in single-store mode, or a branch of the
// random store in multi-store mode.
struct Place
{
    const char *branch;
    bool multiStore;
};

const Place kPlaces[] = {{"", false}, {"F1", true}};

// The option sets of the count list: every range, each with another sort,
// pieces on and off, stock shown or not, and a filter. Few, as the walk
// article by article is slow on the servers.
QList<CountListOptions> countOptions()
{
    QList<CountListOptions> all;
    for (int range = 0; range < int(CountListOptions::rangeItems().size()); ++range) {
        CountListOptions o;
        o.range = range;
        o.sort = range % int(CountListOptions::sortItems().size());
        o.listPieces = range % 2 == 0;
        o.showStock = range % 2 == 1;
        all << o;
    }
    CountListOptions filtered;
    filtered.mainGroup = QStringLiteral("BAU");
    filtered.storageLocation = QStringLiteral("L1");
    filtered.sort = -1;
    all << filtered;
    return all;
}

QList<DifferenceListOptions> differenceOptions()
{
    QList<DifferenceListOptions> all;
    for (int range = 0; range < int(DifferenceListOptions::rangeItems().size()); ++range) {
        DifferenceListOptions o;
        o.range = range;
        o.sort = range % int(DifferenceListOptions::sortItems().size());
        o.leaveOutCountedPieces = range != 1;
        o.currentRentalStock = range == 2;
        o.onlyMissingCaptures = range == 1;
        all << o;
    }
    DifferenceListOptions filtered;
    filtered.range = 2;
    filtered.mainGroup = QStringLiteral("ELEKTRO");
    filtered.onlyCapturedLocations = true;
    filtered.noPieces = true;
    filtered.bookingsWithoutArticle = false;
    all << filtered;
    return all;
}

// The lists read all data at once in a few statements; article by article
// they read it by the statements of each article. Both give one document
// on any store.
class ListEquivalence : public ListsFixture
{
protected:
    QString countList(const CountListOptions &o, const ListContext &ctx, ListDataMode mode)
    {
        return readFile(WriteCountList(*db, prompter, ctx, o, mode));
    }
    QString differenceList(const DifferenceListOptions &o, const ListContext &ctx, ListDataMode mode)
    {
        return readFile(WriteDifferenceList(*db, prompter, ctx, o, mode));
    }
};

TEST_P(ListEquivalence, PrefetchedListsEqualThePerArticleWalkOnRandomStores)
{
    for (const quint32 seed : {11u, 12u}) {
        exec(QStringLiteral("delete from ~INVENTUR"));
        for (const char *table : {"MART", "MARTEINZ", "MARTFILBESTAND", "MARTCHARGEN", "MAUFPO", "FILIALEN"})
            exec(QStringLiteral("delete from ~") + QLatin1String(table));
        const RandomStore store = fillRandomStore(*db, seed, 30);
        period.from = store.from;
        period.to = store.to;
        period.name = store.inventoryName;
        for (const Place &place : kPlaces) {
            const ListContext ctx = listContext(QString::fromLatin1(place.branch), place.multiStore);
            const QList<CountListOptions> counts = countOptions();
            for (qsizetype i = 0; i < counts.size(); ++i) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", branch '" + place.branch + "', count list options "
                             + std::to_string(i));
                const QString document = countList(counts.at(i), ctx, ListDataMode::Prefetched);
                ASSERT_FALSE(document.isEmpty());
                EXPECT_EQ(document, countList(counts.at(i), ctx, ListDataMode::PerArticle));
            }
            const QList<DifferenceListOptions> differences = differenceOptions();
            for (qsizetype i = 0; i < differences.size(); ++i) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", branch '" + place.branch
                             + "', difference list options " + std::to_string(i));
                const QString document = differenceList(differences.at(i), ctx, ListDataMode::Prefetched);
                ASSERT_FALSE(document.isEmpty());
                EXPECT_EQ(document, differenceList(differences.at(i), ctx, ListDataMode::PerArticle));
            }
        }
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ListEquivalence, ::testing::ValuesIn(testEngines()), engineName);

} // namespace

} // namespace vk::test
