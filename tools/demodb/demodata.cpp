/*
 * Fills an empty store database with a reproducible demo data set: branches and storage locations,
 * article groups, articles with their pieces, per-branch stock, rental and production order rows,
 * batches, users, parameters and sample count bookings. fillDemoData opens one transaction and
 * runs a DemoWriter, whose run method calls the write steps in a fixed order. Writing the articles
 * fills the lists of batch rows, production components and bookings that the later steps read.
 * Every row passes through one RowBatch per table, which gathers value tuples and sends them as
 * multi-row inserts, or as execute blocks on the Interbase database type. All random values come
 * from seeded sequences per article or per order, so the same options always give the same rows.
 */
#include "demodata.h"

#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/ownerresolver.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"

#include <QTime>
#include <algorithm>
#include <memory>

namespace vk {

namespace {

// xorshift64*: tiny, and the same sequence on every platform and compiler.
class DemoRandom
{
public:
    // A zero state would stay zero under the shifts and xors, so a zero seed is replaced by a
    // fixed nonzero constant.
    explicit DemoRandom(quint64 seed)
        : m_state(seed ? seed : 0x9E3779B97F4A7C15ull)
    {
        next(); // spread seeds that differ in few bits
    }
    // Three shift-xor steps update the state, and the multiply scrambles only the returned value,
    // not the stored state.
    quint64 next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // Returns 0 for any bound of zero or below; otherwise the value lies in 0..bound-1, taken as
    // the remainder of a 64-bit draw.
    int below(int bound) { return bound > 0 ? int(next() % quint64(bound)) : 0; }
    // Both ends are inclusive: between(30, 3650) calls below(3621) and yields 30..3650.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True on `percent` of the 100 possible outcomes of below(100), so chance(20) holds for draws
    // 0..19.
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

// Base seed shared by every stream; changing it changes every generated value.
constexpr quint64 kSeed = 0x5641524E494B2E31ull;

// Each article draws from its own sequence, so the first n articles do not
// depend on how many follow.
DemoRandom randomFor(quint64 stream, int index)
{
    // The stream number separates independent uses: 1 for article attributes, 2 for an article's
    // stock, pieces and batches, 3 for production orders. Index 0 is mixed in as 1, so the first
    // article of a stream still differs from the bare stream seed.
    return DemoRandom(kSeed ^ (stream * 0x100000001B3ull) ^ (quint64(index + 1) * 0x9E3779B97F4A7C15ull));
}

// Bit flags combined per product line, as in Batch | PieceRow, and tested with Article::is.
enum LineFlag : unsigned {
    Batch = 1,     // batch obligation (CHARGENZWANG)
    Workshop = 2,  // WERKSTATTARTIKEL
    Asset = 4,     // INVENTARARTIKEL
    PieceRow = 8,  // quantity article booked under one collective piece row
};

// Order matters: Article::countable treats every kind up to Sale as holding stock, so Service and
// WorkTime get no stock, pieces or branch rows.
enum ArticleKind { Rental = 1, Sale = 2, Service = 3, WorkTime = 4 };

// One row of the catalogue from which articles are built; mainGroup, group and subGroup must match
// codes in kMainGroups and kGroups. individual lines get numbered pieces, the others quantity
// stock.
struct ProductLine
{
    const char *code;
    const char *mainGroup;
    const char *group;
    const char *subGroup;
    int kind;
    bool individual;
    const char *description;
    const char *type;
    const char *manufacturer;
    const char *unit;
    // List price in cents; service and work-time lines carry 0.
    int priceCents;
    unsigned flags;
};

// The articles cycle through these lines; from 36 articles on every kind
// the program tells apart is present.
const ProductLine kLines[] = {
    {"RP", "ERDBAU", "VERDICHT", "PLATTE", Rental, true, "Rüttelplatte", "DPU 2550H", "Wacker Neuson", "Stück", 450000, 0},
    {"ST", "ERDBAU", "VERDICHT", "STAMPFER", Rental, true, "Vibrationsstampfer", "BS 60-4As", "Wacker Neuson", "Stück", 320000, 0},
    {"MB", "ERDBAU", "BAGGER", "MINI", Rental, true, "Minibagger 1,6 t", "KX016-4", "Kubota", "Stück", 2800000, 0},
    {"RL", "ERDBAU", "BAGGER", "LADER", Rental, true, "Radlader 3,5 t", "5035", "Kramer", "Stück", 4500000, 0},
    {"HB", "BUEHNEN", "SCHERE", "AKKU", Rental, true, "Hubarbeitsbühne 8 m", "GS-1932", "Genie", "Stück", 1500000, 0},
    {"TB", "BUEHNEN", "TELESKOP", "GELENK", Rental, true, "Gelenkteleskopbühne 16 m", "450AJ", "JLG", "Stück", 6500000, 0},
    {"SE", "ELEKTRO", "ENERGIE", "STROM", Rental, true, "Stromerzeuger 7 kVA", "EU 70is", "Honda", "Stück", 420000, 0},
    {"BH", "ELEKTRO", "WERKZEUG", "BOHREN", Rental, true, "Bohrhammer SDS-max", "TE 60", "Hilti", "Stück", 95000, 0},
    {"TS", "ELEKTRO", "WERKZEUG", "TRENNEN", Rental, true, "Trennschleifer 350 mm", "TS 420", "Stihl", "Stück", 110000, 0},
    {"BT", "BAUSTELLE", "KLIMA", "TROCKNER", Rental, true, "Bautrockner", "TTK 355 S", "Trotec", "Stück", 85000, 0},
    {"HZ", "BAUSTELLE", "KLIMA", "HEIZER", Rental, true, "Ölheizgerät 30 kW", "IDE 30", "Trotec", "Stück", 120000, 0},
    {"KT", "ELEKTRO", "ENERGIE", "KABEL", Rental, false, "Kabeltrommel 50 m", "K 1235", "Brennenstuhl", "Stück", 12000, PieceRow},
    {"BZ", "BAUSTELLE", "ABSPERR", "ZAUN", Rental, false, "Bauzaun-Element 3,50 m", "Mobilzaun 3500", "Heras", "Stück", 6500, PieceRow},
    {"BK", "BAUSTELLE", "ABSPERR", "BAKE", Rental, false, "Leitbake mit Fuß", "LB 1000", "Nissen", "Stück", 3500, 0},
    {"GB", "BAUSTELLE", "GERUEST", "BOHLE", Rental, false, "Gerüstbohle 3,0 m", "Stahlboden 3.07", "Layher", "Stück", 4800, PieceRow},
    {"SP", "BAUSTELLE", "GERUEST", "SCHALUNG", Rental, false, "Schalungsplatte 270 x 90 cm", "Frami", "Doka", "Stück", 21000, 0},
    {"TR", "VERBRAUCH", "SCHLEIF", "SCHEIBE", Sale, false, "Trennscheibe 230 mm Stein", "X-LOCK 230", "Bosch", "Stück", 450, PieceRow},
    {"DU", "VERBRAUCH", "BEFESTIG", "DUEBEL", Sale, false, "Dübel 8 mm (100 Stück)", "SX 8", "Fischer", "Pack", 690, PieceRow},
    {"SH", "VERBRAUCH", "SCHUTZ", "KOPF", Sale, false, "Schutzhelm weiß", "Baumeister", "Schuberth", "Stück", 890, 0},
    {"HS", "VERBRAUCH", "SCHUTZ", "HAND", Sale, false, "Arbeitshandschuhe Größe 10", "Nitril", "uvex", "Paar", 320, PieceRow},
    {"WW", "VERBRAUCH", "SCHUTZ", "WARN", Sale, false, "Warnweste orange", "EN ISO 20471", "Korntex", "Stück", 250, 0},
    {"KO", "VERBRAUCH", "CHEMIE", "OEL", Sale, false, "Kettenöl 5 l", "BioPlus", "Stihl", "Kanister", 1900, Batch | PieceRow},
    {"BS", "VERBRAUCH", "CHEMIE", "SCHAUM", Sale, false, "Bauschaum 750 ml", "PU B2", "Soudal", "Dose", 590, Batch},
    {"MO", "VERBRAUCH", "CHEMIE", "MOERTEL", Sale, false, "Mörtel 25 kg Sack", "MG III", "quick-mix", "Sack", 790, Batch | PieceRow},
    {"AS", "ELEKTRO", "WERKZEUG", "SCHRAUBEN", Sale, true, "Akku-Bohrschrauber 18 V", "DDF482", "Makita", "Stück", 14900, 0},
    {"LE", "ELEKTRO", "WERKZEUG", "MESSEN", Sale, true, "Laser-Entfernungsmesser", "GLM 50-27 C", "Bosch", "Stück", 11900, 0},
    {"OF", "WERKSTATT", "ERSATZ", "FILTER", Sale, false, "Ölfilter für Rüttelplatte", "5000213528", "Wacker Neuson", "Stück", 1450, Workshop | PieceRow},
    {"KR", "WERKSTATT", "ERSATZ", "RIEMEN", Sale, false, "Keilriemen SPZ 1000", "SPZ 1000", "Optibelt", "Stück", 980, Workshop},
    {"GS", "WERKSTATT", "BETRIEB", "STAPLER", Rental, true, "Gabelstapler 2,5 t (Betrieb)", "EFG 425", "Jungheinrich", "Stück", 2200000, Asset},
    {"KP", "WERKSTATT", "BETRIEB", "KOMPR", Rental, false, "Werkstattkompressor", "Airstar 703", "Kaeser", "Stück", 150000, Asset | PieceRow},
    {"TA", "SERVICE", "TRANSPORT", "LIEFER", Service, false, "Transport Anlieferung", "bis 50 km", "", "Pausch.", 0, 0},
    {"RE", "SERVICE", "LEISTUNG", "REINIG", Service, false, "Reinigung Mietgerät", "Pauschale", "", "Pausch.", 0, 0},
    {"EW", "SERVICE", "LEISTUNG", "EINWEIS", Service, false, "Einweisung Arbeitsbühne", "DGUV 308-008", "", "Pausch.", 0, 0},
    {"MS", "SERVICE", "PERSONAL", "MONTEUR", WorkTime, false, "Monteurstunde", "Normalzeit", "", "Std.", 0, 0},
    {"FS", "SERVICE", "PERSONAL", "FAHRER", WorkTime, false, "Fahrerstunde", "Lkw bis 7,5 t", "", "Std.", 0, 0},
    {"WS", "SERVICE", "PERSONAL", "WERKST", WorkTime, false, "Werkstattstunde", "Reparatur", "", "Std.", 0, 0},
};
// Articles pick their line as index % kLineCount, and index / kLineCount gives the model variant.
constexpr int kLineCount = int(std::size(kLines));

// Top-level article group, written to ARTGRUPP with sortKey as SORTKENNZ.
struct MainGroup
{
    const char *code;
    const char *description;
    int sortKey; // not alphabetical, so the configured order shows
};

const MainGroup kMainGroups[] = {
    {"BUEHNEN", "Arbeitsbühnen", 1},      {"ERDBAU", "Erdbau und Verdichtung", 2},
    {"ELEKTRO", "Elektrowerkzeuge und Energie", 3}, {"BAUSTELLE", "Baustelleneinrichtung", 4},
    {"SERVICE", "Dienstleistungen", 5},   {"VERBRAUCH", "Verbrauchsmaterial", 6},
    {"WERKSTATT", "Werkstatt und Ersatzteile", 7},
};

// Second-level group, keyed by its main group code; written to AGRUPPEN.
struct Group
{
    const char *mainGroup;
    const char *group;
    const char *description;
};

const Group kGroups[] = {
    {"ERDBAU", "VERDICHT", "Verdichtungstechnik"}, {"ERDBAU", "BAGGER", "Bagger und Lader"},
    {"BUEHNEN", "SCHERE", "Scherenbühnen"},        {"BUEHNEN", "TELESKOP", "Teleskop- und Gelenkbühnen"},
    {"ELEKTRO", "ENERGIE", "Stromerzeuger und Kabel"}, {"ELEKTRO", "WERKZEUG", "Elektrowerkzeuge"},
    {"BAUSTELLE", "ABSPERR", "Absperrtechnik"},    {"BAUSTELLE", "GERUEST", "Gerüst und Schalung"},
    {"BAUSTELLE", "KLIMA", "Heizen und Trocknen"}, {"VERBRAUCH", "SCHLEIF", "Schleifmittel"},
    {"VERBRAUCH", "BEFESTIG", "Befestigungstechnik"}, {"VERBRAUCH", "SCHUTZ", "Arbeitsschutz"},
    {"VERBRAUCH", "CHEMIE", "Öle und Bauchemie"},  {"WERKSTATT", "ERSATZ", "Ersatzteile"},
    {"WERKSTATT", "BETRIEB", "Betriebsausstattung"}, {"SERVICE", "TRANSPORT", "Transport"},
    {"SERVICE", "LEISTUNG", "Leistungen"},         {"SERVICE", "PERSONAL", "Personal"},
};

// status goes to STATUSNR; writeBranches gives branches with status 1 only two locations.
struct Branch
{
    const char *code;
    const char *name;
    int status;
};

// The last branch is closed (STATUSNR 1): it keeps its storage locations
// but no stock.
const Branch kBranches[] = {
    {"ZENTR", "Zentrale Köln", 0},
    {"NORD", "Niederlassung Hamburg", 0},
    {"SUED", "Niederlassung München", 0},
    {"OST", "Niederlassung Leipzig", 0},
    {"ALT", "Düsseldorf (geschlossen)", 1},
};
// Only the first four entries of kBranches get stock, pieces and users; the array index of a
// branch is used directly as an index into Article::stock.
constexpr int kActiveBranches = 4;

// Index l of this array is the name of location code number l + 1 in every branch.
const char *const kLocationNames[] = {"Halle 1", "Halle 2", "Freilager", "Werkstatt", "Regal Kleinteile"};
constexpr int kLocationsPerBranch = int(std::size(kLocationNames));

const char *const kSites[] = {"Baustelle Rheinufer", "Baustelle Südpark", "Baustelle Messe", "Baustelle Bahnhof"};
const char *const kSuppliers[] = {"Bauma", "Würth", "Zeppelin", "HKL"};

// The catalogue strings hold non-ASCII letters, so they are decoded as UTF-8 rather than Latin-1.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Branch codes are plain ASCII, so Latin-1 decoding is enough.
QString branchCode(int branch)
{
    return QString::fromLatin1(kBranches[branch].code);
}

// Short codes: at most three characters, as the location picker expects.
QString locationCode(int branch, int location)
{
    // First letter of the branch code plus the 1-based location number in two digits: branch 0,
    // location 2 gives "Z03".
    return QStringLiteral("%1%2")
        .arg(QLatin1Char(kBranches[branch].code[0]))
        .arg(location + 1, 2, 10, QLatin1Char('0'));
}

// Prices are kept as integer cents and turned into decimal units only when formatted as SQL
// numbers: 427500 becomes 4275.0.
double money(qint64 cents)
{
    return double(cents) / 100.0;
}

// Stock counters of one article in one active branch; Article::total sums them over all branches.
struct BranchStock
{
    int available = 0;    // BESTANDSOLL
    int notAvailable = 0; // BESTANDNICHTDISP
    int current = 0;      // BESTANDAKT
    int sale = 0;         // BESTANDAKTVERK
    int minimum = 0;
    // Open order quantity; set only for sale articles whose sale stock is below the minimum.
    int ordered = 0;
};

// Working state of one generated article, built by makeArticle and then changed by the stock,
// piece and batch steps before writeArticle writes it.
struct Article
{
    int index = 0;
    const ProductLine *line = nullptr;
    QString number;
    QString type;
    QString description;
    QString location;
    QDate created;
    int inventoryMark = 0;
    // 1 inactive, 0 active, -1 written as NULL.
    int inactive = 0; // -1: NULL
    // Written as LAGERARTIKEL: 0 for services and work time, -1 for some countable articles,
    // otherwise 1.
    int stockArticle = 1;
    qint64 priceCents = 0;
    qint64 averageCents = 0;
    qint64 lastCents = 0;
    // One entry per active branch, indexed like kBranches.
    BranchStock stock[kActiveBranches];

    // Tests one LineFlag bit of the product line; needs line set.
    bool is(unsigned flag) const { return line->flags & flag; }
    bool countable() const { return line->kind <= Sale; }
    // Field-by-field sum over the four active branches; writeArticle writes it as the
    // article-level stock, and makeBatches splits its sale part.
    BranchStock total() const
    {
        BranchStock sum;
        for (const BranchStock &s : stock) {
            sum.available += s.available;
            sum.notAvailable += s.notAvailable;
            sum.current += s.current;
            sum.sale += s.sale;
            sum.minimum += s.minimum;
            sum.ordered += s.ordered;
        }
        return sum;
    }
};

// One row of MARTEINZ: either a numbered individual piece or the single collective row of a
// quantity article.
struct Piece
{
    int number = 0;
    int branch = 0;
    // 2 for a rental piece, 1 for a sale piece, as set by writePieces and collectivePiece.
    int rentalOrSale = 2; // KENNZMIETEVERKAUF
    // Meaning depends on rentalOrSale; see pieceStatus.
    int statusNr = 0;
    QString inventoryNumber;
    QString identNumber;
    QString location;
};

// A sample booking row kept until writeSampleBookings runs.
struct Booking
{
    Booking() = default;
    // Copies the article strings instead of keeping the pointer, since the Article passed in is a
    // loop local of writeArticles and is gone before the bookings are written.
    Booking(const Article *article, const Piece &p)
        : article(article->number)
        , type(article->type)
        , description(article->description)
        , manufacturer(QString::fromUtf8(article->line->manufacturer))
        , piece(p)
    {
    }
    QString article;
    QString type;
    QString description;
    QString manufacturer;
    Piece piece;
};

// One batch (charge) of an article, collected by makeBatches and written by writeBatches.
struct BatchRow
{
    QString article;
    QString batch;
    int received = 0;
    int current = 0;
    QDate date;
};

// Collects the rows of one table and writes them as few statements. The
// owner rewrite of the query layer scans every character of a statement, so
// it runs once on the insert head; the values hold no table names.
class RowBatch
{
public:
    // The insert head is built and owner-resolved once here; each add only appends a tuple string.
    RowBatch(Database &db, const QString &table, const QStringList &columns)
        : m_db(db)
        , m_query(db, QStringLiteral("qryDemo"))
        , m_table(table)
        , m_insert(ResolveTableOwners(
              QStringLiteral("INSERT INTO ~%1 (%2)").arg(table, columns.join(QStringLiteral(", "))),
              db.tablePrefix(), db.type()))
        , m_columnCount(int(columns.size()))
    {
    }

    // Used as the lookup key in DemoWriter::batch and as the key in the returned row counts.
    QString table() const { return m_table; }
    // Counts rows handed to add, including those not yet flushed.
    int rows() const { return m_rows; }

    // Values must already be SQL literals in the column order given to the constructor; the assert
    // checks only their count.
    void add(const QStringList &values)
    {
        Q_ASSERT(values.size() == m_columnCount);
        // Values are joined without spaces to keep statements short.
        const QString tuple = QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        m_pendingChars += tuple.size();
        m_pending << tuple;
        ++m_rows;
        // Sends the statement as soon as either limit is reached, so one statement never holds
        // more than the row limit: the 200th tuple on the Interbase type triggers a flush.
        if (m_pendingChars >= maxStatementChars() || m_pending.size() >= maxStatementRows())
            flush();
    }

    // Callers must call flush once after the last add; DemoWriter::run does so for every batch.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        // Pending tuples are cleared before execution, so after a failure they are dropped and not
        // sent again.
        m_query.setSql(m_db.type() == DatabaseType::Interbase ? blockStatement() : multiRowStatement());
        m_pending.clear();
        m_pendingChars = 0;
        try {
            m_query.execRaw();
        } catch (const DbError &e) {
            // As the query layer does: one warning, then the silent cancellation.
            if (Prompter *prompter = m_db.prompter())
                prompter->message(MsgIcon::Warning, e.message());
            // Turns a database error into SilentAbort after the warning, so the caller's
            // transaction is left without a commit.
            throw SilentAbort();
        }
    }

private:
    // Firebird compiles a block into at most 64 KB of code and allows 256
    // table contexts (one per insert) in one statement.
    qsizetype maxStatementChars() const { return m_db.type() == DatabaseType::Interbase ? 12000 : 30000; }
    // Row limit per statement; maxStatementChars gives the matching character limit, 12000 on the
    // Interbase type and 30000 on others.
    qsizetype maxStatementRows() const { return m_db.type() == DatabaseType::Interbase ? 200 : 1000; }

    // One INSERT with a VALUES list: each tuple on its own line, commas between tuples and none
    // after the last.
    QStringList multiRowStatement() const
    {
        QStringList lines{m_insert + QStringLiteral(" VALUES")};
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            lines << m_pending.at(i) + (i + 1 < m_pending.size() ? QStringLiteral(",") : QString());
        return lines;
    }

    // Firebird has no multi-row VALUES; one block runs many inserts.
    QStringList blockStatement() const
    {
        // Each tuple becomes a complete INSERT ending in a semicolon inside BEGIN ... END, so the
        // block holds one table context per row.
        QStringList lines{QStringLiteral("EXECUTE BLOCK AS BEGIN")};
        for (const QString &tuple : m_pending)
            lines << m_insert + QStringLiteral(" VALUES ") + tuple + QLatin1Char(';');
        lines << QStringLiteral("END");
        return lines;
    }

    // The database must outlive the batch; flush uses it for the type check and for the prompter.
    Database &m_db;
    Query m_query;
    QString m_table;
    // Resolved "INSERT INTO ... (columns)" head, shared by both statement forms.
    QString m_insert;
    int m_columnCount;
    QStringList m_pending;
    // Sum of pending tuple lengths, compared against maxStatementChars.
    qsizetype m_pendingChars = 0;
    int m_rows = 0;
};

// Splits on comma plus one space, so every column list must use exactly that separator, also
// across joined string pieces.
QStringList columns(const char *list)
{
    return QString::fromLatin1(list).split(QStringLiteral(", "));
}

// Writes all demo tables for one database and option set; used once, through run.
class DemoWriter
{
public:
    // The writer keeps references to db and options, so both must outlive it; the inventory period
    // is computed once from options.today.
    DemoWriter(Database &db, const DemoOptions &options)
        : m_db(db)
        , m_options(options)
        , m_format(db.format())
        , m_period(demoInventoryPeriod(options.today))
    {
    }

    // Order matters: writeArticles fills m_batchRows, m_components and m_bookings, which
    // writeBatches, writeProductionOrders and writeSampleBookings read afterwards.
    DemoRowCounts run()
    {
        writeBranches();
        writeGroups();
        writeArticles();
        writeBatches();
        writeProductionOrders();
        writeUsers();
        writeParameters();
        writeSampleBookings();
        DemoRowCounts counts;
        // Tables are flushed in the order of their first use; rows already sent by earlier
        // automatic flushes are still included in the counts.
        for (const auto &batch : m_batches) {
            batch->flush();
            counts[batch->table()] += batch->rows();
        }
        return counts;
    }

private:
    // The table's batch; the first use gives its column list, and later
    // uses name the same columns.
    RowBatch &batch(const QString &table, const char *columnList)
    {
        // Linear search by table name; after the first call the column list argument is not read,
        // so a different list has no effect.
        for (const auto &b : m_batches) {
            if (b->table() == table)
                return *b;
        }
        // Held by unique_ptr so the references returned to callers stay valid when the vector
        // grows.
        m_batches.push_back(std::make_unique<RowBatch>(m_db, table, columns(columnList)));
        return *m_batches.back();
    }

    // --- literals

    QString text(const QString &value) const { return m_format.QuoteSqlString(value); }
    // Quoted through the database format, after decoding the catalogue string as UTF-8.
    QString text(const char *value) const { return text(utf8(value)); }
    QString number(double value) const { return m_format.SqlFloat(value); }
    QString integer(qint64 value) const { return m_format.SqlInt(value); }
    QString price(qint64 cents) const { return number(money(cents)); }
    // An invalid QDate becomes SQL NULL, so callers pass QDate() for an empty date.
    QString date(const QDate &value) const { return value.isValid() ? m_format.SqlDate(value) : null(); }
    static QString null() { return QStringLiteral("NULL"); }

    // Scrambled passwords are stored exactly: the general text literal trims
    // them and turns an apostrophe into an accent.
    QString exactText(QString value) const
    {
        // Backslashes are doubled only for dialects that treat them as escapes; apostrophes are
        // always doubled. Nothing is trimmed, so the scrambled text arrives unchanged.
        if (m_db.dialect().backslashEscapes())
            value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    }

    // --- branches, locations, groups

    void writeBranches()
    {
        // Five branches: the four active ones get all five locations and the closed one two, which
        // gives 22 LAGORT rows.
        RowBatch &branches = batch(QStringLiteral("FILIALEN"), "FILIALE, BEZEICHNUNG, STATUSNR");
        RowBatch &locations = batch(QStringLiteral("LAGORT"), "FILIALE, LAGERORT, BEZEICHNUNG");
        for (int b = 0; b < int(std::size(kBranches)); ++b) {
            branches.add({text(kBranches[b].code), text(kBranches[b].name), integer(kBranches[b].status)});
            const int count = kBranches[b].status == 1 ? 2 : kLocationsPerBranch;
            for (int l = 0; l < count; ++l)
                locations.add({text(kBranches[b].code), text(locationCode(b, l)), text(kLocationNames[l])});
        }
    }

    // Main groups get IDs 1 to 7 in array order, ID_ID 0, and a creation date five years before
    // today.
    void writeGroups()
    {
        RowBatch &mainGroups = batch(QStringLiteral("ARTGRUPP"),
                                     "GRUPPENBEZ, BEZEICHNUNG, ID, ID_ID, SORTKENNZ, ERFDATUM, ERFUSER");
        int id = 0;
        for (const MainGroup &g : kMainGroups) {
            mainGroups.add({text(g.code), text(g.description), integer(++id), integer(0), integer(g.sortKey),
                            date(m_options.today.addYears(-5)), text("ADMIN")});
        }
        // Sort keys follow array order, 1 to 18.
        RowBatch &groups = batch(QStringLiteral("AGRUPPEN"), "OBERGRUPPE, GRUPPE, BEZEICHNUNG, SORTKENNZ, TEXT");
        int sortKey = 0;
        for (const Group &g : kGroups)
            groups.add({text(g.mainGroup), text(g.group), text(g.description), integer(++sortKey), text("")});
        writeSubGroups();
    }

    // One sub-group row for each distinct main/group/sub-group triple of kLines, in catalogue
    // order.
    void writeSubGroups()
    {
        RowBatch &subGroups = batch(QStringLiteral("AGRUPP2"),
                                    "OBERGRUPPE, GRUPPE, UNTGRUPPE, BEZEICHNUNG, SORTKENNZ, TEXT");
        QStringList written;
        int sortKey = 0;
        for (const ProductLine &line : kLines) {
            // Key joined with '/', so repeated triples are written only once.
            const QString key = utf8(line.mainGroup) + u'/' + utf8(line.group) + u'/' + utf8(line.subGroup);
            if (written.contains(key))
                continue;
            written << key;
            // The description is the first word of the line description, the part before the first
            // space.
            subGroups.add({text(line.mainGroup), text(line.group), text(line.subGroup),
                           text(utf8(line.description).section(QLatin1Char(' '), 0, 0)), integer(++sortKey),
                           text("")});
        }
        // Hosts also keep group rows without a sub-group.
        subGroups.add({text("BAUSTELLE"), text("KLIMA"), text(""), text("(ohne Untergruppe)"), integer(0), text("")});
    }

    // --- articles

    void writeArticles()
    {
        // One pass per article; each article uses its own stream 2 sequence, so the order of the
        // draws below only affects that article.
        for (int i = 0; i < m_options.articles; ++i) {
            Article article = makeArticle(i);
            DemoRandom random = randomFor(2, i);
            // Individual lines get numbered pieces, other countable lines quantity stock, and
            // services and work time neither.
            if (article.line->individual)
                writePieces(article, random);
            else if (article.countable())
                makeQuantityStock(article, random);
            // Branch stock is written after the pieces or quantities have filled article.stock.
            if (article.countable())
                writeBranchStock(article);
            // Batches need the final sale stock, so this runs after the stock steps.
            if (article.is(Batch))
                makeBatches(article, random);
            // Written last, so the MART row carries the final totals.
            writeArticle(article);
            // Only non-individual sale articles outside the workshop can become production
            // components.
            if (article.line->kind == Sale && !article.line->individual && !article.is(Workshop))
                m_components << article.number;
        }
    }

    // Draws from stream 1 only, so the attributes of an article do not change when its stock or
    // piece draws change.
    Article makeArticle(int index) const
    {
        DemoRandom random = randomFor(1, index);
        Article a;
        a.index = index;
        a.line = &kLines[index % kLineCount];
        const int variant = index / kLineCount;
        // Line code plus the 1-based index in five digits: index 0 on line RP gives "RP-00001".
        a.number = QStringLiteral("%1-%2").arg(QLatin1String(a.line->code)).arg(index + 1, 5, 10, QLatin1Char('0'));
        a.description = utf8(a.line->description);
        a.type = utf8(a.line->type);
        // From index 36 on, lines repeat as models: index 36 gets ", Modell 2" and type suffix
        // "/2".
        if (variant > 0) {
            a.description += QStringLiteral(", Modell %1").arg(variant + 1);
            a.type += QStringLiteral("/%1").arg(variant + 1);
        }
        // The default location is always in branch 0.
        a.location = locationCode(0, random.below(kLocationsPerBranch));
        // Every 37th article, from index 0, was created 0 to 4 days ago; the others 30 to 3650
        // days ago.
        a.created = m_options.today.addDays(index % 37 == 0 ? -random.below(5) : -random.between(30, 3650));
        // Fixed positions, so every small store has each mark.
        a.inventoryMark = index % 17 == 5 ? 1 : index % 19 == 7 ? 3 : 0;
        // Index 4 is inactive and index 3 gets NULL; % 13 is checked first.
        a.inactive = index % 13 == 4 ? 1 : index % 11 == 3 ? -1 : 0;
        // Services and work time always get 0; index 9, 32, 55 and so on get -1.
        a.stockArticle = !a.countable() ? 0 : index % 23 == 9 ? -1 : 1;
        // Integer arithmetic truncates: 450000 cents at a factor of 95 gives 427500.
        a.priceCents = qint64(a.line->priceCents) * random.between(80, 120) / 100;
        // Average and last purchase prices are derived from the already varied price, not from the
        // line price.
        a.averageCents = a.priceCents * random.between(90, 110) / 100;
        a.lastCents = a.priceCents * random.between(95, 105) / 100;
        return a;
    }

    // For non-individual countable articles: rental lines get available, unavailable and some sale
    // stock, sale lines get sale stock with a minimum and an order quantity.
    void makeQuantityStock(Article &article, DemoRandom &random)
    {
        for (int b = 0; b < kActiveBranches; ++b) {
            BranchStock &s = article.stock[b];
            if (article.line->kind == Rental) {
                // 20% of branches have none available; the rest 1 to 30.
                s.available = random.chance(20) ? 0 : random.between(1, 30);
                s.notAvailable = random.chance(25) ? random.between(1, 3) : 0;
                s.sale = random.chance(10) ? random.between(1, 5) : 0;
            } else {
                s.sale = random.chance(20) ? 0 : random.between(1, 150);
                s.minimum = random.between(0, 20);
                // An open order is drawn only when sale stock is below the minimum; it may still
                // be 0.
                s.ordered = s.sale < s.minimum ? random.between(0, 50) : 0;
            }
            // Current starts equal to available; writeQuantityRentals then subtracts what is out
            // on rental. For sale lines both stay 0.
            s.current = s.available;
        }
        // Negative stock happens on hosts; the import marks it.
        if (article.index % 31 == 18 && article.line->kind == Sale && !article.is(Batch))
            article.stock[0].sale = -random.between(1, 3);
        if (article.line->kind == Rental)
            writeQuantityRentals(article, random);
        // The collective row is written after the rentals, without the random sequence, so it
        // never gets a rental of its own.
        if (article.is(PieceRow))
            writePiece(article, collectivePiece(article));
    }

    // Always number 1 in branch 0 at the article's default location, with a fresh inventory number
    // and an empty ident number.
    Piece collectivePiece(const Article &article)
    {
        Piece p;
        p.number = 1;
        p.rentalOrSale = article.line->kind == Rental ? 2 : 1;
        p.inventoryNumber = nextInventoryNumber();
        p.location = article.location;
        return p;
    }

    // Order positions out on rental lower the current stock of their branch;
    // returned, closed and sale positions do not count.
    void writeQuantityRentals(Article &article, DemoRandom &random)
    {
        // Half of the articles get one or two positions, each in a random branch.
        const int positions = random.chance(50) ? random.between(1, 2) : 0;
        for (int n = 0; n < positions; ++n) {
            const int b = random.below(kActiveBranches);
            BranchStock &s = article.stock[b];
            // Branches with fewer than two available are skipped, so issued, at most half the
            // available and at most 10, is at least 1.
            if (s.available < 2)
                continue;
            const int issued = random.between(1, std::min(s.available / 2, 10));
            // Returned stays below issued, so each counted position leaves at least one piece out.
            const int returned = random.below(issued);
            writeRentalPosition(article.number, b, issued, returned, 1, 1);
            // Available 9 gives issued 1..4; issued 3 with returned 1 lowers current from 9 to 7.
            s.current -= issued - returned;
        }
        // Fully returned position with status 2; it does not change the stock.
        if (random.chance(20))
            writeRentalPosition(article.number, random.below(kActiveBranches), 3, 3, 2, 1);
        // Position with rental/sale flag 2 and nothing returned; it does not change the stock
        // either.
        if (random.chance(10))
            writeRentalPosition(article.number, random.below(kActiveBranches), 2, 0, 1, 2);
    }

    // Each call opens a new order with a single position 1; order numbers start at 20001 and rise
    // across all articles.
    int writeRentalPosition(const QString &articleNumber, int branch, int issued, int returned, int status,
                            int rentalOrSale)
    {
        const int order = 20001 + m_rentalOrders++;
        batch(QStringLiteral("MAUFPO"),
              "AUFTRNR, POSNR, ARTNR, AKTAUSGMENGE, BISHRUECKMENGE, STATUSNR, KENNZMIETEVERKAUF, FILIALE")
            .add({integer(order), integer(1), text(articleNumber), number(issued), number(returned), integer(status),
                  integer(rentalOrSale), text(branchCode(branch))});
        return order;
    }

    // One counter for individual and collective pieces, so inventory numbers from 100001 upward
    // never repeat within a run.
    QString nextInventoryNumber() { return QString::number(100001 + m_pieces++); }

    void writePieces(Article &article, DemoRandom &random)
    {
        // The count is drawn from 1 to 2 * average - 1, whose mean is the average: 3 gives 1 to 5
        // pieces, and a setting of 0 or below acts as 1.
        const int average = std::max(1, m_options.piecesPerSingleArticle);
        const int count = random.between(1, 2 * average - 1);
        // Some rental articles also have a used piece for sale.
        const bool usedForSale = article.line->kind == Rental && article.index % 4 == 1;
        for (int n = 1; n <= count; ++n) {
            Piece p;
            p.number = n;
            p.branch = random.below(kActiveBranches);
            p.rentalOrSale = article.line->kind == Sale || (usedForSale && n == count) ? 1 : 2;
            p.inventoryNumber = nextInventoryNumber();
            // First two letters of the manufacturer in upper case plus seven random digits.
            p.identNumber = QStringLiteral("%1%2")
                                .arg(utf8(article.line->manufacturer).left(2).toUpper())
                                .arg(random.below(10000000), 7, 10, QLatin1Char('0'));
            p.location = locationCode(p.branch, random.below(kLocationsPerBranch));
            // Status is drawn before counting, since countPiece and writePiece both depend on it.
            p.statusNr = pieceStatus(p.rentalOrSale, random);
            countPiece(article.stock[p.branch], p);
            writePiece(article, p, &random);
        }
    }

    // Rental pieces: 0 ready, 2 out on rental, 3 in the workshop, 4 reserved,
    // 5 defective. Sale pieces: 0 in stock, 1 sold.
    static int pieceStatus(int rentalOrSale, DemoRandom &random)
    {
        // Sale pieces: 75 of 100 draws in stock. Rental pieces: 68 ready, 16 out on rental, 7 in
        // the workshop, 5 defective and 4 reserved.
        const int r = random.below(100);
        if (rentalOrSale == 1)
            return r < 75 ? 0 : 1;
        return r < 68 ? 0 : r < 84 ? 2 : r < 91 ? 3 : r < 96 ? 5 : 4;
    }

    // Pieces in the workshop or defective are not schedulable; reserved and rented pieces are.
    static bool schedulable(const Piece &p) { return p.statusNr != 3 && p.statusNr != 5; }

    static QString statusText(const Piece &p)
    {
        // Indexed by statusNr 0 to 5; statuses 0 and 1 have no text.
        static const char *const rental[] = {"", "", "MIET", "REP", "RES", "DEF"};
        if (p.rentalOrSale == 1)
            return p.statusNr == 1 ? QStringLiteral("VERK") : QString();
        return QString::fromLatin1(rental[p.statusNr]);
    }

    // Sale pieces add to sale stock unless sold. Rental pieces add to available or unavailable
    // stock, and to current stock unless out on rental: a rented piece counts as available but not
    // current.
    static void countPiece(BranchStock &s, const Piece &p)
    {
        if (p.rentalOrSale == 1) {
            s.sale += p.statusNr != 1;
            return;
        }
        (schedulable(p) ? s.available : s.notAvailable) += 1;
        s.current += p.statusNr != 2;
    }

    void writePiece(const Article &article, const Piece &p, DemoRandom *random = nullptr)
    {
        QString site;
        QDate from, to;
        int order = 0;
        // Only rented rental pieces written with a random sequence get a period, a site and their
        // own rental position; the collective row passes no sequence.
        if (p.statusNr == 2 && p.rentalOrSale == 2 && random) {
            // The period starts 1 to 60 days ago and lasts 7 to 90 days.
            from = m_options.today.addDays(-random->between(1, 60));
            to = from.addDays(random->between(7, 90));
            site = QString::fromUtf8(kSites[random->below(int(std::size(kSites)))]);
            order = writeRentalPosition(article.number, p.branch, 1, 0, 1, 1);
        }
        // Without a sequence, delivery is on the creation date and the current value is the full
        // price.
        const QDate delivered = article.created.addDays(random ? random->below(30) : 0);
        const qint64 residualCents = article.priceCents * (random ? random->between(30, 90) : 100) / 100;
        // Cost center 4001 plus the branch index; rental pieces get a 12-month maintenance cycle
        // with the next date 30 days ago up to 329 days ahead, spread by article index.
        batch(QStringLiteral("MARTEINZ"),
              "ARTNR, LFDNR, KENNZMIETEVERKAUF, IDENTNR, INVENTARNR, ANLAGENNR, HERSTELLER, HERSTELLERBEZ,"
              " LIEFERDATUM, LIEFERANT, ANSCHDATUM, EKPREIS, ZEITWERT, KOSTENSTELLE, DISPONIERBAR, STATUS,"
              " STATUSNR, DEFEKT, LAGERORT, FILIALE, AKTSTANDORT, AUFTRNR, AUFTRPOS, DATVON, ZEITVON, DATBIS,"
              " ZEITBIS, WARTZYKLUS, WARTDATNEXTE, ERFDATUM, ERFUSER")
            .add({text(article.number), integer(p.number), integer(p.rentalOrSale), text(p.identNumber),
                  text(p.inventoryNumber),
                  article.is(Asset) ? text(QStringLiteral("AN-") + p.inventoryNumber) : null(),
                  text(article.line->manufacturer), text(article.type), date(delivered),
                  text(kSuppliers[article.index % int(std::size(kSuppliers))]), date(delivered),
                  price(article.priceCents), price(residualCents), integer(4001 + p.branch),
                  integer(schedulable(p) ? 1 : 0), text(statusText(p)), integer(p.statusNr),
                  integer(p.statusNr == 5 ? 1 : 0), text(p.location), text(branchCode(p.branch)), text(site),
                  order ? integer(order) : null(), order ? integer(1) : null(), date(from),
                  text(order ? QStringLiteral("07:00") : QString()), date(to),
                  text(order ? QStringLiteral("17:00") : QString()), integer(p.rentalOrSale == 2 ? 12 : 0),
                  date(p.rentalOrSale == 2 ? m_options.today.addDays(article.index % 360 - 30) : QDate()),
                  date(delivered), text("ADMIN")});
        // Bookings are capped by sampleBookings and skip articles with inventory mark 3; unless
        // every piece is booked, only pieces 1, 4, 7 and so on are taken.
        if (m_bookings.size() < m_options.sampleBookings && article.countable() && article.inventoryMark != 3
            && (m_options.bookEveryPiece || p.number % 3 == 1))
            m_bookings.append({&article, p});
    }

    // One row for each active branch, even with zero stock; the location number is index % 5 in
    // each branch.
    void writeBranchStock(const Article &article)
    {
        RowBatch &rows = batch(QStringLiteral("MARTFILBESTAND"),
                               "ARTNR, FILIALE, LAGERORT, BESTANDSOLL, BESTANDAKT, BESTANDAKTVERK, BESTANDNICHTDISP,"
                               " BESTANDMIN, BESTANDBEST, BESELLVORSCHLMENGE, DEKPREIS, LEKPREIS, LEKDATUM, VKPREIS1,"
                               " MIETPREISTAG, ERFUSER, ERFDATUM");
        for (int b = 0; b < kActiveBranches; ++b) {
            const BranchStock &s = article.stock[b];
            const QString location = locationCode(b, article.index % kLocationsPerBranch);
            // The order proposal is max(0, minimum - sale): minimum 12 with sale 5 gives 7.
            rows.add({text(article.number), text(branchCode(b)), text(location),
                      number(s.available), number(s.current), number(s.sale), number(s.notAvailable),
                      number(s.minimum), number(s.ordered), number(std::max(0, s.minimum - s.sale)),
                      price(article.averageCents), price(article.lastCents), date(article.created),
                      price(salePrice(article, 1)), price(dayRate(article)), text("ADMIN"), date(article.created)});
        }
    }

    // Level 1 is 140% of the price and each level 5 points less, down to 115% at level 6: 10000
    // cents gives 14000 and 11500.
    static qint64 salePrice(const Article &article, int level)
    {
        return article.priceCents * (140 - 5 * (level - 1)) / 100;
    }

    // Rental lines get 3% of the price, at least 500 cents: 12000 gives 360 and so 500; 450000
    // gives 13500. Other kinds get 0.
    static qint64 dayRate(const Article &article)
    {
        return article.line->kind == Rental ? std::max<qint64>(500, article.priceCents * 3 / 100) : 0;
    }

    // Builds the values in the exact column order of the MART list below; RowBatch only asserts
    // the count.
    void writeArticle(const Article &a)
    {
        const BranchStock t = a.total();
        const bool rental = a.line->kind == Rental;
        // The customer article number is the line code plus 4711 + index, so index 0 on line RP
        // gives "RP4711".
        QStringList values{text(a.number), text(a.line->mainGroup), text(a.line->group), text(a.line->subGroup),
                           text(a.type), text(a.description), text(a.line->unit), text(a.line->manufacturer),
                           text(QStringLiteral("%1%2").arg(QLatin1String(a.line->code)).arg(4711 + a.index)),
                           integer(a.line->kind), integer(a.line->individual ? 1 : 0),
                           integer(a.line->individual && a.line->kind == Sale ? 1 : 0), integer(rental ? 1 : 0),
                           integer(a.stockArticle), integer(a.is(Workshop) ? 1 : 0), integer(a.is(Asset) ? 1 : 0),
                           a.inactive < 0 ? null() : integer(a.inactive), integer(a.is(Batch) ? 1 : 0),
                           integer(a.inventoryMark), text(a.location), number(t.available), number(t.notAvailable),
                           number(t.current), number(t.sale), number(t.minimum), number(t.ordered),
                           number(std::max(0, t.minimum - t.sale)), price(a.averageCents), price(a.lastCents),
                           price(a.priceCents)};
        for (int level = 1; level <= 6; ++level)
            values << price(salePrice(a, level));
        const qint64 day = dayRate(a);
        // Week and month rates are 4 and 12 day rates; the list price is 110% of sale price level
        // 1.
        values << price(day) << price(day * 4) << price(day * 12) << price(salePrice(a, 1) * 110 / 100)
               << price(a.averageCents * std::max(0, t.available + t.notAvailable + t.sale)) << date(a.created);
        batch(QStringLiteral("MART"),
              "ARTNR, OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, EINHEIT, HERSTELLER, KundArtNr,"
              " ARTIKELART, EINZELARTIKEL, EINZELARTIKELVERK, DISPOARTIKEL, LAGERARTIKEL, WERKSTATTARTIKEL,"
              " INVENTARARTIKEL, INAKTIV, CHARGENZWANG, INVENTURKENNZEICHEN, LAGERORT, BESTANDSOLL,"
              " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK, BESTANDMIN, BESTANDBEST, BESELLVORSCHLMENGE,"
              " DEKPREIS, LEKPREIS, EKPREIS, VKPREIS1, VKPREIS2, VKPREIS3, VKPREIS4, VKPREIS5, VKPREIS6,"
              " MIETPREISTAG, MIETPREISWO, MIETPREISMO, LISTENPREIS, WERT, ERFDATUM")
            .add(values);
    }

    // --- batches

    // The article's sale stock split over two to four batches received one
    // after the other.
    void makeBatches(const Article &article, DemoRandom &random)
    {
        // Negative sale stock is treated as 0, so such an article gets batches with no current
        // stock.
        int rest = std::max(0, article.total().sale);
        const int count = random.between(2, 4);
        QDate received = article.created;
        for (int n = 1; n <= count; ++n) {
            received = received.addDays(random.between(20, 120));
            // Every batch but the last takes a random part of what is left, and the last takes the
            // rest, so the current amounts sum to the sale total: 40 split as 25, 4 and 11.
            const int current = n == count ? rest : random.between(0, rest);
            rest -= current;
            // Batch numbers are "CH", receipt year and month, and the 2-digit batch number; the
            // received quantity exceeds the current by 0 to 50.
            m_batchRows.append({article.number,
                                QStringLiteral("CH%1-%2")
                                    .arg(received.toString(QStringLiteral("yyMM")))
                                    .arg(n, 2, 10, QLatin1Char('0')),
                                current + random.between(0, 50), current, received});
        }
    }

    // Written in order of receipt: the database-assigned ID grows with it.
    void writeBatches()
    {
        // Stable sort: batches received on the same day keep their article order.
        std::stable_sort(m_batchRows.begin(), m_batchRows.end(),
                         [](const BatchRow &a, const BatchRow &b) { return a.date < b.date; });
        RowBatch &rows = batch(QStringLiteral("MARTCHARGEN"),
                               "ARTNR, CHARGENNR, ZUGANGSMENGE, AKTBESTAND, BEMERKUNG, ID_STRING, ERFDAT, ERFUSER");
        int serial = 0;
        for (const BatchRow &b : m_batchRows) {
            // "ADMIN", the receipt date as ddMMyy, and a 10-digit serial that rises in written
            // order.
            const QString id = QStringLiteral("ADMIN%1%2")
                                   .arg(b.date.toString(QStringLiteral("ddMMyy")))
                                   .arg(++serial, 10, 10, QLatin1Char('0'));
            rows.add({text(b.article), text(b.batch), number(b.received), number(b.current), text("Wareneingang"),
                      text(id), date(b.date), text("ADMIN")});
        }
    }

    // --- production orders

    // Open orders (status below 100) reserve their components; one position
    // is excluded from the capture page's list (status 5), one counts as a
    // set component (SETKENNZCH 3), and every fifth order is finished.
    void writeProductionOrders()
    {
        // Without components there is nothing to reference, so no order heads are written either.
        if (m_components.isEmpty())
            return;
        RowBatch &heads = batch(QStringLiteral("FERAGKOP"),
                                "AUFTRNR, AUFTRBEZ, FERTIGARTNR, MENGESOLL, MENGEFERTIG, BEGINNSOLLDAT, FERTIGSOLLDAT,"
                                " STATUSNR");
        RowBatch &positions = batch(QStringLiteral("FERAGPOS"),
                                    "AUFTRNR, POSNR, ARTNR, GESSOLLMENGE, GESISTMENGE, STATUSNR, SETKENNZCH");
        // Status cycle over k % 5; only the fifth order of each cycle, status 100, counts as
        // finished.
        static const int kStatus[] = {10, 20, 50, 10, 100};
        // At least five orders, otherwise one per 40 articles: 400 articles give 10.
        const int orders = std::max(5, m_options.articles / 40);
        for (int k = 0; k < orders; ++k) {
            DemoRandom random = randomFor(3, k);
            // Order numbers start at 7001; each order draws from its own stream 3 sequence.
            const int order = 7001 + k;
            const int status = kStatus[k % 5];
            const bool finished = status >= 100;
            // Finished orders report the whole quantity as made; target finish is 14 days after a
            // begin between 30 days ago and 20 days ahead.
            const int quantity = random.between(1, 10);
            const QDate begin = m_options.today.addDays(random.between(-30, 20));
            heads.add({integer(order), text(QStringLiteral("Baustellen-Set %1").arg(k + 1)),
                       text(m_components.at(random.below(int(m_components.size())))), number(quantity),
                       number(finished ? quantity : 0), date(begin), date(begin.addDays(14)), integer(status)});
            const int count = random.between(2, 4);
            for (int n = 1; n <= count; ++n) {
                const int required = random.between(2, 24);
                // Finished orders use everything required; open ones use 0 up to one less than
                // required.
                const int used = finished ? required : random.below(required);
                // The first position of orders with k % 5 == 3 gets status 5; with k % 5 == 1 it
                // gets SETKENNZCH 3.
                const int positionStatus = k % 5 == 3 && n == 1 ? 5 : status;
                const QString component = m_components.at(random.below(int(m_components.size())));
                positions.add({integer(order), integer(n), text(component),
                               number(required), number(used), integer(positionStatus),
                               integer(k % 5 == 1 && n == 1 ? 3 : 0)});
            }
        }
    }

    // --- users and parameters

    void writeUsers()
    {
        // Users of the demo store; level becomes the INVENTUR access code in TAVUSE2.
        struct User
        {
            const char *shortName;
            const char *password;
            const char *firstName;
            const char *lastName;
            const char *rights;
            int branch;
            int level; // -1: no row for this program
        };
        static const User kUsers[] = {
            {"ADMIN", "admin", "Anna", "Schäfer", "LagerWechseln;Stammdaten", 0, 9},
            {"ZAEHL", "zaehl", "Jürgen", "Zähler", "", 1, 5},
            {"GAST", "gast", "Gisela", "Gast", "", 2, -1},
        };
        RowBatch &users = batch(QStringLiteral("TAVUSER"), "KURZNAME, Passwort, Vorname, Nachname, Zugriff, FILIALE");
        RowBatch &rights = batch(QStringLiteral("TAVUSE2"), "USERNAME, KEYCODE, CODE, CODE2");
        for (const User &u : kUsers) {
            // Passwords are scrambled with the configured key and then quoted by exactText, so
            // they are stored character for character.
            users.add({text(u.shortName), exactText(ScramblePassword(utf8(u.password), m_options.passwordKey)),
                       text(u.firstName), text(u.lastName), text(u.rights), text(branchCode(u.branch))});
            // Users with level -1 get no rights row.
            if (u.level >= 0)
                rights.add({text(u.shortName), text("INVENTUR"), integer(u.level), integer(0)});
        }
    }

    // The period row holds its start and end as text in the database's regional date format.
    void writeParameters()
    {
        RowBatch &params = batch(QStringLiteral("TAVPARAM"),
                                 "PARAMNAME, PARAMVARIANTE, PARAMTEXT1, PARAMTEXT2, PARAMTEXT3, BESCHREIBUNG");
        const RegionalSettings &regional = m_db.regional();
        params.add({text("INVENTUR"), text("DATE"), text(regional.formatDate(m_period.from)),
                    text(regional.formatDate(m_period.to)), text(m_period.name), text(m_options.reportFolder)});
        params.add({text("INVENTUR"), text("SQLPATH"), null(), null(), null(), text(m_options.scriptFolder)});
        params.add({text("ArtOberGruppen"), text("Sort"), text("SORTKENNZ"), null(), null(),
                    text("Sortierung der Artikel-Obergruppen")});
        // The multi-store parameter is written only when the option is set.
        if (m_options.multiStore)
            params.add({text("MULTILAGER"), text("1"), null(), null(), null(), text("Filialbestände führen")});
        // The text lists the first two locations of branch 0, each quoted and followed by a comma:
        // ` "Z01", "Z02",`.
        batch(QStringLiteral("TAVPARAMTEXT"), "PROGRAMMTEIL_ID, PARAMNAME, PARAMTEXT")
            .add({integer(99999), text("Zentrale Hallen"),
                  text(QStringLiteral(" \"%1\", \"%2\",").arg(locationCode(0, 0), locationCode(0, 1)))});
    }

    // --- bookings

    // Current bookings of counted pieces, with the article data copied as
    // the capture page does.
    void writeSampleBookings()
    {
        // One row per collected booking, all booked by user ZAEHL today.
        RowBatch &rows = batch(QStringLiteral("INVENTUR"),
                               "INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_MIETE_BESTANDSOLL,"
                               " MENGE_MIETE_BESTANDNICHTDISP, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER, ARTNR,"
                               " LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, LAGERORT, HERSTELLER, BEMERKUNG,"
                               " INVENTURKENNZEICHEN, CHARGENNR, FILIALE");
        int minute = 0;
        for (const Booking &b : std::as_const(m_bookings)) {
            // Rental pieces count 1 in the rental and BESTANDSOLL quantities, sale pieces 1 in the
            // sale quantity.
            const int rental = b.piece.rentalOrSale == 2 ? 1 : 0;
            // Booking times start at 08:00, one minute apart: the third booking is at 08:02.
            rows.add({text(m_period.name), integer(1), number(rental), number(rental), number(0), number(1 - rental),
                      date(m_options.today), text(QTime(8, 0).addSecs(60 * minute++).toString(QStringLiteral("HH:mm"))),
                      text("ZAEHL"), text(b.article), integer(b.piece.number), text(b.piece.inventoryNumber),
                      text(b.piece.identNumber), text(b.type), text(b.description), text(b.piece.location),
                      text(b.manufacturer), text(""), integer(0), text(""),
                      text(m_options.multiStore ? branchCode(b.piece.branch) : QString())});
        }
    }

    // Shared by every RowBatch the writer creates.
    Database &m_db;
    const DemoOptions &m_options;
    const SqlFormat &m_format;
    // Computed once in the constructor; its name tags bookings and its dates go to parameters.
    const DemoPeriod m_period;
    // In order of first use, which is also the order of the final flush.
    std::vector<std::unique_ptr<RowBatch>> m_batches;
    // Article numbers that production orders draw their products and positions from.
    QStringList m_components;
    QList<BatchRow> m_batchRows;
    QList<Booking> m_bookings;
    // Number of pieces written so far, the source of inventory numbers.
    int m_pieces = 0;
    // Rental orders opened so far, the source of order numbers.
    int m_rentalOrders = 0;
};

} // namespace

// From the 1st of today's month to the last day of the following month: any day in March gives the
// 1st of March to the 30th of April, named "INV" plus the year.
DemoPeriod demoInventoryPeriod(const QDate &today)
{
    const QDate from(today.year(), today.month(), 1);
    const QDate nextMonth = from.addMonths(1);
    return {from, nextMonth.addDays(nextMonth.daysInMonth() - 1), QStringLiteral("INV%1").arg(today.year())};
}

// Returns the rows written per table. The commit is reached only when every flush has succeeded; a
// failed insert leaves run through SilentAbort first.
DemoRowCounts fillDemoData(Database &db, const DemoOptions &options)
{
    // One transaction: far fewer commits, and no half-filled store.
    Transaction transaction(db);
    const DemoRowCounts counts = DemoWriter(db, options).run();
    transaction.commit();
    return counts;
}

} // namespace vk
