#pragma once

#include <QStringList>

namespace vk {

// The jobs the program does without a window: lists into files and booking
// files into the inventory protocol, for scripts and scheduled runs.
struct HeadlessRequest
{
    QString list;        // "count", "diff", "takeover", "progress" or "open"
    QString outFile;     // --out
    QString pdfFile;     // --pdf
    bool branchGiven = false;
    QString branch;      // --branch; empty: all branches
    QString importFile;  // --import
    bool help = false;
    QString error;       // an argument that is not understood
};

// Whether the arguments ask for a run without a window.
bool isHeadlessCall(const QStringList &arguments);
HeadlessRequest parseHeadlessArguments(const QStringList &arguments);
QString headlessUsage();

// Runs the request; the exit code of the program: 0 done, 1 failed (the
// message is on standard error), 2 wrong arguments.
int runHeadless(const QStringList &arguments, const QString &programFolder);

} // namespace vk
