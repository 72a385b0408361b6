/*
 * Checks the list writer that produces the HTML list documents. It covers single table-cell lines
 * built from their pieces, the fixed head with its logos, and byte-exact UTF-8 output with CR LF
 * endings across many write blocks. It also covers replacing an existing document only on close,
 * the error shown when the file cannot be created, and the opening frame that the listframe
 * helpers write through the writer. Each test opens a document with WriteListHead, writes through
 * the writer and calls CloseListFile before reading the file back, because the file on disk
 * changes only on close.
 */
#include "lists/core/listframe.h"
#include "lists/core/listwriter.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk::test {

namespace {

// One cellLine call and its expected result; the first seven fields go to cellLine in parameter
// order, and an empty string or a row span of 0 means that piece is left out.
struct CellCase
{
    const char *content;
    const char *alignment;
    const char *width;
    const char *cssClass;
    const char *verticalAlignment;
    int rowSpan;
    const char *background;
    const char *expected;
};

// Traced from the expectations: an empty class becomes class "cell", a zero row span and an empty
// background add nothing, the width comes before ALIGN and VALIGN, and in every case the content
// is followed by one space before the closing tag.
const CellCase kCells[] = {
    {"ArtNr.", "center", "6%", "klein", "center", 0, "", "   <td  class=\"klein\"  width=\"6%\" ALIGN=center VALIGN=center>ArtNr. </td>"},
    {"", "", "", "", "", 0, "", "   <td  class=\"cell\" > </td>"},
    {"&nbsp;", "right", "", "kleinhigr", "top", 2, "#FF0000",
     "   <td  class=\"kleinhigr\"  rowspan=\"2\"  ALIGN=right VALIGN=top style=\"background-color:#FF0000\">&nbsp; </td>"},
    {"Gerät <b>x</b>", "", "30%", "", "top", 0, "", "   <td  class=\"cell\"  width=\"30%\" VALIGN=top>Gerät <b>x</b> </td>"},
};

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison rather than as an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ListWriter, CellLinesLeaveOutEmptyPieces)
{
    for (const CellCase &c : kCells) {
        // Content is read as UTF-8 because one case holds a non-ASCII character; the other pieces
        // are plain ASCII.
        EXPECT_EQ(ListWriter::cellLine(QString::fromUtf8(c.content), QString::fromLatin1(c.alignment),
                                       QString::fromLatin1(c.width), QString::fromLatin1(c.cssClass),
                                       QString::fromLatin1(c.verticalAlignment), c.rowSpan,
                                       QString::fromLatin1(c.background)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ListWriter, HeadIsWrittenInOrderWithTheLogosThatExist)
{
    QTemporaryDir dir;
    const QString reports = QDir(dir.path()).filePath(QStringLiteral("REPORT"));
    QDir().mkpath(reports);
    // Only the right logo exists, so the head is expected to end with a single image line, for
    // that logo alone.
    QFile logo(QDir(reports).filePath(QStringLiteral("LogoKopfRechts.jpg")));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();
    const QString path = QDir(dir.path()).filePath(QStringLiteral("invtemp.htm"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the whole new document, so any of its bytes left past the new
    // end would add text after the last CR LF and change the line count checked below.
    old.write("old list that is longer than the new one ...............................................");
    old.close();

    ScriptedPrompter prompter;
    ListWriter writer(prompter, reports);
    ASSERT_TRUE(writer.WriteListHead(path));
    writer.WriteLine(QStringLiteral("<p>Zählliste</p>"));
    writer.CloseListFile();

    const QByteArray bytes = readAll(path);
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 36); // 34 head lines, the test line, and the empty rest after the last CR LF
    EXPECT_EQ(lines.at(0), QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"));
    EXPECT_EQ(lines.at(2), QStringLiteral("<head>"));
    EXPECT_EQ(lines.at(3), QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    EXPECT_EQ(lines.at(4), QStringLiteral(" <style type=\"text/css\">"));
    EXPECT_EQ(lines.at(5), QStringLiteral("  body     { font-family: Helvetica,Arial,sans-serif;font-size:10  ;font-weight:normal;background-color:white;margin-left:1px; }"));
    EXPECT_EQ(lines.at(28), QStringLiteral("  td.Summe      { font-family: Helvetica,Arial,sans-serif;font-size:14; color: black; background-color:#F0F8FF; font-style:normal;font-weight:bolder }"));
    EXPECT_EQ(lines.at(29), QStringLiteral(" </style>"));
    EXPECT_EQ(lines.at(31), QStringLiteral("<!--------------------------------------------->"));
    EXPECT_EQ(lines.at(32), QStringLiteral("<body>"));
    EXPECT_EQ(lines.at(33), QStringLiteral("<img src=\"") + reports
                                + QStringLiteral("/LogoKopfRechts.jpg\"  align=\"right\" alt=\"\" border=\"0\" > "));
    EXPECT_EQ(lines.at(34), QStringLiteral("<p>Zählliste</p>"));
    EXPECT_EQ(lines.at(35), QString());
    // Checks the raw bytes, not the decoded text, so the file's encoding must match the charset
    // that the head declares.
    EXPECT_TRUE(bytes.contains("Z\xC3\xA4hlliste")) << "UTF-8, as the head says";
    // The prompter records every message shown; none is expected when every file can be written.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST(ListWriter, LinesAcrossBlockBoundariesArriveByteForByte)
{
    // Lines of every kind, with ones longer than a whole write block, so
    // that pieces end and begin at every offset of a block. The top cells
    // come in more kinds than are kept ready, so that kinds are dropped and
    // made again.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("liste.htm"));
    ScriptedPrompter prompter;
    ListWriter writer(prompter, QString());
    ASSERT_TRUE(writer.WriteListHead(path));
    QByteArray expected;
    const QString samples[] = {QStringLiteral("Zählliste"), QStringLiteral("ASCII only"), QStringLiteral("€ 12,50 \U0001F600 Ende"),
                               QString(70000, QLatin1Char('x')), QStringLiteral("ä").repeated(50000), QString()};
    const QString alignments[] = {QStringLiteral("left"), QStringLiteral("right"), QString()};
    const QString classes[] = {QStringLiteral("kleinnormal"), QStringLiteral("kleinhigr"), QStringLiteral("Größe"), QString()};
    // Worked example: i = 10 gives i % 3 == 1, alignment index (10 / 3) % 3 = 0 (left), class
    // index (10 / 9) % 4 = 1 (kleinhigr) and no suffix since 10 is even; i = 1 gives left,
    // kleinnormal and the &nbsp; suffix.
    for (int i = 0; i < 400; ++i) {
        const QString &text = samples[i % std::size(samples)];
        // Appending the index makes every line different, so a piece written twice or dropped
        // cannot go unnoticed.
        const QString line = text + QString::number(i);
        if (i % 3 == 0) {
            writer.WriteCell(line, QStringLiteral("left"));
            // The expected bytes come from the same cellLine tested in the first test, so this
            // test checks how lines reach the file, not how cells are formatted.
            expected += ListWriter::cellLine(line, QStringLiteral("left"), {}, {}, {}, 0, {}).toUtf8() + "\r\n";
        } else if (i % 3 == 1) {
            const QString &alignment = alignments[(i / 3) % 3];
            const QString &cssClass = classes[(i / 9) % 4];
            const QString suffix = i % 2 ? QStringLiteral("&nbsp;") : QString();
            writer.WriteTopCell(line, alignment, cssClass, suffix);
            expected += ListWriter::cellLine(line + suffix, alignment, {}, cssClass, QStringLiteral("top"), 0, {}).toUtf8()
                        + "\r\n";
        } else {
            writer.WriteLine(line);
            expected += line.toUtf8() + "\r\n";
        }
    }
    writer.CloseListFile();
    const QByteArray bytes = readAll(path);
    // The file must be larger because the head comes before the lines; endsWith then compares
    // everything after it.
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_TRUE(bytes.endsWith(expected)) << "the lines after the head, as UTF-8 with CR LF";
    // The emoji sample is samples[2], used when i % 6 == 2, i.e. i = 2, 8, ..., 398: (398 - 2) / 6
    // + 1 = 67 lines, all of them with i % 3 == 2 and so written by WriteLine, each holding the
    // character once.
    EXPECT_EQ(bytes.count("\xF0\x9F\x98\x80"), 67) << "a character beyond 16 bits in four bytes";
}

TEST(ListWriter, OnlyAClosedDocumentReplacesThePreviousOne)
{
    // In a folder named as users name theirs, whatever the locale.
    QTemporaryDir parent;
    const QString folder = QDir(parent.path()).filePath(QStringLiteral("Listen Müller"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir dir(folder);
    const QString path = dir.filePath(QStringLiteral("invtemp.htm"));
    {
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("vorige Liste");
    }
    ScriptedPrompter prompter;
    const auto filesInFolder = [&dir] { return dir.entryList(QDir::Files); };
    {
        ListWriter abandoned(prompter, QString());
        ASSERT_TRUE(abandoned.WriteListHead(path));
        // The line is far longer than one block and the writer is destroyed without CloseListFile;
        // the checks after it require the previous file untouched and no other file left in the
        // folder.
        abandoned.WriteLine(QString(200000, QLatin1Char('x')));
    }
    EXPECT_EQ(readAll(path), QByteArray("vorige Liste"));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("invtemp.htm")}) << "no half-written file stays behind";

    ListWriter writer(prompter, QString());
    ASSERT_TRUE(writer.WriteListHead(path));
    EXPECT_EQ(writer.fileName(), path);
    writer.WriteLine(QStringLiteral("neue Liste"));
    EXPECT_EQ(readAll(path), QByteArray("vorige Liste")) << "replaced only when closed";
    writer.CloseListFile();
    EXPECT_TRUE(readAll(path).endsWith("neue Liste\r\n"));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("invtemp.htm")});
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST(ListWriter, AFileThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    // The folder fehlt is never created, so opening the file inside it fails.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fehlt/invtemp.htm"));
    ScriptedPrompter prompter;
    ListWriter writer(prompter, QString());
    EXPECT_FALSE(writer.WriteListHead(path));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.at(0).icon, MsgIcon::Error);
    // The message shows the path with native separators, so on Windows its slashes appear as
    // backslashes.
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("Temp. Datei ") + QDir::toNativeSeparators(path) + QStringLiteral(" konnte nicht geöffnet werden!"));
    // After the failed open the writer has no file, and writing throws ListWriteError instead of
    // doing nothing.
    EXPECT_THROW(writer.WriteLine(QStringLiteral("x")), ListWriteError);
}

TEST(ListWriter, FilterTableWithoutFiltersHasOnlyItsFrame)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("liste.htm"));
    ScriptedPrompter prompter;
    ListWriter writer(prompter, QString());
    ASSERT_TRUE(writer.WriteListHead(path));
    // The single filter has an empty value; the expected body holds the filter table's frame with
    // no row in it, so such a filter writes nothing.
    listframe::writeBeginning(writer, QStringLiteral("Inventur-Zählliste"), QStringLiteral("Alle"),
                              QStringLiteral("15.03.2024 09:30:05"), QString(),
                              {{QStringLiteral("Art.Obergruppe:"), QString(), QStringLiteral("30%"), QStringLiteral("70%")}});
    writer.CloseListFile();
    const QString text = QString::fromUtf8(readAll(path));
    // 8 is the length of "<body>\r\n", so body starts with the first line after the head.
    const QString body = text.mid(text.indexOf(QStringLiteral("<body>\r\n")) + 8);
    EXPECT_EQ(body, QStringLiteral("<h1>Inventur-Zählliste Alle</h2>\r\n"
                                   "<p>Stand: 15.03.2024 09:30:05 </p>\r\n"
                                   "<table align=\"left\" border=\"0\" width=\"100%\">\r\n"
                                   "<tr> <td width=\"100%\" align=\"left\">\r\n"
                                   "<table align=\"left\" width=40% border=\"1\" bordercolorlight=\"#e1e1e1\" bordercolordark=\"#828282\">\r\n"
                                   "</table>\r\n"
                                   "</td>\r\n"));
}

} // namespace vk::test
