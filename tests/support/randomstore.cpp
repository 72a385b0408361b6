/*
 * Builds a reproducible test store. One Filler writes branch, article, piece, branch-stock, batch,
 * position and booking rows through a single query object inside one transaction, then returns the
 * lists it used. Every random choice comes from m_random in a fixed order, so the same seed and
 * article count give the same rows. Adding, removing or reordering a draw changes every row
 * written after it. fill sets the lists that addArticle and addBooking pick from, and pieces
 * gathered from earlier articles are reused by later bookings.
 */
#include "randomstore.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QRandomGenerator>

namespace vk::test {

namespace {

// Lives for one fill call only; m_store, m_pieces and m_positions grow as articles are added.
class Filler
{
public:
    Filler(Database &db, quint32 seed)
        : m_db(db)
        , m_f(db.format())
        , m_random(seed)
        , m_exec(db, QStringLiteral("qryRandomStore"))
    {
    }

    RandomStore fill(int articles)
    {
        // The store's lists must be set before the first row, as addArticle and addBooking pick
        // from them.
        m_store.inventoryName = QStringLiteral("INV2024");
        m_store.from = QDate(2024, 3, 1);
        m_store.to = QDate(2024, 3, 31);
        m_store.branches = {QStringLiteral("F1"), QStringLiteral("F2")};
        m_store.mainGroups = {QStringLiteral("BAU"), QStringLiteral("ELEKTRO"), QStringLiteral("GARTEN")};
        // The empty entry gives some rows an empty storage location.
        m_store.storageLocations = {QStringLiteral("L1"), QStringLiteral("L2"), QString()};
        // Committed only after the last booking row is written.
        Transaction transaction(m_db);
        for (const QString &branch : m_store.branches)
            insert(QStringLiteral("FILIALEN (FILIALE, BEZEICHNUNG, STATUSNR)"),
                   {text(branch), text(QStringLiteral("Filiale ") + branch), QStringLiteral("0")});
        // With 30 articles the loop below adds bookings for X000 to X002; with fewer than 16 it
        // still adds X000 and X001.
        for (int i = 0; i < articles; ++i)
            addArticle(i);
        // Bookings of articles no MART row has, one without any number and
        // one with an empty one (they sort next to each other).
        for (int i = 0; i < qMax(2, articles / 8); ++i)
            addBookings(QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0')), Article{});
        // withoutKey writes NULL as ARTNR, while the next call writes the empty key as a quoted
        // empty text.
        addBooking(QString(), Article{}, true);
        addBooking(QString(), Article{}, false);
        transaction.commit();
        return m_store;
    }

private:
    // What addArticle decided for one article, so that its bookings can use the same pieces,
    // batches and batch obligation.
    struct Article
    {
        // Drawn as 1 to 4; only kind 1 gets a single flag and orders, and only kind 2 gets a batch
        // obligation.
        int kind = 0;
        int single = 0;
        int batchObligation = 0;
        QStringList pieces;
        QStringList batches;
    };

    // Uniform draw from 0 to n-1; pick needs a non-empty list.
    int below(int n) { return int(m_random.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename T>
    T pick(const QList<T> &items) { return items.at(below(int(items.size()))); }

    // Texts exactly as given, blanks at the ends included: the formatter
    // would cut them.
    static QString raw(const QString &value)
    {
        // Each single quote is doubled, so O'Neil becomes 'O''Neil'.
        QString escaped = value;
        escaped.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }
    // NULL in nullPercent of 100 draws, otherwise a whole number from 0 to max with 0.5 added one
    // time in five; max 20 gives 0 to 20.5.
    QString number(int nullPercent, int max)
    {
        if (chance(nullPercent))
            return QStringLiteral("NULL");
        const double value = below(max + 1) + (chance(20) ? 0.5 : 0.0);
        return m_f.SqlFloat(value);
    }
    QString smallint(int nullPercent, int max) { return chance(nullPercent) ? QStringLiteral("NULL") : m_f.SqlInt(below(max + 1)); }
    QString date(const QDate &day) const { return m_f.SqlDate(day); }

    void insert(const QString &tableAndColumns, const QStringList &values)
    {
        ExecSql(m_exec, {QStringLiteral("insert into ~") + tableAndColumns + QStringLiteral(" values (")
                         + values.join(QStringLiteral(", ")) + QLatin1Char(')')});
    }

    void addArticle(int i)
    {
        // Keys are R plus at least three digits: i = 7 gives R007, which the next line turns into
        // "R007 ", as it does R018.
        QString artnr = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        // A key with a blank at the end: alone, as the engines that compare
        // without it would refuse it next to the plain one.
        if (i % 11 == 7)
            artnr += QLatin1Char(' ');
        Article a;
        const int kindRoll = below(100);
        // Rolls 0-39 give kind 1, 40-84 kind 2, 85-92 kind 3 and 93-99 kind 4.
        a.kind = kindRoll < 40 ? 1 : kindRoll < 85 ? 2 : kindRoll < 93 ? 3 : 4;
        QString single = QStringLiteral("0");
        if (a.kind == 1) {
            const int roll = below(100);
            // Rolls 0-49 mark a single article, 50-54 give 2 and the rest 0; rolls from 95 write
            // NULL while a.single stays 0.
            a.single = roll < 50 ? 1 : roll < 55 ? 2 : 0;
            single = roll >= 95 ? QStringLiteral("NULL") : m_f.SqlInt(a.single);
        }
        QString batchObligation = QStringLiteral("0");
        // chance(35) is drawn only for kind 2; the 5 percent NULL draw happens whenever no
        // obligation was set.
        if (a.kind == 2 && chance(35)) {
            a.batchObligation = 1;
            batchObligation = QStringLiteral("1");
        } else if (chance(5)) {
            batchObligation = QStringLiteral("NULL");
        }
        const QString mainGroup = chance(5) ? QString() : pick(m_store.mainGroups);
        // The values sit in a braced list, which C++ evaluates left to right, so their draws keep
        // a fixed order.
        insert(QStringLiteral("MART (ARTNR, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL, BESTANDNICHTDISP,"
                              " BESTANDAKT, BESTANDAKTVERK, INVENTURKENNZEICHEN, OBERGRUPPE, GRUPPE, LAGERORT,"
                              " BEZEICHNUNG, TYP, HERSTELLER, DEKPREIS, ERFDATUM, LAGERARTIKEL)"),
               {raw(artnr), m_f.SqlInt(a.kind), single, batchObligation, number(8, 20), number(8, 3), number(8, 20),
                number(8, 20), smallint(5, 2), text(mainGroup), text(pick<QString>({QStringLiteral("G1"), QStringLiteral("G2")})),
                text(pick(m_store.storageLocations)), text(QStringLiteral("Artikel %1").arg(i)),
                text(QStringLiteral("Typ %1").arg(i % 4)), text(QStringLiteral("Hersteller %1").arg(i % 3)),
                number(5, 90), date(QDate(2023, 1, 1).addDays(below(500))), smallint(0, 1)});

        // A kind 1 single article gets 1 to 4 pieces, any other kind 1 article 0 or 1, and other
        // kinds one piece one time in ten.
        const int pieces = a.kind == 1 ? (a.single != 0 ? 1 + below(4) : below(2)) : (chance(10) ? 1 : 0);
        for (int p = 1; p <= pieces; ++p) {
            // Built from the trimmed key, so "R007 " gives R007-1, or r007-1 after the lower-case
            // draw.
            QString inventarnr = artnr.trimmed() + QStringLiteral("-%1").arg(p);
            if (chance(8))
                inventarnr = inventarnr.toLower();
            insert(QStringLiteral("MARTEINZ (ARTNR, LFDNR, INVENTARNR, FILIALE, KENNZEICHEN, KENNZMIETEVERKAUF, STATUS,"
                                  " STATUSNR, AKTSTANDORT, LAGERORT)"),
                   {raw(artnr), m_f.SqlInt(p), raw(inventarnr), text(pick<QString>({QStringLiteral("F1"), QStringLiteral("F2"), QString()})),
                    text(QStringLiteral("AL")), m_f.SqlInt(chance(80) ? 1 : 2), text(pick<QString>({QStringLiteral("OK"), QStringLiteral("DEF")})),
                    smallint(5, 3), text(QStringLiteral("Lager")), text(pick(m_store.storageLocations))});
            // The number as written, case included, is what bookings later pick.
            a.pieces << inventarnr;
        }
        for (const QString &branch : m_store.branches) {
            // Each branch gets a stock row on its own 55 percent draw.
            if (chance(55))
                insert(QStringLiteral("MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK)"),
                       {raw(artnr), text(branch), number(8, 10), number(8, 2), number(8, 10), number(8, 10)});
        }
        if (a.batchObligation == 1) {
            // below(3) is drawn anew at each check, so the loop ends at the first draw below b: at
            // most two batches, C1 and C2.
            for (int b = 1; b <= below(3); ++b) {
                const QString batch = QStringLiteral("C%1").arg(b);
                insert(QStringLiteral("MARTCHARGEN (ARTNR, CHARGENNR, ZUGANGSMENGE, AKTBESTAND, BEMERKUNG)"),
                       {raw(artnr), text(batch), number(0, 10), number(5, 10), text(QStringLiteral("Zugang"))});
                a.batches << batch;
            }
        }
        if (a.kind == 1) {
            // Here too the bound is redrawn at each check, giving at most three positions.
            for (int p = 0; p < below(4); ++p)
                insert(QStringLiteral("MAUFPO (AUFTRNR, POSNR, ARTNR, AKTAUSGMENGE, BISHRUECKMENGE, STATUSNR, KENNZMIETEVERKAUF, FILIALE)"),
                       {m_f.SqlInt(++m_positions), QStringLiteral("1"), raw(artnr.trimmed()), number(0, 6), number(0, 2),
                        m_f.SqlInt(chance(75) ? 1 : 2), m_f.SqlInt(chance(85) ? 1 : 2),
                        text(pick<QString>({QStringLiteral("F1"), QStringLiteral("F2"), QString()}))});
        }
        // Added before addBookings, so a booking drawing from m_pieces may also get a piece of its
        // own article.
        m_pieces << a.pieces;
        addBookings(artnr, a);
    }

    void addBookings(const QString &artnr, const Article &a)
    {
        // From 0 to 4 bookings per key.
        const int bookings = below(5);
        for (int n = 0; n < bookings; ++n) {
            // The booking's key: mostly the article's own, sometimes one the
            // engines may or may not take for it.
            QString key = artnr;
            // Rolls 0-6 lower the case, 7-11 put two blanks after the trimmed key, 12-14 replace R
            // with an accented letter; an X key has no R and stays as it is.
            const int roll = below(100);
            if (roll < 7)
                key = key.toLower();
            else if (roll < 12)
                key = key.trimmed() + QStringLiteral("  ");
            else if (roll < 15)
                key = key.replace(QLatin1Char('R'), QChar(0x0158));
            addBooking(key, a, false);
        }
    }

    void addBooking(const QString &key, const Article &a, bool withoutKey)
    {
        // Rolls 0-69 give 1, 70-84 give 2, 85-94 give 4 and the rest NULL.
        const int kindRoll = below(100);
        const QString kind = kindRoll < 70 ? QStringLiteral("1") : kindRoll < 85 ? QStringLiteral("2")
                             : kindRoll < 95 ? QStringLiteral("4") : QStringLiteral("NULL");
        // Starts from the trimmed key; chance(85) is drawn only when the article has pieces, and
        // the draw for another article's piece only when that fails.
        QString inventarnr = key.trimmed();
        if (!a.pieces.isEmpty() && chance(85))
            inventarnr = pick(a.pieces);
        else if (!m_pieces.isEmpty() && chance(10))
            inventarnr = pick(m_pieces); // a piece of another article
        if (chance(5))
            inventarnr = inventarnr.toUpper();
        QString batch;
        // With no batches, rolls below 45 fall through to N1, as they are also below 60.
        if (a.batchObligation == 1) {
            const int roll = below(100);
            batch = roll < 45 && !a.batches.isEmpty() ? pick(a.batches)
                    : roll < 60 ? QStringLiteral("N1") : roll < 70 ? QStringLiteral("n1") : QString();
        } else if (chance(5)) {
            batch = QStringLiteral("C1");
        }
        const int markRoll = below(100);
        // Dates run from five days before the period's start to 34 days after it, 25 Feb to 4 Apr
        // 2024, so some lie outside the period.
        const QString day = chance(5) ? QStringLiteral("NULL") : date(m_store.from.addDays(below(40) - 5));
        insert(QStringLiteral("INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_MIETE_BESTANDSOLL,"
                              " MENGE_MIETE_BESTANDNICHTDISP, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER, ARTNR, LFDNR,"
                              " INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, HERSTELLER, LAGERORT, BEMERKUNG,"
                              " INVENTURKENNZEICHEN, CHARGENNR, FILIALE)"),
               {text(chance(85) ? m_store.inventoryName : QStringLiteral("INV2023")), kind, number(5, 20), number(5, 20),
                number(5, 2), number(5, 20), day, text(QStringLiteral("10:%1").arg(below(60), 2, 10, QLatin1Char('0'))),
                chance(3) ? QStringLiteral("NULL") : text(pick<QString>({QStringLiteral("ZAEHL"), QStringLiteral("ZAEHL"), QStringLiteral("GAST")})),
                withoutKey ? QStringLiteral("NULL") : raw(key), m_f.SqlInt(below(3)), raw(inventarnr), text(QString()),
                text(QStringLiteral("Typ")), text(QStringLiteral("Gezählt")), text(QString()), text(pick(m_store.storageLocations)),
                text(QString()), m_f.SqlInt(markRoll < 70 ? 0 : markRoll < 85 ? 1 : 2), text(batch),
                text(pick<QString>({QStringLiteral("F1"), QStringLiteral("F1"), QStringLiteral("F2"), QString()}))});
    }

    // The format comes from db and must live as long as the Filler.
    Database &m_db;
    const SqlFormat &m_f;
    QRandomGenerator m_random;
    // One query object runs every insert.
    Query m_exec;
    RandomStore m_store;
    QStringList m_pieces;
    // Last order number used by a position row.
    int m_positions = 0;
};

} // namespace

// A new Filler per call, so order numbers and the gathered pieces start over each time.
RandomStore fillRandomStore(Database &db, quint32 seed, int articles)
{
    return Filler(db, seed).fill(articles);
}

} // namespace vk::test
