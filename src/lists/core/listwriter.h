#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTemporaryFile>
#include <array>
#include <QString>
#include <memory>
#include <stdexcept>

namespace vk {

class Prompter;
class RegionalSettings;

// A list file could not be written to; the list operation ends with it.
class ListWriteError : public std::runtime_error
{
public:
    explicit ListWriteError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The file names of the lists in the per-user folder.
inline const QString kCountListFileName = QStringLiteral("invtemp.htm");
inline const QString kDifferenceListFileName = QStringLiteral("invtempdiff.htm");
// The header logos looked for in the report-form folder.
inline const QString kLeftLogoFileName = QStringLiteral("LogoKopfLinks.jpg");
inline const QString kRightLogoFileName = QStringLiteral("LogoKopfRechts.jpg");

// The filler of a cell that would otherwise be empty, and the alignments
// WriteCell takes.
inline const QString kNbsp = QStringLiteral("&nbsp;");
// A text of the database or of the user inside a list: "&", "<" and ">"
// would be read as markup and could swallow the rest of the row. Most texts
// hold none of them and are passed on as they are.
QString listText(const QString &text);
inline const QString kLeft = QStringLiteral("left");
inline const QString kRight = QStringLiteral("right");
inline const QString kCenter = QStringLiteral("center");

// The list file of the printable lists: one HTML document at a time,
// written line by line (each line ends with CR LF). The document is UTF-8
// and says so in its head, so that the viewer and any web browser read
// the umlauts right. The document replaces the file of that name only
// when it is complete: a run that fails or is cancelled leaves the
// previous list as it was. The document is shown and thrown away, so it is
// not forced to the disk: a list of 200,000 pieces would wait for that.
class ListWriter
{
public:
    // reportFolder is where the header logos are looked for.
    ListWriter(Prompter &prompter, const QString &reportFolder);
    ~ListWriter();
    ListWriter(const ListWriter &) = delete;
    ListWriter &operator=(const ListWriter &) = delete;

    // Starts the list file (replacing one of that name when closed) and
    // writes the document head with the logo lines. False when the file
    // could not be created; the message has been shown then.
    bool WriteListHead(const QString &filePath);
    // One line; throws ListWriteError when it cannot be written.
    void WriteLine(const QString &text);
    // One table cell line; empty pieces are left out, the class falls back
    // to "cell". The content is written as given.
    void WriteCell(const QString &content, const QString &alignment = QString(), const QString &width = QString(),
                   const QString &cssClass = QString(), const QString &verticalAlignment = QString(),
                   int rowSpan = 0, const QString &background = QString());
    // A data cell at the top of its row, the content followed by the suffix:
    // what WriteCell(content + suffix, alignment, {}, cssClass, "top")
    // writes. A list has hundreds of thousands of them and few kinds, so
    // the start of each kind is kept ready.
    void WriteTopCell(QStringView content, const QString &alignment, const QString &cssClass,
                      QStringView suffix = {});
    // Closes the list file; throws ListWriteError when the rest cannot be written.
    void CloseListFile();

    bool isOpen() const { return m_file != nullptr; }
    QString fileName() const { return m_file ? m_target : QString(); }

    // The text of a cell line as WriteCell writes it.
    static QString cellLine(const QString &content, const QString &alignment, const QString &width,
                            const QString &cssClass, const QString &verticalAlignment, int rowSpan,
                            const QString &background);

private:
    void requireOpen() const;
    // The text as UTF-8 at the end of the buffer.
    void append(QStringView text);
    void append(QLatin1String ascii);
    // Raw bytes at the end of the buffer.
    void appendBytes(const char *bytes, qsizetype size);
    // Bytes straight into the file, past the buffer.
    void writeOut(const char *bytes, qsizetype size);
    // Ends the line and writes the buffer out once a block is full.
    void endLine();
    void flush();
    // Discards the document and raises ListWriteError with the reason, by
    // default the file's error.
    [[noreturn]] void fail(const QString &reason = QString());
    // Closes without raising: used when a list operation fails.
    void abandon();

    Prompter &m_prompter;
    QString m_reportFolder;
    // Written beside the target, which it replaces when closed.
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_target;
    // A block of fixed size filled up to m_used: the cells are many and
    // short, so each piece is copied in without any size bookkeeping.
    std::unique_ptr<char[]> m_block;
    qsizetype m_used = 0;
    // The starts of the kinds of top cells written lately, up to the content.
    struct CellStart
    {
        QString alignment, cssClass;
        QByteArray bytes;
    };
    std::array<CellStart, 8> m_cellStarts;
    std::size_t m_nextCellStart = 0;
};

// A date column as the lists show it: short date, and the long time after a
// blank when the time is not midnight; empty for no date.
QString listDateTime(const QDateTime &value, const RegionalSettings &regional);
// The long time format of the lists ("Stand" line, times of date columns).
QString listLongTime(const QTime &time);

} // namespace vk
