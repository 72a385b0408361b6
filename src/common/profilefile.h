#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vk {

// Text of the Windows code page the host system writes its settings files in.
QString decodeWindows1252(const QByteArray &bytes);
QByteArray encodeWindows1252(const QString &text);

// A sectioned key=value settings file as the host system shares it.
// Sections and keys compare without regard to case; a missing file, section
// or key gives the default. Writing a key replaces only that key's line (or
// appends it to its section, or appends the section) and keeps every other
// byte of the file as it was: comments, order, foreign sections, line ends.
class ProfileFile
{
public:
    ProfileFile() = default;
    explicit ProfileFile(const QString &fileName);

    // Reads the file; a missing or unreadable file counts as empty.
    bool load();
    // Writes the file back; false when it could not be written.
    bool save() const;

    QString fileName() const { return m_fileName; }
    bool hasKey(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Reads, writes one key and saves, as the host's profile calls do.
    static bool writeKeyToFile(const QString &fileName, const QString &section, const QString &key,
                               const QString &value);

private:
    struct Line
    {
        QByteArray text;   // without line end
        QByteArray ending; // "\r\n", "\n", "\r" or empty for a last line without end
    };
    struct Location
    {
        int sectionLine = -1; // header line of the section, -1 when missing
        int keyLine = -1;     // line of the key, -1 when missing
        int lastLine = -1;    // last non-blank line that belongs to the section
    };

    Location locate(const QString &section, const QString &key) const;
    static bool sectionHeader(const QByteArray &line, QString *name);
    static bool keyLine(const QByteArray &line, QString *key, QString *value);
    QByteArray lineEnding() const;

    QString m_fileName;
    QList<Line> m_lines;
};

} // namespace vk
