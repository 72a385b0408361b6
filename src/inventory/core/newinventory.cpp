/*
 * Opens a new inventory in two phases: every question is asked first through the Prompter, and
 * then the changes run in one Transaction. OpenNewInventory drives both phases. The answers decide
 * what the transaction does: treatProtocol handles the old INVENTUR rows, replacePeriodRow and
 * replaceScriptFolderRow rewrite the INVENTUR/DATE and INVENTUR/SQLPATH rows of TAVPARAM, and
 * writeSnapshot fills INVENTURWERT with the book stock. PrepareNewInventory is the earlier check
 * for unbooked captures. All statements share the one Query, so each count or list is read and
 * reset before the next statement runs.
 */
#include "newinventory.h"

#include "codes.h"
#include "common/prompter.h"
#include "db/database.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

namespace {

const QString kParamName = QStringLiteral("INVENTUR");

// comma and blankComma close one VALUES or SELECT item; each item is its own statement line.
QString comma(const QString &literal)
{
    return literal + QLatin1Char(',');
}

QString blankComma(const QString &literal)
{
    return literal + QStringLiteral(" ,");
}

// This is shown only when PrepareNewInventory finds a positive count.
QString currentBookingsQuestion(int count)
{
    return QStringLiteral("Achtung, es gibt noch ") + QString::number(count)
           + QStringLiteral(" aktuelle, nicht verbuchte Inventur-Erfassungen!\r\n"
                            "Diese sollten zuerst verbucht werden, bevor eine neue Inventur-Erfassung\r\n"
                            "begonnen wird!!!\r\n\r\n"
                            "Wollen Sie trotzdem weitermachen?");
}

QString existingSnapshotQuestion(int rows, const QString &name)
{
    return QStringLiteral("Achtung, es gibt schon ") + QString::number(rows)
           + QStringLiteral(" SOLL-/IST-Inventurwerte\r\nmit dem Namen\"") + name
           + QStringLiteral("\"!\r\nDiese werden gelöscht, wenn Sie weitermachen!!!\r\n\r\n"
                            "Wollen Sie trotzdem weitermachen?");
}

// Step 2, asked before anything changes: false when the user stops.
bool protocolTreatmentConfirmed(Prompter &prompter, ProtocolTreatment treatment)
{
    // Only Delete needs the extra question; every other treatment passes without asking.
    return treatment != ProtocolTreatment::Delete
           || prompter.confirm(QStringLiteral("Sind Sie sicher, dass die bisherigen Inventar-Protokolldaten\r\n"
                                              "löschen wollen? Diese Daten sind dann unwiederbringlich weg!"));
}

// Step 2.
void treatProtocol(Query &query, ProtocolTreatment treatment)
{
    // This runs inside the transaction of OpenNewInventory, together with the period, folder and
    // snapshot changes.
    switch (treatment) {
    // Bookings of kind 1 become kind 2; rows of any other kind are left as they are.
    case ProtocolTreatment::MarkBooked:
        ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=2 where BUCHART=1")});
        return;
    case ProtocolTreatment::Archive:
        // Every row is copied, whatever its BUCHART. The columns are listed on both sides, and
        // PROTNR is not among them.
        ExecSql(query, {QStringLiteral("insert into ~INVENTUR_ARCHIV ("),
                        QStringLiteral("BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"),
                        QStringLiteral("ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, LAGERORT, HERSTELLER,"),
                        QStringLiteral("BEMERKUNG, FILIALE, CHARGENNR, INVENTURNAME)"),
                        QStringLiteral("select BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"),
                        QStringLiteral("ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, LAGERORT, HERSTELLER,"),
                        QStringLiteral("BEMERKUNG, FILIALE, CHARGENNR,INVENTURNAME from ~INVENTUR")});
        // Emptying the protocol after the copy leaves each row in the archive only.
        ExecSql(query, {QStringLiteral("delete from ~INVENTUR")});
        return;
    case ProtocolTreatment::Delete:
        // No copy is kept. The confirmation for this was asked before the transaction began.
        ExecSql(query, {QStringLiteral("delete from ~INVENTUR")});
        return;
    case ProtocolTreatment::Keep:
        return;
    }
}

void deleteParamRow(Query &query, const QString &variant)
{
    // Removes every INVENTUR row with the given variant, so the insert that follows leaves a
    // single row.
    const QStringList condition = paramRowCondition(query.database().format(), kParamName, variant);
    ExecSql(query, {QStringLiteral("delete from ~TAVPARAM ") + condition.at(0), condition.at(1)});
}

// Step 3: the period row, dates as the workstation shows them.
void replacePeriodRow(Query &query, const NewInventory &inventory)
{
    const Database &db = query.database();
    const SqlFormat &f = db.format();
    // Deleting before inserting replaces the row whether or not one existed.
    deleteParamRow(query, QStringLiteral("DATE"));
    // The columns match what ReadInventoryPeriod reads back: PARAMTEXT1 holds the start,
    // PARAMTEXT2 the end, PARAMTEXT3 the name and BESCHREIBUNG the report folder.
    ExecSql(query, {QStringLiteral("insert into ~TAVPARAM (PARAMNAME,PARAMVARIANTE,PARAMTEXT1,PARAMTEXT2,PARAMTEXT3,BESCHREIBUNG) Values ("),
                    comma(f.QuoteSqlString(kParamName)),
                    blankComma(f.QuoteSqlString(QStringLiteral("DATE"))),
                    blankComma(f.QuoteSqlString(db.regional().formatDate(inventory.from))),
                    blankComma(f.QuoteSqlString(db.regional().formatDate(inventory.to))),
                    comma(f.QuoteSqlString(inventory.name)),
                    f.QuoteSqlString(inventory.reportFolder),
                    QStringLiteral(")")});
}

// Step 5: the folder of the SQL scripts.
void replaceScriptFolderRow(Query &query, const QString &scriptFolder)
{
    const SqlFormat &f = query.database().format();
    // This uses the same delete-then-insert as the period row; only BESCHREIBUNG carries a value.
    deleteParamRow(query, QStringLiteral("SQLPATH"));
    ExecSql(query, {QStringLiteral("insert into ~TAVPARAM (PARAMNAME,PARAMVARIANTE,BESCHREIBUNG) Values ("),
                    comma(f.QuoteSqlString(kParamName)),
                    blankComma(f.QuoteSqlString(QStringLiteral("SQLPATH"))),
                    f.QuoteSqlString(scriptFolder),
                    QStringLiteral(")")});
}

// Counts the rows of the name across all branches, the company rows included, so the question
// covers everything that could be replaced.
int snapshotRowsNamed(Query &query, const QString &name)
{
    OpenSql(query, {QStringLiteral("select count(*) as N from ~INVENTURWERT where INVENTURNAME=")
                    + query.database().format().QuoteSqlString(name)});
    const int n = query.field(QStringLiteral("N")).asInteger();
    ResetQuery(query);
    return n;
}

// Removes one branch's rows of the name; writeSnapshot calls it for each branch just before
// rewriting that branch.
void deleteSnapshot(Query &query, const QString &name, const QString &branch)
{
    const SqlFormat &f = query.database().format();
    ExecSql(query, {QStringLiteral("delete from ~INVENTURWERT where INVENTURNAME=") + f.QuoteSqlString(name),
                    QStringLiteral("and FILIALE=") + f.QuoteSqlString(branch)});
}

// The literals every snapshot row is stamped with.
struct Stamp
{
    // date is a dialect literal from SqlDate; time is a quoted hh:mm string. One Stamp is made per
    // run, so every row of the snapshot gets the same values.
    QString date;
    QString time;
};

Stamp stampOf(const SqlFormat &f, const QDateTime &now)
{
    // Seconds are dropped, so 14:05:37 is stamped as '14:05'.
    return {f.SqlDate(now.date()), f.QuoteSqlString(now.time().toString(QStringLiteral("hh:mm")))};
}

// The company-wide book stock from the MART stock columns.
void writeCompanySnapshot(Query &query, const QString &name, const Stamp &stamp)
{
    const SqlFormat &f = query.database().format();
    // The SOLL and IST columns start with the same book stock. The _M pair gets BESTANDSOLL +
    // BESTANDNICHTDISP, the _V pair gets BESTANDAKTVERK, and DEKPREIS fills all three price
    // columns. Only articles with ARTIKELART up to 2 are taken, under the branch code
    // kCompanyBranch.
    ExecSql(query, {QStringLiteral("insert into ~INVENTURWERT "),
                    QStringLiteral("(INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M, BESTAND_SOLL_V, BESTAND_IST_V,"),
                    QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, LAGERORT,"),
                    QStringLiteral("DEKPREIS, DEKPREIS_IST,DEKPREIS_KORR_ORIGINAL,"),
                    QStringLiteral(" DATUM, ZEIT )"),
                    QStringLiteral("select ") + comma(f.QuoteSqlString(name)),
                    QStringLiteral("ARTNR,"),
                    comma(f.QuoteSqlString(kCompanyBranch)),
                    QStringLiteral("BESTANDSOLL + BESTANDNICHTDISP,"),
                    QStringLiteral("BESTANDSOLL + BESTANDNICHTDISP,"),
                    QStringLiteral("BESTANDAKTVERK,"),
                    QStringLiteral("BESTANDAKTVERK,"),
                    QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, MART.LAGERORT,"),
                    QStringLiteral("DEKPREIS,"),
                    QStringLiteral("DEKPREIS,"),
                    QStringLiteral("DEKPREIS,"),
                    comma(stamp.date),
                    stamp.time,
                    QStringLiteral("from ~MART MART"),
                    QStringLiteral("where ARTIKELART <= 2 order by OBERGRUPPE,GRUPPE,UNTGRUPPE,ARTNR")});
}

// One branch's book stock from MARTFILBESTAND; articles without a stock row
// of the branch get empty stocks.
void writeBranchSnapshot(Query &query, const QString &name, const QString &branch, const Stamp &stamp)
{
    const SqlFormat &f = query.database().format();
    // This has the same shape as the company snapshot, but it takes the branch's stock columns and
    // leaves out DEKPREIS_KORR_ORIGINAL. The branch test sits in the join condition, not in WHERE,
    // so an article without a stock row for the branch still gets a row, with NULL stocks.
    ExecSql(query, {QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M, BESTAND_SOLL_V, BESTAND_IST_V,"),
                    QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, LAGERORT,"),
                    QStringLiteral("DEKPREIS, DEKPREIS_IST, DATUM, ZEIT )"),
                    QStringLiteral("select ") + comma(f.QuoteSqlString(name)),
                    QStringLiteral("MART.ARTNR,"),
                    comma(f.QuoteSqlString(branch)),
                    QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP,"),
                    QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP,"),
                    QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK,"),
                    QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK,"),
                    QStringLiteral("MART.OBERGRUPPE, MART.GRUPPE, MART.UNTGRUPPE, MART.TYP, MART.BEZEICHNUNG, MART.ARTIKELART, MART.WERKSTATTARTIKEL, MART.LAGERORT,"),
                    QStringLiteral("MART.DEKPREIS,"),
                    QStringLiteral("MART.DEKPREIS,"),
                    comma(stamp.date),
                    stamp.time,
                    QStringLiteral("from ~MART MART"),
                    QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND on MARTFILBESTAND.ARTNR=MART.ARTNR and MARTFILBESTAND.FILIALE=")
                        + f.QuoteSqlString(branch),
                    QStringLiteral("where MART.ARTIKELART <= 2 order by MART.OBERGRUPPE,MART.GRUPPE,MART.UNTGRUPPE,MART.ARTNR")});
}

// Branches that take part in the inventory, read before any of them is
// written so the list query is closed while the snapshots run.
QStringList activeBranches(Query &query)
{
    QStringList branches;
    // Branches with STATUSNR 1 are left out, and ordering by FILIALE fixes the order in which the
    // snapshots are written.
    OpenSql(query, {QStringLiteral("select FILIALE from ~FILIALEN where STATUSNR <> 1 order by FILIALE")});
    // All names are collected before returning, because the snapshot inserts reuse this same
    // query.
    for (; !query.eof(); query.next())
        branches.append(query.field(QStringLiteral("FILIALE")).asString());
    ResetQuery(query);
    return branches;
}

// Step 6, asked before anything changes: false when the user keeps the
// existing snapshot of the name.
bool snapshotReplacementConfirmed(Query &query, Prompter &prompter, const QString &name)
{
    // Zero rows means nothing would be replaced, so no question is asked.
    const int rows = snapshotRowsNamed(query, name);
    return rows == 0 || prompter.confirm(existingSnapshotQuestion(rows, name));
}

// Step 6.
void writeSnapshot(Query &query, const NewInventory &inventory, const QDateTime &now)
{
    const Stamp stamp = stampOf(query.database().format(), now);
    // The company rows are replaced first, whether or not the run is multi-store.
    deleteSnapshot(query, inventory.name, kCompanyBranch);
    writeCompanySnapshot(query, inventory.name, stamp);
    if (!inventory.multiStore)
        return;
    // For each active branch, the old rows of the name are removed and then written fresh. A
    // branch outside this list keeps any rows it already has under the name.
    for (const QString &branch : activeBranches(query)) {
        deleteSnapshot(query, inventory.name, branch);
        writeBranchSnapshot(query, inventory.name, branch, stamp);
    }
}

} // namespace

int CountCurrentBookings(Query &query)
{
    // Kind 1 is the state that ProtocolTreatment::MarkBooked turns into kind 2.
    OpenSql(query, {QStringLiteral("select count( * ) AS ANZAHL from ~INVENTUR where BUCHART=1")});
    const int count = query.field(QStringLiteral("ANZAHL")).asInteger();
    ResetQuery(query);
    return count;
}

std::optional<int> PrepareNewInventory(Query &query, Prompter &prompter)
{
    const int count = CountCurrentBookings(query);
    // With no current bookings nothing is asked, and 0 is returned rather than nullopt.
    if (count > 0 && !prompter.confirm(currentBookingsQuestion(count)))
        return std::nullopt;
    return count;
}

OpenResult OpenNewInventory(Query &query, Prompter &prompter, const NewInventory &inventory, const QDateTime &now)
{
    // A No here, or to the delete question, returns before any statement has changed data. The
    // snapshot count below only reads.
    if (!prompter.confirm(QStringLiteral("Wollen Sie jetzt wirklich eine neue\r\nInventur mit diesen Daten beginnen?")))
        return OpenResult::Cancelled;
    if (!protocolTreatmentConfirmed(prompter, inventory.protocol))
        return OpenResult::Cancelled;
    // The snapshot question is asked only when a snapshot is wanted. Declining it still lets the
    // protocol, period and folder changes go ahead.
    const bool snapshot =
        inventory.writeSnapshot && snapshotReplacementConfirmed(query, prompter, inventory.name);
    // The questions are answered; the changes are one whole, so that a lost
    // connection leaves the old inventory as it was instead of half a new one.
    Transaction transaction(query.database());
    // The order inside the transaction is: protocol, period row, script folder, then the snapshot.
    treatProtocol(query, inventory.protocol);
    replacePeriodRow(query, inventory);
    replaceScriptFolderRow(query, inventory.scriptFolder);
    if (snapshot)
        writeSnapshot(query, inventory, now);
    // The commit is reached only after the last step has run.
    transaction.commit();
    // SnapshotDeclined is returned only when a snapshot was asked for and its replacement refused;
    // a run without a snapshot reports Opened.
    return inventory.writeSnapshot && !snapshot ? OpenResult::SnapshotDeclined : OpenResult::Opened;
}

} // namespace vk
