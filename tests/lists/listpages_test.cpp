#include "listsfixture.h"

#include "common/profilefile.h"
#include "lists/ui/countlistpage.h"
#include "lists/ui/differencelistpage.h"
#include "lists/ui/previewform.h"
#include "lists/core/listwriter.h"
#include "lists/ui/htmlviewer.h"
#include "support/progressdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace vk::test {

class ListPages : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fillDemoStore(40, 40, false);
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        ctx->user.shortName = QStringLiteral("TEST");
        ctx->listFolder = tempDir.path();
        ctx->userSettingsFile = QDir(tempDir.path()).filePath(QStringLiteral("TEST.CFG"));
        ctx->mainGroups = {QStringLiteral("BUEHNEN"), QStringLiteral("ERDBAU"), QStringLiteral("ELEKTRO")};
        ctx->storageLocations = {{QStringLiteral("ZENTR"), QStringLiteral("Z01")}, {QStringLiteral("ZENTR"), QStringLiteral("Z02")}};
        ctx->setPeriod(period);
    }
    void TearDown() override
    {
        ctx.reset();
        ListsFixture::TearDown();
    }

    template<typename W>
    static W *child(const QWidget *root, const char *name)
    {
        W *w = root->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    void look(QWidget *page, const char *name)
    {
        const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
        if (!keep.isEmpty())
            page->grab().save(QDir(keep).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    std::unique_ptr<AppContext> ctx;
};

TEST_P(ListPages, CountListPageGeneratesOnRefreshAndCheckBoxClicks)
{
    CountListPage page(*ctx);
    page.resize(1100, 700);
    page.startupListsReady();
    page.show();
    EXPECT_EQ(page.objectName(), QStringLiteral("tsZaehlliste"));
    EXPECT_EQ(page.title(), QStringLiteral("Zählliste"));
    EXPECT_EQ(page.backButton()->objectName(), QStringLiteral("btnZurueckZaehlliste"));
    EXPECT_EQ(child<QComboBox>(&page, "cboZaehlFilterObergruppe")->count(), 4);
    EXPECT_EQ(child<QComboBox>(&page, "cboZaehlFilterLagerort")->itemText(2), QStringLiteral("Z02"));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer1");

    page.refreshPage();
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Zählliste Miete")));
    EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("M.Best. Ges.")));
    auto *stock = child<QCheckBox>(&page, "chkZaehlBest");
    QTest::mouseClick(stock, Qt::LeftButton, {}, QPoint(8, stock->height() / 2));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("M.Best. Ges."))) << "a click regenerates";
    look(&page, "zaehlliste");

    // "Liste Version 2" has no list: the viewer keeps its document.
    child<QTabWidget>(&page, "PageCtrlZaehlVariante")->setCurrentIndex(1);
    child<QComboBox>(&page, "cboZaehlBereich")->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>(&page, "btnAnzZaehlliste"), Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Zählliste Miete")));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(ListPages, CountListSettingsAreRestoredAndSaved)
{
    ProfileFile file(ctx->userSettingsFile);
    for (const auto &[key, value] : {std::pair{"cboZaehlBereich", 2}, {"cboZaehlFilterObergruppe", 2},
                                     {"cboZaehlFilterLagerort", 7}, {"cboZaehlSort", 1}, {"chkZaehlEinzelart", 0},
                                     {"chkZaehlBest", 1}, {"ZaehlVarianteActivePage", 1}, {"chkZaehlBarcode", 1}})
        file.writeInteger(kInvSettingsSection, QString::fromLatin1(key), value);
    CountListPage page(*ctx);
    page.startupListsReady();
    page.restoreSettings(file);
    const CountListOptions o = page.options();
    EXPECT_EQ(o.range, 2);
    EXPECT_EQ(o.mainGroup, QStringLiteral("ERDBAU"));
    EXPECT_EQ(o.storageLocation, QString()) << "an index past the list selects nothing";
    EXPECT_EQ(o.sort, 1);
    EXPECT_FALSE(o.listPieces);
    EXPECT_TRUE(o.showStock);
    EXPECT_TRUE(o.showLastPurchase) << "default";
    EXPECT_EQ(o.variantPage, 1);
    EXPECT_TRUE(o.barcodes);
    child<QCheckBox>(&page, "chkZaehlBarcode")->setChecked(false);

    ProfileFile saved(ctx->userSettingsFile);
    page.saveSettings(saved);
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("cboZaehlFilterLagerort"), 0), -1);
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("ZaehlVarianteActivePage"), 0), 1);
    EXPECT_FALSE(saved.readBool(kInvSettingsSection, QStringLiteral("chkZaehlEinzelart"), true));
    const CountListOptions fromFile =
        CountListOptions::fromSettings(saved, ctx->mainGroups, {QStringLiteral("Z01"), QStringLiteral("Z02")});
    EXPECT_EQ(fromFile.mainGroup, o.mainGroup);
    EXPECT_EQ(fromFile.showStock, o.showStock);
    EXPECT_FALSE(fromFile.barcodes);
    EXPECT_FALSE(saved.readBool(kInvSettingsSection, QStringLiteral("chkZaehlBarcode"), true));
}

TEST_P(ListPages, DifferenceListPageRefreshesOnlyOnRequest)
{
    DifferenceListPage page(*ctx);
    page.resize(1100, 700);
    page.startupListsReady();
    page.show();
    EXPECT_EQ(page.objectName(), QStringLiteral("tsDiffliste"));
    EXPECT_EQ(page.backButton()->objectName(), QStringLiteral("btnZurueckDiffListe"));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer2");
    QTest::mouseClick(child<QPushButton>(&page, "LMDSpeedButton13"), Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Differenzliste Miete")));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("M.Gezählt")));
    look(&page, "differenzliste");

    child<QComboBox>(&page, "cboDiffBereich")->setCurrentIndex(1);
    auto *noPieces = child<QCheckBox>(&page, "chkDiffKeineEinzelartikel");
    QTest::mouseClick(noPieces, Qt::LeftButton, {}, QPoint(8, noPieces->height() / 2));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Differenzliste Miete"))) << "no regeneration";
    QTest::mouseClick(child<QPushButton>(&page, "LMDSpeedButton14"), Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Differenzliste Verkauf")));
    EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("M.Gezählt")));

    ProfileFile saved(ctx->userSettingsFile);
    page.saveSettings(saved);
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("cboDiffBereich"), 0), 1);
    EXPECT_TRUE(saved.readBool(kInvSettingsSection, QStringLiteral("chkDiffKeineEinzelartikel"), false));
    DifferenceListPage restored(*ctx);
    restored.startupListsReady();
    restored.restoreSettings(saved);
    EXPECT_EQ(restored.options().range, 1);
    EXPECT_TRUE(restored.options().noPieces);
    EXPECT_TRUE(restored.options().leaveOutCountedPieces);
}

TEST_P(ListPages, PrintOpensThePreviewOfTheList)
{
    CountListPage page(*ctx);
    page.startupListsReady();
    page.show();
    page.refreshPage();
    int pages = 0;
    std::function<void()> closePreview = [&] {
        auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
        // The pages after the first are made while the preview is shown.
        if (!preview || !preview->isVisible() || !preview->allPagesMade()) {
            QTimer::singleShot(10, closePreview);
            return;
        }
        pages = preview->pageCount();
        const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
        if (!keep.isEmpty()) {
            preview->setWindowState(Qt::WindowNoState);
            preview->resize(1200, 900);
            QApplication::processEvents();
            preview->grab().save(QDir(keep).filePath(QStringLiteral("vorschau.png")));
        }
        QTest::keyClick(preview, Qt::Key_Escape);
    };
    QTimer::singleShot(0, closePreview);
    QTest::mouseClick(child<QPushButton>(&page, "btnDruckZaehlliste"), Qt::LeftButton);
    EXPECT_GT(pages, 1);
    ProfileFile file(ctx->userSettingsFile);
    file.load();
    EXPECT_TRUE(file.hasKey(kPreviewSection, QStringLiteral("PrintMarginLeft"))) << "written when the preview closes";
}

TEST_P(ListPages, CancelledListLeavesThePreviousDocument)
{
    CountListPage page(*ctx);
    page.startupListsReady();
    page.show();
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer1");
    auto *refresh = child<QPushButton>(&page, "btnAnzZaehlliste");
    QTest::mouseClick(refresh, Qt::LeftButton);
    const QString shown = viewer->toPlainText();
    ASSERT_TRUE(shown.contains(QStringLiteral("Inventur-Zählliste Miete")));
    QFile file(QDir(ctx->listFolder).filePath(kCountListFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();

    ctx->progressDelayMs = 0;
    child<QComboBox>(&page, "cboZaehlBereich")->setCurrentIndex(1);
    const std::shared_ptr<bool> cancelled = cancelNextRun();
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(*cancelled);
    EXPECT_EQ(viewer->toPlainText(), shown);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written) << "the list file is replaced only by a complete list";
    file.close();
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(child<QLabel>(&page, "labListeWarten")->isVisible());

    // The next run shows its progress and completes.
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Zählliste Verkauf")));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("dlgFortschritt") && w->isVisible());
}

// The pages' behaviour does not depend on the engine; the engines are tested with the documents.
INSTANTIATE_TEST_SUITE_P(Engines, ListPages, ::testing::Values(DatabaseType::Sqlite), engineName);

} // namespace vk::test
