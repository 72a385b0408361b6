#pragma once

#include "benchcases.h"

#include <QList>
#include <QString>
#include <optional>

namespace vk::bench {

// The repetitions of one variant of a case.
struct VariantFigures
{
    QList<double> ms;
    QList<qint64> statements;
    double peakMb = 0; // the highest peak of the repetitions
    QString failure;   // set when a repetition failed

    bool measured() const { return !ms.isEmpty() && failure.isEmpty(); }
    double medianMs() const;
    qint64 medianStatements() const;
};

struct CaseFigures
{
    CaseId id;
    VariantFigures main;
    std::optional<VariantFigures> reference;
    VariantFigures floor;

    // reference / main and main / floor; nullopt where one is missing.
    std::optional<double> referenceRatio() const;
    std::optional<double> floorRatio() const;
};

struct EngineFigures
{
    Engine engine;
    QList<CaseFigures> cases;
    const CaseFigures *find(CaseId id) const;
};

// The table of one engine and, below it, what each variant is.
void printEngineTable(const EngineFigures &figures);
// One line per target, each saying whether it is met; returns how many failed.
int printTargets(const QList<EngineFigures> &engines);

} // namespace vk::bench
