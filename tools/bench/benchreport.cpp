/*
 * Turns measured benchmark figures into printed tables and a pass/fail check against fixed
 * targets. VariantFigures holds one variant's timings, statement counts, peak memory and failure
 * text, and medianOf reduces these to medians. CaseFigures compares main against reference and
 * floor as ratios, and EngineFigures finds a case by its id. printEngineTable prints one engine's
 * table and the case descriptions; printTargets checks ratios, times and memory peaks against
 * bounds and returns how many were missed.
 */
#include "benchreport.h"

#include <algorithm>
#include <cstdio>

namespace vk::bench {

namespace {

void printLine(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

// The list is taken by value, so sorting never reorders the caller's list. An empty list gives
// T(), which is 0 for the numeric types used here. For an even count the upper middle is picked:
// {1,2,3,4} gives index 2, so 3.
template<typename T>
T medianOf(QList<T> values)
{
    if (values.isEmpty())
        return T();
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A failure text wins over any timings. Times under 100 ms get two decimals and longer ones none:
// 12.345 prints "12.35", 250.4 prints "250".
QString msText(const VariantFigures &v)
{
    if (!v.failure.isEmpty())
        return QStringLiteral("Fehler");
    return v.ms.isEmpty() ? QStringLiteral("-") : QString::number(v.medianMs(), 'f', v.medianMs() < 100 ? 2 : 0);
}

// Ratios under 10 get two decimals and larger ones one: 3.456 prints "3.46x", 20.34 prints
// "20.3x".
QString ratioText(const std::optional<double> &ratio)
{
    return ratio ? QStringLiteral("%1x").arg(*ratio, 0, 'f', *ratio < 10 ? 2 : 1) : QStringLiteral("-");
}

// A negative width pads on the right, so the text is left-aligned. A positive width pads on the
// left. Text longer than the width is not cut.
QString cell(const QString &text, int width)
{
    return width < 0 ? text.leftJustified(-width) : text.rightJustified(width);
}

// Ratio targets: at least (reference/main) or at most (main/floor).
struct RatioTarget
{
    CaseId id;
    Engine engine;
    // When true, reference/main must be at least bound. When false, main/floor must be at most
    // bound.
    bool againstReference;
    double bound;
};

// Both words are padded to the same width, so the target texts after them line up.
QString verdict(bool met)
{
    return met ? QStringLiteral("ERFÜLLT    ") : QStringLiteral("VERFEHLT   ");
}

} // namespace

double VariantFigures::medianMs() const
{
    return medianOf(ms);
}

qint64 VariantFigures::medianStatements() const
{
    return medianOf(statements);
}

std::optional<double> CaseFigures::referenceRatio() const
{
    // The ratio is empty when there is no reference or either side is unmeasured. It is also empty
    // when main's median is not positive, which avoids dividing by zero. Example: a reference at
    // 400 ms and main at 20 ms give 20.
    if (!reference || !reference->measured() || !main.measured() || main.medianMs() <= 0)
        return std::nullopt;
    return reference->medianMs() / main.medianMs();
}

std::optional<double> CaseFigures::floorRatio() const
{
    // Larger means slower than the floor: main at 90 ms over a floor at 30 ms gives 3.
    if (!floor.measured() || !main.measured() || floor.medianMs() <= 0)
        return std::nullopt;
    return main.medianMs() / floor.medianMs();
}

// A linear search by id. The returned pointer points into cases and is valid only while that list
// is left unchanged.
const CaseFigures *EngineFigures::find(CaseId id) const
{
    for (const CaseFigures &c : cases) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

void printEngineTable(const EngineFigures &figures)
{
    // Nine widths for the nine headings. The row lambda indexes this array by cell, so no row may
    // have more than nine cells.
    const int widths[] = {-42, 11, 12, 10, 13, 9, 10, 8, 10};
    const QStringList head{QStringLiteral("Fall"),        QStringLiteral("Median ms"), QStringLiteral("Anweisungen"),
                           QStringLiteral("Spitze MB"),   QStringLiteral("Referenz ms"), QStringLiteral("Ref/Fall"),
                           QStringLiteral("Boden ms"),    QStringLiteral("Fall/Bod"), QStringLiteral("Ref Anw.")};
    auto row = [&widths](const QStringList &cells) {
        QString line;
        for (int i = 0; i < cells.size(); ++i)
            line += cell(cells.at(i), widths[i]) + QLatin1Char(' ');
        // A line made only of padding is printed empty.
        printLine(line.trimmed().isEmpty() ? QString() : line);
    };
    printLine(QString());
    printLine(QStringLiteral("== %1 ==").arg(engineTitle(figures.engine)));
    row(head);
    for (const CaseFigures &c : figures.cases) {
        const CaseInfo &info = caseInfo(c.id);
        row({info.title, msText(c.main),
             c.main.statements.isEmpty() ? QStringLiteral("-") : QString::number(c.main.medianStatements()),
             QString::number(c.main.peakMb, 'f', 0), c.reference ? msText(*c.reference) : QStringLiteral("-"),
             ratioText(c.referenceRatio()), msText(c.floor), ratioText(c.floorRatio()),
             c.reference && !c.reference->statements.isEmpty() ? QString::number(c.reference->medianStatements())
                                                                 : QStringLiteral("-")});
        // After each row, every variant that failed gets its own line. A missing reference appears
        // as null and is skipped.
        for (const VariantFigures *v : {&c.main, c.reference ? &*c.reference : nullptr, &c.floor}) {
            if (v && !v->failure.isEmpty())
                printLine(QStringLiteral("   Fehler: ") + v->failure);
        }
    }
    printLine(QString());
    for (const CaseFigures &c : figures.cases) {
        const CaseInfo &info = caseInfo(c.id);
        printLine(QStringLiteral("  %1: %2").arg(info.title, info.mainText));
        if (!info.referenceText.isEmpty())
            printLine(QStringLiteral("      Referenz: ") + info.referenceText);
        printLine(QStringLiteral("      Boden:    ") + info.floorText);
    }
}

int printTargets(const QList<EngineFigures> &engines)
{
    int failed = 0;
    // Targets that cannot be measured are printed but not counted. The count is only of targets
    // measured and missed.
    auto report = [&failed](bool measurable, bool met, const QString &text, const QString &value) {
        if (!measurable) {
            printLine(QStringLiteral("NICHT GEMESSEN ") + text);
            return;
        }
        failed += met ? 0 : 1;
        printLine(verdict(met) + text + QStringLiteral(" (") + value + QLatin1Char(')'));
    };
    printLine(QString());
    printLine(QStringLiteral("== Ziele =="));
    // Only entries matching the current engine's Engine value are checked. Engines with none
    // listed get no ratio lines.
    const RatioTarget ratios[] = {
        {CaseId::CountList, Engine::MariaDb, true, 20},      {CaseId::CountList, Engine::Sqlite, true, 5},
        {CaseId::DifferenceList, Engine::MariaDb, true, 20}, {CaseId::DifferenceList, Engine::Sqlite, true, 5},
        {CaseId::CountList, Engine::MariaDb, false, 3},      {CaseId::CountList, Engine::Sqlite, false, 3},
        {CaseId::DifferenceList, Engine::MariaDb, false, 3}, {CaseId::DifferenceList, Engine::Sqlite, false, 3},
        {CaseId::TakeOver, Engine::Sqlite, true, 20},
    };
    for (const EngineFigures &e : engines) {
        for (const RatioTarget &t : ratios) {
            if (t.engine != e.engine)
                continue;
            const CaseFigures *c = e.find(t.id);
            const std::optional<double> ratio = c ? (t.againstReference ? c->referenceRatio() : c->floorRatio())
                                                  : std::nullopt;
            const QString text = t.againstReference
                                     ? QStringLiteral("%1, %2: mindestens %3x schneller als die Referenz")
                                     : QStringLiteral("%1, %2: höchstens %3x der Boden");
            // The first arg fills %1 and %2, and the second fills %3 with the bound, so 20 prints
            // as "20".
            report(ratio.has_value(), ratio && (t.againstReference ? *ratio >= t.bound : *ratio <= t.bound),
                   text.arg(engineTitle(e.engine), caseInfo(t.id).title).arg(t.bound), ratioText(ratio));
        }
        // The capture target is only checked for SQLite.
        if (e.engine == Engine::Sqlite) {
            const CaseFigures *c = e.find(CaseId::Capture);
            const bool measured = c && c->main.measured();
            report(measured, measured && c->main.medianMs() < 5,
                   QStringLiteral("SQLite, Erfassung einer Buchung: Median unter 5 ms"),
                   measured ? QStringLiteral("%1 ms").arg(c->main.medianMs(), 0, 'f', 2) : QString());
        }
        // Unlike the memory checks, an unmeasured preview prints no line at all.
        if (const CaseFigures *c = e.find(CaseId::Preview); c && c->main.measured()) {
            report(true, c->main.medianMs() < 3000,
                   QStringLiteral("%1, %2: unter 3 s").arg(engineTitle(e.engine), caseInfo(CaseId::Preview).title),
                   QStringLiteral("%1 ms").arg(c->main.medianMs(), 0, 'f', 0));
        }
        if (const CaseFigures *c = e.find(CaseId::Pdf)) {
            const std::optional<double> ratio = c->floorRatio();
            // A missing PDF or list-writing time makes the ratio empty, which reports as not
            // measured.
            report(ratio.has_value(), ratio && *ratio <= 10,
                   QStringLiteral("%1, %2: höchstens 10x das Schreiben der Listen")
                       .arg(engineTitle(e.engine), caseInfo(CaseId::Pdf).title),
                   ratioText(ratio));
        }
        if (const CaseFigures *c = e.find(CaseId::Progress); c && c->main.measured()) {
            // The page refreshes every few seconds while others count.
            const double bound = e.engine == Engine::Sqlite || e.engine == Engine::MariaDb ? 300 : 1000;
            report(true, c->main.medianMs() <= bound,
                   QStringLiteral("%1, %2: höchstens %3 ms")
                       .arg(engineTitle(e.engine), caseInfo(CaseId::Progress).title)
                       .arg(bound, 0, 'f', 0),
                   QStringLiteral("%1 ms").arg(c->main.medianMs(), 0, 'f', 0));
        }
        // Preview and PDF may peak below 600 MB. The three lists below must stay under 300 MB.
        for (CaseId id : {CaseId::Preview, CaseId::Pdf}) {
            const CaseFigures *c = e.find(id);
            const bool measured = c && c->main.measured();
            report(measured, measured && c->main.peakMb < 600,
                   QStringLiteral("%1, %2: Spitzenspeicher unter 600 MB").arg(engineTitle(e.engine), caseInfo(id).title),
                   measured ? QStringLiteral("%1 MB").arg(c->main.peakMb, 0, 'f', 0) : QString());
        }
        for (CaseId id : {CaseId::CountList, CaseId::DifferenceList, CaseId::TakeOverList}) {
            const CaseFigures *c = e.find(id);
            const bool measured = c && c->main.measured();
            report(measured, measured && c->main.peakMb < 300,
                   QStringLiteral("%1, %2: Spitzenspeicher unter 300 MB").arg(engineTitle(e.engine), caseInfo(id).title),
                   measured ? QStringLiteral("%1 MB").arg(c->main.peakMb, 0, 'f', 0) : QString());
        }
    }
    return failed;
}

} // namespace vk::bench
