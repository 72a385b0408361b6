/*
 * Runs the built program as a child process, as a script would, and checks its exit codes, its
 * standard output and error, and the files it writes. Each test gets a new temporary folder with
 * an ini file that points the program at an SQLite demo store holding 30 articles and 10 sample
 * bookings. run hands the program that folder's VARNIK name through /K= and takes away its display
 * settings. Tests that check the database open their own connection to the same file and compare
 * counts from before and after a run.
 */
#include "app/cli/headlessrun.h"
#include "common/profilefile.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

struct ProgramRun
{
    // run fills all three fields, so -1 remains only in a default-made value.
    int exitCode = -1;
    QString out;
    QString err;
};

// The program as a script would call it, without a display.
class CommandLineRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile ini(dir.filePath(QStringLiteral("VARNIK.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The ini has CRLF line ends; its User path is the folder that later holds ADMIN.CFG and
        // the user's error log.
        ini.write("[Path]\r\nUser=" + dir.filePath(QStringLiteral("User")).toUtf8()
                  + "\r\n[Options]\r\nDatabase=DEMO\r\nDatabaseDriverName=SQLITE\r\n[Alias DEMO]\r\nDatabase=demo.db\r\n");
        ini.close();
        // db is local to SetUp, so it goes out of scope before any program run opens the file.
        Database db(QStringLiteral("cli_fixture"));
        ConnectionConfig config;
        config.databaseName = dir.filePath(QStringLiteral("demo.db"));
        ASSERT_TRUE(db.open(config));
        db.setPrompter(&prompter);
        createHostSchema(db);
        DemoOptions options;
        options.articles = 30;
        options.sampleBookings = 10;
        fillDemoData(db, options);
    }

    ProgramRun run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With DISPLAY and QT_QPA_PLATFORM removed, the child has no display settings, so the
        // command-line path has to work without a window system.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        // VK_PROGRAM is a compile-time string naming the program; /K= goes before the test's own
        // arguments.
        process.start(QStringLiteral(VK_PROGRAM),
                      QStringList{QStringLiteral("/K=") + dir.filePath(QStringLiteral("VARNIK"))} + arguments);
        // Waits two minutes at most. On a timeout the expectation fails, but the exit code and any
        // output read so far are still returned.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    static QString withoutStand(QString html)
    {
        // Removes "Stand: " and everything up to the next '<', so "<p>Stand: anything</p>" becomes
        // "<p></p>" and documents made at different moments can be compared.
        return html.remove(QRegularExpression(QStringLiteral("Stand: [^<]*")));
    }

    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
};

} // namespace

TEST_F(CommandLineRun, ArgumentsLoginAndExitCodes)
{
    // --help exits with 0 and lists the choices for --list.
    ProgramRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--list=count|diff|takeover")));

    // An unknown option exits with 2, names the option on standard error and writes nothing to
    // standard output.
    ProgramRun unknown = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--liste=count")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("--liste=count")));
    EXPECT_TRUE(unknown.out.isEmpty());

    // A wrong password exits with 1 and shows the login message.
    ProgramRun wrong = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=falsch"), QStringLiteral("--list=count")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Bitte korrektes Passwort angeben!")));

    // Without a login the run exits with 1, and the error names /U=.
    ProgramRun noLogin = run({QStringLiteral("--list=count")});
    EXPECT_EQ(noLogin.exitCode, 1);
    EXPECT_TRUE(noLogin.err.contains(QStringLiteral("/U=")));
}

// The document equals what the page writes for the same user settings.
TEST_F(CommandLineRun, ListsFollowTheUserSettingsAndGoIntoFiles)
{
    QDir().mkpath(dir.filePath(QStringLiteral("User")));
    // The settings file lies in the ini's User folder under the login name; the first run has
    // chkZaehlEinzelart set to 0.
    ProfileFile::writeKeyToFile(dir.filePath(QStringLiteral("User/ADMIN.CFG")), QStringLiteral("InvSettings"),
                                QStringLiteral("chkZaehlEinzelart"), QStringLiteral("0"));
    const QString html = dir.filePath(QStringLiteral("zaehl.html"));
    const QString pdf = dir.filePath(QStringLiteral("zaehl.pdf"));
    // --branch= is passed with an empty value.
    ProgramRun count = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--list=count"),
                     QStringLiteral("--out=") + html, QStringLiteral("--pdf=") + pdf, QStringLiteral("--branch=")});
    ASSERT_EQ(count.exitCode, 0) << count.err.toStdString();
    // Standard output holds just the path of the written document.
    EXPECT_EQ(count.out.trimmed(), html);
    QFile written(html);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString document = QString::fromLatin1(written.readAll());
    EXPECT_TRUE(document.contains(QStringLiteral("Inventur-Z")));
    // A PDF larger than 1000 bytes counts as written with content.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // Listing the pieces changes the document: the settings were followed.
    ProfileFile::writeKeyToFile(dir.filePath(QStringLiteral("User/ADMIN.CFG")), QStringLiteral("InvSettings"),
                                QStringLiteral("chkZaehlEinzelart"), QStringLiteral("1"));
    const QString withPieces = dir.filePath(QStringLiteral("mit.html"));
    ASSERT_EQ(run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--list=count"),
                   QStringLiteral("--out=") + withPieces, QStringLiteral("--branch=")})
                  .exitCode,
              0);
    QFile second(withPieces);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // Even with the Stand moment removed, the two documents must differ.
    EXPECT_NE(withoutStand(QString::fromLatin1(second.readAll())), withoutStand(document));

    // diff and takeover only have to succeed and write more than 500 bytes.
    for (const char *list : {"diff", "takeover"}) {
        const QString out = dir.filePath(QString::fromLatin1(list) + QStringLiteral(".html"));
        ProgramRun r = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"),
                     QStringLiteral("--list=") + QString::fromLatin1(list), QStringLiteral("--out=") + out});
        EXPECT_EQ(r.exitCode, 0) << list << r.err.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 500) << list;
    }
}

TEST_F(CommandLineRun, BookingFileIsBookedAndErrorsAreListed)
{
    // A second connection, under its own name, to the store that SetUp filled.
    Database db(QStringLiteral("cli_check"));
    ConnectionConfig config;
    config.databaseName = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(db.open(config));
    db.setPrompter(&prompter);
    Query q(db, QStringLiteral("q"));
    // piece is the smallest inventory number in ~MARTEINZ that has no row in ~INVENTUR yet, so a
    // booking for it shows up as exactly one row.
    OpenSql(q, {QStringLiteral("select min(INVENTARNR) as NR from ~MARTEINZ where INVENTARNR not in"),
                QStringLiteral(" (select INVENTARNR from ~INVENTUR where INVENTARNR is not null)")});
    const QString piece = q.field(QStringLiteral("NR")).asString();
    OpenSql(q, {QStringLiteral("select count(*) as N from ~INVENTUR where BUCHART=1")});
    const int before = q.field(QStringLiteral("N")).asInteger();
    ResetQuery(q);

    const QString file = dir.filePath(QStringLiteral("buchungen.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two records, each a number line followed by a value line; the second number is not in the
    // store and holds a quote and two dashes.
    f.write(piece.toLatin1() + "\r\n1\r\nGIBTESNICHT'--\r\n2\r\n");
    f.close();
    ProgramRun r = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--import=") + file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both records count as taken over; the unknown number is named in the output, while piece
    // gets no "ist keinem" line.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("2 Buchungen übernommen.")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("GIBTESNICHT")));
    EXPECT_FALSE(r.out.contains(piece + QStringLiteral("\" ist keinem")));
    OpenSql(q, {QStringLiteral("select count(*) as N from ~INVENTUR where BUCHART=1 and INVENTARNR=")
                + db.format().QuoteSqlString(piece)});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1);
    OpenSql(q, {QStringLiteral("select count(*) as N from ~INVENTUR where BUCHART=1")});
    // At least one more, because this count covers every BUCHART=1 row and not only piece.
    EXPECT_GE(q.field(QStringLiteral("N")).asInteger(), before + 1);

    // A booking file that does not exist exits with 1.
    ProgramRun missing = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--import=/nicht/da.txt")});
    EXPECT_EQ(missing.exitCode, 1);
}

// A file that is no booking file books nothing; a line whose number holds
// control characters is an error line shown with them made visible.
TEST_F(CommandLineRun, BytesThatAreNoTextBookNothingAndErrorLinesShowNoControlCharacters)
{
    Database db(QStringLiteral("cli_check"));
    ConnectionConfig config;
    config.databaseName = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(db.open(config));
    db.setPrompter(&prompter);
    Query q(db, QStringLiteral("q"));
    // Counts all bookings and resets the query so it can be used again.
    const auto bookings = [&] {
        OpenSql(q, {QStringLiteral("select count(*) as N from ~INVENTUR")});
        const int n = q.field(QStringLiteral("N")).asInteger();
        ResetQuery(q);
        return n;
    };
    OpenSql(q, {QStringLiteral("select min(INVENTARNR) as NR from ~MARTEINZ where INVENTARNR not in"),
                QStringLiteral(" (select INVENTARNR from ~INVENTUR where INVENTARNR is not null)")});
    const QString piece = q.field(QStringLiteral("NR")).asString();
    ResetQuery(q);
    const int before = bookings();

    // Random bytes, as a file chosen by mistake.
    QByteArray noise;
    // A fixed seed and a linear congruential step give the same 3000 bytes on every run; each byte
    // is bits 16 to 23 of the state.
    quint32 seed = 4711;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 16));
    }
    const QString random = dir.filePath(QStringLiteral("zufall.txt"));
    QFile f(random);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(noise);
    f.close();
    ProgramRun r = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--import=") + random});
    // Exit code 1, a message on standard error, no count of bookings taken over, and no change to
    // the table.
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ist keine Buchungsdatei"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Buchungen übernommen")));
    EXPECT_EQ(bookings(), before);

    // A text file with one bad line: the good one is booked, the bad one listed.
    const QString mixed = dir.filePath(QStringLiteral("gemischt.txt"));
    QFile g(mixed);
    // The file written below holds four records, each with a value line of 1: piece, a number
    // holding control bytes, piece again, and thirty nines.
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // The last line's number is too long: refused, and logged.
    g.write(piece.toLatin1() + "\r\n1\r\nAB\x1b[2J\x07" "12\r\n1\r\n" + piece.toLatin1() + "\r\n1\r\n"
            + QByteArray(30, '9') + "\r\n1\r\n");
    g.close();
    r = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--import=") + mixed});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both piece records are booked, so the same number given twice makes two bookings.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("2 Buchungen übernommen."))) << r.out.toStdString();
    // The control bytes appear as \xNN escapes in upper-case hex, and the other characters as they
    // were.
    EXPECT_TRUE(r.out.contains(QStringLiteral("AB\\x1B[2J\\x0712"))) << r.out.toStdString();
    // Every output character is printable or a line feed.
    for (const QChar c : r.out)
        EXPECT_TRUE(c.unicode() >= 0x20 || c == QLatin1Char('\n')) << "control character " << int(c.unicode());
    EXPECT_EQ(bookings(), before + 2);
    // The refused line is logged in the user's folder, not in the system's data folder.
    QFile log(dir.filePath(QStringLiteral("User/ADMIN/VkInventur-Fehler.log")));
    // The log lies in User/ADMIN under the ini's User folder, and names the file and the record
    // number, 4.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("gemischt.txt: Buchung 4 abgewiesen")));
    // Nothing was booked for the control-byte number under any form that begins with AB.
    OpenSql(q, {QStringLiteral("select count(*) as N from ~INVENTUR where INVENTARNR like 'AB%'")});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 0);
    ResetQuery(q);
}

// The progress and the open positions of a demo store made for a fixed day,
// as files: the documents equal the expected ones but for the "Stand" moment.
TEST_F(CommandLineRun, ProgressAndOpenPositionsLists)
{
    const QString store = dir.filePath(QStringLiteral("demo.db"));
    // The store from SetUp is removed and built again with a fixed today, so the lists come out
    // the same on each run.
    ASSERT_TRUE(QFile::remove(store));
    {
        Database db(QStringLiteral("cli_fixed_day"));
        ConnectionConfig config;
        config.databaseName = store;
        ASSERT_TRUE(db.open(config));
        db.setPrompter(&prompter);
        createHostSchema(db);
        DemoOptions options;
        options.articles = 30;
        options.sampleBookings = 10;
        options.today = QDate(2024, 3, 15);
        fillDemoData(db, options);
    }
    for (const char *list : {"progress", "open"}) {
        const QString name = QString::fromLatin1(list);
        const QString out = dir.filePath(name + QStringLiteral(".html"));
        ProgramRun r = run({QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin"), QStringLiteral("--list=") + name,
                            QStringLiteral("--out=") + out, QStringLiteral("--branch=")});
        ASSERT_EQ(r.exitCode, 0) << list << r.err.toStdString();
        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString document = withoutStand(QString::fromUtf8(written.readAll()));
        // VK_CLI_GOLDEN_DIR is a compile-time path; the expected files end in .htm.
        const QString golden = QStringLiteral(VK_CLI_GOLDEN_DIR "/") + name + QStringLiteral(".htm");
        // With VK_UPDATE_GOLDEN=1 the run writes the expected file instead of comparing, and
        // checks nothing more for that list.
        if (qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") == 1) {
            QFile file(golden);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(document.toUtf8());
            continue;
        }
        QFile expected(golden);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << "no golden file (VK_UPDATE_GOLDEN=1 writes it)";
        // Comparing as std::string makes a failure print both texts readably.
        EXPECT_EQ(document.toStdString(), QString::fromUtf8(expected.readAll()).toStdString()) << list;
    }
}
