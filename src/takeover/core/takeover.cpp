#include "takeover.h"

#include "common/prompter.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/codes.h"
#include "literalkeys.h"
#include "inventory/core/singlepiece.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>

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

// How a transaction makes sure its bookings are still current: by
// checking them when it marks them at its end, or by claiming them first.
// A check that fails rolls the transaction back, and it runs again
// claiming first.
enum class ChunkWay { CheckWhenMarking, ClaimFirst };

// Splits the bookings, in their order, into transactions of whole articles
// and hands the bookings of each to takeOverChunk, which returns how many
// of them it counts as taken over, or nullopt when the transaction must be
// rolled back and run again claiming first. An error rolls back the
// articles of its transaction, never a part of one, and what was committed
// before stays.
template<typename Booking, typename ArticleOf, typename TakeOverChunk>
int takeOverByArticles(Database &db, const TakeOverRun &run, const QList<Booking> &bookings, ArticleOf articleOf,
                       TakeOverChunk takeOverChunk, const std::function<void()> &committed = {})
{
    int counted = 0;
    qsizetype next = 0;
    while (next < bookings.size()) {
        const qsizetype first = next;
        for (int articles = 0; articles < qMax(1, run.articlesPerTransaction) && next < bookings.size(); ++articles) {
            const QString article = articleOf(bookings.at(next));
            do
                ++next;
            while (next < bookings.size() && articleOf(bookings.at(next)) == article);
        }
        const std::span<const Booking> chunk(bookings.constData() + first, next - first);
        const auto runChunk = [&](ChunkWay way) {
            std::optional<int> countedHere;
            // A lock conflict with a capturing workstation ends the transaction;
            // it is taken over again, claiming what is still current then.
            RetryOnLockConflict(db, [&] {
                Transaction transaction(db);
                countedHere = takeOverChunk(chunk, way);
                if (countedHere) {
                    transaction.commit();
                    if (committed)
                        committed();
                }
            });
            return countedHere;
        };
        // Rolling back inside an outer transaction would undo more than this one.
        std::optional<int> countedHere = runChunk(db.inTransaction() ? ChunkWay::ClaimFirst : ChunkWay::CheckWhenMarking);
        if (!countedHere)
            countedHere = runChunk(ChunkWay::ClaimFirst);
        counted += countedHere.value_or(0);
    }
    return counted;
}

// Takes over each booking of a chunk by its own statements; returns how
// many takeOverOne counted.
template<typename Booking, typename TakeOverOne>
int takeOverOneByOne(const TakeOverRun &run, std::span<const Booking> bookings, TakeOverOne takeOverOne)
{
    int counted = 0;
    for (const Booking &b : bookings) {
        if (run.progress)
            run.progress();
        if (takeOverOne(b))
            ++counted;
    }
    return counted;
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// An article number as the databases may compare it: without case,
// accents and blanks at the end. Keys alike in this form are kept in one
// transaction, and such a transaction is taken over booking by booking.
QString comparableKey(const QString &key)
{
    if (isAscii(key)) {
        QString plain = key.toUpper();
        while (!plain.isEmpty() && isBlankOrControl(plain.back()))
            plain.chop(1);
        return plain;
    }
    QString plain;
    for (const QChar c : key.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining
            && c.category() != QChar::Mark_Enclosing)
            plain += c;
    }
    plain = plain.toCaseFolded();
    while (!plain.isEmpty() && isBlankOrControl(plain.back()))
        plain.chop(1);
    return plain;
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
    int lfdnr = 0;    // LFDNR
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
    QString literal;    // the article number as the statements give it
    QString comparable; // comparableKey of the article number

    QString artnrText() const { return artnr.toString(); }
    // Booked without an inventory number: its piece is found by article
    // and running number (none for an article without piece rows).
    bool byArticle() const { return inventarnr.trimmed().isEmpty(); }
};

// Index ranges [from, to) of a key list small enough for one statement:
// Firebird takes at most 1500 items in a list and 64 KB of statement text
// (up to three bytes a character). costOf(i) is the statement text item i
// needs.
template<typename CostOf>
QList<std::pair<qsizetype, qsizetype>> statementSlices(qsizetype count, qsizetype maxItems, qsizetype maxText,
                                                       CostOf costOf)
{
    QList<std::pair<qsizetype, qsizetype>> result;
    qsizetype from = 0;
    qsizetype text = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype cost = costOf(i);
        if (i > from && (i - from >= maxItems || text + cost > maxText)) {
            result.append({from, i});
            from = i;
            text = 0;
        }
        text += cost;
    }
    if (from < count)
        result.append({from, count});
    return result;
}

// The keys of one " in (...)" condition. A key given again right after
// itself is kept once; a key given again later stays twice, which the
// condition does not mind, and spares a lookup per booking.
class KeyList
{
public:
    void add(const QString &key)
    {
        if (m_keys.isEmpty() || m_keys.last() != key)
            m_keys << key;
    }
    const QStringList &keys() const { return m_keys; }
    QList<std::pair<qsizetype, qsizetype>> slices(qsizetype maxItems) const
    {
        return statementSlices(m_keys.size(), maxItems, 20000, [this](qsizetype i) { return m_keys.at(i).size() + 2; });
    }

private:
    QStringList m_keys;
};

// The values one transaction leaves in a group of columns, by key literal:
// a later booking's values replace an earlier one's, as its statements
// would.
class ValuesByKey
{
public:
    void set(const QString &key, const QStringList &values)
    {
        // The bookings come by article: mostly the key of the one before.
        if (!m_keys.isEmpty() && m_keys.last() == key) {
            m_values.last() = values;
            return;
        }
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_values[*found] = values;
            return;
        }
        m_index.insert(key, m_keys.size());
        m_keys << key;
        m_values << values;
    }
    const QStringList &keys() const { return m_keys; }
    const QStringList &values(qsizetype i) const { return m_values.at(i); }

    QList<std::pair<qsizetype, qsizetype>> slices() const
    {
        // A case tries its branches one by one for every row: fewer per statement.
        return statementSlices(m_keys.size(), 100, 8000, [this](qsizetype i) {
            qsizetype cost = m_keys.at(i).size() + 2;
            for (const QString &value : m_values.at(i))
                cost += m_keys.at(i).size() + value.size() + 12;
            return cost;
        });
    }

private:
    QStringList m_keys;
    QList<QStringList> m_values;
    QHash<QString, qsizetype> m_index;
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

    int run();

    // What the committed work changed.
    int articlesChanged() const { return int(m_articles.size()); }
    int piecesChanged() const { return m_pieces; }

private:
    // Where the writes of a booking go: into the database at once, each by
    // its own statement, or gathered for the whole transaction.
    class Writes
    {
    public:
        virtual ~Writes() = default;
        virtual void setMark(const StockBooking &b) = 0;
        // The rental stock of the article, or of its branch row and the
        // article's sums over all branches.
        virtual void setRentalStock(const StockBooking &b, double out) = 0;
        // The sale stock of the article's branch row, or of the article;
        // sumOverBranches: then the article's as the sum of its branch rows.
        virtual void setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches) = 0;
        // The batch row of the booking (its count, or a new row), then the
        // article's sale stock as the sum of its batches.
        virtual void bookBatch(const StockBooking &b) = 0;
        virtual void stampPiece(const StockBooking &b) = 0;
        virtual void stampBranchPieces(const StockBooking &b) = 0;
        virtual void markBooked(const StockBooking &b) = 0;
    };

    class Immediately;
    class Gathered;

    // Takes over the bookings of a transaction with gathered writes. The
    // bookings are held as claimed (BeingTakenOver) or, unclaimed, as
    // Current: then nullopt when one of them is no longer current.
    std::optional<int> takeOverGathered(std::span<const StockBooking> chunk, int heldAs);
    // Takes over each booking of a chunk by takeOver; the numbers of those
    // that stay current (articles of kind 3 or 4) go into keptCurrent.
    int takeOverKeeping(std::span<const StockBooking> chunk, Writes &writes, QList<qint64> &keptCurrent);

    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }
    static QString artnr(const StockBooking &b) { return b.literal; }
    QString branch() const { return m_f.QuoteSqlString(m_run.branch); }
    bool branchChosen() const { return !m_run.branch.isEmpty(); }
    Field field(const QVariant &value) const { return Field(value, m_db.regional()); }
    QString stampDate(const StockBooking &b) const { return m_f.SqlDateField(field(b.date)); }
    QString stampUser(const StockBooking &b) const { return m_f.QuoteSqlField(field(b.user)); }
    QString branchPiecesArtnr(const StockBooking &b) const { return m_f.QuoteSqlField(field(b.artnr)); }

    void exec(const QStringList &lines) { ExecSql(m_exec, lines); }
    // A statement that stamps pieces: its rows count as changed pieces.
    void execStamp(const QStringList &lines)
    {
        ExecSql(m_exec, lines);
        m_chunkPieces += m_exec.rowsAffected();
    }
    void articleChanged(const StockBooking &b, const BookedArticle &article)
    {
        // A missing article changes no row.
        if (article.kind > 0)
            m_chunkArticles.insert(b.comparable);
    }
    void beginChunk()
    {
        m_chunkArticles.clear();
        m_chunkPieces = 0;
    }
    void commitChunk()
    {
        m_articles.unite(m_chunkArticles);
        m_pieces += m_chunkPieces;
        beginChunk();
    }
    // The piece of a booking without inventory number, as a condition.
    QString pieceOfArticle(const StockBooking &b) const
    {
        return QStringLiteral("ARTNR=") + artnr(b) + QStringLiteral(" and LFDNR=") + m_f.SqlInt(b.lfdnr);
    }

    // The booking numbers as "1,2,3" lists short enough for one statement.
    QStringList protnrTexts(std::span<const qint64> numbers) const
    {
        const qsizetype perList = m_db.dialect().indexedInListItems(); // Firebird takes at most 1500
        QStringList texts;
        for (qsizetype from = 0; from < qsizetype(numbers.size()); from += perList) {
            QStringList list;
            for (const qint64 protnr : numbers.subspan(from, qMin<qsizetype>(perList, numbers.size() - from)))
                list << m_f.SqlInt(protnr);
            texts << list.join(QLatin1Char(','));
        }
        return texts;
    }

    static QList<qint64> protnrsOf(std::span<const StockBooking> bookings)
    {
        QList<qint64> numbers;
        numbers.reserve(bookings.size());
        for (const StockBooking &b : bookings)
            numbers << b.protnr;
        return numbers;
    }

    // Sets the kind of the bookings that still have kind `from`; returns
    // how many had it.
    qsizetype setKind(std::span<const qint64> protnrs, int from, int to)
    {
        qsizetype matched = 0;
        for (const QString &numbers : protnrTexts(protnrs)) {
            exec({QStringLiteral("update ~INVENTUR set BUCHART=") + m_f.SqlInt(to) + QStringLiteral(" where BUCHART=")
                  + m_f.SqlInt(from) + QStringLiteral(" and PROTNR in (") + numbers + QLatin1Char(')')});
            matched += m_exec.rowsAffected();
        }
        return matched;
    }

    // Since the bookings were read, another workstation may have replaced
    // (cancelled) one or taken it over. Claiming them first thing in the
    // transaction settles that: the update waits for and sees the latest
    // state of each row, and only what this transaction claimed is taken
    // over; the rest is left as the other workstation left it.
    QList<StockBooking> claimStillCurrent(std::span<const StockBooking> read)
    {
        const QList<qint64> protnrs = protnrsOf(read);
        if (setKind(protnrs, BookingKind::Current, BookingKind::BeingTakenOver) == protnrs.size())
            return QList<StockBooking>(read.begin(), read.end()); // all of them, as nearly always
        QSet<qint64> stillCurrent;
        for (const QString &numbers : protnrTexts(protnrs)) {
            OpenSql(m_read, {QStringLiteral("select PROTNR from ~INVENTUR where BUCHART=")
                             + m_f.SqlInt(BookingKind::BeingTakenOver) + QStringLiteral(" and PROTNR in (") + numbers
                             + QLatin1Char(')')});
            for (; !m_read.eof(); m_read.next())
                stillCurrent.insert(m_read.field(QStringLiteral("PROTNR")).value().toLongLong());
            ResetQuery(m_read);
        }
        QList<StockBooking> current;
        for (const StockBooking &b : read)
            if (stillCurrent.contains(b.protnr))
                current << b;
        return current;
    }

    // Where the joined article's columns are in the bookings' result.
    struct ArticleColumns
    {
        int kind, batchObligation, singleArticle, rentalAvailable, rentalBlocked, outOnRental;
    };
    static void readJoinedArticle(const Query &q, const ArticleColumns &columns, StockBooking &b)
    {
        b.article.kind = q.field(columns.kind).asInteger();
        b.article.batchObligation = q.field(columns.batchObligation).asInteger();
        b.article.singlePiece.singleArticle = q.field(columns.singleArticle).asInteger();
        b.article.singlePiece.rentalAvailable = q.field(columns.rentalAvailable).asFloat();
        b.article.singlePiece.rentalBlocked = q.field(columns.rentalBlocked).asFloat();
        b.outOnRental = q.field(columns.outOnRental).asFloat();
    }

    // The bookings in the order of the take-over. The normal way reads each
    // with its article and its quantity out on rental: one statement
    // instead of two per booking. Statement by statement reads the bookings
    // alone, and each article by the literal later.
    QList<StockBooking> readBookings()
    {
        const bool withArticles = !m_run.statementByStatement;
        const bool groupChosen = !m_run.mainGroup.isEmpty() || !m_run.group.isEmpty();
        Query &q = m_read;
        ResetQuery(q);
        if (withArticles) {
            q.add(QStringLiteral("select INVENTUR.PROTNR, INVENTUR.ARTNR, INVENTUR.INVENTARNR, INVENTUR.LFDNR, INVENTUR.BUCHDATUM,"
                                 " INVENTUR.BUCHUSER, INVENTUR.MENGE_MIETE, INVENTUR.MENGE_MIETE_BESTANDNICHTDISP,"
                                 " INVENTUR.MENGE_VERKAUF, INVENTUR.INVENTURKENNZEICHEN, INVENTUR.CHARGENNR,"));
            q.add(QStringLiteral("MART.ARTIKELART, MART.EINZELARTIKEL, MART.CHARGENZWANG,"
                                 " MART.BESTANDSOLL, MART.BESTANDNICHTDISP,"));
            // Only the stock of a rental article that is no individual
            // article takes the quantity out on rental (IsSinglePieceBooking
            // is true for every individual article).
            q.add(QStringLiteral("case when MART.ARTIKELART = 1 and coalesce(MART.EINZELARTIKEL, 0) <> 1 then"
                                 " (select sum(AKTAUSGMENGE) - sum(BISHRUECKMENGE) from ~MAUFPO MAUFPO"
                                 " where MAUFPO.ARTNR=INVENTUR.ARTNR and MAUFPO.STATUSNR = 1 and MAUFPO.KENNZMIETEVERKAUF = 1")
                  + (branchChosen() ? QStringLiteral(" and MAUFPO.FILIALE = ") + branch() : QString())
                  + QStringLiteral(") end as AUSGEGEBEN"));
            q.add(QStringLiteral("from ~INVENTUR INVENTUR"));
        } else {
            q.add(QStringLiteral("select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V from ~INVENTUR INVENTUR"));
        }
        if (withArticles || groupChosen)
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

        // Columns by position, resolved once; the bookings come sorted by
        // article, so an article's key texts are made once, not per booking.
        const auto index = [&q](const char *name) { return q.fieldIndex(QString::fromLatin1(name)); };
        const int protnr = index("PROTNR"), artnr = index("ARTNR"), date = index("BUCHDATUM"), user = index("BUCHUSER"),
                  inventarnr = index("INVENTARNR"), lfdnr = index("LFDNR"), batch = index("CHARGENNR"), mark = index("INVENTURKENNZEICHEN"),
                  rental = index("MENGE_MIETE"), rentalBlocked = index("MENGE_MIETE_BESTANDNICHTDISP"),
                  sale = index("MENGE_VERKAUF");
        std::optional<ArticleColumns> articleColumns;
        if (withArticles)
            articleColumns = ArticleColumns{index("ARTIKELART"), index("CHARGENZWANG"), index("EINZELARTIKEL"),
                                            index("BESTANDSOLL"), index("BESTANDNICHTDISP"), index("AUSGEGEBEN")};
        QList<StockBooking> bookings;
        for (; !q.eof(); q.next()) {
            StockBooking b;
            b.protnr = q.value(protnr).toLongLong();
            b.artnr = q.value(artnr);
            b.date = q.value(date);
            b.user = q.value(user);
            // Texts and numbers as they come: nothing to format here.
            b.inventarnr = q.value(inventarnr).toString();
            b.lfdnr = q.value(lfdnr).toInt();
            b.batch = q.value(batch).toString();
            b.mark = q.value(mark).toInt();
            b.rental = q.value(rental).toDouble();
            b.rentalBlocked = q.value(rentalBlocked).toDouble();
            b.sale = q.value(sale).toDouble();
            // The article's columns are the same in each of its rows. An
            // empty number and a missing one compare equal as values but not
            // as keys.
            if (!bookings.isEmpty() && bookings.last().artnr == b.artnr
                && bookings.last().artnr.isNull() == b.artnr.isNull()) {
                const StockBooking &previous = bookings.last();
                b.literal = previous.literal;
                b.comparable = previous.comparable;
                b.joined = previous.joined;
                b.article = previous.article;
                b.outOnRental = previous.outOnRental;
            } else {
                b.literal = m_f.QuoteSqlString(b.artnrText());
                b.comparable = comparableKey(b.artnrText());
                b.joined = withArticles && literalKeepsKey(b.artnrText(), b.artnr.isNull());
                if (b.joined)
                    readJoinedArticle(q, *articleColumns, b);
            }
            bookings.append(std::move(b));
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

    // Whether the bookings of a transaction may be gathered into one
    // statement per column group. Not when a statement's outcome could
    // depend on the order: the customer variant reads each booking's
    // pieces, a key is looked up by its literal, or two keys may be the
    // same article for the database (case, accents).
    bool mayGather(std::span<const StockBooking> chunk) const
    {
        if (m_run.customerVariant)
            return false;
        QHash<QString, QString> keys;
        QHash<QString, QString> batches;
        const StockBooking *previous = nullptr;
        for (const StockBooking &b : chunk) {
            if (!b.joined)
                return false;
            // The bookings of one article follow each other: its key is checked once.
            if (!previous || previous->literal != b.literal) {
                const QString key = b.artnrText();
                if (!isAscii(key))
                    return false;
                const auto found = keys.constFind(b.comparable);
                if (found != keys.cend() && *found != key)
                    return false;
                keys.insert(b.comparable, key);
            }
            previous = &b;
            // Batch numbers alike for the database are one batch for it;
            // a booking without batch number books no batch.
            if (b.batch.isEmpty())
                continue;
            const QString batch = text(b.batch);
            if (!isAscii(batch))
                return false;
            const QString comparableBatch = b.comparable + QLatin1Char('\n') + comparableKey(batch);
            const auto sameBatch = batches.constFind(comparableBatch);
            if (sameBatch != batches.cend() && *sameBatch != batch)
                return false;
            batches.insert(comparableBatch, batch);
        }
        return true;
    }

    // Returns whether the booking was marked as booked.
    bool takeOver(const StockBooking &b, Writes &writes)
    {
        const BookedArticle article = b.joined ? b.article : readArticle(b);
        m_pieceStamped = false;
        if (b.mark > 0) {
            writes.setMark(b);
            articleChanged(b, article);
        }
        bool booked = false;
        if (article.kind == 1) {
            takeOverRental(b, article, writes);
            booked = true;
        }
        // Rental articles get the sale part too; a missing article (kind 0) only that.
        if (article.kind <= 2) {
            takeOverSale(b, article, writes);
            booked = true;
        }
        return booked;
    }

    void takeOverRental(const StockBooking &b, const BookedArticle &article, Writes &writes)
    {
        if (IsSinglePieceBooking(m_db, m_run.customerVariant, b.artnrText(), article.singlePiece)) {
            stampPieceOnce(b, writes);
        } else {
            writes.setRentalStock(b, b.joined ? b.outOnRental : readOutOnRental(b));
            articleChanged(b, article);
            if (branchChosen())
                writes.stampBranchPieces(b);
            else
                stampPieceOnce(b, writes);
        }
        writes.markBooked(b);
    }

    void takeOverSale(const StockBooking &b, const BookedArticle &article, Writes &writes)
    {
        if (article.singlePiece.singleArticle != 0) {
            stampPieceOnce(b, writes);
        } else {
            // The sale stock of a batch article is the sum of its batches, a
            // new batch included.
            if (isBatchBooking(b, article)) {
                writes.bookBatch(b);
                articleChanged(b, article);
            }
            if (branchChosen() || article.batchObligation == 0) {
                // With several stores the article's sale stock is the sum of
                // its branch rows, as its rental stock; a batch article's
                // is the sum of its batches.
                writes.setSaleStock(b, branchChosen(), branchChosen() && article.batchObligation == 0);
                articleChanged(b, article);
            }
        }
        writes.markBooked(b);
    }

    // The rental and the sale part of one booking stamp the same piece:
    // once is enough, and the summary counts it once.
    void stampPieceOnce(const StockBooking &b, Writes &writes)
    {
        if (!m_pieceStamped)
            writes.stampPiece(b);
        m_pieceStamped = true;
    }
    static bool isBatchBooking(const StockBooking &b, const BookedArticle &article)
    {
        return article.batchObligation == 1 && !b.batch.isEmpty();
    }
    QString batchCondition(const StockBooking &b) const
    {
        return QStringLiteral("ARTNR=") + artnr(b) + QStringLiteral(" and CHARGENNR=") + text(b.batch);
    }
    QString batchRemark() const { return text(QStringLiteral("Inventur ") + m_f.SqlDate(m_today)); }

    void insertBatch(const StockBooking &b)
    {
        const QString counted = m_f.SqlFloat(b.sale);
        exec({QStringLiteral("insert into ~MARTCHARGEN (ARTNR,CHARGENNR,ZUGANGSMENGE,AKTBESTAND,BEMERKUNG,ID_STRING,ERFDAT,ERFUSER) values ("),
              artnr(b) + QLatin1Char(','), text(b.batch) + QLatin1Char(','), counted + QLatin1Char(','),
              counted + QLatin1Char(','), batchRemark() + QLatin1Char(','),
              text(MakeUniqueIdString(m_run.userShortName, m_run.moment(), QRandomGenerator::global()->bounded(1000000000u)))
                  + QLatin1Char(','),
              m_f.SqlDate(m_today) + QLatin1Char(','), text(m_run.userShortName) + QLatin1Char(')')});
    }

    QStringList rentalStock(const StockBooking &b, double out) const
    {
        return {m_f.SqlFloat(b.rental), m_f.SqlFloat(b.rental - out), m_f.SqlFloat(b.rentalBlocked)};
    }
    static QStringList rentalColumns()
    {
        return {QStringLiteral("BESTANDSOLL"), QStringLiteral("BESTANDAKT"), QStringLiteral("BESTANDNICHTDISP")};
    }
    QString branchCondition() const { return QStringLiteral(" and FILIALE=") + branch(); }
    QString stampSet(const QString &date, const QString &user) const
    {
        return QStringLiteral("update ~MARTEINZ set INVENTURDAT=") + date + QStringLiteral(", INVENTURDURCH=") + user
               + QStringLiteral(", KENNZEICHEN=") + text(kInventoryMark);
    }
    static QString sumOverBranches(const char *column)
    {
        const QString name = QLatin1String(column);
        return name + QStringLiteral("=(select sum(") + name
               + QStringLiteral(") from ~martfilbestand where martfilbestand.ARTNR=mart.ARTNR)");
    }
    // "update ... where ARTNR" for the keys that follow; an article
    // without branch rows keeps its own sale stock.
    static QString saleSumOverBranches()
    {
        return QStringLiteral("update ~MART set ") + sumOverBranches("BESTANDAKTVERK")
               + QStringLiteral(" where exists (select ARTNR from ~martfilbestand where martfilbestand.ARTNR=mart.ARTNR)"
                                " and ARTNR");
    }
    static QString sumOfBatches()
    {
        return QStringLiteral("update ~MART set BESTANDAKTVERK= (select sum( AKTBESTAND ) from ~MARTCHARGEN where MARTCHARGEN.ARTNR=MART.ARTNR) where ARTNR");
    }

    Database &m_db;
    const SqlFormat &m_f;
    const TakeOverRun &m_run;
    QDate m_today;
    Query m_exec;
    Query m_read;
    QSet<QString> m_chunkArticles;
    int m_chunkPieces = 0;
    bool m_pieceStamped = false; // of the booking being taken over
    QSet<QString> m_articles;
    int m_pieces = 0;
};

// Each write by its own statement, as soon as it is due.
class StockTakeOver::Immediately : public StockTakeOver::Writes
{
public:
    explicit Immediately(StockTakeOver &t)
        : m_t(t)
    {
    }

    void setMark(const StockBooking &b) override
    {
        m_t.exec({QStringLiteral("update ~MART set INVENTURKENNZEICHEN=") + m_t.m_f.SqlInt(b.mark)
                  + QStringLiteral(" where ARTNR=") + m_t.artnr(b)});
    }
    void setRentalStock(const StockBooking &b, double out) override
    {
        const QStringList values = m_t.rentalStock(b, out);
        const QStringList columns = rentalColumns();
        QString stock;
        for (int i = 0; i < columns.size(); ++i)
            stock += QStringLiteral(" ") + columns.at(i) + QLatin1Char('=') + values.at(i)
                     + (i + 1 < columns.size() ? QStringLiteral(",") : QString());
        if (!m_t.branchChosen()) {
            m_t.exec({QStringLiteral("update ~MART set") + stock + QStringLiteral(" where ARTNR=") + m_t.artnr(b)});
            return;
        }
        m_t.exec({QStringLiteral("update ~MARTFILBESTAND set") + stock + QStringLiteral(" where ARTNR=") + m_t.artnr(b)
                  + m_t.branchCondition()});
        // The article's stock is the sum over all branches.
        for (const char *column : {"BESTANDSOLL", "BESTANDAKT"})
            m_t.exec({QStringLiteral("update ~MART set ") + sumOverBranches(column),
                      QStringLiteral(" where ARTNR=") + m_t.artnr(b)});
    }
    void setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches) override
    {
        m_t.exec({(ofBranch ? QStringLiteral("update ~MARTFILBESTAND") : QStringLiteral("update ~MART"))
                  + QStringLiteral(" set BESTANDAKTVERK=") + m_t.m_f.SqlFloat(b.sale) + QStringLiteral(" where ARTNR=")
                  + m_t.artnr(b) + (ofBranch ? m_t.branchCondition() : QString())});
        if (sumOverBranches)
            m_t.exec({saleSumOverBranches() + QStringLiteral("=") + m_t.artnr(b)});
    }
    void bookBatch(const StockBooking &b) override
    {
        if (m_t.batchExists(b))
            m_t.exec({QStringLiteral("update ~MARTCHARGEN set AKTBESTAND=") + m_t.m_f.SqlFloat(b.sale) + QLatin1Char(',')
                      + QStringLiteral(" BEMERKUNG=") + m_t.batchRemark() + QStringLiteral(" where ")
                      + m_t.batchCondition(b)});
        else
            m_t.insertBatch(b);
        m_t.exec({sumOfBatches() + QLatin1Char('=') + m_t.artnr(b)});
    }
    void stampPiece(const StockBooking &b) override
    {
        if (b.byArticle()) {
            // Not by the empty number, which the pieces of other articles share.
            if (b.lfdnr > 0)
                m_t.execStamp({m_t.stampSet(m_t.stampDate(b), m_t.stampUser(b)) + QStringLiteral(" where ")
                               + m_t.pieceOfArticle(b)});
            return;
        }
        m_t.execStamp({m_t.stampSet(m_t.stampDate(b), m_t.stampUser(b)) + QStringLiteral(" where INVENTARNR=")
                       + m_t.text(b.inventarnr)});
    }
    void stampBranchPieces(const StockBooking &b) override
    {
        m_t.execStamp({m_t.stampSet(m_t.stampDate(b), m_t.stampUser(b)) + QStringLiteral(" where ARTNR=")
                  + m_t.branchPiecesArtnr(b) + m_t.branchCondition()});
    }
    void markBooked(const StockBooking &b) override
    {
        m_t.exec({QStringLiteral("update ~INVENTUR set BUCHART=2 where PROTNR=") + m_t.m_f.SqlInt(b.protnr)});
    }

private:
    StockTakeOver &m_t;
};

// The writes of a transaction's bookings gathered: each column group of
// the articles by one statement with the values of the last booking, the
// bookings marked booked by one, the piece stamps by one per run of
// bookings with the same date and user (a later stamp of a piece must
// stay the later one).
class StockTakeOver::Gathered : public StockTakeOver::Writes
{
public:
    explicit Gathered(StockTakeOver &t)
        : m_t(t)
    {
    }

    void setMark(const StockBooking &b) override { m_marks.set(m_t.artnr(b), {m_t.m_f.SqlInt(b.mark)}); }
    void setRentalStock(const StockBooking &b, double out) override
    {
        (m_t.branchChosen() ? m_branchRental : m_rental).set(m_t.artnr(b), m_t.rentalStock(b, out));
        if (m_t.branchChosen())
            m_branchSums.add(m_t.artnr(b));
    }
    void setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches) override
    {
        (ofBranch ? m_branchSale : m_sale).set(m_t.artnr(b), {m_t.m_f.SqlFloat(b.sale)});
        if (sumOverBranches)
            m_branchSaleSums.add(m_t.artnr(b));
    }
    // A batch that existed before the transaction or was inserted in it
    // gets the count of its last booking; a new one is inserted at once
    // with the count of its first.
    void bookBatch(const StockBooking &b) override
    {
        const QString batch = m_t.batchCondition(b);
        if (m_existingBatches.contains(batch)) {
            m_batchCounts.set(batch, {m_t.m_f.SqlFloat(b.sale)});
        } else {
            m_t.insertBatch(b);
            m_existingBatches.insert(batch);
        }
        m_batchSums.add(m_t.artnr(b));
    }

    // Which of the batches the transaction's bookings name exist already:
    // the database compares the numbers, by one statement for many.
    void readBatches(std::span<const StockBooking> chunk)
    {
        KeyList batches;
        for (const StockBooking &b : chunk) {
            if (b.article.kind <= 2 && b.article.singlePiece.singleArticle == 0 && isBatchBooking(b, b.article))
                batches.add(m_t.batchCondition(b));
        }
        constexpr qsizetype kPerStatement = 100;
        for (qsizetype from = 0; from < batches.keys().size(); from += kPerStatement) {
            QStringList lines;
            const qsizetype to = qMin(batches.keys().size(), from + kPerStatement);
            for (qsizetype i = from; i < to; ++i)
                lines << (i == from ? QString() : QStringLiteral("union all "))
                             + QStringLiteral("select %1 as PAAR, count(*) as ANZAHL from ~MARTCHARGEN where ").arg(i)
                             + batches.keys().at(i);
            OpenSql(m_t.m_read, lines);
            for (; !m_t.m_read.eof(); m_t.m_read.next()) {
                if (m_t.m_read.field(QStringLiteral("ANZAHL")).asInteger() > 0)
                    m_existingBatches.insert(batches.keys().at(m_t.m_read.field(QStringLiteral("PAAR")).asInteger()));
            }
            ResetQuery(m_t.m_read);
        }
    }
    void stampPiece(const StockBooking &b) override
    {
        // Not by the empty number, which the pieces of other articles share.
        if (b.byArticle()) {
            QStringList &pieces = stampRun(b).piecesOfArticles;
            const QString piece = m_t.pieceOfArticle(b);
            if (b.lfdnr > 0 && (pieces.isEmpty() || pieces.last() != piece))
                pieces << piece;
            return;
        }
        stampRun(b).pieces.add(m_t.text(b.inventarnr));
    }
    void stampBranchPieces(const StockBooking &b) override
    {
        stampRun(b).articles.add(m_t.branchPiecesArtnr(b));
    }
    // A booking with rental and sale part is marked twice in a row.
    void markBooked(const StockBooking &b) override
    {
        if (m_booked.isEmpty() || m_booked.last() != b.protnr)
            m_booked << b.protnr;
    }
    const QList<qint64> &booked() const { return m_booked; }

    void write()
    {
        const QString sale = QStringLiteral("BESTANDAKTVERK");
        const QString martfil = QStringLiteral("MARTFILBESTAND");
        const QString mart = QStringLiteral("MART");
        writeColumns(mart, {QStringLiteral("INVENTURKENNZEICHEN")}, m_marks);
        writeColumns(mart, rentalColumns(), m_rental);
        writeColumns(mart, {sale}, m_sale);
        writeColumns(martfil, rentalColumns(), m_branchRental, m_t.branchCondition());
        writeColumns(martfil, {sale}, m_branchSale, m_t.branchCondition());
        writeForKeys(QStringLiteral("update ~MART set ") + sumOverBranches("BESTANDSOLL") + QStringLiteral(", ")
                         + sumOverBranches("BESTANDAKT") + QStringLiteral(" where ARTNR"),
                     m_branchSums);
        writeForKeys(saleSumOverBranches(), m_branchSaleSums);
        for (const auto &[from, to] : m_batchCounts.slices()) {
            QString counts = QStringLiteral("update ~MARTCHARGEN set AKTBESTAND=case");
            for (qsizetype i = from; i < to; ++i)
                counts += QStringLiteral(" when ") + m_batchCounts.keys().at(i) + QStringLiteral(" then ")
                          + m_batchCounts.values(i).at(0);
            m_t.exec({counts + QStringLiteral(" else AKTBESTAND end,"), QStringLiteral(" BEMERKUNG=") + m_t.batchRemark(),
                      QStringLiteral(" where (") + m_batchCounts.keys().mid(from, to - from).join(QStringLiteral(") or ("))
                          + QLatin1Char(')')});
        }
        writeForKeys(sumOfBatches(), m_batchSums);
        for (const StampRun &run : std::as_const(m_stamps)) {
            const QString set = m_t.stampSet(run.date, run.user);
            writeStamps(set + QStringLiteral(" where INVENTARNR"), run.pieces);
            writeStamps(set + QStringLiteral(" where FILIALE=") + m_t.branch() + QStringLiteral(" and ARTNR"),
                        run.articles);
            for (const QString &piece : run.piecesOfArticles)
                m_t.execStamp({set + QStringLiteral(" where ") + piece});
        }
    }

private:
    struct StampRun
    {
        QVariant rawDate;
        QVariant rawUser;
        QString date;
        QString user;
        KeyList pieces;   // by INVENTARNR
        KeyList articles; // every piece of the article in the branch
        QStringList piecesOfArticles; // by article and running number
    };

    // Bookings with the same date and user as the one before stay in its
    // run without formatting them again.
    StampRun &stampRun(const StockBooking &b)
    {
        if (m_stamps.isEmpty() || m_stamps.last().rawDate != b.date || m_stamps.last().rawUser != b.user)
            m_stamps.append({b.date, b.user, m_t.stampDate(b), m_t.stampUser(b), {}, {}, {}});
        return m_stamps.last();
    }

    // "update ~TABLE set COLUMN=case ARTNR when ... then ... end" for each
    // column; the else keeps the column's type for the engines that derive
    // the type of a case from its branches.
    void writeColumns(const QString &table, const QStringList &columns, const ValuesByKey &values,
                      const QString &condition = QString())
    {
        for (const auto &[from, to] : values.slices()) {
            QStringList lines{QStringLiteral("update ~") + table + QStringLiteral(" set")};
            for (qsizetype c = 0; c < columns.size(); ++c) {
                QString line = (c == 0 ? QString() : QStringLiteral(",")) + columns.at(c) + QStringLiteral("=case ARTNR");
                for (qsizetype i = from; i < to; ++i)
                    line += QStringLiteral(" when ") + values.keys().at(i) + QStringLiteral(" then ") + values.values(i).at(c);
                lines << line + QStringLiteral(" else ") + columns.at(c) + QStringLiteral(" end");
            }
            lines << QStringLiteral(" where ARTNR in (") + values.keys().mid(from, to - from).join(QLatin1Char(','))
                         + QLatin1Char(')') + condition;
            m_t.exec(lines);
        }
    }

    // The statement head followed by " in (...)" with the keys.
    void writeForKeys(const QString &head, const KeyList &keys)
    {
        for (const auto &[from, to] : keys.slices(m_t.m_db.dialect().indexedInListItems()))
            m_t.exec({head + QStringLiteral(" in (") + keys.keys().mid(from, to - from).join(QLatin1Char(','))
                      + QLatin1Char(')')});
    }
    void writeStamps(const QString &head, const KeyList &keys)
    {
        for (const auto &[from, to] : keys.slices(m_t.m_db.dialect().indexedInListItems()))
            m_t.execStamp({head + QStringLiteral(" in (") + keys.keys().mid(from, to - from).join(QLatin1Char(','))
                           + QLatin1Char(')')});
    }

    StockTakeOver &m_t;
    ValuesByKey m_marks;
    ValuesByKey m_rental;
    ValuesByKey m_sale;
    ValuesByKey m_branchRental;
    ValuesByKey m_branchSale;
    KeyList m_branchSums;
    KeyList m_branchSaleSums;
    KeyList m_batchSums;
    ValuesByKey m_batchCounts;
    QSet<QString> m_existingBatches;
    QList<qint64> m_booked;
    QList<StampRun> m_stamps;
};

int StockTakeOver::run()
{
    const QList<StockBooking> bookings = readBookings();
    Immediately immediately(*this);
    beginChunk();
    if (m_run.statementByStatement) {
        const int counted = takeOverOneByOne(m_run, std::span<const StockBooking>(bookings),
                                             [&](const StockBooking &b) { return takeOver(b, immediately); });
        commitChunk();
        return counted;
    }
    return takeOverByArticles(
        m_db, m_run, bookings, [](const StockBooking &b) { return b.comparable; },
        [&](std::span<const StockBooking> read, ChunkWay way) -> std::optional<int> {
            // Each attempt counts afresh: a rolled back one changed nothing.
            beginChunk();
            if (way == ChunkWay::CheckWhenMarking && mayGather(read))
                return takeOverGathered(read, BookingKind::Current);
            const QList<StockBooking> claimed = claimStillCurrent(read);
            const std::span<const StockBooking> chunk(claimed);
            if (mayGather(chunk))
                return takeOverGathered(chunk, BookingKind::BeingTakenOver);
            QList<qint64> keptCurrent;
            const int counted = takeOverKeeping(chunk, immediately, keptCurrent);
            setKind(keptCurrent, BookingKind::BeingTakenOver, BookingKind::Current);
            return counted;
        },
        [this] { commitChunk(); });
}

int StockTakeOver::takeOverKeeping(std::span<const StockBooking> chunk, Writes &writes, QList<qint64> &keptCurrent)
{
    return takeOverOneByOne(m_run, chunk, [&](const StockBooking &b) {
        if (takeOver(b, writes))
            return true;
        keptCurrent << b.protnr;
        return false;
    });
}

std::optional<int> StockTakeOver::takeOverGathered(std::span<const StockBooking> chunk, int heldAs)
{
    Gathered gathered(*this);
    gathered.readBatches(chunk);
    QList<qint64> keptCurrent;
    const int counted = takeOverKeeping(chunk, gathered, keptCurrent);
    gathered.write();
    // Bookings not claimed before are checked here, by the same statements:
    // each must still be current, or another workstation replaced it and
    // nothing written for it may stay.
    const qsizetype stillHeld = setKind(gathered.booked(), heldAs, BookingKind::Booked)
                                + setKind(keptCurrent, heldAs, BookingKind::Current);
    if (heldAs == BookingKind::Current && stillHeld != qsizetype(chunk.size()))
        return std::nullopt;
    return counted;
}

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
            [this](std::span<const ValueBooking> chunk, ChunkWay) -> std::optional<int> {
                return takeOverOneByOne(m_run, chunk, [this](const ValueBooking &b) { return takeOver(b); });
            });
    }

    // Only a booking that is still current counts: another workstation may
    // have replaced it since the bookings were read. The claim holds it
    // until the transaction ends; a booking no value row took stays current.
    bool takeOver(const ValueBooking &b)
    {
        if (!claim(b))
            return false;
        int n = 0;
        if (b.rental >= 0)
            n += setActual("BESTAND_IST_M", b.rental, b);
        if (b.sale >= 0)
            n += setActual("BESTAND_IST_V", b.sale, b);
        setKind(b, n > 0 ? BookingKind::Booked : BookingKind::Current);
        return n > 0;
    }

    bool claim(const ValueBooking &b)
    {
        ExecSql(m_exec, {QStringLiteral("update ~INVENTUR set BUCHART=") + m_f.SqlInt(BookingKind::BeingTakenOver)
                         + QStringLiteral(" where BUCHART=") + m_f.SqlInt(BookingKind::Current)
                         + QStringLiteral(" and PROTNR=") + m_f.SqlInt(b.protnr)});
        return m_exec.rowsAffected() == 1;
    }

    void setKind(const ValueBooking &b, int kind)
    {
        ExecSql(m_exec, {QStringLiteral("update ~INVENTUR set BUCHART=") + m_f.SqlInt(kind)
                         + QStringLiteral(" where PROTNR=") + m_f.SqlInt(b.protnr)});
    }

    // Actual purchase prices, no nulls in the stock columns, and the company
    // rows as the sums of the branch rows: all or nothing. Another station
    // completing the same rows at the same moment meets it as a lock
    // conflict; the statements only recompute, so it is done again.
    void completeValueRows()
    {
        RetryOnLockConflict(m_db, [this] { completeValueRowsOnce(); });
    }

    void completeValueRowsOnce()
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
    const Working working(run);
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
