#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace vk::bench {

// The line a measured child writes on standard output when its measured
// part is done: "VKBENCH ms=<time> statements=<count> peakkb=<kB>". The start-up child
// (the program itself) writes "VKBENCH shown statements=<count>"; its time
// is taken by the parent from the start of the process to that line.
inline constexpr char kResultTag[] = "VKBENCH";

struct ChildResult
{
    bool ok = false;
    std::optional<double> reportedMs; // ms= of the result line
    double msToResultLine = 0;        // from fork to the result line
    qint64 statements = -1;
    double peakMb = 0;                // the child's own peak resident memory
    QString failure;
};

// Runs the program as a child process with the extra environment, reads its
// standard output for the result line and waits for it to end (standard
// error passes through). Fails when the child ends without the line or
// with a status other than 0, or runs longer than timeoutSeconds.
ChildResult runChild(const QString &program, const QStringList &arguments,
                     const QList<QPair<QByteArray, QByteArray>> &environment, int timeoutSeconds);

// Writes the result line of the measured part of a child.
void printResultLine(double ms, qint64 statements);

} // namespace vk::bench
