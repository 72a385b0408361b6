/*
 * Tests ScanRecoveryFile, which puts each received scanner record on disk at once, with a leading
 * marker byte. It later marks a record booked or removed by changing that one byte in place. A
 * second instance that loads the same file shows what actually reached the disk. The file is
 * deleted once nothing is pending, its default place is beside the user's settings file, and a
 * line cut short by a crash still counts as a record.
 */
#include "printers.h"
#include "scanner/core/scanrecoveryfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

class ScanRecoveryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fileName = QDir(dir.path()).filePath(QStringLiteral("Scanner-Wiederherstellung.txt"));
    }
    QByteArray content() const
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Loads a separate instance, so the result reflects the file on disk and not the writer's
    // memory.
    QStringList pendingRecords() const
    {
        ScanRecoveryFile file(fileName);
        EXPECT_TRUE(file.load());
        QStringList records;
        for (const ScanRecoveryFile::Entry &entry : file.pending())
            records << entry.rawRecord;
        return records;
    }

    QTemporaryDir dir;
    QString fileName;
};

TEST_F(ScanRecoveryFileTest, RecordsSurviveAsWrittenAndMarksChangeOneByte)
{
    // The second record holds an umlaut, a percent escape and a CR LF, all of which must come back
    // unchanged.
    const QStringList records = {QStringLiteral("/1\\1\\1\\100024\\150324\\10:01"),
                                 QStringLiteral("/2\\1\\2\\Ü%0A\r\nx\\150324\\10:02"),
                                 QStringLiteral("/3\\1\\1\\017324\\150324\\10:03")};
    {
        ScanRecoveryFile file(fileName);
        ASSERT_TRUE(file.load());
        // append returns ids counting up from 0.
        for (int i = 0; i < records.size(); ++i)
            EXPECT_EQ(file.append(records.at(i)), i);
        // Each record is on disk the moment append returns.
        EXPECT_EQ(pendingRecords(), records);
        const QByteArray before = content();
        // Each mark rewrites one byte and leaves the size unchanged; the unknown id 7 is refused.
        EXPECT_TRUE(file.markBooked(0));
        EXPECT_TRUE(file.markRemoved(2));
        EXPECT_FALSE(file.markBooked(7));
        const QByteArray after = content();
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (qsizetype i = 0; i < after.size(); ++i)
            changed += after.at(i) != before.at(i);
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(file.pendingCount(), 1);
    }
    // Only the record neither booked nor removed is offered, exactly as received.
    EXPECT_EQ(pendingRecords(), QStringList{records.at(1)});
    ScanRecoveryFile file(fileName);
    ASSERT_TRUE(file.load());
    // The reloaded record keeps its id 1.
    EXPECT_EQ(file.pending().first().id, 1);
    // Records appended after a reload keep the ids going.
    EXPECT_EQ(file.append(QStringLiteral("/4")), 3);
    EXPECT_TRUE(file.markBooked(1));
    EXPECT_TRUE(file.markBooked(3));
    // Records 1 and 3 were the only ones still pending, so after this the file is gone.
    file.removeIfDone();
    EXPECT_FALSE(QFile::exists(fileName));
}

TEST_F(ScanRecoveryFileTest, LineCutOffByACrashIsStillARecord)
{
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The last line lacks its CR LF; lines starting with - load as pending and the one
        // starting with + does not.
        file.write("+/1\\1\\1\\100024\r\n-/2\\1\\1\\017324\r\n-/3\\1\\1\\1000");
    }
    ScanRecoveryFile file(fileName);
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.pendingCount(), 2);
    // The next record starts a line of its own.
    EXPECT_EQ(file.append(QStringLiteral("/4\\1\\1\\300001")), 3);
    EXPECT_EQ(pendingRecords(), (QStringList{QStringLiteral("/2\\1\\1\\017324"), QStringLiteral("/3\\1\\1\\1000"),
                                             QStringLiteral("/4\\1\\1\\300001")}));
}

TEST_F(ScanRecoveryFileTest, UnwritableFolderReportsTheFailure)
{
    // A plain file where the folder should be makes every write below it fail.
    const QString blocked = QDir(dir.path()).filePath(QStringLiteral("datei"));
    QFile plain(blocked);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A file where the folder should be: nothing can be written below it.
    ScanRecoveryFile file(QDir(blocked).filePath(QStringLiteral("Scanner-Wiederherstellung.txt")));
    // Loading still succeeds, since a file that is not there simply loads as empty.
    ASSERT_TRUE(file.load());
    // A failed write returns -1 and adds nothing to the pending count.
    EXPECT_EQ(file.append(QStringLiteral("/1")), -1);
    EXPECT_EQ(file.pendingCount(), 0);
}

TEST_F(ScanRecoveryFileTest, LivesInTheUsersFolder)
{
    // The file goes in the folder of the given settings file; an empty path still gives a name
    // ending in the file name.
    EXPECT_EQ(ScanRecoveryFile::defaultFileName(QStringLiteral("/srv/varnik/User/MUELLER.CFG")).toStdString(),
              "/srv/varnik/User/Scanner-Wiederherstellung.txt");
    EXPECT_TRUE(ScanRecoveryFile::defaultFileName(QString()).endsWith(QStringLiteral("/Scanner-Wiederherstellung.txt")));
}

} // namespace
