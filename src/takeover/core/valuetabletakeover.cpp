/*
 * Runs the customer variant of the take-over in three steps that run() keeps in order. First, if
 * the run asks for it, value rows are inserted for articles that lack one. Next, the counted
 * quantities of each current booking are written into the actual columns. Last, the rows are
 * completed and the company rows summed. Two queries work side by side: m_read reads lists of rows
 * and is reset around each read, and m_exec runs every write statement and reports its affected
 * rows. Bookings move through BUCHART states: current, then claimed, then booked or back to
 * current. Messages go through m_working so they show outside the working state.
 */
#include "valuetabletakeover.h"

#include "articletransactions.h"
#include "takeoverworking.h"

#include "common/prompter.h"
#include "db/queryops.h"
#include "inventory/core/codes.h"

namespace vk {

// Missing rows come first so that bookings for articles without a value row can find one.
// Completion runs last so the company sums include the actual values just written. The counter
// that writeActualValues returns is both the number in the message and the result.
int ValueTableTakeOver::run()
{
    if (m_run.insertMissingArticles)
        insertMissingArticles();
    const int counter = writeActualValues();
    completeValueRows();
    m_working.inform(m_prompter, QStringLiteral("Es wurden ") + QString::number(counter)
                           + QStringLiteral(" Werte in die Ist-Felder der Inventurwert-Tabelle eingetragen."));
    return counter;
}

// Shared head of both insert statements, naming 19 columns. The select lists in
// insertMissingArticles must match this order value for value.
QStringList ValueTableTakeOver::columnList() const
{
    return {QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M, BESTAND_SOLL_V, BESTAND_IST_V,"),
            QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, LAGERORT,"),
            QStringLiteral("DEKPREIS, DEKPREIS_IST, DATUM, ZEIT )")};
}

void ValueTableTakeOver::insertMissingArticles()
{
    QStringList company = columnList();
    // Company row values: BESTAND_SOLL_M is 0 and BESTAND_IST_M gets BESTANDSOLL +
    // BESTANDNICHTDISP. BESTAND_SOLL_V is 0 and BESTAND_IST_V gets BESTANDAKTVERK. DEKPREIS goes
    // in as 0, with the article price as DEKPREIS_IST. The subquery checks for a value row of this
    // inventory in any branch.
    company << QStringLiteral("select ") + m_name + QLatin1Char(',') << QStringLiteral("ARTNR,")
            << text(kCompanyBranch) + QLatin1Char(',') << QStringLiteral("0,")
            << QStringLiteral("BESTANDSOLL + BESTANDNICHTDISP,") << QStringLiteral("0,")
            << QStringLiteral("BESTANDAKTVERK,")
            << QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, MART.LAGERORT,")
            << QStringLiteral("0,") << QStringLiteral("DEKPREIS,") << m_today + QLatin1Char(',') << m_time
            << QStringLiteral("from ~MART MART") << QStringLiteral("where ARTIKELART <= 2")
            << QStringLiteral("and MART.ARTNR in") << tab() + QStringLiteral("(")
            << tab() + QStringLiteral("  select MART1.ARTNR from ~MART MART1")
            << tab() + QStringLiteral("  left outer join ~INVENTURWERT INVENTURWERT on INVENTURWERT.ARTNR=MART1.ARTNR and INVENTURWERT.INVENTURNAME=") + m_name
            << tab() + QStringLiteral("  where INVENTURWERT.ARTNR is null")
            << tab() + QStringLiteral("  and MART1.ARTIKELART <= 2")
            << QStringLiteral("    and MART1.ERFDATUM <= ") + cutOff() << tab() + QStringLiteral(")")
            << QStringLiteral("order by OBERGRUPPE,GRUPPE,UNTGRUPPE,ARTNR");
    // rowsAffected here counts only the company rows; the branch inserts below are not added to
    // the message.
    ExecSql(m_exec, company);
    m_working.inform(m_prompter, QString::number(m_exec.rowsAffected())
                           + QStringLiteral(" Artikel neu in die Inventurwert-Tabelle eingetragen!"));
    if (!m_run.multiStore)
        return;
    // The active branches (STATUSNR other than 1) are read into a list and m_read is reset before
    // any insert, so the loop below works on the list alone.
    OpenSql(m_read, {QStringLiteral("select FILIALE from ~FILIALEN where STATUSNR <> 1 order by FILIALE")});
    QStringList branches;
    for (; !m_read.eof(); m_read.next())
        branches << m_read.field(QStringLiteral("FILIALE")).asString();
    ResetQuery(m_read);
    for (const QString &branchName : branches) {
        const QString branch = text(branchName);
        QStringList lines = columnList();
        // Per branch, the stock comes from MARTFILBESTAND through a left join. An article with no
        // stock row for that branch therefore gets null stock columns, which completeValueRowsOnce
        // later sets to 0. The subquery here also matches on FILIALE, so the check is per branch.
        lines << QStringLiteral("select ") + m_name + QLatin1Char(',') << QStringLiteral("MART.ARTNR,")
              << branch + QLatin1Char(',') << QStringLiteral("0,")
              << QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP,") << QStringLiteral("0,")
              << QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK,")
              << QStringLiteral("MART.OBERGRUPPE, MART.GRUPPE, MART.UNTGRUPPE, MART.TYP, MART.BEZEICHNUNG, MART.ARTIKELART, MART.WERKSTATTARTIKEL, MART.LAGERORT,")
              << QStringLiteral("0,") << QStringLiteral("MART.DEKPREIS,") << m_today + QLatin1Char(',') << m_time
              << QStringLiteral("from ~MART MART")
              << QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND on MARTFILBESTAND.ARTNR=MART.ARTNR and MARTFILBESTAND.FILIALE=") + branch
              << QStringLiteral("where MART.ARTIKELART <= 2") << QStringLiteral("and   MART.ARTNR in")
              << tab() + QStringLiteral("(") << tab() + QStringLiteral("  select MART1.ARTNR from ~MART MART1")
              << tab() + QStringLiteral("  left outer join ~INVENTURWERT INVENTURWERT on INVENTURWERT.ARTNR=MART1.ARTNR and INVENTURWERT.INVENTURNAME=") + m_name
              << QStringLiteral("    and INVENTURWERT.FILIALE=") + branch
              << tab() + QStringLiteral("  where INVENTURWERT.ARTNR is null")
              << tab() + QStringLiteral("  and MART1.ARTIKELART <= 2")
              << QStringLiteral("    and MART1.ERFDATUM <= ") + cutOff() << tab() + QStringLiteral(")")
              << QStringLiteral("order by MART.OBERGRUPPE,MART.GRUPPE,MART.UNTGRUPPE,MART.ARTNR");
        ExecSql(m_exec, lines);
    }
}

// Only bookings with BUCHART=1 are read. They are limited to one branch when a branch is set and
// the run is not company wide. Ordering by ARTNR, then LFDNR and PROTNR, keeps each article's
// bookings together for takeOverByArticles. Unidirectional mode is switched on for this read only
// and switched off afterwards.
QList<ValueBooking> ValueTableTakeOver::readBookings()
{
    ResetQuery(m_read);
    m_read.add(QStringLiteral("select INVENTUR.PROTNR, INVENTUR.ARTNR, INVENTUR.FILIALE, INVENTUR.MENGE_MIETE,"
                              " INVENTUR.MENGE_VERKAUF from ~INVENTUR INVENTUR"));
    m_read.add(QStringLiteral("where INVENTUR.BUCHART=1"));
    if (!m_run.branch.isEmpty() && !m_run.companyWide)
        m_read.add(QStringLiteral(" and INVENTUR.FILIALE=") + text(m_run.branch));
    m_read.add(QStringLiteral(" ORDER BY INVENTUR.ARTNR,INVENTUR.LFDNR,INVENTUR.PROTNR"));
    m_read.setUnidirectional(true);
    OpenQuery(m_read);
    QList<ValueBooking> bookings;
    for (; !m_read.eof(); m_read.next()) {
        ValueBooking b;
        b.protnr = m_read.field(QStringLiteral("PROTNR")).value().toLongLong();
        b.artnr = m_read.field(QStringLiteral("ARTNR")).asString();
        b.branch = m_read.field(QStringLiteral("FILIALE")).asString();
        b.rental = m_read.field(QStringLiteral("MENGE_MIETE")).asFloat();
        b.sale = m_read.field(QStringLiteral("MENGE_VERKAUF")).asFloat();
        bookings.append(b);
    }
    ResetQuery(m_read);
    m_read.setUnidirectional(false);
    return bookings;
}

// Writes one actual column of the row for the booking's article, branch and inventory. It returns
// how many rows took the value, which is 0 when no such value row exists.
int ValueTableTakeOver::setActual(const char *column, double value, const ValueBooking &b)
{
    ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set ") + QLatin1String(column) + QLatin1Char('=')
                     + m_f.SqlFloat(value) + QStringLiteral(" where ARTNR=") + text(b.artnr)
                     + QStringLiteral(" and FILIALE=") + text(b.branch) + QStringLiteral(" and INVENTURNAME=") + m_name});
    return m_exec.rowsAffected();
}

// Bookings are grouped by article number. Each chunk is handled one booking at a time, whatever
// ChunkWay takeOverByArticles passes.
int ValueTableTakeOver::writeActualValues()
{
    return takeOverByArticles(
        m_db, m_run, readBookings(), [](const ValueBooking &b) { return b.artnr; },
        [this](std::span<const ValueBooking> chunk, ChunkWay) -> std::optional<int> {
            return takeOverOneByOne(m_run, chunk, [this](const ValueBooking &b) { return takeOver(b); });
        });
}

// Example: rental 3 and sale -1 writes only BESTAND_IST_M. If that row exists, n is 1 and the
// booking is marked booked; if not, it is set back to current.
bool ValueTableTakeOver::takeOver(const ValueBooking &b)
{
    if (!claim(b))
        return false;
    int n = 0;
    // A quantity below zero leaves its actual column as it is.
    if (b.rental >= 0)
        n += setActual("BESTAND_IST_M", b.rental, b);
    if (b.sale >= 0)
        n += setActual("BESTAND_IST_V", b.sale, b);
    setKind(b, n > 0 ? BookingKind::Booked : BookingKind::Current);
    return n > 0;
}

// The condition on the current kind makes the claim conditional. Exactly one changed row means
// this run holds the booking; 0 means another station changed it first.
bool ValueTableTakeOver::claim(const ValueBooking &b)
{
    ExecSql(m_exec, {QStringLiteral("update ~INVENTUR set BUCHART=") + m_f.SqlInt(BookingKind::BeingTakenOver)
                     + QStringLiteral(" where BUCHART=") + m_f.SqlInt(BookingKind::Current)
                     + QStringLiteral(" and PROTNR=") + m_f.SqlInt(b.protnr)});
    return m_exec.rowsAffected() == 1;
}

// Unconditional by PROTNR, since the claim already moved the booking out of the current kind.
void ValueTableTakeOver::setKind(const ValueBooking &b, int kind)
{
    ExecSql(m_exec, {QStringLiteral("update ~INVENTUR set BUCHART=") + m_f.SqlInt(kind)
                     + QStringLiteral(" where PROTNR=") + m_f.SqlInt(b.protnr)});
}

void ValueTableTakeOver::completeValueRows()
{
    RetryOnLockConflict(m_db, [this] { completeValueRowsOnce(); });
}

// Null stock columns are set to 0 before the sums. Without this, a company row whose branch values
// were all null would get a null SUM instead of 0.
void ValueTableTakeOver::completeValueRowsOnce()
{
    Transaction transaction(m_db);
    ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set DEKPREIS_IST = (select DEKPREIS from ~MART MART where MART.ARTNR=INVENTURWERT.ARTNR)")});
    ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_SOLL_M = 0 where BESTAND_SOLL_M is null")});
    ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_IST_M  = 0 where BESTAND_IST_M is null")});
    ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_SOLL_V = 0 where BESTAND_SOLL_V is null")});
    ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_IST_V  = 0 where BESTAND_IST_V is null")});
    // Each actual column of the company row becomes the sum of the same column over this
    // inventory's branch rows of the article. For example, branch rows with 2 and 3 give the
    // company row 5.
    for (const char *column : {"BESTAND_IST_M", "BESTAND_IST_V"}) {
        const QString name = QLatin1String(column);
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set ") + name + QLatin1Char('='),
                         QStringLiteral("( select SUM(") + name + QStringLiteral(") from ~INVENTURWERT INVENTURWERT2"),
                         tab() + QStringLiteral("where INVENTURWERT.ARTNR=INVENTURWERT2.ARTNR"),
                         tab() + QStringLiteral("and INVENTURWERT2.INVENTURNAME=") + m_name,
                         tab() + QStringLiteral("and INVENTURWERT2.FILIALE <> ") + text(kCompanyBranch),
                         tab() + QStringLiteral(")"),
                         QStringLiteral("where INVENTURWERT.INVENTURNAME=") + m_name,
                         QStringLiteral("and INVENTURWERT.FILIALE= ") + text(kCompanyBranch),
                         // Without branch rows there is nothing to sum: the
                         // company row keeps its own value instead of none.
                         QStringLiteral("and exists (select INVENTURWERT3.ARTNR from ~INVENTURWERT INVENTURWERT3"),
                         tab() + QStringLiteral("where INVENTURWERT3.ARTNR=INVENTURWERT.ARTNR"),
                         tab() + QStringLiteral("and INVENTURWERT3.INVENTURNAME=") + m_name,
                         tab() + QStringLiteral("and INVENTURWERT3.FILIALE <> ") + text(kCompanyBranch) + QLatin1Char(')')});
    }
    transaction.commit();
}

} // namespace vk
