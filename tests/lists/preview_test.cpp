/*
 * Tests the list viewer and the print preview window built on it. The Preview fixture writes a
 * long list, shows it in an HtmlViewer and opens a TPreviewForm that formats pages for the
 * printer, optionally leaving most of them to be made in the background. The tests drive it by
 * keys, mouse clicks and its modal dialogs, and check page count, current page, zoom, remembered
 * page setup, printing a page range to PDF and cancelling. Modal dialogs are answered through
 * whenShown, which must be set up before the click that opens them, because that click returns
 * only once the dialog has closed.
 */
#include "common/profilefile.h"
#include "lists/core/listframe.h"
#include "lists/core/listwriter.h"
#include "lists/ui/dlggopage.h"
#include "lists/ui/prnstatusform.h"
#include "lists/ui/dlgseiteeinrichten.h"
#include "lists/ui/previewform.h"
#include "lists/ui/htmlviewer.h"
#include "support/scriptedprompter.h"
#include "listsfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vk::test {

namespace {

// Reads the page count from the Pages: line of pdfinfo; returns -1 when there is none, so a
// missing PDF fails the comparison.
int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Answers the next modal dialog of the type once it is shown.
template<typename Dialog>
void whenShown(const std::function<void(Dialog *)> &answer)
{
    // The zero timer fires once events are processed again, which happens inside the modal
    // dialog's own loop; until a dialog of the type is active, it schedules itself again.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            whenShown<Dialog>(answer);
            return;
        }
        answer(dialog);
    });
}

} // namespace

class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings file lives in the test's own temp folder, so page setup written by one test
        // never reaches another.
        settingsFile = QDir(dir.path()).filePath(QStringLiteral("TEST.CFG"));
        viewer = std::make_unique<HtmlViewer>();
        viewer->resize(800, 600);
    }

    // Shows the preview; by default once all its pages are made.
    std::unique_ptr<TPreviewForm> openPreview(int rows, bool allPages = true)
    {
        ShowListFile(viewer.get(), writeLongList(dir.path(), rows));
        // cancelled starts true, so the check shows that create has cleared it.
        bool cancelled = true;
        auto preview = TPreviewForm::create(nullptr, viewer.get(), settingsFile, RegionalSettings::german(), &cancelled);
        EXPECT_FALSE(cancelled);
        preview->setWindowState(Qt::WindowNoState);
        preview->resize(1000, 760);
        preview->show();
        // With allPages false the preview is returned while pages are still being made, for the
        // tests of the background work.
        if (allPages) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return preview->allPagesMade(); }, 60000));
        }
        return preview;
    }

    template<typename W>
    static W *child(const QWidget *root, const char *name)
    {
        // Throws instead of returning null, so a renamed widget fails the test with its name
        // instead of crashing on a null pointer.
        W *w = root->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    QTemporaryDir dir;
    QString settingsFile;
    std::unique_ptr<HtmlViewer> viewer;
};

TEST_F(Preview, LongListsArePaginatedForPaperOrientationAndMargins)
{
    QTextDocument document;
    ASSERT_TRUE(loadListDocument(&document, writeLongList(dir.path(), 400)));
    // Counts the pages for one setup; the width check confirms the orientation reached the paper,
    // A4 being 8.27 by 11.69 inches.
    auto pagesFor = [&](const PageSetup &setup) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        preparePrinter(printer, setup);
        PageRecorder recorder;
        EXPECT_TRUE(recordPages(document, printer, setup, recorder, [](int) { return true; }));
        EXPECT_NEAR(recorder.paper().paper.width() / recorder.paper().dpiX, setup.landscape ? 11.69 : 8.27, 0.01);
        return recorder.pageCount();
    };
    PageSetup portrait;
    PageSetup landscape;
    landscape.landscape = true;
    PageSetup wideMargins;
    wideMargins.marginTop = wideMargins.marginBottom = 4.0;
    const int portraitPages = pagesFor(portrait);
    EXPECT_GT(portraitPages, 3);
    // A landscape page is lower, and wider margins leave less height, so both need more pages for
    // the same rows.
    EXPECT_GT(pagesFor(landscape), portraitPages);
    EXPECT_GT(pagesFor(wideMargins), portraitPages);
}

TEST_F(Preview, NavigationKeysAndGoToPage)
{
    auto preview = openPreview(400);
    const int pages = preview->pageCount();
    ASSERT_GT(pages, 3);
    auto *label = child<QLabel>(preview.get(), "CurPageLabel");
    EXPECT_EQ(label->text(), QStringLiteral("Seite 1 von %1").arg(pages));
    EXPECT_FALSE(child<QToolButton>(preview.get(), "FirstPageSpeed")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(preview.get(), "NextPageBut")->isEnabled());

    QTest::keyClick(preview.get(), Qt::Key_PageDown);
    // currentPage is zero-based, while the label counts from 1.
    EXPECT_EQ(preview->currentPage(), 1);
    QTest::keyClick(preview.get(), Qt::Key_End);
    EXPECT_EQ(preview->currentPage(), pages - 1);
    EXPECT_FALSE(child<QToolButton>(preview.get(), "NextPageSpeed")->isEnabled());
    // PageDown on the last page stays there.
    QTest::keyClick(preview.get(), Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), pages - 1);
    QTest::keyClick(preview.get(), Qt::Key_Home);
    EXPECT_EQ(preview->currentPage(), 0);

    // Ctrl+A selects the spin box text so that typing 3 replaces it; page 3 is index 2.
    whenShown<TDlgGoPage>([](TDlgGoPage *dialog) {
        auto *number = dialog->findChild<QSpinBox *>(QStringLiteral("PageNum"));
        number->setFocus();
        QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(number, QStringLiteral("3"));
        QTest::keyClick(number, Qt::Key_Return);
    });
    QTest::mouseClick(child<QToolButton>(preview.get(), "PageNumSpeed"), Qt::LeftButton);
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_EQ(label->text(), QStringLiteral("Seite 3 von %1").arg(pages));

    // Cancel leaves the current page as it was.
    whenShown<TDlgGoPage>([](TDlgGoPage *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(preview.get(), "PageNumSpeed"), Qt::LeftButton);
    EXPECT_EQ(preview->currentPage(), 2);

    // Escape closes the preview with Rejected.
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    EXPECT_EQ(preview->result(), QDialog::Rejected);
    EXPECT_FALSE(preview->isVisible());
}

// The logos of the list head are shown beside the title, as they print.
TEST(ListViewer, ShowsTheLogosOfTheHead)
{
    QTemporaryDir dir;
    const QString reports = QDir(dir.path()).filePath(QStringLiteral("REPORT"));
    QDir().mkpath(reports);
    // Red on the left and blue on the right, saved as PNG under the .jpg names the head uses.
    for (const auto &[name, color] : {std::pair{"LogoKopfLinks.jpg", Qt::red}, std::pair{"LogoKopfRechts.jpg", Qt::blue}}) {
        QImage logo(60, 40, QImage::Format_RGB32);
        logo.fill(color);
        ASSERT_TRUE(logo.save(QDir(reports).filePath(QString::fromLatin1(name)), "PNG"));
    }
    ScriptedPrompter prompter;
    ListWriter writer(prompter, reports);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("invtemp.htm"));
    writer.WriteListHead(path);
    listframe::writeBeginning(writer, QStringLiteral("Inventur-Zählliste"), QStringLiteral("Alle"),
                              QStringLiteral("15.03.2024 09:30:05"), QString(), {});
    listframe::beginSection(writer);
    listframe::headerCell(writer, QStringLiteral("ArtNr."), QStringLiteral("10%"));
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    listframe::endSection(writer);
    listframe::writeEnd(writer);
    writer.CloseListFile();

    HtmlViewer viewer;
    viewer.resize(800, 400);
    viewer.show();
    ShowListFile(&viewer, path);
    const QImage shown = viewer.viewport()->grab().toImage();
    // 20 px in from each side at height 20 lies inside the 60 × 40 logos; at height 60 the left
    // one must have ended, so it was not scaled up.
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(shown.width() - 20, 20), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(20, 60), QColor(Qt::red)) << "at its own size";
    EXPECT_TRUE(viewer.toPlainText().startsWith(QStringLiteral("Inventur-Zählliste Alle\nStand:")));
}

TEST_F(Preview, AOnePageListHasNoNavigation)
{
    auto preview = openPreview(3);
    EXPECT_EQ(preview->pageCount(), 1);
    EXPECT_EQ(child<QLabel>(preview.get(), "CurPageLabel")->text(), QStringLiteral("Seite 1 von 1"));
    for (const char *name : {"NextPageBut", "PrevPageBut", "FirstPageSpeed", "PrevPageSpeed", "NextPageSpeed",
                             "LastPageSpeed", "PageNumSpeed"})
        EXPECT_FALSE(child<QToolButton>(preview.get(), name)->isEnabled()) << name;
}

TEST_F(Preview, ZoomListStepsAndMouseZoomLimits)
{
    auto preview = openPreview(60);
    auto *zoom = child<QComboBox>(preview.get(), "ZoomBox");
    auto *zoomLabel = child<QLabel>(preview.get(), "ZoomLabel");
    // Combo indices paired with their factors; the label shows the factor as a percentage in
    // German number format.
    const std::pair<int, double> steps[] = {{3, 0.25}, {6, 1.0}, {9, 2.0}, {11, 4.0}};
    for (const auto &[item, factor] : steps) {
        zoom->setCurrentIndex(item);
        EXPECT_DOUBLE_EQ(preview->zoomFactor(), factor);
        EXPECT_EQ(zoomLabel->text(), RegionalSettings::german().formatNumber(factor * 100, 0, true) + QLatin1Char('%'));
    }
    // Index 0 fits the whole page into the scroll area.
    zoom->setCurrentIndex(0);
    auto *panel = child<QWidget>(preview.get(), "PagePanel");
    auto *area = child<QScrollArea>(preview.get(), "ScrollBox1");
    EXPECT_LE(panel->height() + 20, area->maximumViewportSize().height() + 1) << "the page fits";

    auto *pb1 = child<QWidget>(preview.get(), "PB1");
    // Before the zoom tool is chosen, a click on the page changes nothing.
    QTest::mouseClick(pb1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(zoom->currentIndex(), 0) << "no tool pressed yet";
    QTest::mouseClick(child<QToolButton>(preview.get(), "ZoomCursorBut"), Qt::LeftButton);
    double last = preview->zoomFactor();
    // Each left click multiplies the factor by 1.5 until it reaches 20; a click from there keeps
    // it, so the last factor is below 30, a value under 20 times 1.5.
    for (int i = 0; i < 40 && last < 20; ++i) {
        QTest::mouseClick(pb1, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_DOUBLE_EQ(preview->zoomFactor(), last * 1.5);
        last = preview->zoomFactor();
    }
    // Zooming with the mouse moves the combo to index 2, the free value.
    EXPECT_EQ(zoom->currentIndex(), 2) << "Individuell";
    EXPECT_LT(last, 30.0);
    QTest::mouseClick(pb1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), last) << "no zoom from 20 on";
    // Right clicks divide by 1.5 until the factor is at most 0.1; it stops at the first value at
    // or below 0.1, and a further right click keeps it.
    for (int i = 0; i < 80 && preview->zoomFactor() > 0.1; ++i)
        QTest::mouseClick(pb1, Qt::RightButton, {}, QPoint(10, 10));
    const double smallest = preview->zoomFactor();
    EXPECT_LE(smallest, 0.1);
    EXPECT_GT(smallest * 1.5, 0.1);
    QTest::mouseClick(pb1, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), smallest);

    // The move tool scrolls by the way the mouse went.
    zoom->setCurrentIndex(9);
    QTest::mouseClick(child<QToolButton>(preview.get(), "HandCursorBut"), Qt::LeftButton);
    EXPECT_FALSE(child<QToolButton>(preview.get(), "ZoomCursorBut")->isChecked());
    QScrollBar *vertical = area->verticalScrollBar();
    vertical->setValue(0);
    // Dragging the page 100 px up with the hand tool scrolls the view from 0 down by 100.
    QTest::mousePress(pb1, Qt::LeftButton, {}, QPoint(100, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 200), pb1->mapToGlobal(QPointF(100, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pb1, &move);
    QTest::mouseRelease(pb1, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(vertical->value(), 100);
}

TEST_F(Preview, PageSetupIsRememberedAndFormatsAgain)
{
    auto preview = openPreview(200);
    const int portraitPages = preview->pageCount();
    whenShown<TDlgSeiteEinrichten>([](TDlgSeiteEinrichten *dialog) {
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("seditSeiteRandLinks"))->setValue(2.5);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("seditSeiteRandOben"))->setValue(1.2);
        dialog->findChild<QRadioButton *>(QStringLiteral("rbSeiteQuerformat"))->setChecked(true);
        // The dialog's format sample is checked for its geometry once landscape is chosen.
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("panSeitenFmtBsp"))->geometry(), QRect(160, 128, 130, 100));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnSeiteOk")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(preview.get(), "btnSeiteEinrichten"), Qt::LeftButton);
    // Changing the setup ends the preview with RetryResult, so the caller can format again.
    EXPECT_EQ(preview->result(), TPreviewForm::RetryResult);

    ProfileFile file(settingsFile);
    file.load();
    // Margins are stored with a decimal comma; the right margin, left unchanged, stays 1, and
    // SeiteOrientation 1 stands for the landscape choice.
    EXPECT_EQ(file.readString(kPreviewSection, QStringLiteral("PrintMarginLeft")), QStringLiteral("2,5"));
    EXPECT_EQ(file.readString(kPreviewSection, QStringLiteral("PrintMarginTop")), QStringLiteral("1,2"));
    EXPECT_EQ(file.readString(kPreviewSection, QStringLiteral("PrintMarginRight")), QStringLiteral("1"));
    EXPECT_EQ(file.readInteger(kPreviewSection, QStringLiteral("SeiteOrientation"), -1), 1);

    // The next preview, as after a restart, starts with them.
    viewer->printSetup = PageSetup();
    auto again = openPreview(200);
    EXPECT_DOUBLE_EQ(viewer->printSetup.marginLeft, 2.5);
    EXPECT_TRUE(viewer->printSetup.landscape);
    EXPECT_EQ(again->printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(again->pageCount(), portraitPages);
}

TEST_F(Preview, PrintsAPageRangeToPdf)
{
    auto preview = openPreview(400);
    ASSERT_GT(preview->pageCount(), 3);
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("seiten.pdf"));
    // The print dialog is replaced by a runner that chooses PDF output and pages 2 to 3, so F12
    // prints without anyone answering.
    preview->setPrintDialogRunner([&pdf](QPrinter &printer, QWidget *, int *from, int *to) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        *from = 2;
        *to = 3;
        return true;
    });
    QTest::keyClick(preview.get(), Qt::Key_F12);
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("seiten.pdf")));

    const QString all = QDir(dir.path()).filePath(QStringLiteral("alle.pdf"));
    // Printing the whole list directly must give as many pages as the preview counts.
    ASSERT_TRUE(printHtmlToPdf(viewer->fileName(), all, PageSetup()));
    EXPECT_EQ(pdfPages(all), preview->pageCount());
}

TEST_F(Preview, ShowsTheFirstPageWhileTheOthersAreMade)
{
    auto preview = openPreview(4000, false);
    auto *label = child<QLabel>(preview.get(), "CurPageLabel");
    // Shown with its first page; the others are still to be made.
    EXPECT_EQ(preview->pageCount(), 1);
    EXPECT_FALSE(preview->allPagesMade());
    EXPECT_EQ(label->text(), QStringLiteral("Seite 1 von …"));
    EXPECT_TRUE(child<QToolButton>(preview.get(), "NextPageBut")->isEnabled());
    // A page not made yet is made when it is asked for, and no more.
    QTest::keyClick(preview.get(), Qt::Key_PageDown);
    QTest::keyClick(preview.get(), Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_EQ(preview->pageCount(), 3);
    // The window goes on answering while the rest is made.
    // (Counted are key presses answered while pages were still to be made;
    // how many fit in depends on the machine's speed, so one is enough.)
    int answered = 0;
    bool down = true;
    // Alternating down and up keeps the current page near the start, and qWait(1) lets the
    // background work go on between key presses.
    while (!preview->allPagesMade()) {
        const int before = preview->currentPage();
        QTest::keyClick(preview.get(), down ? Qt::Key_PageDown : Qt::Key_PageUp);
        if (preview->currentPage() == before + (down ? 1 : -1))
            ++answered;
        down = !down;
        QTest::qWait(1);
    }
    EXPECT_GE(answered, 1);
    const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
    if (!keep.isEmpty())
        preview->grab().save(QDir(keep).filePath(QStringLiteral("vorschau.png")));
    const int pages = preview->pageCount();
    EXPECT_GT(pages, 20);
    EXPECT_EQ(label->text(), QStringLiteral("Seite %1 von %2").arg(preview->currentPage() + 1).arg(pages));
    // After all pages are made, End reaches the last one.
    QTest::keyClick(preview.get(), Qt::Key_End);
    EXPECT_EQ(preview->currentPage(), pages - 1);
}

TEST_F(Preview, TheLastPageIsMadeWhenAskedFor)
{
    auto preview = openPreview(4000, false);
    ASSERT_FALSE(preview->allPagesMade());
    // End on an unfinished preview makes all the remaining pages before moving.
    QTest::keyClick(preview.get(), Qt::Key_End);
    EXPECT_TRUE(preview->allPagesMade());
    EXPECT_EQ(preview->currentPage(), preview->pageCount() - 1);
    EXPECT_EQ(child<QLabel>(preview.get(), "CurPageLabel")->text(),
              QStringLiteral("Seite %1 von %1").arg(preview->pageCount()));
}

TEST_F(Preview, OpensAtMostOfTheScreen)
{
    ShowListFile(viewer.get(), writeLongList(dir.path(), 10));
    bool cancelled = true;
    auto preview = TPreviewForm::create(nullptr, viewer.get(), settingsFile, RegionalSettings::german(), &cancelled);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Integer arithmetic: for an available area of 1920 × 1080 the window must be at least 1536 ×
    // 864.
    EXPECT_GE(preview->width(), screen.width() * 8 / 10);
    EXPECT_GE(preview->height(), screen.height() * 8 / 10);
}

TEST_F(Preview, PageSetupShowsItsLabelsWholeAndMarginsWithADecimalComma)
{
    TDlgSeiteEinrichten dialog;
    PageSetup setup;
    setup.marginLeft = 2.5;
    dialog.setPageSetup(setup);
    dialog.show();
    QApplication::processEvents();
    // The margin 2.5 is shown as 2,50: two decimals with a comma.
    EXPECT_EQ(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("seditSeiteRandLinks"))->text(), QStringLiteral("2,50"));
    for (const char *name : {"rbSeiteHochformat", "rbSeiteQuerformat"}) {
        auto *radio = dialog.findChild<QRadioButton *>(QString::fromLatin1(name));
        // Each radio button gets at least its size hint and lies inside its parent, so its label
        // is shown whole.
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << name;
        EXPECT_TRUE(radio->parentWidget()->rect().contains(radio->geometry())) << name;
    }
    const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
    if (!keep.isEmpty())
        dialog.grab().save(QDir(keep).filePath(QStringLiteral("seiteeinrichten.png")));
}

TEST_F(Preview, AbbruchStopsTheFormatting)
{
    ShowListFile(viewer.get(), writeLongList(dir.path(), 400));
    // The zero timer fires inside the modal window that formatting shows, and clicks its
    // CancelButton if it has one.
    QTimer::singleShot(0, [] {
        if (auto *button = QApplication::activeModalWidget()->findChild<QPushButton *>(QStringLiteral("CancelButton")))
            QTest::mouseClick(button, Qt::LeftButton);
    });
    bool cancelled = false;
    auto preview = TPreviewForm::create(nullptr, viewer.get(), settingsFile, RegionalSettings::german(), &cancelled);
    // Cancelled formatting is reported through the flag and leaves no pages.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(preview->pageCount(), 0);
}

} // namespace vk::test
