/*
 * Tests for the startup path: reading the settings ini into StartupSettings, normalizing table
 * prefixes and parsing command-line switches. They also cover building a ConnectionConfig from an
 * alias section and the menu restrictions for each access level. The Settings fixture writes given
 * bytes as VARNIK.INI into its own temporary folder and loads them with ProfileFile. It passes
 * them to readStartupSettings with that folder, ending in a separator, as the program folder.
 */
#include "session/login.h"
#include "session/startup.h"
#include "db/startupsettings.h"
#include "common/passwordscrambler.h"
#include "common/profilefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

class Settings : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString programFolder() const { return dir.path() + QDir::separator(); }

    // bad receives a value the reader rejects. When the caller passes none, a local string takes
    // it, so readStartupSettings is always given somewhere to write.
    std::optional<StartupSettings> read(const QByteArray &ini, QString *bad = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("VARNIK.INI"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(ini);
        f.close();
        ProfileFile file(path);
        file.load();
        QString ignored;
        return readStartupSettings(file, programFolder(), bad ? bad : &ignored);
    }
};

} // namespace

TEST_F(Settings, NoSettingsFileGivesDefaults)
{
    // A ProfileFile on a file that does not exist, and is never loaded, still yields settings.
    // Every value is a default, and the folders are built from the program folder.
    ProfileFile none(dir.filePath(QStringLiteral("fehlt.ini")));
    QString bad;
    const auto s = readStartupSettings(none, programFolder(), &bad);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->alias, QStringLiteral("VARNIK"));
    EXPECT_EQ(s->databaseUser, QStringLiteral("VARNIK"));
    EXPECT_EQ(s->databaseType, DatabaseType::MsSql);
    EXPECT_EQ(s->driverName, QStringLiteral("MSSQL"));
    EXPECT_EQ(s->tablePrefix, QString());
    EXPECT_EQ(s->helpFolder, programFolder() + QStringLiteral("Hilfe"));
    EXPECT_EQ(s->reportsFolder, programFolder() + QStringLiteral("REPORT"));
    EXPECT_EQ(s->userFolder, programFolder() + QStringLiteral("User"));
    EXPECT_TRUE(s->useOdbcDriver);
    EXPECT_FALSE(s->useSqlServerName);
    EXPECT_EQ(s->updateAge, -1);
    EXPECT_EQ(s->passwordKey, kDefaultPasswordKey);
}

TEST_F(Settings, ProgWithoutSeparatorIsGluedExceptUpdate)
{
    // Prog without a trailing separator is glued straight to Hilfe, REPORT and User, giving
    // D:\AppHilfe. The update folder gets a separator inserted.
    const auto s = read("[Path]\r\nProg=D:\\App\r\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->helpFolder, QStringLiteral("D:\\AppHilfe"));
    EXPECT_EQ(s->reportsFolder, QStringLiteral("D:\\AppREPORT"));
    EXPECT_EQ(s->userFolder, QStringLiteral("D:\\AppUser"));
    EXPECT_EQ(s->updateFolder, QStringLiteral("D:\\App") + QDir::separator() + QStringLiteral("Update"));
}

TEST_F(Settings, DriverPrefixAndPasswords)
{
    // DPW holds the ScramblePassword output encoded as Windows-1252. The test expects it
    // unscrambled, upper-cased and preferred over DatabasePW. The driver name is trimmed and
    // upper-cased, and the prefix is normalized to DBO..
    const QString scrambled = ScramblePassword(QStringLiteral("geheim"));
    auto s = read("[Options]\nDatabaseDriverName=mssql \nDatabaseTblPrefix= dbo \nDatabaseServerName=SRV1\n"
                  "UseSQLServerName=0\nDPW=" + encodeWindows1252(scrambled) + "\nDatabasePW=klartext\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->databaseType, DatabaseType::MsSql);
    EXPECT_EQ(s->driverName, QStringLiteral("MSSQL"));
    EXPECT_EQ(s->tablePrefix, QStringLiteral("DBO."));
    EXPECT_TRUE(s->useSqlServerName);
    EXPECT_EQ(s->databasePassword, QStringLiteral("GEHEIM"));

    // A DPW of 21 x characters is not taken, so the plain DatabasePW is used exactly as written.
    s = read("[Options]\nDPW=" + QByteArray(21, 'x') + "\nDatabasePW=klartext\n");
    EXPECT_EQ(s->databasePassword, QStringLiteral("klartext"));

    QString bad;
    // An unknown driver name gives no settings at all and is reported through bad.
    EXPECT_FALSE(read("[Options]\nDatabaseDriverName=SYBASE\n", &bad));
    EXPECT_EQ(bad, QStringLiteral("SYBASE"));
}

TEST(StartupHelpers, NormalizeTablePrefix)
{
    // The prefix is trimmed and upper-cased and gets one trailing dot. Blanks or a lone dot give
    // an empty prefix, and a dot already there is not doubled.
    EXPECT_EQ(NormalizeTablePrefix(QStringLiteral(".")), QString());
    EXPECT_EQ(NormalizeTablePrefix(QStringLiteral(" . ")), QString());
    EXPECT_EQ(NormalizeTablePrefix(QStringLiteral("  ")), QString());
    EXPECT_EQ(NormalizeTablePrefix(QStringLiteral(" dbo ")), QStringLiteral("DBO."));
    EXPECT_EQ(NormalizeTablePrefix(QStringLiteral("DBO.")), QStringLiteral("DBO."));
}

TEST(StartupHelpers, CommandLine)
{
    // /k=test gives the file test.INI with its case kept, and /U keeps only the first ten
    // characters. A bare /P gives a password of one blank, and --list=count passes through
    // unchanged.
    CommandLine cmd = parseCommandLine({QStringLiteral("/k=test"), QStringLiteral("/U=abcdefghijklm"),
                                        QStringLiteral("/P"), QStringLiteral("--list=count")});
    EXPECT_EQ(cmd.settingsFile, QStringLiteral("test.INI"));
    EXPECT_EQ(cmd.presetUser, QStringLiteral("abcdefghij"));
    ASSERT_TRUE(cmd.autoPassword);
    EXPECT_EQ(*cmd.autoPassword, QStringLiteral(" "));
    EXPECT_EQ(cmd.otherArguments, QStringList{QStringLiteral("--list=count")});

    // When /K repeats, the last one wins; with no /P at all autoPassword stays empty.
    cmd = parseCommandLine({QStringLiteral("/K=ERST"), QStringLiteral("/K=TEST"), QStringLiteral("/P=geheim")});
    EXPECT_EQ(cmd.settingsFile, QStringLiteral("TEST.INI"));
    EXPECT_EQ(*cmd.autoPassword, QStringLiteral("geheim"));
    EXPECT_FALSE(parseCommandLine({}).autoPassword);
}

TEST(StartupHelpers, ConnectionFromAliasSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VARNIK.INI"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Database=DEMO in Options names the alias. The relative Database path in [Alias DEMO] is
    // resolved against the folder passed to connectionConfigFor.
    f.write("[Options]\nDatabase=DEMO\nDatabaseDriverName=SQLITE\n[Alias DEMO]\nDatabase=daten/demo.db\n"
            "[Alias HOST]\nHost=db.local\nPort=3307\nDatabase=varnik\n");
    f.close();
    ProfileFile ini(path);
    ini.load();
    QString bad;
    StartupSettings s = *readStartupSettings(ini, dir.path() + QDir::separator(), &bad);
    ConnectionConfig c = connectionConfigFor(ini, s, dir.path());
    EXPECT_EQ(c.type, DatabaseType::Sqlite);
    EXPECT_EQ(c.databaseName, QDir(dir.path()).absoluteFilePath(QStringLiteral("daten/demo.db")));

    // For a server alias, host, port and database come from its section, and the user falls back
    // to the settings' databaseUser, VARNIK.
    s.alias = QStringLiteral("HOST");
    s.databaseType = DatabaseType::MySql;
    c = connectionConfigFor(ini, s, dir.path());
    EXPECT_EQ(c.host, QStringLiteral("db.local"));
    EXPECT_EQ(c.port, 3307);
    EXPECT_EQ(c.databaseName, QStringLiteral("varnik"));
    EXPECT_EQ(c.user, QStringLiteral("VARNIK"));

    // An alias with no section of its own gives localhost and the database name VARNIK.
    s.alias = QStringLiteral("OHNE");
    c = connectionConfigFor(ini, s, dir.path());
    EXPECT_EQ(c.host, QStringLiteral("localhost"));
    EXPECT_EQ(c.databaseName, QStringLiteral("VARNIK"));
}

TEST(AccessLevels, RestrictionsAddUpBelowEachBound)
{
    struct Case
    {
        int level;
        bool newInventoryHidden, countListDisabled, captureDisabled, sampleDataDisabled;
    };
    // Restrictions add up as the level falls. Below 8, btnMenInvNeu and btnMenuSQLScripts are
    // hidden and popMenProbeDatenErzeugen is disabled. Below 5, btnMenInvZaehlliste and
    // btnErfImport are disabled too, and below 4 btnMenInvErf as well; -1 gets them all.
    const Case cases[] = {{9, false, false, false, false}, {8, false, false, false, false},
                          {7, true, false, false, true},   {5, true, false, false, true},
                          {4, true, true, false, true},    {3, true, true, true, true},
                          {-1, true, true, true, true}};
    for (const Case &c : cases) {
        const MenuRestrictions r = menuRestrictionsFor(c.level);
        EXPECT_EQ(r.hidden.contains(QStringLiteral("btnMenInvNeu")), c.newInventoryHidden) << c.level;
        EXPECT_EQ(r.hidden.contains(QStringLiteral("btnMenuSQLScripts")), c.newInventoryHidden) << c.level;
        EXPECT_EQ(r.disabled.contains(QStringLiteral("btnMenInvZaehlliste")), c.countListDisabled) << c.level;
        EXPECT_EQ(r.disabled.contains(QStringLiteral("btnErfImport")), c.countListDisabled) << c.level;
        EXPECT_EQ(r.disabled.contains(QStringLiteral("btnMenInvErf")), c.captureDisabled) << c.level;
        EXPECT_EQ(r.disabled.contains(QStringLiteral("popMenProbeDatenErzeugen")), c.sampleDataDisabled) << c.level;
        // btnMenuAuswertungen stays enabled and btnMenClose stays visible at every level tested.
        EXPECT_FALSE(r.disabled.contains(QStringLiteral("btnMenuAuswertungen")));
        EXPECT_FALSE(r.hidden.contains(QStringLiteral("btnMenClose")));
    }
}
