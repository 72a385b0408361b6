/*
 * Checks small helpers against fixed inputs: parsing German integers, cutting text at parentheses
 * and dots, the reversible password scrambling with and without an explicit key, and creating
 * folders or checking files. Every message of the file helpers goes to a ScriptedPrompter, which
 * records texts and beeps instead of showing them, so the tests can count and compare them.
 */
#include "common/filehelpers.h"
#include "common/passwordscrambler.h"
#include "common/regionalsettings.h"
#include "common/texthelpers.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

TEST(TextHelpers, StrToIntLooseRemovesBlanksAndThousands)
{
    const RegionalSettings de = RegionalSettings::german();
    // Blanks and the German thousands dot are dropped before conversion; an empty text gives 0
    // instead of an error, while any other non-digit throws ConversionError.
    EXPECT_EQ(StrToIntLoose(QStringLiteral(" 1.234 "), de), 1234);
    EXPECT_EQ(StrToIntLoose(QString(), de), 0);
    EXPECT_EQ(StrToIntLoose(QStringLiteral("-7"), de), -7);
    EXPECT_THROW(StrToIntLoose(QStringLiteral("12a"), de), ConversionError);
}

TEST(TextHelpers, ParenthesisAndDotParts)
{
    EXPECT_EQ(TextBeforeParenthesis(QStringLiteral("Lager A (Halle 2)")), QStringLiteral("Lager A "));
    EXPECT_EQ(TextBeforeParenthesis(QStringLiteral("ohne")), QStringLiteral("ohne"));
    // The result "a" shows the cut happens at the ')' that comes first, not only at an opening
    // parenthesis.
    EXPECT_EQ(TextBeforeParenthesis(QStringLiteral("a)b(")), QStringLiteral("a"));
    EXPECT_EQ(LastDotPartLower(QStringLiteral("DBO.MART")), QStringLiteral("mart"));
    EXPECT_EQ(LastDotPartLower(QStringLiteral("MART")), QStringLiteral("mart"));
    // A trailing dot leaves an empty last part, so the result is empty.
    EXPECT_EQ(LastDotPartLower(QStringLiteral("A.B.")), QString());
}

TEST(PasswordScrambler, ScramblesCaseInsensitivelyAndRoundTrips)
{
    const QString stored = ScramblePassword(QStringLiteral("GEHEIM"));
    EXPECT_EQ(ScramblePassword(QStringLiteral("geheim")), stored);
    EXPECT_NE(stored, QStringLiteral("GEHEIM"));
    EXPECT_EQ(UnscramblePassword(stored), QStringLiteral("GEHEIM"));
    // 'A' (65) + length 1 + position 1 + key
    EXPECT_EQ(ScramblePassword(QStringLiteral("a"), 17), QString(QChar(65 + 1 + 1 + 17)));
    // The expectations fit the sum in the comment above, applied per character: for "abc" with key
    // 0, 65+3+1, 66+3+2 and 67+3+3 give E, G and I.
    EXPECT_EQ(ScramblePassword(QStringLiteral("abc"), 0), QStringLiteral("EGI"));
    // A 21-character text scrambles and unscrambles to an empty result.
    EXPECT_EQ(ScramblePassword(QString(21, QLatin1Char('x'))), QString());
    EXPECT_EQ(UnscramblePassword(QString(21, QLatin1Char('x'))), QString());
    // The ASCII letters come back upper-cased while the ü stays lower case.
    EXPECT_EQ(UnscramblePassword(ScramblePassword(QStringLiteral("Müller1"), 200), 200), QStringLiteral("MüLLER1"));
}

TEST(FileHelpers, EnsureDirectoryAndCheckFileExists)
{
    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    EnsureDirectory(deep, prompter);
    EXPECT_TRUE(QDir(deep).exists());
    EXPECT_TRUE(prompter.shown.isEmpty());

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file named "file" blocks the path, so creation fails and exactly one message names
    // the full folder.
    EnsureDirectory(dir.filePath(QStringLiteral("file/sub")), prompter);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("Das Verzeichnis ") + dir.filePath(QStringLiteral("file/sub"))
                  + QStringLiteral("\n konnte nicht angelegt werden!"));

    prompter.clear();
    // A name of only blanks returns true with no message; only a real path that is missing fails,
    // with a message and one beep.
    EXPECT_TRUE(CheckFileExists(QStringLiteral("Report"), QStringLiteral("  "), prompter));
    EXPECT_TRUE(CheckFileExists(QStringLiteral("Report"), blocker.fileName(), prompter));
    EXPECT_FALSE(CheckFileExists(QStringLiteral("Report"), QStringLiteral("/nicht/da.rpt"), prompter));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Report\n\n/nicht/da.rpt\n\nexistiert nicht!"));
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_EQ(MapProgramFilesPath(QStringLiteral("C:\\Programme\\VARNIK")), QStringLiteral("C:\\Programme\\VARNIK"));
}
