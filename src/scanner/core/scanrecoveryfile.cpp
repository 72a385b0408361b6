/*
 * Keeps received scanner records in a text file with one line per record and mirrors the kept
 * lines in m_lines, where a line's index is the entry id that append and pending hand out. load
 * rebuilds m_lines from disk, append writes a waiting line at the end and flushes it, and mark
 * overwrites only the state byte at the stored offset. m_file is opened on first write for reading
 * and writing; load, setAside and removeIfDone close it first.
 */
#include "scanrecoveryfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace vk {

namespace {

constexpr char kWaiting = '-';
constexpr char kBooked = '+';
constexpr char kRemoved = 'x';

QByteArray encode(const QString &raw)
{
    QByteArray bytes = raw.toUtf8();
    // "%" is escaped first, so the escapes added for CR and LF are not escaped again; for example,
    // "a%" followed by CR becomes "a%25%0D".
    bytes.replace('%', "%25").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

QString decode(QByteArray bytes)
{
    // The escapes are undone in reverse order with "%25" last, so a stored "%250A", a literal
    // "%0A", decodes to "%0A" and not to a line break.
    bytes.replace("%0A", "\n").replace("%0D", "\r").replace("%25", "%");
    return QString::fromUtf8(bytes);
}

} // namespace

ScanRecoveryFile::ScanRecoveryFile(QString fileName)
    : m_fileName(std::move(fileName))
    , m_file(m_fileName)
{
}

ScanRecoveryFile::~ScanRecoveryFile() = default;

QString ScanRecoveryFile::defaultFileName(const QString &userSettingsFile)
{
    QString folder = userSettingsFile.isEmpty() ? QString() : QFileInfo(userSettingsFile).absolutePath();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(folder).filePath(QStringLiteral("Scanner-Wiederherstellung.txt"));
}

bool ScanRecoveryFile::load()
{
    m_file.close();
    m_lines.clear();
    QFile file(m_fileName);
    // A missing file is no error; there is simply nothing to recover.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    qint64 start = 0;
    while (start < content.size()) {
        qint64 end = content.indexOf('\n', start);
        // A last line cut off by a crash is still a record.
        if (end < 0)
            end = content.size();
        QByteArray line = content.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // Lines of one character or with an unknown state byte are skipped, but start still moves
        // past them, so the offsets of the kept lines stay exact for later marks.
        if (line.size() > 1 && (line.at(0) == kWaiting || line.at(0) == kBooked || line.at(0) == kRemoved))
            m_lines.push_back({start, line.at(0), decode(line.mid(1))});
        start = end + 1;
    }
    return true;
}

QList<ScanRecoveryFile::Entry> ScanRecoveryFile::pending() const
{
    QList<Entry> entries;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].state == kWaiting)
            entries.append({int(i), m_lines[i].rawRecord});
    }
    return entries;
}

int ScanRecoveryFile::pendingCount() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [](const Line &l) { return l.state == kWaiting; }));
}

bool ScanRecoveryFile::openForWriting()
{
    if (m_file.isOpen())
        return true;
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // ReadWrite does not truncate the file, so the lines already on disk stay.
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    // A line cut off by a crash gets its end, so the next record starts a line.
    const qint64 size = m_file.size();
    if (size > 0 && m_file.seek(size - 1)) {
        char last = 0;
        if (m_file.getChar(&last) && last != '\n')
            m_file.write("\r\n");
    }
    return true;
}

int ScanRecoveryFile::append(const QString &rawRecord)
{
    // The write seeks to the end every time, because mark leaves the position inside the file.
    if (!openForWriting() || !m_file.seek(m_file.size()))
        return -1;
    const qint64 offset = m_file.pos();
    const QByteArray line = kWaiting + encode(rawRecord) + "\r\n";
    if (m_file.write(line) != line.size() || !m_file.flush())
        return -1;
    m_lines.push_back({offset, kWaiting, rawRecord});
    return int(m_lines.size() - 1);
}

bool ScanRecoveryFile::mark(int id, char state)
{
    if (id < 0 || size_t(id) >= m_lines.size())
        return false;
    // Only the single state byte is written and flushed; m_lines changes only after the write to
    // disk succeeds.
    if (!openForWriting() || !m_file.seek(m_lines[size_t(id)].offset) || !m_file.putChar(state) || !m_file.flush())
        return false;
    m_lines[size_t(id)].state = state;
    return true;
}

bool ScanRecoveryFile::markBooked(int id)
{
    return mark(id, kBooked);
}

bool ScanRecoveryFile::markRemoved(int id)
{
    return mark(id, kRemoved);
}

QString ScanRecoveryFile::setAside()
{
    m_file.close();
    const QFileInfo info(m_fileName);
    // completeBaseName drops only the last suffix, so the file set aside sits next to the original
    // with the current yyyyMMdd-hhmmss stamp before ".txt".
    const QString aside = info.dir().filePath(info.completeBaseName() + QLatin1Char('-')
                                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))
                                              + QStringLiteral(".txt"));
    // If the rename fails, the loaded lines and the file stay as they were.
    if (!QFile::rename(m_fileName, aside))
        return QString();
    m_lines.clear();
    return aside;
}

void ScanRecoveryFile::removeIfDone()
{
    // Booked and removed lines alone do not keep the file; if the remove fails, m_lines keeps its
    // lines.
    if (pendingCount() > 0)
        return;
    m_file.close();
    if (QFile::remove(m_fileName))
        m_lines.clear();
}

} // namespace vk
