/*
 * Tests for the update check and the technical information lines. UpdateCheck is given an update
 * folder, the installed program path and the settings ini. It compares the update copy's file time
 * with the program's, remembers a dismissed copy by its fileStamp under
 * Options/UpdateAgeVkInventur, and builds the updater command. technicalInfoLines turns the
 * context's settings into labelled lines.
 */
#include "session/appcontext.h"
#include "session/techinfo.h"
#include "session/updatecheck.h"
#include "common/profilefile.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// Writes one byte and then sets the modification time, so each case controls file ages exactly; a
// failed open or time change fails the test.
void writeFile(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush();
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST(UpdateCheck, OffersOnlyANewerCopyThatWasNotDismissed)
{
    const QDateTime installed(QDate(2024, 3, 1), QTime(10, 0));
    struct Case
    {
        const char *name;
        int copyAgeDays; // update copy relative to the installed program; 0 = none
        bool copyExists;
        bool dismissedThisCopy;
        QString storedAge;
        bool offered;
    };
    // A newer copy is offered unless the stored age equals that copy's own fileStamp. Any other
    // stored value, including 0 and -1, does not hold it back. In these cases a copy as old as or
    // older than the program is not offered.
    const Case cases[] = {
        {"no update copy", 0, false, false, QString(), false},
        {"older copy", -1, true, false, QString(), false},
        {"copy as old as the program", 0, true, false, QString(), false},
        {"newer copy", 2, true, false, QString(), true},
        {"newer copy dismissed", 2, true, true, QString(), false},
        {"other stored age", 2, true, false, QStringLiteral("12345"), true},
        {"stored zero", 2, true, false, QStringLiteral("0"), true},
        {"stored -1", 2, true, false, QStringLiteral("-1"), true},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh folder, so no copy or stored age carries over from the previous
        // one.
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("VkInventur"));
        const QString updates = dir.filePath(QStringLiteral("Update"));
        const QString ini = dir.filePath(QStringLiteral("VARNIK.INI"));
        writeFile(program, installed);
        test::ScriptedPrompter prompter;
        // UpdateCheck is built before the update folder exists, and updateCopy() names where the
        // copy is expected.
        UpdateCheck check(updates, program, ini);
        QDir().mkpath(updates);
        if (c.copyExists)
            writeFile(check.updateCopy(), installed.addDays(c.copyAgeDays));
        QString stored = c.storedAge;
        // Dismissal is simulated by storing this copy's own fileStamp in the ini.
        if (c.dismissedThisCopy)
            stored = QString::number(fileStamp(check.updateCopy()));
        if (!stored.isEmpty())
            ProfileFile::writeKeyToFile(ini, QStringLiteral("Options"), QStringLiteral("UpdateAgeVkInventur"), stored);
        EXPECT_EQ(check.newerCopyAvailable(prompter), c.offered) << c.name;
    }
}

TEST(UpdateCheck, CreatesAMissingFolderIgnoresAnEmptyOneAndBuildsTheUpdaterCommand)
{
    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    const QString updates = dir.filePath(QStringLiteral("neu/Update"));
    UpdateCheck check(updates, dir.filePath(QStringLiteral("VkInventur")), dir.filePath(QStringLiteral("V.INI")));
    // A missing update folder is created and reports no copy, and an empty folder path reports no
    // copy either.
    EXPECT_FALSE(check.newerCopyAvailable(prompter));
    EXPECT_TRUE(QDir(updates).exists());
    EXPECT_FALSE(UpdateCheck(QString(), QStringLiteral("x"), QStringLiteral("y")).newerCopyAvailable(prompter));

    // The updater is expected inside the update folder under a name starting NEUVER. Its /A=
    // argument is the program path and /N= the copy's path.
    const UpdaterCommand command = check.updaterCommand();
    EXPECT_TRUE(command.program.startsWith(updates + QLatin1Char('/') + QStringLiteral("NEUVER")));
    EXPECT_EQ(command.arguments,
              (QStringList{QStringLiteral("/ZMN"), QStringLiteral("/CP"),
                           QStringLiteral("/A=") + dir.filePath(QStringLiteral("VkInventur")),
                           QStringLiteral("/N=") + updates + QStringLiteral("/VkInventur")}));
    // Paths with blanks and quotes stay single arguments.
    UpdateCheck odd(dir.filePath(QStringLiteral("Up \"date\"")), QStringLiteral("/p/Vk Inventur"), QString());
    // A folder with quotes and a program path with a blank still give one argument each, and no
    // quoting is added.
    EXPECT_EQ(odd.updaterCommand().arguments.at(2), QStringLiteral("/A=/p/Vk Inventur"));

    ProfileFile::writeKeyToFile(dir.filePath(QStringLiteral("V.INI")), QStringLiteral("Options"),
                                QStringLiteral("UpdateAgeVkInventur"), QStringLiteral("777"));
    // forgetDismissedCopy overwrites the stored age, here 777, with -1.
    check.forgetDismissedCopy();
    ProfileFile ini(dir.filePath(QStringLiteral("V.INI")));
    ini.load();
    EXPECT_EQ(ini.readInteger(QStringLiteral("Options"), QStringLiteral("UpdateAgeVkInventur"), 0), -1);
}

TEST(UpdateCheck, FileStampGrowsWithTime)
{
    QTemporaryDir dir;
    // Two seconds apart across a year boundary, the later file still gets the larger stamp, and a
    // missing file gives -1.
    writeFile(dir.filePath(QStringLiteral("a")), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    writeFile(dir.filePath(QStringLiteral("b")), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)));
    EXPECT_LT(fileStamp(dir.filePath(QStringLiteral("a"))), fileStamp(dir.filePath(QStringLiteral("b"))));
    EXPECT_EQ(fileStamp(dir.filePath(QStringLiteral("fehlt"))), -1);
}

TEST(TechnicalInfo, NineLinesAndNeverThePassword)
{
    test::ScriptedPrompter prompter;
    AppContext ctx(prompter, QStringLiteral("techinfo"));
    ctx.settingsFile = QStringLiteral("TEST.INI");
    ctx.userSettingsFile = QStringLiteral("/v/User/ABC.CFG");
    StartupSettings &s = ctx.settings;
    s.alias = QStringLiteral("VARNIK");
    s.serverName = QStringLiteral("SRV");
    s.useSqlServerName = true;
    s.driverName = QStringLiteral("mssql");
    s.tablePrefix = QStringLiteral("DBO.");
    s.databaseName = QStringLiteral("VDB");
    s.databaseUser = QStringLiteral("sa");
    s.databasePassword = QStringLiteral("geheim");
    s.useSqlUser = true;
    s.useOdbcDriver = true;
    // The driver name is shown upper-cased and the password never appears. In this setup the
    // server is marked used, the database not used, and the user line notes the password as used.
    const QStringList lines = technicalInfoLines(ctx);
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Ini-Datei.........: TEST.INI"),
                         QStringLiteral("Alias.............: VARNIK"),
                         QStringLiteral("Server............: SRV (verwendet!)"),
                         QStringLiteral("Server-Typ........: MSSQL"),
                         QStringLiteral("Table-Prefix......: DBO."),
                         QStringLiteral("Datenbank.........: VDB (nicht verwendet!)"),
                         QStringLiteral("DB-User...........: sa mit Passwort(verwendet!)"),
                         QStringLiteral("VARNIK-Userdatei..: /v/User/ABC.CFG"),
                         QStringLiteral("ODBC-Treiber......: Wird verwendet!"),
                     }));
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("geheim")));

    // With no password and no SQL user, the user line is marked not used. With the ODBC driver off
    // its line is dropped, leaving eight lines.
    s.databasePassword.clear();
    s.useSqlUser = false;
    s.useOdbcDriver = false;
    const QStringList plain = technicalInfoLines(ctx);
    EXPECT_EQ(plain.size(), 8);
    EXPECT_EQ(plain.at(6), QStringLiteral("DB-User...........: sa (nicht verwendet!)"));
}
