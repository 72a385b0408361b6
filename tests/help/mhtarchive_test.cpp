/*
 * Tests the help's MHT archive reader and the full-text search over the demo help folder. The
 * archive must unpack a quoted-printable HTML root and a base64 picture, find parts by location or
 * Content-ID, and refuse broken input. The search must match only what a reader sees, ignoring
 * case, in the folder's own pages, and return titles and excerpts.
 */
#include "help/core/helpsearch.h"
#include "help/core/mhtarchive.h"

#include <QImage>
#include <gtest/gtest.h>

using vk::MhtArchive;

TEST(MhtArchive, UnpacksQuotedPrintableHtmlAndBase64Picture)
{
    MhtArchive archive;
    ASSERT_TRUE(archive.load(QStringLiteral(VK_DEMO_HELP_FOLDER "/Zidez-Udadezov.mht")));
    const QString html = archive.rootHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"de\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("Ablauf einer Inventur")));
    EXPECT_TRUE(html.contains(QStringLiteral("Übernahme")));
    // The folder part of this URL is unrelated to the archive's location, yet the picture is still
    // found by its bilder/ name.
    const MhtArchive::Part *picture = archive.find(QUrl(QStringLiteral("file:///tmp/anywhere/bilder/logo.png")));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->contentType, QStringLiteral("image/png"));
    EXPECT_FALSE(QImage::fromData(picture->data).isNull());
}

TEST(MhtArchive, PartsByContentIdAndBrokenInput)
{
    // A two-part archive whose start parameter names the HTML part and whose picture is referenced
    // by its Content-ID.
    const QByteArray data = "MIME-Version: 1.0\n"
                            "Content-Type: multipart/related;\n boundary=XYZ; start=\"<root@x>\"\n\n"
                            "--XYZ\nContent-Type: image/gif\nContent-ID: <pic@x>\nContent-Transfer-Encoding: base64\n\n"
                            "R0lGODlhAQABAAAAACw=\n"
                            "--XYZ\nContent-Type: text/html; charset=windows-1252\nContent-ID: <root@x>\n\n"
                            "<html>Gr\xf6\xdf" "e =3D <img src=\"cid:pic@x\"></html>\n"
                            "--XYZ--\n";
    MhtArchive archive;
    ASSERT_TRUE(archive.parse(data));
    // 8bit text stays as it is; the Windows code page decodes the umlauts.
    EXPECT_EQ(archive.rootHtml(), QStringLiteral("<html>Größe =3D <img src=\"cid:pic@x\"></html>"));
    ASSERT_NE(archive.find(QUrl(QStringLiteral("cid:pic@x"))), nullptr);
    EXPECT_EQ(archive.find(QUrl(QStringLiteral("cid:pic@x")))->contentType, QStringLiteral("image/gif"));

    // =3D decodes to =, the soft break =\r\n is dropped, and the incomplete =4 at the end is kept
    // as it is.
    EXPECT_EQ(MhtArchive::decodeQuotedPrintable("a=3Db=\r\nc=4"), QByteArray("a=bc=4"));
    MhtArchive broken;
    // A boundary that opens a part but never ends the archive fails, and so does empty input.
    EXPECT_FALSE(broken.parse("Content-Type: multipart/related; boundary=Q\n\n--Q"));
    EXPECT_FALSE(broken.parse(QByteArray()));
}

TEST(HelpSearch, FindsPagesOfTheFolderOnlyWithoutRegardToCase)
{
    const QString folder = QStringLiteral(VK_DEMO_HELP_FOLDER);
    // An upper-case term still finds the page where the words appear in mixed case.
    EXPECT_EQ(vk::searchHelpPages(folder, QStringLiteral("MENGE DAZU-ADDIEREN")), QStringList{QStringLiteral("Erfassung.htm")});
    EXPECT_EQ(vk::searchHelpPages(folder, QStringLiteral("strg+r")), QStringList{QStringLiteral("Listen.htm")});
    // Only a page of a subfolder has it.
    EXPECT_TRUE(vk::searchHelpPages(folder, QStringLiteral("Jahresinventur 2019")).isEmpty());
    EXPECT_TRUE(vk::searchHelpPages(folder, QString()).isEmpty());
    EXPECT_EQ(vk::searchHelpPages(folder, QStringLiteral("ÜBERNAHME-LISTE ERZEUGEN")),
              (QStringList{QStringLiteral("InventurInZehnSchritten.htm"), QStringLiteral("Uebernahme.htm")}));
}

// What a reader sees counts: tag and attribute names and markup never match,
// character references do; a hit carries the page's title and the text
// around the term.
TEST(HelpSearch, MatchesTextNotMarkupAndShowsTitles)
{
    const QString folder = QStringLiteral(VK_DEMO_HELP_FOLDER);
    // Tag names, attribute names and style text appear in the pages' source but must never match.
    for (const char *markup : {"href", "charset", "<li>", "font-family", "class=", "cellspacing", "border="})
        EXPECT_TRUE(vk::findHelpPages(folder, QString::fromUtf8(markup)).isEmpty()) << markup;
    const auto hits = vk::findHelpPages(folder, QStringLiteral("menge dazu-addieren"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().fileName, QStringLiteral("Erfassung.htm"));
    EXPECT_EQ(hits.first().title, QStringLiteral("Erfassung der gezählten Bestände"));
    EXPECT_TRUE(hits.first().excerpt.contains(QStringLiteral("Menge dazu-addieren!")));

    // Tags, attribute values, script content and comments are dropped; named, decimal and
    // hexadecimal character references are decoded.
    EXPECT_EQ(vk::helpPageText(QStringLiteral("<p title=\"Lager\">A&amp;B &lt;C&gt; &auml;&#252;&#x00DF;</p>"
                                              "<script>var Lager;</script><!-- Lager -->")),
              QStringLiteral("A&B <C> äüß"));
    // The title is taken from the TITLE element whatever its case, trimmed and decoded.
    EXPECT_EQ(vk::helpPageTitle(QStringLiteral("<head><TITLE>\n Z&auml;hlliste </TITLE></head>")),
              QStringLiteral("Zählliste"));
}
