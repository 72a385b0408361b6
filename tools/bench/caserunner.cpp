/*
 * Runs a measured program as a child process and reads the one tagged result line it writes, and
 * writes that line on the child's side. runChild passes each output line to a callback: untagged
 * lines are echoed to standard error, while the tagged line sets ok, the parent's time up to it
 * and the figures it carries. After the child ends, a timeout, an abnormal end or a status other
 * than 0 overrides ok. printResultLine adds the child's own peak memory from /proc where the
 * system has it.
 */
#include "caserunner.h"

#include "platform/platform.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace vk::bench {

namespace {

// Reads "key=value" out of the result line.
std::optional<QString> lineValue(const QString &line, const QString &key)
{
    // For "VKBENCH ms=12.5 statements=40" and key "ms" this gives "12.5"; the first matching part
    // wins, and the '=' keeps "ms" from matching a longer key such as "msx".
    for (const QString &part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    }
    return std::nullopt;
}

} // namespace

ChildResult runChild(const QString &program, const QStringList &arguments,
                     const QList<QPair<QByteArray, QByteArray>> &environment, int timeoutSeconds)
{
    ChildResult result;
    std::optional<long long> reportedPeakKb;
    QElapsedTimer timer;
    timer.start();
    // A child's own peak counts before the system's: the system may carry
    // this process's peak over into a spawned child.
    const platform::ChildRun run = platform::runChildProcess(
        program, arguments, environment, timeoutSeconds, [&](const QByteArray &bytes) {
            const QString line = QString::fromLocal8Bit(bytes).trimmed();
            if (!line.startsWith(QLatin1String(kResultTag))) {
                std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
                return;
            }
            // Measured when the line arrives, from just before the child was started.
            result.msToResultLine = double(timer.nsecsElapsed()) / 1e6;
            result.ok = true;
            if (const auto ms = lineValue(line, QStringLiteral("ms")))
                result.reportedMs = ms->toDouble();
            if (const auto statements = lineValue(line, QStringLiteral("statements")))
                result.statements = statements->toLongLong();
            if (const auto peak = lineValue(line, QStringLiteral("peakkb")))
                reportedPeakKb = peak->toLongLong();
        });
    if (!run.started) {
        result.ok = false;
        result.failure = QStringLiteral("%1 kann nicht gestartet werden: %2").arg(program, run.startError);
        return result;
    }
    // The start-up child (the program) reports none.
    result.peakMb = double(reportedPeakKb.value_or(run.peakKb)) / 1024.0;
    // A timeout is reported before a bad exit, and a bad exit before a missing line; a child that
    // wrote its line but then ended with status 1 still fails.
    if (run.timedOut) {
        result.ok = false;
        result.failure = QStringLiteral("nach %1 s abgebrochen").arg(timeoutSeconds);
    } else if (!run.exitedNormally || run.exitCode != 0) {
        result.ok = false;
        result.failure = run.exitedNormally ? QStringLiteral("Exit-Code %1").arg(run.exitCode)
                                            : QStringLiteral("Signal %1").arg(run.exitCode);
    } else if (!result.ok) {
        result.failure = QStringLiteral("keine Ergebniszeile");
    }
    return result;
}

namespace {

// The peak resident memory of this process since its program started
// (VmHWM), in kilobytes; -1 where the system does not tell.
long long ownPeakKb()
{
    // Where /proc cannot be opened the result is -1 and the peakkb= part is left out.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void printResultLine(double ms, qint64 statements)
{
    std::printf("%s ms=%.3f statements=%lld", kResultTag, ms, static_cast<long long>(statements));
    if (const long long peak = ownPeakKb(); peak > 0)
        std::printf(" peakkb=%lld", peak);
    std::printf("\n");
    // Flushed at once, as standard output to a pipe is fully buffered and the parent reads the
    // line when it is written.
    std::fflush(stdout);
}

} // namespace vk::bench
