/*
 * Tests an INI-style profile file: load parses sections and keys, read calls fall back to a given
 * default, writeString with save writes the whole file back, and writeKeyToFile changes one key
 * directly in the file. Section and key names compare case-insensitively and the first of
 * duplicate keys wins. Writes must leave every untouched byte, line end and foreign section as it
 * was, and text is read and written in the Windows code page.
 */
#include "common/profilefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vk::ProfileFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Open failures are ignored here: reading then yields an empty array.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

class ProfileFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("VARNIK.INI")); }
};

} // namespace

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGiveDefaults)
{
    ProfileFile missing(path());
    // load reports the missing file, yet the object still answers reads with their defaults.
    EXPECT_FALSE(missing.load());
    EXPECT_EQ(missing.readString(QStringLiteral("Options"), QStringLiteral("Database"), QStringLiteral("VARNIK")),
              QStringLiteral("VARNIK"));
    writeAll(path(), "[Options]\r\nDatabase=DEMO\r\n");
    ProfileFile file(path());
    ASSERT_TRUE(file.load());
    // Section and key are matched without regard to case.
    EXPECT_EQ(file.readString(QStringLiteral("options"), QStringLiteral("DATABASE")), QStringLiteral("DEMO"));
    EXPECT_EQ(file.readString(QStringLiteral("Path"), QStringLiteral("Prog"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(file.readInteger(QStringLiteral("Options"), QStringLiteral("Missing"), -1), -1);
}

TEST_F(ProfileFileTest, ReadsValuesBooleansAndGarbageWithoutLoss)
{
    // The first line sits before any section and has no '=', the blanks around "7" must be
    // trimmed, and the last line has no line end.
    writeAll(path(), "garbage line without equals\n[Options]\nUseODBCDriver=0\nUseSQLUser = 7 \n"
                     "Name=first\nname=second\n;Comment=ignored\nQuoted=\"a b\"\nBroken=x1\n[Other]\nName=other");
    ProfileFile file(path());
    ASSERT_TRUE(file.load());
    EXPECT_FALSE(file.readBool(QStringLiteral("Options"), QStringLiteral("UseODBCDriver"), true));
    // A nonzero number reads as true.
    EXPECT_TRUE(file.readBool(QStringLiteral("Options"), QStringLiteral("UseSQLUser"), false));
    EXPECT_TRUE(file.readBool(QStringLiteral("Options"), QStringLiteral("Broken"), true)); // not a number: default
    // Of two keys that differ only in case, the first one is read.
    EXPECT_EQ(file.readString(QStringLiteral("Options"), QStringLiteral("NAME")), QStringLiteral("first"));
    // A line starting with ';' is a comment, not a key.
    EXPECT_FALSE(file.hasKey(QStringLiteral("Options"), QStringLiteral("Comment")));
    EXPECT_EQ(file.readString(QStringLiteral("Options"), QStringLiteral("Quoted")), QStringLiteral("a b"));
    EXPECT_EQ(file.readString(QStringLiteral("Other"), QStringLiteral("Name")), QStringLiteral("other"));
}

// Only the line of the written key may change; everything else stays byte for byte.
TEST_F(ProfileFileTest, WritingAKeyKeepsEveryOtherByte)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        QString section, key, value;
        QByteArray after;
    };
    const Case cases[] = {
        {"replace keeps CRLF and comments", "; host file\r\n[Foreign]\r\nA=1\r\n[Options]\r\nUpdateAgeVkInventur=-1\r\nX=y\r\n",
         QStringLiteral("options"), QStringLiteral("updateagevkinventur"), QStringLiteral("12"),
         "; host file\r\n[Foreign]\r\nA=1\r\n[Options]\r\nupdateagevkinventur=12\r\nX=y\r\n"},
        {"append to section keeps LF", "[Options]\nX=y\n\n[Other]\nB=2\n", QStringLiteral("Options"),
         QStringLiteral("New"), QStringLiteral("v"), "[Options]\nX=y\nNew=v\n\n[Other]\nB=2\n"},
        {"new section at end without final line end", "[A]\r\nB=1", QStringLiteral("Scanner"),
         QStringLiteral("Port"), QStringLiteral("2"), "[A]\r\nB=1\r\n[Scanner]\r\nPort=2\r\n"},
        {"last line without end keeps missing end", "[A]\nB=1", QStringLiteral("A"), QStringLiteral("B"),
         QStringLiteral("3"), "[A]\nB=3"},
        {"duplicate keys: first one written", "[A]\nK=1\nK=2\n", QStringLiteral("A"), QStringLiteral("K"),
         QStringLiteral("9"), "[A]\nK=9\nK=2\n"},
        {"empty file", "", QStringLiteral("Options"), QStringLiteral("K"), QStringLiteral("v"),
         "[Options]\r\nK=v\r\n"},
        // A CR-only first line must not give the new line an end that joins
        // the following LF into one CRLF: the blank line after it would vanish.
        {"mixed line ends keep the blank line", "; x\r[A]\nB=1\n\n[C]\n", QStringLiteral("A"),
         QStringLiteral("K"), QStringLiteral("v"), "; x\r[A]\nB=1\nK=v\n\n[C]\n"},
    };
    for (const Case &c : cases) {
        writeAll(path(), c.before);
        ASSERT_TRUE(ProfileFile::writeKeyToFile(path(), c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(readAll(path()), c.after) << c.name;
    }
}

TEST_F(ProfileFileTest, UmlautsSurviveInTheWindowsCodePage)
{
    // "Prüfung" and "Größe" in Windows-1252, as the host writes them.
    writeAll(path(), "[Path]\r\nUser=C:\\Pr\xfc" "fung\\User\r\n[Foreign]\r\nG=Gr\xf6\xdf" "e \x80\r\n");
    ProfileFile file(path());
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.readString(QStringLiteral("Path"), QStringLiteral("User")), QStringLiteral("C:\\Prüfung\\User"));
    EXPECT_EQ(file.readString(QStringLiteral("Foreign"), QStringLiteral("G")), QStringLiteral("Größe €"));
    // The new key lands after User in Path, and the Foreign section is written back with its bytes
    // unchanged.
    file.writeString(QStringLiteral("Path"), QStringLiteral("Help"), QStringLiteral("D:\\Hülfe"));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readAll(path()), QByteArray("[Path]\r\nUser=C:\\Pr\xfc" "fung\\User\r\nHelp=D:\\H\xfclfe\r\n"
                                          "[Foreign]\r\nG=Gr\xf6\xdf" "e \x80\r\n"));
}
