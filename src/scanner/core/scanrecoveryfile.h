#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <vector>

namespace vk {

// The received scanner records kept on disk until they are booked, so that
// a failed booking or a closed program loses no counts. One line per
// record: a state character, then the record as the scanner sent it ("/"
// and the six fields), with "%", CR and LF written as %25, %0D and %0A.
// The state is "-" while the record waits, "+" once it is booked and "x"
// when the user removed it; it is changed in place, so every mark is one
// byte written.
class ScanRecoveryFile
{
public:
    struct Entry
    {
        int id = -1;
        QString rawRecord;
    };

    explicit ScanRecoveryFile(QString fileName);
    ~ScanRecoveryFile();
    ScanRecoveryFile(const ScanRecoveryFile &) = delete;
    ScanRecoveryFile &operator=(const ScanRecoveryFile &) = delete;

    // The file in the user's folder (the folder of the user settings file);
    // without one, the program's data folder of the user.
    static QString defaultFileName(const QString &userSettingsFile);

    QString fileName() const { return m_fileName; }
    // Reads the entries of an earlier run; false when the file exists but
    // cannot be read.
    bool load();
    // The entries still waiting to be booked, in the order received.
    QList<Entry> pending() const;
    int pendingCount() const;

    // Writes a record at once; its entry id, or -1 when it could not be written.
    int append(const QString &rawRecord);
    bool markBooked(int id);
    bool markRemoved(int id);

    // Renames the file aside ("…-<date-time>.txt"), keeping its records
    // out of the next offer; the new name, or empty on failure.
    QString setAside();
    // Deletes the file once no entry waits any more.
    void removeIfDone();

private:
    bool openForWriting();
    bool mark(int id, char state);

    QString m_fileName;
    QFile m_file;
    struct Line
    {
        qint64 offset = 0; // of the state character
        char state = '-';
        QString rawRecord;
    };
    std::vector<Line> m_lines;
};

} // namespace vk
