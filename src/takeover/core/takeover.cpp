#include "takeover.h"

#include "stocktakeover.h"
#include "takeoverworking.h"
#include "valuetabletakeover.h"

#include "common/prompter.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QRandomGenerator>

namespace vk {

namespace {

// The branches of the current bookings, and how many have none.
QStringList branchesOfCurrentBookings(Database &db, int &withoutBranch)
{
    Query query(db, QStringLiteral("qryInventur"));
    OpenSql(query, {QStringLiteral("select FILIALE, count(*) as ANZAHL from ~INVENTUR where BUCHART=1"
                                   " group by FILIALE order by FILIALE")});
    QStringList branches;
    withoutBranch = 0;
    for (; !query.eof(); query.next()) {
        const QString branch = query.field(QStringLiteral("FILIALE")).asString();
        if (branch.trimmed().isEmpty())
            withoutBranch += query.field(QStringLiteral("ANZAHL")).asInteger();
        else if (!branches.contains(branch))
            branches << branch;
    }
    query.close();
    return branches;
}

} // namespace

int TakeOverSummary::bookings() const
{
    int total = 0;
    for (const Part &part : parts)
        total += part.bookings;
    return total;
}

QString takeOverSummaryText(const TakeOverSummary &summary)
{
    QStringList lines;
    const auto partText = [](const TakeOverSummary::Part &part) {
        return QStringLiteral("%1 Inventur-Erfassungen übernommen, %2 Artikel und %3 Einzelartikel geändert.")
            .arg(part.bookings)
            .arg(part.articles)
            .arg(part.pieces);
    };
    if (summary.bookings() == 0) {
        lines << QStringLiteral("Es wurden keine Inventur-Erfassungen übernommen.");
    } else if (summary.parts.size() == 1 && summary.parts.first().branch.isEmpty()) {
        lines << partText(summary.parts.first());
    } else {
        for (const TakeOverSummary::Part &part : summary.parts)
            lines << QStringLiteral("Filiale ") + part.branch + QStringLiteral(": ") + partText(part);
    }
    if (summary.withoutBranch > 0)
        lines << QStringLiteral("%1 Inventur-Erfassungen ohne Filiale wurden nicht übernommen.").arg(summary.withoutBranch);
    return lines.join(QStringLiteral("\r\n"));
}

std::optional<int> TakeOverCountedStock(Database &db, Prompter &prompter, const TakeOverRun &run,
                                        TakeOverSummary *summary)
{
    if (!prompter.confirm(kTakeOverQuestion))
        return std::nullopt;
    const TakeOverWorking working(run);
    TakeOverSummary done;
    QStringList branches{run.branch};
    // With several stores every booking goes into the stock of its own branch.
    if (run.multiStore && run.branch.isEmpty())
        branches = branchesOfCurrentBookings(db, done.withoutBranch);
    int counted = 0;
    for (const QString &branch : std::as_const(branches)) {
        TakeOverRun branchRun = run;
        branchRun.branch = branch;
        StockTakeOver takeOver(db, branchRun);
        const int bookings = takeOver.run();
        counted += bookings;
        done.parts.append({branch, bookings, takeOver.articlesChanged(), takeOver.piecesChanged()});
    }
    if (summary)
        *summary = done;
    return counted;
}

std::optional<int> TakeOverIntoValueTable(Database &db, Prompter &prompter, const TakeOverRun &run)
{
    if (!prompter.confirm(kValueTableQuestion))
        return std::nullopt;
    TakeOverWorking working(run);
    return ValueTableTakeOver(db, prompter, working, run).run();
}

QString MakeUniqueIdString(const QString &userShortName, const QDateTime &moment, quint32 random)
{
    const QString id = (userShortName + QStringLiteral("XXXX")).left(5)
                       + moment.date().toString(QStringLiteral("ddMMyy"))
                       + moment.time().toString(QStringLiteral("hhmmsszzz"))
                       + QString::asprintf("%10.10u", random % 1000000000u);
    return id.left(30);
}

QString MakeUniqueIdString(const QString &userShortName)
{
    return MakeUniqueIdString(userShortName, QDateTime::currentDateTime(), QRandomGenerator::global()->bounded(1000000000u));
}

} // namespace vk
