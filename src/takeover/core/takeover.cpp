#include "takeover.h"

#include "common/prompter.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "literalkeys.h"
#include "singlepiece.h"

#include <QList>
#include <QRandomGenerator>

namespace vk {

namespace {

const QString kInventoryMark = QStringLiteral("IV");

// The working state of a take-over from the answered question to its end.
class Working
{
public:
    explicit Working(const TakeOverRun &run)
        : m_run(run)
    {
        set(true);
    }
    ~Working() { set(false); }
    Working(const Working &) = delete;
    Working &operator=(const Working &) = delete;

    // A message is shown outside the working state.
    void inform(Prompter &prompter, const QString &text)
    {
        set(false);
        prompter.information(text);
        set(true);
    }

private:
    void set(bool on)
    {
        if (m_run.working && m_on != on)
            m_run.working(on);
        m_on = on;
    }

    const TakeOverRun &m_run;
    bool m_on = false;
};
const QString kCompanyBranch = QStringLiteral("KONZR");

// The article of a booking, as far as the take-over needs it.
struct BookedArticle
{
    int kind = 0;            // ARTIKELART; a missing article counts as 0
    int batchObligation = 0; // CHARGENZWANG
    SinglePieceArticle singlePiece;
};

// Takes the bookings over in their order, in transactions of whole
// articles: an error rolls back the articles of its transaction, never a
// part of one, and what was committed before stays. takeOverOne returns
// whether it counts the booking as taken over.
template<typename Booking, typename ArticleOf, typename TakeOverOne>
int takeOverByArticles(Database &db, const TakeOverRun &run, const QList<Booking> &bookings, ArticleOf articleOf,
                       TakeOverOne takeOverOne)
{
    int counted = 0;
    qsizetype next = 0;
    while (next < bookings.size()) {
        Transaction transaction(db);
        int countedHere = 0;
        for (int articles = 0; articles < qMax(1, run.articlesPerTransaction) && next < bookings.size(); ++articles) {
            const QString article = articleOf(bookings.at(next));
            do {
                if (run.progress)
                    run.progress();
                if (takeOverOne(bookings.at(next)))
                    ++countedHere;
                ++next;
            } while (next < bookings.size() && articleOf(bookings.at(next)) == article);
        }
        transaction.commit();
        counted += countedHere;
    }
    return counted;
}

// A current booking with its article and the quantity of the article out
// on rental, read together before anything is written.
struct StockBooking
{
    qint64 protnr = 0;
    QVariant artnr;   // kept raw: one statement formats it as a field
    QVariant date;    // BUCHDATUM
    QVariant user;    // BUCHUSER
    QString inventarnr;
    QString batch;    // CHARGENNR
    int mark = 0;     // INVENTURKENNZEICHEN
    double rental = 0;        // MENGE_MIETE
    double rentalBlocked = 0; // MENGE_MIETE_BESTANDNICHTDISP
    double sale = 0;          // MENGE_VERKAUF
    // Whether the join found the article by the same key the statements'
    // literal gives; otherwise article and rental are read by the literal.
    bool joined = false;
    BookedArticle article;
    double outOnRental = 0;

    QString artnrText() const { return artnr.toString(); }
};

class StockTakeOver
{
public:
    StockTakeOver(Database &db, const TakeOverRun &run)
        : m_db(db)
        , m_f(db.format())
        , m_run(run)
        , m_today(run.moment().date())
        , m_exec(db, QStringLiteral("qryUebernahme"))
        , m_read(db, QStringLiteral("qryMArt"))
    {
    }

    int run()
    {
        return takeOverByArticles(
            m_db, m_run, readBookings(), [](const StockBooking &b) { return b.artnrText(); },
            [this](const StockBooking &b) { return takeOver(b); });
    }

private:
    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }
    QString artnr(const StockBooking &b) const { return m_f.QuoteSqlString(b.artnrText()); }
    QString branch() const { return m_f.QuoteSqlString(m_run.branch); }
    bool branchChosen() const { return !m_run.branch.isEmpty(); }
    Field field(const QVariant &value) const { return Field(value, m_db.regional()); }

    void exec(const QStringList &lines) { ExecSql(m_exec, lines); }

    // The bookings in the order of the take-over, each with its article and
    // its quantity out on rental: one statement instead of two per booking.
    QList<StockBooking> readBookings()
    {
        const QString outOnRental =
            QStringLiteral("(select sum(AKTAUSGMENGE) - sum(BISHRUECKMENGE) from ~MAUFPO MAUFPO"
                           " where MAUFPO.ARTNR=INVENTUR.ARTNR and MAUFPO.STATUSNR = 1 and MAUFPO.KENNZMIETEVERKAUF = 1")
            + (branchChosen() ? QStringLiteral(" and MAUFPO.FILIALE = ") + branch() : QString())
            + QStringLiteral(") as AUSGEGEBEN");
        Query &q = m_read;
        ResetQuery(q);
        q.add(QStringLiteral("select INVENTUR.PROTNR, INVENTUR.ARTNR, INVENTUR.INVENTARNR, INVENTUR.BUCHDATUM,"
                             " INVENTUR.BUCHUSER, INVENTUR.MENGE_MIETE, INVENTUR.MENGE_MIETE_BESTANDNICHTDISP,"
                             " INVENTUR.MENGE_VERKAUF, INVENTUR.INVENTURKENNZEICHEN, INVENTUR.CHARGENNR,"));
        q.add(QStringLiteral("MART.ARTIKELART, MART.EINZELARTIKEL, MART.CHARGENZWANG,"
                             " MART.BESTANDSOLL, MART.BESTANDNICHTDISP,"));
        q.add(outOnRental);
        q.add(QStringLiteral("from ~INVENTUR INVENTUR"));
        q.add(QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR"));
        q.add(QStringLiteral("where INVENTUR.BUCHART=1"));
        if (branchChosen())
            q.add(QStringLiteral(" and INVENTUR.FILIALE=") + branch());
        if (!m_run.mainGroup.isEmpty())
            q.add(QStringLiteral(" and MART.OBERGRUPPE=") + text(m_run.mainGroup));
        if (!m_run.group.isEmpty())
            q.add(QStringLiteral(" and MART.GRUPPE=") + text(m_run.group));
        // PROTNR last: of two bookings of one piece the later one wins.
        q.add(QStringLiteral(" ORDER BY INVENTUR.ARTNR,INVENTUR.LFDNR,INVENTUR.PROTNR"));
        q.setUnidirectional(true);
        OpenQuery(q);

        QList<StockBooking> bookings;
        const auto column = [&q](const char *name) { return q.field(QString::fromLatin1(name)); };
        for (; !q.eof(); q.next()) {
            StockBooking b;
            b.protnr = column("PROTNR").value().toLongLong();
            b.artnr = column("ARTNR").value();
            b.date = column("BUCHDATUM").value();
            b.user = column("BUCHUSER").value();
            b.inventarnr = column("INVENTARNR").asString();
            b.batch = column("CHARGENNR").asString();
            b.mark = column("INVENTURKENNZEICHEN").asInteger();
            b.rental = column("MENGE_MIETE").asFloat();
            b.rentalBlocked = column("MENGE_MIETE_BESTANDNICHTDISP").asFloat();
            b.sale = column("MENGE_VERKAUF").asFloat();
            b.joined = literalKeepsKey(b.artnrText(), b.artnr.isNull());
            if (b.joined) {
                b.article.kind = column("ARTIKELART").asInteger();
                b.article.batchObligation = column("CHARGENZWANG").asInteger();
                b.article.singlePiece.singleArticle = column("EINZELARTIKEL").asInteger();
                b.article.singlePiece.rentalAvailable = column("BESTANDSOLL").asFloat();
                b.article.singlePiece.rentalBlocked = column("BESTANDNICHTDISP").asFloat();
                b.outOnRental = column("AUSGEGEBEN").asFloat();
            }
            bookings.append(b);
        }
        ResetQuery(q);
        q.setUnidirectional(false);
        return bookings;
    }

    // The article of a booking whose key the join cannot match, by its literal.
    BookedArticle readArticle(const StockBooking &b)
    {
        ResetQuery(m_read);
        m_read.add(QStringLiteral("select * FROM ~MART WHERE ARTNR=") + artnr(b));
        OpenQuery(m_read);
        BookedArticle article;
        article.kind = m_read.field(QStringLiteral("ARTIKELART")).asInteger();
        article.batchObligation = m_read.field(QStringLiteral("CHARGENZWANG")).asInteger();
        article.singlePiece = SinglePieceArticle::fromQuery(m_read);
        ResetQuery(m_read);
        return article;
    }

    double readOutOnRental(const StockBooking &b)
    {
        QStringList lines{QStringLiteral("SELECT sum( AKTAUSGMENGE) - sum( BISHRUECKMENGE ) as ANZAHL from ~MAUFPO WHERE ARTNR = ")
                          + artnr(b) + QStringLiteral("AND STATUSNR = 1 ") + QStringLiteral("AND KENNZMIETEVERKAUF = 1 ")};
        if (branchChosen())
            lines << QStringLiteral("AND FILIALE = ") + branch();
        OpenSql(m_read, lines);
        const double out = m_read.field(QStringLiteral("ANZAHL")).asFloat();
        ResetQuery(m_read);
        return out;
    }

    bool batchExists(const StockBooking &b)
    {
        // "count(*)" without blanks: MariaDB takes "count (" for a function of its own.
        OpenSql(m_read, {QStringLiteral("select count(*) as ANZAHL from ~MARTCHARGEN"),
                         QStringLiteral(" where ARTNR=") + artnr(b), QStringLiteral(" and CHARGENNR=") + text(b.batch)});
        const bool exists = m_read.field(QStringLiteral("ANZAHL")).asInteger() > 0;
        ResetQuery(m_read);
        return exists;
    }

    // Date, user and mark "IV" on the pieces the condition selects.
    void stampPieces(const StockBooking &b, const QString &condition)
    {
        exec({QStringLiteral("update ~MARTEINZ set INVENTURDAT=") + m_f.SqlDateField(field(b.date))
              + QStringLiteral(", INVENTURDURCH=") + m_f.QuoteSqlField(field(b.user)) + QStringLiteral(", KENNZEICHEN=")
              + text(kInventoryMark) + condition});
    }
    void stampPiece(const StockBooking &b) { stampPieces(b, QStringLiteral(" where INVENTARNR=") + text(b.inventarnr)); }

    void markBooked(const StockBooking &b)
    {
        exec({QStringLiteral("update ~INVENTUR set BUCHART=2 where PROTNR=") + m_f.SqlInt(b.protnr)});
    }

    // Returns whether the booking was marked as booked.
    bool takeOver(const StockBooking &b)
    {
        const BookedArticle article = b.joined ? b.article : readArticle(b);
        if (b.mark > 0)
            exec({QStringLiteral("update ~MART set INVENTURKENNZEICHEN=") + m_f.SqlInt(b.mark)
                  + QStringLiteral(" where ARTNR=") + artnr(b)});
        bool booked = false;
        if (article.kind == 1) {
            takeOverRental(b, article);
            booked = true;
        }
        // Rental articles get the sale part too; a missing article (kind 0) only that.
        if (article.kind <= 2) {
            takeOverSale(b, article);
            booked = true;
        }
        return booked;
    }

    void takeOverRental(const StockBooking &b, const BookedArticle &article)
    {
        if (IsSinglePieceBooking(m_db, m_run.customerVariant, b.artnrText(), article.singlePiece)) {
            stampPiece(b);
        } else {
            const double counted = b.rental;
            const double out = b.joined ? b.outOnRental : readOutOnRental(b);
            const QString stock = QStringLiteral(" BESTANDSOLL=") + m_f.SqlFloat(counted) + QLatin1Char(',')
                                  + QStringLiteral(" BESTANDAKT=") + m_f.SqlFloat(counted - out) + QLatin1Char(',')
                                  + QStringLiteral(" BESTANDNICHTDISP=") + m_f.SqlFloat(b.rentalBlocked);
            if (branchChosen()) {
                exec({QStringLiteral("update ~MARTFILBESTAND set") + stock + QStringLiteral(" where ARTNR=") + artnr(b)
                      + QStringLiteral(" and FILIALE=") + branch()});
                // The article's stock is the sum over all branches.
                exec({QStringLiteral("update ~MART set BESTANDSOLL=(select sum(BESTANDSOLL) from ~martfilbestand where martfilbestand.ARTNR=mart.ARTNR)"),
                      QStringLiteral(" where ARTNR=") + artnr(b)});
                exec({QStringLiteral("update ~MART set BESTANDAKT=(select sum(BESTANDAKT) from ~martfilbestand where martfilbestand.ARTNR=mart.ARTNR)"),
                      QStringLiteral(" where ARTNR=") + artnr(b)});
                stampPieces(b, QStringLiteral(" where ARTNR=") + m_f.QuoteSqlField(field(b.artnr))
                                   + QStringLiteral(" and FILIALE=") + branch());
            } else {
                exec({QStringLiteral("update ~MART set") + stock + QStringLiteral(" where ARTNR=") + artnr(b)});
                stampPiece(b);
            }
        }
        markBooked(b);
    }

    void takeOverSale(const StockBooking &b, const BookedArticle &article)
    {
        if (article.singlePiece.singleArticle != 0) {
            stampPiece(b);
        } else {
            const double counted = b.sale;
            if (article.batchObligation == 1 && !b.batch.isEmpty())
                bookBatch(b, counted);
            if (branchChosen())
                exec({QStringLiteral("update ~MARTFILBESTAND set BESTANDAKTVERK=") + m_f.SqlFloat(counted)
                      + QStringLiteral(" where ARTNR=") + artnr(b) + QStringLiteral(" and FILIALE=") + branch()});
            else if (article.batchObligation == 0)
                exec({QStringLiteral("update ~MART set BESTANDAKTVERK=") + m_f.SqlFloat(counted)
                      + QStringLiteral(" where ARTNR=") + artnr(b)});
        }
        markBooked(b);
    }

    void bookBatch(const StockBooking &b, double counted)
    {
        const QString remark = text(QStringLiteral("Inventur ") + m_f.SqlDate(m_today));
        if (batchExists(b)) {
            exec({QStringLiteral("update ~MARTCHARGEN set AKTBESTAND=") + m_f.SqlFloat(counted) + QLatin1Char(',')
                  + QStringLiteral(" BEMERKUNG=") + remark + QStringLiteral(" where ARTNR=") + artnr(b)
                  + QStringLiteral(" and CHARGENNR=") + text(b.batch)});
        } else {
            exec({QStringLiteral("insert into ~MARTCHARGEN (ARTNR,CHARGENNR,ZUGANGSMENGE,AKTBESTAND,BEMERKUNG,ID_STRING,ERFDAT,ERFUSER) values ("),
                  artnr(b) + QLatin1Char(','), text(b.batch) + QLatin1Char(','), m_f.SqlFloat(counted) + QLatin1Char(','),
                  m_f.SqlFloat(counted) + QLatin1Char(','), remark + QLatin1Char(','),
                  text(MakeUniqueIdString(m_run.userShortName, m_run.moment(),
                                          QRandomGenerator::global()->bounded(1000000000u)))
                      + QLatin1Char(','), m_f.SqlDate(m_today) + QLatin1Char(','),
                  text(m_run.userShortName) + QLatin1Char(')')});
        }
        // The sale stock of a batch article is the sum of its batches, a new
        // batch included.
        exec({QStringLiteral("update ~MART set BESTANDAKTVERK= (select sum( AKTBESTAND ) from ~MARTCHARGEN where MARTCHARGEN.ARTNR=MART.ARTNR) where ARTNR=")
              + artnr(b)});
    }

    Database &m_db;
    const SqlFormat &m_f;
    const TakeOverRun &m_run;
    QDate m_today;
    Query m_exec;
    Query m_read;
};

// A current booking as the value-table take-over reads it.
struct ValueBooking
{
    qint64 protnr = 0;
    QString artnr;
    QString branch;
    double rental = 0;
    double sale = 0;
};

class ValueTableTakeOver
{
public:
    ValueTableTakeOver(Database &db, Prompter &prompter, Working &working, const TakeOverRun &run)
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

    int run()
    {
        if (m_run.insertMissingArticles)
            insertMissingArticles();
        const int counter = writeActualValues();
        completeValueRows();
        m_working.inform(m_prompter, QStringLiteral("Es wurden ") + QString::number(counter)
                               + QStringLiteral(" Werte in die Ist-Felder der Inventurwert-Tabelle eingetragen."));
        return counter;
    }

private:
    static QString tab() { return QStringLiteral("\t"); }
    QString cutOff() const { return m_f.SqlDate(m_run.cutOffDate); }
    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }

    QStringList columnList() const
    {
        return {QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M, BESTAND_SOLL_V, BESTAND_IST_V,"),
                QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, LAGERORT,"),
                QStringLiteral("DEKPREIS, DEKPREIS_IST, DATUM, ZEIT )")};
    }

    // Every article of kind 1 or 2 created by the cut-off date that has no
    // value row of this inventory gets a company row (and, in multi-store
    // mode, one per active branch) with its current stock as actual value.
    void insertMissingArticles()
    {
        QStringList company = columnList();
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
        ExecSql(m_exec, company);
        m_working.inform(m_prompter, QString::number(m_exec.rowsAffected())
                               + QStringLiteral(" Artikel neu in die Inventurwert-Tabelle eingetragen!"));
        if (!m_run.multiStore)
            return;
        OpenSql(m_read, {QStringLiteral("select FILIALE from ~FILIALEN where STATUSNR <> 1 order by FILIALE")});
        QStringList branches;
        for (; !m_read.eof(); m_read.next())
            branches << m_read.field(QStringLiteral("FILIALE")).asString();
        ResetQuery(m_read);
        for (const QString &branchName : branches) {
            const QString branch = text(branchName);
            QStringList lines = columnList();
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

    QList<ValueBooking> readBookings()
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

    int setActual(const char *column, double value, const ValueBooking &b)
    {
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set ") + QLatin1String(column) + QLatin1Char('=')
                         + m_f.SqlFloat(value) + QStringLiteral(" where ARTNR=") + text(b.artnr)
                         + QStringLiteral(" and FILIALE=") + text(b.branch) + QStringLiteral(" and INVENTURNAME=") + m_name});
        return m_exec.rowsAffected();
    }

    // Each booking overwrites the actual values of its article and branch;
    // it is marked as booked when a value row took them.
    int writeActualValues()
    {
        return takeOverByArticles(
            m_db, m_run, readBookings(), [](const ValueBooking &b) { return b.artnr; },
            [this](const ValueBooking &b) {
                int n = 0;
                if (b.rental >= 0)
                    n += setActual("BESTAND_IST_M", b.rental, b);
                if (b.sale >= 0)
                    n += setActual("BESTAND_IST_V", b.sale, b);
                if (n > 0)
                    ExecSql(m_exec, {QStringLiteral("update ~INVENTUR set BUCHART=2 where PROTNR=") + m_f.SqlInt(b.protnr)});
                return n > 0;
            });
    }

    // Actual purchase prices, no nulls in the stock columns, and the company
    // rows as the sums of the branch rows: all or nothing.
    void completeValueRows()
    {
        Transaction transaction(m_db);
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set DEKPREIS_IST = (select DEKPREIS from ~MART MART where MART.ARTNR=INVENTURWERT.ARTNR)")});
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_SOLL_M = 0 where BESTAND_SOLL_M is null")});
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_IST_M  = 0 where BESTAND_IST_M is null")});
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_SOLL_V = 0 where BESTAND_SOLL_V is null")});
        ExecSql(m_exec, {QStringLiteral("update ~INVENTURWERT set BESTAND_IST_V  = 0 where BESTAND_IST_V is null")});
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

    Database &m_db;
    Prompter &m_prompter;
    Working &m_working;
    const SqlFormat &m_f;
    const TakeOverRun &m_run;
    QString m_name;
    QString m_today;
    QString m_time;
    Query m_exec;
    Query m_read;
};

} // namespace

std::optional<int> TakeOverCountedStock(Database &db, Prompter &prompter, const TakeOverRun &run)
{
    if (!prompter.confirm(kTakeOverQuestion))
        return std::nullopt;
    const Working working(run);
    return StockTakeOver(db, run).run();
}

std::optional<int> TakeOverIntoValueTable(Database &db, Prompter &prompter, const TakeOverRun &run)
{
    if (!prompter.confirm(kValueTableQuestion))
        return std::nullopt;
    Working working(run);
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
