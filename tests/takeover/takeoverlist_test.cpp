#include "takeoverfixture.h"

#include "lists/core/listwriter.h"
#include "takeover/core/takeoverlist.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

const QDateTime kStand(QDate(2024, 3, 15), QTime(9, 30, 5));

QString goldenPath(const QString &name)
{
    return QDir(QStringLiteral(VK_TAKEOVER_GOLDEN_DIR)).filePath(name + QStringLiteral(".htm"));
}

// Compares the document with its golden file; VK_UPDATE_GOLDEN=1 writes it.
::testing::AssertionResult matchesGolden(const QString &name, const QString &actual)
{
    const QString path = goldenPath(name);
    QFile file(path);
    if (qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") == 1) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        file.write(actual.toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString() << " (VK_UPDATE_GOLDEN=1 writes it)";
    const QStringList want = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    const QStringList got = actual.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return ::testing::AssertionFailure() << name.toStdString() << ": line " << i + 1 << "\n  expected: "
                                                 << want.value(i).toStdString() << "\n  actual:   "
                                                 << got.value(i).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Bookings of every kind of row the list knows.
class TakeOverList : public TakeOverFixture
{
protected:
    void addStore()
    {
        ArticleRow rental{QStringLiteral("M1"), 1, 0, 0, 10, 1, 9, 2};
        rental.mark = 1; // "Ausbuchen prüfen": the article's mark shows
        rental.location = QStringLiteral("R02");
        ArticleRow single{QStringLiteral("E1"), 1, 1, 0, 3, 0, 3, 0};
        single.location = QStringLiteral("R01");
        ArticleRow sale{QStringLiteral("V1"), 2, 0, 0, 4, 0, 4, 1234.5};
        sale.location = QStringLiteral("R03");
        ArticleRow batch{QStringLiteral("CH1"), 2, 0, 1, 0, 0, 0, 9};
        batch.location = QStringLiteral("R04");
        for (const ArticleRow &a : {rental, single, sale, batch})
            addArticle(a);
        addBatch(QStringLiteral("CH1"), QStringLiteral("B1"), 5);

        BookingRow m1{QStringLiteral("M1"), QStringLiteral("M1-SAMMEL"), 12, 11, 1, 3};
        m1.branch = QStringLiteral("F1");
        m1.description = QStringLiteral("Gerüstrahmen");
        addBooking(m1);
        m1.lfdnr = 1;
        m1.rental = 1250;
        m1.rentalAvailable = 1250;
        m1.rentalBlocked = 0;
        m1.branch = QStringLiteral("F2");
        m1.description = QStringLiteral("Gerüstrahmen, zweite Zählung");
        addBooking(m1);
        BookingRow e1{QStringLiteral("E1"), QStringLiteral("E1-001"), 1, 1, 0, 0};
        e1.description = QStringLiteral("Rüttelplatte");
        e1.branch = QStringLiteral("F1");
        addBooking(e1);
        BookingRow v1{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 1200.25};
        v1.mark = 1;
        v1.description = QStringLiteral("Kabelbinder");
        v1.branch = QStringLiteral("F1");
        addBooking(v1);
        BookingRow b1{QStringLiteral("CH1"), QStringLiteral("CH1"), 0, 0, 0, 6, QStringLiteral("B1")};
        b1.description = QStringLiteral("Mörtel Charge B1");
        b1.branch = QStringLiteral("F1");
        b1.lfdnr = 1;
        addBooking(b1);
        b1.batch.clear();
        b1.description = QStringLiteral("Mörtel ohne Charge");
        b1.lfdnr = 2;
        addBooking(b1);
        b1.batch = QStringLiteral("B9");
        b1.description = QStringLiteral("Mörtel neue Charge");
        b1.lfdnr = 3;
        addBooking(b1);
        BookingRow missing{QStringLiteral("FEHLT"), QStringLiteral("X-900001"), 2, 2, 0, 0};
        missing.description = QStringLiteral("Unbekannt");
        missing.branch = QStringLiteral("F1");
        addBooking(missing);
        // Not current or of another inventory: not listed.
        BookingRow gone{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 77};
        gone.kind = 2;
        addBooking(gone);
        gone.kind = 4;
        addBooking(gone);
        gone.kind = 1;
        gone.name = QStringLiteral("INV2023");
        addBooking(gone);
    }

    ListContext context(const QString &branch = QString(), bool multiStore = false) const
    {
        ListContext ctx;
        ctx.listFolder = tempDir.path();
        ctx.branch = branch;
        ctx.multiStore = multiStore;
        ctx.period.name = kInventoryName;
        ctx.now = kStand;
        return ctx;
    }

    QString build(const ListContext &ctx, const TakeOverListOptions &options = {})
    {
        const QString path = BuildTakeOverList(*db, prompter, ctx, options);
        EXPECT_EQ(path, QDir(tempDir.path()).filePath(QStringLiteral("invtemp.htm")));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }
    static int rows(const QString &document) { return int(document.count(QStringLiteral("<tr>"))) - 1; }
};

TEST_P(TakeOverList, ByArticleNumber)
{
    addStore();
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_artnr"), build(context())));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(TakeOverList, ByStorageLocation)
{
    addStore();
    TakeOverListOptions options;
    options.sort = 2;
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_lagerort"), build(context(), options)));
}

// Multi-store: the previous stock is that of the booking's own branch, the
// row its take-over writes (M1's second count is F2's).
TEST_P(TakeOverList, MultiStoreShowsTheBranchStock)
{
    addStore();
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F1"), 6, 2, 5, 7);
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F2"), 60, 20, 50, 70);
    addBranchStock(QStringLiteral("V1"), QStringLiteral("F1"), 0, 0, 0, 8.5);
    // Its literal finds V1 and its branch row, whatever a join would do.
    BookingRow blanks{QStringLiteral("V1 "), QStringLiteral("V1"), 0, 0, 0, 3};
    blanks.description = QStringLiteral("Kabelbinder, Nachzählung");
    blanks.branch = QStringLiteral("F1");
    addBooking(blanks);
    TakeOverListOptions options;
    options.sort = 1;
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_multilager"), build(context(QStringLiteral("F1"), true), options)));
}

TEST_P(TakeOverList, WithoutCurrentBookingsOnlyTheHead)
{
    addArticle({QStringLiteral("V1"), 2});
    BookingRow done{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 1};
    done.kind = 2;
    addBooking(done);
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_leer"), build(context())));
}

struct FilterCase
{
    const char *name;
    QString branch;
    bool companyWide;
    QString mainGroup;
    QString group;
    int rows;
};

TEST_P(TakeOverList, FiltersChooseTheRows)
{
    addStore();
    exec(QStringLiteral("update ~MART set GRUPPE='SCHALUNG' where ARTNR='CH1'"));
    exec(QStringLiteral("update ~MART set OBERGRUPPE='ELEKTRO' where ARTNR='V1'"));
    const FilterCase cases[] = {
        {"all", {}, true, {}, {}, 8},
        // The check box on the variant's panel is ticked at start: all branches.
        {"company-wide ignores the branch", QStringLiteral("F2"), true, {}, {}, 8},
        {"one branch", QStringLiteral("F2"), false, {}, {}, 1},
        {"main group (bookings without article drop out)", {}, true, QStringLiteral("BAU"), {}, 6},
        {"group", {}, true, QStringLiteral("BAU"), QStringLiteral("GERUEST"), 3},
    };
    for (const FilterCase &c : cases) {
        TakeOverListOptions options;
        options.companyWide = c.companyWide;
        options.mainGroup = c.mainGroup;
        options.group = c.group;
        EXPECT_EQ(rows(build(context(c.branch), options)), c.rows) << c.name;
    }
}

TEST_P(TakeOverList, UnwritableFileIsReportedAndNothingWritten)
{
    ListContext ctx = context();
    ctx.listFolder = QDir(tempDir.path()).filePath(QStringLiteral("fehlt"));
    EXPECT_TRUE(BuildTakeOverList(*db, prompter, ctx, {}).isEmpty());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Temp. Datei "))) << prompter.lastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, TakeOverList, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
