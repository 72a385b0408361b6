#pragma once

#include "benchstores.h"

#include <QList>
#include <QString>

namespace vk::bench {

enum class CaseId { CountList, DifferenceList, TakeOverList, TakeOver, Capture, Protocol, Startup, Preview, Pdf, Display, Progress };
enum class Variant { Main, Reference, Floor };

QString variantKey(Variant variant);
bool variantFromKey(const QString &key, Variant *variant);

// A measured case: what the main run does, what its reference (the
// statement-by-statement way) and its floor (one plain SELECT streaming the
// rows that are needed) are.
struct CaseInfo
{
    CaseId id;
    QString key;   // command-line name
    QString title; // table row
    QString mainText;
    QString referenceText; // empty: no reference
    QString floorText;
    bool longRunning = false; // fewer repetitions
    bool timedFromStart = false; // time from the child's start to its result line
};

const QList<CaseInfo> &benchCases();
const CaseInfo *findCase(const QString &key);
const CaseInfo &caseInfo(CaseId id);

// Runs one repetition of a case inside a child process and prints the
// result line; returns the exit code.
int runCaseInChild(CaseId id, Variant variant, const BenchStores &stores, int argc, char *argv[]);

// The settings file the program starts with (folder, user folder and alias
// of the store), written into its own folder under the data folder. Returns
// the /K argument (the path without ".INI"). For MariaDB it holds the
// password of the loopback test server's user (readable by the owner
// only): removeStartupSettings() deletes it after the start-up runs.
QString writeStartupSettings(const BenchStores &stores);
void removeStartupSettings(const BenchStores &stores);

} // namespace vk::bench
