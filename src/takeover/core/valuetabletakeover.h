#pragma once

#include "takeover.h"

#include "db/database.h"
#include "db/query.h"
#include "db/sqlformat.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

class Prompter;
class TakeOverWorking;

// A current booking as the value-table take-over reads it.
struct ValueBooking
{
    qint64 protnr = 0;
    QString artnr;
    QString branch;
    double rental = 0;
    double sale = 0;
};

// The customer variant of the take-over: the counted quantities go into
// the actual-value columns of INVENTURWERT, the article stock stays.
class ValueTableTakeOver
{
public:
    ValueTableTakeOver(Database &db, Prompter &prompter, TakeOverWorking &working, const TakeOverRun &run)
        : m_db(db)
        , m_prompter(prompter)
        , m_working(working)
        , m_f(db.format())
        , m_run(run)
        , m_name(m_f.QuoteSqlString(run.inventoryName))
        , m_exec(db, QStringLiteral("qryUebernahme"))
        , m_read(db, QStringLiteral("qryInventur"))
    {
        const QDateTime moment = run.moment();
        m_today = m_f.SqlDate(moment.date());
        m_time = m_f.QuoteSqlString(moment.time().toString(QStringLiteral("HH:mm:ss")).left(5));
    }

    int run();

private:
    static QString tab() { return QStringLiteral("\t"); }
    QString cutOff() const { return m_f.SqlDate(m_run.cutOffDate); }
    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }

    QStringList columnList() const;

    // Every article of kind 1 or 2 created by the cut-off date that has no
    // value row of this inventory gets a company row (and, in multi-store
    // mode, one per active branch) with its current stock as actual value.
    void insertMissingArticles();

    QList<ValueBooking> readBookings();

    int setActual(const char *column, double value, const ValueBooking &b);

    // Each booking overwrites the actual values of its article and branch;
    // it is marked as booked when a value row took them.
    int writeActualValues();

    // Only a booking that is still current counts: another workstation may
    // have replaced it since the bookings were read. The claim holds it
    // until the transaction ends; a booking no value row took stays current.
    bool takeOver(const ValueBooking &b);

    bool claim(const ValueBooking &b);

    void setKind(const ValueBooking &b, int kind);

    // Actual purchase prices, no nulls in the stock columns, and the company
    // rows as the sums of the branch rows: all or nothing. Another station
    // completing the same rows at the same moment meets it as a lock
    // conflict; the statements only recompute, so it is done again.
    void completeValueRows();

    void completeValueRowsOnce();

    Database &m_db;
    Prompter &m_prompter;
    TakeOverWorking &m_working;
    const SqlFormat &m_f;
    const TakeOverRun &m_run;
    QString m_name;
    QString m_today;
    QString m_time;
    Query m_exec;
    Query m_read;
};

} // namespace vk
