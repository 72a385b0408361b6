#include "common/errorlog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// Points the log into a folder of its own and restores the run's log after.
class ErrorLogFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = ErrorLog::fileName();
        previousMax = ErrorLog::maxSize();
        // A folder that does not exist yet: the log creates it.
        ErrorLog::setFileName(dir.filePath(QStringLiteral("neu/VkInventur-Fehler.log")));
    }
    void TearDown() override
    {
        ErrorLog::setFileName(previous);
        ErrorLog::setMaxSize(previousMax);
        ErrorLog::setUser(QString());
        ErrorLog::clearSecrets();
    }

    static QStringList lines(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList result = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    QTemporaryDir dir;
    QString previous;
    qint64 previousMax = 0;
};

} // namespace

TEST_F(ErrorLogFile, OneLinePerEventWithItsFields)
{
    ErrorLog::setUser(QStringLiteral("ZAEHL"));
    ASSERT_TRUE(ErrorLog::append(QStringLiteral("Beim Lesen der Filialen ist ein Fehler aufgetreten."),
                                 QStringLiteral("no such table: FILIALEN\nUnable to execute statement"),
                                 QStringLiteral("select FILIALE\r\nFROM FILIALEN where A='x\ty'\r\n")));
    ASSERT_TRUE(ErrorLog::append(QStringLiteral("Programmstart"), QStringLiteral("zweites Ereignis")));
    const QStringList written = lines(ErrorLog::fileName());
    ASSERT_EQ(written.size(), 2);
    const QStringList fields = written.first().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 6) << written.first().toStdString();
    EXPECT_TRUE(QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << fields[0].toStdString();
    EXPECT_EQ(fields[1], QStringLiteral("ZAEHL"));
    EXPECT_EQ(fields[2], QSysInfo::machineHostName());
    EXPECT_EQ(fields[3], QStringLiteral("Beim Lesen der Filialen ist ein Fehler aufgetreten."));
    // Line breaks and tabs of the statement and the engine text stay on the line.
    EXPECT_EQ(fields[4], QStringLiteral("select FILIALE FROM FILIALEN where A='x y'"));
    EXPECT_EQ(fields[5], QStringLiteral("no such table: FILIALEN Unable to execute statement"));
    EXPECT_TRUE(written.at(1).endsWith(QStringLiteral("\tProgrammstart\t\tzweites Ereignis")));
}

TEST_F(ErrorLogFile, PasswordsNeverReachTheFile)
{
    ErrorLog::addSecret(QStringLiteral("geheim"));
    ErrorLog::addSecret(QStringLiteral("geheim123"));
    ErrorLog::addSecret(QStringLiteral(" ")); // the one-blank password of "/P" is no secret to hide
    ErrorLog::append(QStringLiteral("Verbindung"), QStringLiteral("Access denied for 'VARNIK' using password geheim123"),
                     QStringLiteral("PWD=geheim;UID=VARNIK"));
    const QStringList written = lines(ErrorLog::fileName());
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written.first().contains(QStringLiteral("geheim")));
    EXPECT_TRUE(written.first().contains(QStringLiteral("using password ***")));
    EXPECT_TRUE(written.first().contains(QStringLiteral("PWD=***;UID=VARNIK")));
}

// Past its size the file becomes the older generation; the one before that is dropped.
TEST_F(ErrorLogFile, RotatesToOneOlderGeneration)
{
    ErrorLog::setMaxSize(400);
    const QString older = ErrorLog::olderFileName();
    EXPECT_TRUE(older.endsWith(QStringLiteral("VkInventur-Fehler.alt.log")));
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(ErrorLog::append(QStringLiteral("Ereignis %1").arg(i), QString(100, QLatin1Char('x'))));
    const QStringList current = lines(ErrorLog::fileName());
    const QStringList previousGeneration = lines(older);
    ASSERT_FALSE(current.isEmpty());
    ASSERT_FALSE(previousGeneration.isEmpty());
    EXPECT_LE(QFileInfo(ErrorLog::fileName()).size(), 400);
    EXPECT_LE(QFileInfo(older).size(), 400);
    // The newest events are in the file, the ones just before in the older
    // generation, in order and without a gap; the oldest are gone.
    EXPECT_TRUE(current.last().contains(QStringLiteral("\tEreignis 12\t")));
    const int firstCurrent = current.first().section(QLatin1Char('\t'), 3, 3).mid(9).toInt();
    const int lastOlder = previousGeneration.last().section(QLatin1Char('\t'), 3, 3).mid(9).toInt();
    EXPECT_EQ(lastOlder + 1, firstCurrent);
    EXPECT_GT(previousGeneration.first().section(QLatin1Char('\t'), 3, 3).mid(9).toInt(), 1);
    EXPECT_LT(current.size() + previousGeneration.size(), 12);
}
