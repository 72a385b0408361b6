#pragma once

#include <QString>
#include <QStringList>

namespace vk {

// What support needs to reconstruct a failure afterwards: one line per
// event (time, user, workstation, action, statement, engine text) appended
// to a file in the user's folder once the session knows it, before that in
// the system's data folder. The file is kept to a bounded
// size; when it grows past it, it becomes the one older generation
// (olderFileName) and a new file begins. Registered secrets (passwords) never reach it.
class ErrorLog
{
public:
    struct Entry
    {
        QString action;    // what the program was doing, in German
        QString statement; // the statement as sent, values included
        QString engineText;
    };

    // The file of this run: the default until set (by the session once the
    // user's folder is known, or by tests).
    static QString fileName();
    static void setFileName(const QString &fileName);
    // Where the log goes before a user's folder is known: the system's data folder.
    static QString defaultFileName();
    // The log's file in a given folder.
    static QString fileNameIn(const QString &folder);
    // The older generation: "...-Fehler.alt.log" beside the file.
    static QString olderFileName();

    // Above this size the file is rotated before the next line is written.
    static qint64 maxSize();
    static void setMaxSize(qint64 bytes);

    // The program user once logged in; before that the operating system's.
    static void setUser(const QString &user);
    // A text that must never be written (a password); replaced by "***".
    static void addSecret(const QString &secret);
    static void clearSecrets();

    // Appends one line; false when the file cannot be written (the failure
    // that is being logged must not turn into another one).
    static bool append(const Entry &entry);
    static bool append(const QString &action, const QString &engineText, const QString &statement = QString())
    {
        return append(Entry{action, statement, engineText});
    }

    // The line as written, without its line end.
    static QString formatLine(const Entry &entry);
};

} // namespace vk
