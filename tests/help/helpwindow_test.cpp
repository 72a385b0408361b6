/*
 * Drives the help dialog as a user would. Each test opens it on the demo help folder, with a
 * scripted prompter answering input and print dialogs, and finds its widgets by object name. The
 * tests check navigation history, the page for a missing file, the full-text search panel, the
 * find-word prompt, printing and the picture of every manual page.
 */
#include "help/ui/dlghilfehtml.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <gtest/gtest.h>

using namespace vk;

namespace {

class HelpWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompter is declared before dialog, so it exists before the dialog receives it and
        // is destroyed after it.
        dialog = std::make_unique<TDlgHilfeHTML>(QStringLiteral(VK_DEMO_HELP_FOLDER), prompter);
        dialog->show();
        // The focus and visibility checks below need the window actually shown on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template<typename T>
    T *child(const char *name)
    {
        T *w = dialog->findChild<T *>(QString::fromLatin1(name));
        // A missing widget fails the test with its name, and the pointer returned is then null.
        EXPECT_TRUE(w) << name;
        return w;
    }

    test::ScriptedPrompter prompter;
    std::unique_ptr<TDlgHilfeHTML> dialog;
};

// The first picture of the shown document, loaded through the browser.
QImage firstImage(HelpBrowser *browser)
{
    // Walks blocks and their fragments until the first fragment whose format is an image; a page
    // without one gives a null image.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QVariant res = browser->document()->resource(QTextDocument::ImageResource,
                                                                   QUrl(f.toImageFormat().name()));
                if (res.typeId() == QMetaType::QPixmap)
                    return res.value<QPixmap>().toImage();
                // The resource may be a pixmap, an image or raw bytes; bytes are decoded as image
                // data.
                return res.typeId() == QMetaType::QImage ? res.value<QImage>() : QImage::fromData(res.toByteArray());
            }
        }
    }
    return {};
}

} // namespace

TEST_F(HelpWindow, ShowsTheArchiveWithItsPictureAndEnablesHistoryAfterNavigating)
{
    auto *back = child<QPushButton>("btnZurueck");
    auto *forward = child<QPushButton>("btnWeiter");
    // Before any page was shown there is no history in either direction.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    dialog->ShowHelpPage(QStringLiteral("Zidez-Udadezov.mht"));
    EXPECT_TRUE(dialog->browser()->toPlainText().contains(QStringLiteral("Ablauf einer Inventur")));
    EXPECT_FALSE(firstImage(dialog->browser()).isNull());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());

    QTest::mouseClick(child<QPushButton>("btnHome"), Qt::LeftButton);
    EXPECT_TRUE(dialog->browser()->toPlainText().contains(QStringLiteral("Wählen Sie ein Thema")));
    // Back after Home returns to the archive page and stays enabled.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(dialog->browser()->toPlainText().contains(QStringLiteral("Ablauf einer Inventur")));
    EXPECT_TRUE(back->isEnabled());
}

TEST_F(HelpWindow, MissingDocumentShowsAClearPage)
{
    // A file that does not exist still yields a page, with the not-found text instead of an empty
    // browser.
    dialog->ShowHelpPage(QStringLiteral("Fehlt.mht"));
    EXPECT_TRUE(dialog->browser()->toPlainText().contains(QStringLiteral("Hilfe nicht gefunden")));
}

TEST_F(HelpWindow, SearchListsHitsShowsTheFirstAndMarksTheTerm)
{
    auto *panel = child<QWidget>("panSuchen");
    auto *term = child<QLineEdit>("editSuchbegriff");
    auto *hits = child<QListWidget>("lboxSucheTreffer");
    // The search panel opens only by its button, which focuses the term field and shows the hint
    // until a search has run.
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(child<QPushButton>("btnSuche"), Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(term->hasFocus());
    EXPECT_TRUE(child<QLabel>("labSuchenHinweis")->isVisible());

    // Enter in an empty field does nothing.
    QTest::keyClick(term, Qt::Key_Return);
    EXPECT_FALSE(child<QWidget>("panSuchErgebnis")->isVisible());

    term->insert(QStringLiteral("zählliste")); // QTest types ASCII only
    QTest::keyClick(term, Qt::Key_Return);
    EXPECT_TRUE(child<QWidget>("panSuchErgebnis")->isVisible());
    ASSERT_GE(hits->count(), 1);
    // The hits show page titles and the text around the term, not file names.
    QStringList titles;
    // Each hit's text is the page title on its first line and the excerpt around the term after
    // it.
    for (int i = 0; i < hits->count(); ++i) {
        const QString text = hits->item(i)->text();
        titles << text.section(QLatin1Char('\n'), 0, 0);
        EXPECT_FALSE(text.contains(QStringLiteral(".htm"))) << text.toStdString();
        EXPECT_TRUE(text.section(QLatin1Char('\n'), 1).contains(QStringLiteral("zählliste"), Qt::CaseInsensitive))
            << text.toStdString();
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Zählliste")));
    EXPECT_TRUE(titles.contains(QStringLiteral("VARNIK-Inventur – Inhaltsverzeichnis")));
    // The first hit is shown at once; each item keeps its page's file name in Qt::UserRole.
    EXPECT_TRUE(dialog->browser()->source().toString().endsWith(hits->item(0)->data(Qt::UserRole).toString()));
    // The term is marked in the page.
    const auto marks = dialog->browser()->extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.first().cursor.selectedText().toLower(), QStringLiteral("zählliste"));
    EXPECT_FALSE(child<QLabel>("labSuchenHinweis")->isVisible());

    // Return on the last hit opens its page without closing the dialog.
    hits->setCurrentRow(hits->count() - 1);
    QTest::keyClick(hits, Qt::Key_Return);
    EXPECT_TRUE(dialog->browser()->source().toString().endsWith(
        hits->item(hits->count() - 1)->data(Qt::UserRole).toString()));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(HelpWindow, FindWordAsksWithoutSearchPanelAndPrintsThroughThePrintDialog)
{
    dialog->ShowHelpPage(QStringLiteral("Erfassung.htm"));
    // The answer is queued before the click, so the one input prompt the button shows receives
    // Charge.
    prompter.answerInput(QStringLiteral("Charge"));
    QTest::mouseClick(child<QPushButton>("btnSucheWort"), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1);
    ASSERT_FALSE(dialog->browser()->extraSelections().isEmpty());
    EXPECT_EQ(dialog->browser()->textCursor().selectedText(), QStringLiteral("Charge"));

    QTemporaryDir dir;
    // The prompter's print dialog writes to this file; more than 1000 bytes shows that the page
    // content reached it.
    prompter.printToFile = dir.filePath(QStringLiteral("hilfe.pdf"));
    QTest::mouseClick(child<QPushButton>("btnSeiteDrucken"), Qt::LeftButton);
    EXPECT_EQ(prompter.printDialogs, 1);
    EXPECT_GT(QFileInfo(prompter.printToFile).size(), 1000);

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

// Every page of the manual opens in the viewer with its title, and the
// picture of its screen is shown (not a broken image).
TEST_F(HelpWindow, ManualPagesShowTheirScreenPictures)
{
    const QDir folder(QStringLiteral(VK_DEMO_HELP_FOLDER));
    const QStringList pages = folder.entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_GE(pages.size(), 10);
    int withPicture = 0;
    for (const QString &page : pages) {
        dialog->ShowHelpPage(page);
        EXPECT_FALSE(dialog->browser()->documentTitle().isEmpty()) << page.toStdString();
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Only pages whose source references a picture under bilder/ are checked for one; at least
        // nine such pages must exist.
        if (!file.readAll().contains("src=\"bilder/"))
            continue;
        ++withPicture;
        const QImage picture = firstImage(dialog->browser());
        EXPECT_FALSE(picture.isNull()) << page.toStdString();
        EXPECT_GT(picture.width(), 600) << page.toStdString();
    }
    EXPECT_GE(withPicture, 9);
}
