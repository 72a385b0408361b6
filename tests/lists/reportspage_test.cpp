/*
 * GUI tests for the reports page, run once per database engine. The fixture opens an application
 * context on the test database, points its folders into a temporary directory, loads the inventory
 * period, main groups and storage locations, and then builds and shows the page. Each test drives
 * widgets by object name with real mouse and key events. It then checks widget state, the records
 * the prompter keeps (messages, beeps, print dialogs, file answers), emitted signals, written
 * files and stored templates. A report can only be shown after prepareToOpen has succeeded, which
 * showValuation takes care of.
 */
#include "session/appcontext.h"
#include "common/profilefile.h"
#include "db/query.h"
#include "inventory/core/inventoryperiod.h"
#include "lists/core/reporttemplates.h"
#include "lists/ui/filelistbox.h"
#include "lists/ui/previewform.h"
#include "lists/ui/reportspage.h"
#include "reportfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vk;
using namespace vk::test;

namespace {

class ReportsPageTest : public ReportStoreTest
{
protected:
    // The base class prepares the database and tempDir; when it skipped or failed, no context or
    // page is built and TearDown only has null pointers to reset.
    void SetUp() override
    {
        ReportStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each fixture gets a distinct context name from a fresh UUID.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        // Both folders lie inside tempDir, so anything the page writes there is removed with the
        // directory.
        ctx->listFolder = tempDir.path();
        ctx->settings.reportsFolder = tempDir.filePath(QStringLiteral("REPORT"));
        Query q(ctx->db(), QStringLiteral("qry1"));
        // The period is read with the reports folder given, so its report folder is known before
        // the page asks for forms.
        ctx->setPeriod(ReadInventoryPeriod(q, ctx->settings.reportsFolder));
        ctx->mainGroups = column(QStringLiteral("select GRUPPENBEZ from ~ARTGRUPP order by SORTKENNZ"));
        // Each storage location is added with an empty first field and the location name as the
        // second.
        for (const QString &location : column(QStringLiteral("select LAGERORT from ~LAGORT order by LAGERORT")))
            ctx->storageLocations.append({QString(), location});
        page = std::make_unique<ReportsPage>(*ctx);
        // The run date and startupListsReady are set before the page is shown, as they would be at
        // program start.
        page->setRunDate(today());
        page->startupListsReady();
        page->resize(1280, 860);
        page->show();
        // Waiting for exposure makes sure that later mouse clicks land on mapped widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    void TearDown() override
    {
        // The page was constructed on *ctx, so it is released before the context.
        page.reset();
        ctx.reset();
        ReportStoreTest::TearDown();
    }

    // Looks a widget up by object name and throws when it is missing, so a wrong name fails the
    // test with that name instead of dereferencing null.
    template<typename W>
    W *child(const QString &name) const
    {
        W *w = page->findChild<W *>(name);
        if (!w)
            throw std::runtime_error("no widget " + name.toStdString());
        return w;
    }

    void click(const QString &name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }

    // Clicks the centre of the single exactly matching item; the ASSERT only returns from this
    // helper, so callers go on after a failed match.
    void clickItem(QListWidget *list, const QString &text, bool twice = false)
    {
        const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        const QPoint at = list->visualItemRect(items.first()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // The item view takes a double click only after a press on the same item.
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Focus is set first so that the key clicks reach the widget the same way typing would.
    void type(const QString &name, const QString &text)
    {
        QWidget *w = child<QWidget>(name);
        w->setFocus();
        QTest::keyClicks(w, text);
    }

    static QStringList texts(const QListWidget *list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }

    QString shownText() const { return child<QTextBrowser>(QStringLiteral("rptAnzeige"))->toPlainText(); }

    // Chooses the valuation and shows it with the page's filters.
    void showValuation()
    {
        // prepareToOpen fills the list of forms; without it the valuation item is not there to
        // click.
        ASSERT_TRUE(page->prepareToOpen());
        clickItem(child<QListWidget>(QStringLiteral("flbxDruckformularStat")), QStringLiteral("Inventurbewertung.RPT"));
        click(QStringLiteral("btnAuswertungRefresh"));
        // On failure the last prompter text is printed, since a refused refresh reports its reason
        // there.
        ASSERT_TRUE(child<QWidget>(QStringLiteral("rptFenster"))->isVisible()) << prompter.lastText().toStdString();
    }

    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<ReportsPage> page;
};

TEST_P(ReportsPageTest, OpensOnlyWithAPeriodButAlwaysRefillsTheInventoryNames)
{
    // A second inventory name is added so that the refill of the name combo can be seen in its
    // count.
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE) values ('INV2023', 'X', 'KONZR')"));
    const InventoryPeriod period = ctx->period();
    ctx->setPeriod(InventoryPeriod());
    auto *names = child<QComboBox>(QStringLiteral("cboAuswertungFilterInventurName"));
    // With an empty period the page refuses to open, yet the name combo is filled (two entries)
    // and the form list stays empty.
    EXPECT_FALSE(page->prepareToOpen());
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(child<QListWidget>(QStringLiteral("flbxDruckformularStat"))->count(), 0);

    ctx->setPeriod(period);
    ASSERT_TRUE(page->prepareToOpen());
    // Once the period is back, the combo selects the period's inventory, and the forms are listed
    // by name with the first row current.
    EXPECT_EQ(names->currentText(), inventoryName());
    auto *files = child<FileListBox>(QStringLiteral("flbxDruckformularStat"));
    EXPECT_EQ(texts(files), (QStringList{QStringLiteral("Differenzen nach Gruppen.RPT"), QStringLiteral("Inventurbewertung.RPT"),
                                         QStringLiteral("Zählprotokoll.RPT")}));
    EXPECT_EQ(files->currentRow(), 0);
    // The tooltip names the folder the forms were read from.
    EXPECT_EQ(files->toolTip(), QStringLiteral("Formulare in ") + demoReportFolder());
    EXPECT_TRUE(child<QLabel>(QStringLiteral("labAuswertungPreview"))->isVisible());
}

TEST_P(ReportsPageTest, ShowsTheChosenReportWithThePagesFilters)
{
    ASSERT_TRUE(page->prepareToOpen());
    auto *mainGroup = child<QComboBox>(QStringLiteral("cboAuswertungFilterObergruppe"));
    mainGroup->setFocus();
    // Typing into the combo selects the matching entry through its keyboard search, as a user
    // would.
    QTest::keyClicks(mainGroup, QStringLiteral("ERDBAU"));
    ASSERT_EQ(mainGroup->currentText(), QStringLiteral("ERDBAU"));
    showValuation();
    const QString text = shownText();
    // Only the first 300 characters are printed on failure, to keep the output short.
    EXPECT_TRUE(text.contains(QStringLiteral("Inventurbewertung INV2024"))) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Obergruppe: ERDBAU")));
    EXPECT_FALSE(text.contains(QStringLiteral("Obergruppe: BAUSTELLE")));
    EXPECT_FALSE(child<QLabel>(QStringLiteral("labAuswertungPreview"))->isVisible());
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("btnAuswertungDrucken"))->isEnabled());
    // The suggested export name is the form's base name with a .pdf extension.
    EXPECT_EQ(page->exportFileName(), QStringLiteral("Inventurbewertung.pdf"));

    // The group list follows the main group when the focus enters it.
    auto *group = child<QComboBox>(QStringLiteral("cboAuswertungFilterGruppe"));
    group->setFocus();
    QTest::keyClicks(group, QStringLiteral("VERDICHT"));
    ASSERT_EQ(group->currentText(), QStringLiteral("VERDICHT"));
    // The second refresh button shows the report again with the changed group filter.
    click(QStringLiteral("btnAuswertungRefresh2"));
    EXPECT_TRUE(shownText().contains(QStringLiteral("VERDICHT")));
    EXPECT_FALSE(shownText().contains(QStringLiteral("BAGGER")));

    // A screenshot is saved for the SQLite run only.
    if (GetParam() == DatabaseType::Sqlite)
        page->grab().save(QStringLiteral("/tmp/vk-reports-page.png"));

    // Closing the viewer hides it, brings the preview label back and disables printing.
    click(QStringLiteral("btnRptSchliessen"));
    EXPECT_FALSE(child<QWidget>(QStringLiteral("rptFenster"))->isVisible());
    EXPECT_TRUE(child<QLabel>(QStringLiteral("labAuswertungPreview"))->isVisible());
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("btnAuswertungDrucken"))->isEnabled());
}

TEST_P(ReportsPageTest, PrintsAndExportsTheShownReport)
{
    showValuation();
    prompter.printToFile = tempDir.filePath(QStringLiteral("druck.pdf"));
    // The report comes up in the print preview; printed from there.
    int previewPages = 0;
    // Polls every 10 ms until the preview is the visible modal widget, then records its page count
    // and presses F12 to print and Escape to close. It is a std::function captured by reference so
    // that the lambda can schedule itself again.
    std::function<void()> answerPreview = [&] {
        auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible()) {
            QTimer::singleShot(10, answerPreview);
            return;
        }
        previewPages = preview->pageCount();
        QTest::keyClick(preview, Qt::Key_F12);
        QTest::keyClick(preview, Qt::Key_Escape);
    };
    // Queued before the click so that it runs inside the preview's modal event loop, which is
    // entered during the click.
    QTimer::singleShot(0, answerPreview);
    click(QStringLiteral("btnAuswertungDrucken"));
    EXPECT_GE(previewPages, 1);
    EXPECT_EQ(prompter.printDialogs, 1);
    // More than 1000 bytes in the print file is taken as sign that the report pages were printed.
    EXPECT_GT(QFileInfo(prompter.printToFile).size(), 1000);

    const QString csv = tempDir.filePath(QStringLiteral("bewertung.csv"));
    // The prompter answers the next file dialog with this path; the export format follows from the
    // extension, CSV here and PDF below.
    prompter.answerFile(csv);
    click(QStringLiteral("btnRptExport"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CSV starts with the UTF-8 byte order mark and a semicolon-separated header.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBFObergruppe;Artikel-Nr.;"));
    // The export name now keeps the last chosen path.
    EXPECT_EQ(page->exportFileName(), csv);

    const QString pdf = tempDir.filePath(QStringLiteral("bewertung.pdf"));
    prompter.answerFile(pdf);
    click(QStringLiteral("btnRptExport"));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));

    // A cancelled dialog exports nothing and keeps the name.
    prompter.answerFile(QString());
    click(QStringLiteral("btnRptExport"));
    EXPECT_EQ(page->exportFileName(), pdf);
    // A cancelled dialog shows no message.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(ReportsPageTest, WarnsWhenTheFolderHasNoReportForm)
{
    InventoryPeriod period = ctx->period();
    // The folder is not created by the test, yet it exists once prepareToOpen has run; it holds no
    // report form.
    period.reportFolder = tempDir.filePath(QStringLiteral("leer"));
    ctx->setPeriod(period);
    ASSERT_TRUE(page->prepareToOpen());
    EXPECT_TRUE(QFileInfo(period.reportFolder).isDir());
    click(QStringLiteral("btnAuswertungRefresh"));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Warning);
    // The text uses a CRLF line break, and the warning comes with exactly one beep.
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Hinweis: Es gibt keine Report-Datei im Verzeichnis \"") + period.reportFolder
                                          + QStringLiteral("\"!\r\nSie können diese Funktion daher nicht nutzen."));
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_FALSE(child<QWidget>(QStringLiteral("rptFenster"))->isVisible());
}

TEST_P(ReportsPageTest, StorageLocationsArePickedAndKeptAsTemplates)
{
    auto *selection = child<QLineEdit>(QStringLiteral("editAuswertungLagerorte"));
    auto *name = child<QLineEdit>(QStringLiteral("editLagerorteName"));
    // Entries in the selection are quoted and each ends with a comma.
    type(QStringLiteral("editAuswertungLagerorte"), QStringLiteral(" \"Z01\","));

    click(QStringLiteral("btnAuswertungLagerorte"));
    auto *picker = child<QListWidget>(QStringLiteral("lboxAuswertungLagerorte"));
    EXPECT_TRUE(child<QFrame>(QStringLiteral("panAuswertungLagerorte"))->isVisible());
    // The picker leaves out locations already in the selection, so Z01 is not offered.
    EXPECT_FALSE(texts(picker).contains(QStringLiteral("Z01")));
    // A double click appends the location to the selection and removes it from the picker.
    clickItem(picker, QStringLiteral("Z02"), true);
    EXPECT_EQ(selection->text(), QStringLiteral(" \"Z01\", \"Z02\","));
    EXPECT_FALSE(texts(picker).contains(QStringLiteral("Z02")));
    click(QStringLiteral("btnAuswertungLagerorteOK"));
    EXPECT_FALSE(child<QFrame>(QStringLiteral("panAuswertungLagerorte"))->isVisible());

    // Without a name nothing is stored; the status bar says why.
    QSignalSpy status(page.get(), &ReportsPage::statusMessage);
    // Without a template name, saving only emits one status message.
    click(QStringLiteral("btnLagerorteVorlagenAuswahlSave"));
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status[0][0].toString(), QStringLiteral("Bitte Vorlagenname angeben, damit die Vorlagte gespeichert werden kann!"));

    type(QStringLiteral("editLagerorteName"), QStringLiteral("Hallen O'Brien"));
    click(QStringLiteral("btnLagerorteVorlagenAuswahlSave"));
    // A name with an apostrophe is stored, and the template can be loaded under that exact name.
    EXPECT_EQ(LoadLocationTemplate(*db, QStringLiteral("Hallen O'Brien")), QStringLiteral("\"Z01\", \"Z02\","));

    click(QStringLiteral("btnLagerorteVorlagenAuswahlClear"));
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(selection->text().isEmpty());

    click(QStringLiteral("btnLagerorteVorlagenAuswahl"));
    auto *templates = child<QListWidget>(QStringLiteral("lboxLagerorteVorlagenAuswahl"));
    EXPECT_TRUE(child<QFrame>(QStringLiteral("panLagerorteVorlagenAuswahl"))->isVisible());
    // Zentrale Hallen is a template present in the test data.
    EXPECT_TRUE(texts(templates).contains(QStringLiteral("Zentrale Hallen")));
    // The list shows the stored name with ´ in place of the apostrophe; choosing it fills the name
    // field in that form and closes the panel.
    clickItem(templates, QStringLiteral("Hallen O´Brien"));
    EXPECT_EQ(name->text(), QStringLiteral("Hallen O´Brien"));
    EXPECT_EQ(selection->text(), QStringLiteral("\"Z01\", \"Z02\","));
    EXPECT_FALSE(child<QFrame>(QStringLiteral("panLagerorteVorlagenAuswahl"))->isVisible());

    click(QStringLiteral("btnLagerorteVorlagenAuswahl"));
    // This button closes the template panel without changing the name.
    click(QStringLiteral("LMDSpeedButton16"));
    EXPECT_FALSE(child<QFrame>(QStringLiteral("panLagerorteVorlagenAuswahl"))->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Hallen O´Brien"));
}

TEST_P(ReportsPageTest, SettingsAreRestoredAndSaved)
{
    ProfileFile file(tempDir.filePath(QStringLiteral("TEST.CFG")));
    // Combo settings are stored as item indices; Bereich index 2 is Verkauf.
    file.writeInteger(QStringLiteral("InvSettings"), QStringLiteral("cboAuswertungBereich"), 2);
    file.writeInteger(QStringLiteral("InvSettings"), QStringLiteral("cboAuswertungFilterObergruppe"),
                      ctx->mainGroups.indexOf(QStringLiteral("ERDBAU")) + 1);
    file.writeInteger(QStringLiteral("InvSettings"), QStringLiteral("cboAuswertungFilterGruppe"), 1);
    file.writeInteger(QStringLiteral("InvSettings"), QStringLiteral("cboAuswertungFilterLagerort"), 3);
    file.writeBool(QStringLiteral("InvSettings"), QStringLiteral("chkAuswertungNurLagerartikel"), false);
    file.writeInteger(QStringLiteral("InvSettings"), QStringLiteral("panRptListeWidth"), 300);
    file.writeString(QStringLiteral("Options"), QStringLiteral("LagerorteName"), QStringLiteral("Zentrale Hallen"));
    page->restoreSettings(file);

    EXPECT_EQ(child<QComboBox>(QStringLiteral("cboAuswertungBereich"))->currentText(), QStringLiteral("Verkauf"));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cboAuswertungFilterObergruppe"))->currentText(), QStringLiteral("ERDBAU"));
    // Group index 1 resolves to BAGGER only because the group list is rebuilt for the restored
    // main group first.
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cboAuswertungFilterGruppe"))->currentText(), QStringLiteral("BAGGER"));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cboAuswertungFilterLagerort"))->currentIndex(), 3);
    EXPECT_FALSE(child<QCheckBox>(QStringLiteral("chkAuswertungNurLagerartikel"))->isChecked());
    EXPECT_EQ(child<QWidget>(QStringLiteral("panRptListe"))->width(), 300);
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("editLagerorteName"))->text(), QStringLiteral("Zentrale Hallen"));
    // Restoring the template name also loads that template's locations into the selection.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("editAuswertungLagerorte"))->text(), QStringLiteral("\"Z01\", \"Z02\","));

    type(QStringLiteral("editAuswertungLagerorte"), QStringLiteral(" \"Z05\","));
    // The click lands on the indicator near the left edge, turning the check box back on.
    QTest::mouseClick(child<QCheckBox>(QStringLiteral("chkAuswertungNurLagerartikel")), Qt::LeftButton, {}, QPoint(6, 8));
    ProfileFile saved(tempDir.filePath(QStringLiteral("SAVED.CFG")));
    page->saveSettings(saved);
    EXPECT_EQ(saved.readInteger(QStringLiteral("InvSettings"), QStringLiteral("cboAuswertungBereich"), -1), 2);
    EXPECT_EQ(saved.readInteger(QStringLiteral("InvSettings"), QStringLiteral("cboAuswertungFilterGruppe"), -1), 1);
    EXPECT_TRUE(saved.readBool(QStringLiteral("InvSettings"), QStringLiteral("chkAuswertungNurLagerartikel"), false));
    EXPECT_EQ(saved.readInteger(QStringLiteral("InvSettings"), QStringLiteral("panRptListeWidth"), -1), 300);
    EXPECT_EQ(saved.readString(QStringLiteral("Options"), QStringLiteral("LagerorteName")), QStringLiteral("Zentrale Hallen"));
    // Saving settings also stores the current selection under the template name, Z05 included.
    EXPECT_EQ(LoadLocationTemplate(*db, QStringLiteral("Zentrale Hallen")), QStringLiteral("\"Z01\", \"Z02\", \"Z05\","));
}

TEST_P(ReportsPageTest, TechnicalHintsAreAskedForBySignal)
{
    // The page only emits a signal for technical hints; showing them is left to whoever is
    // connected.
    QSignalSpy hints(page.get(), &ReportsPage::technicalInfoRequested);
    click(QStringLiteral("btnAuswrtungenTechnHilfe"));
    EXPECT_EQ(hints.size(), 1);
}

// Each engine from testEngines gets its own instance, with the test name suffixed by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ReportsPageTest, ::testing::ValuesIn(vk::test::testEngines()), vk::test::engineName);

} // namespace
