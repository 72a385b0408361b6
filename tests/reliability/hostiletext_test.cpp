// Typed, scanned and file-read texts never change a statement: at every
// place where such a text reaches SQL, a table of hostile texts is stored or
// searched exactly as the literal formatter defines, and the database runs
// the same statements as for a harmless text, leaving every other table as
// it was.

#include "demodb/hostschema.h"
#include "support/testdatabases.h"

#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"
#include "inventory/core/inventoryperiod.h"
#include "inventory/core/newinventory.h"
#include "inventory/core/protocol.h"
#include "inventory/core/recountstore.h"
#include "lists/core/reporttemplates.h"
#include "scanner/core/scanbooking.h"
#include "scanner/core/scanrecord.h"
#include "search/core/articlesearch.h"
#include "takeover/core/dekdifferences.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

#include <functional>
#include <map>

namespace vk {
namespace {

using test::ScriptedPrompter;

struct HostileText
{
    const char *name;
    QString text;
};

const QString kHarmless = QStringLiteral("Muster 1");

const QList<HostileText> &hostileTexts()
{
    static const QList<HostileText> texts = {
        {"apostrophe", QStringLiteral("'")},
        {"two apostrophes", QStringLiteral("''")},
        {"backslash", QStringLiteral("\\")},
        {"backslash apostrophe", QStringLiteral("\\'")},
        {"or true", QStringLiteral("' OR '1'='1")},
        {"line comment", QStringLiteral("--")},
        {"block comment", QStringLiteral("/* x */")},
        {"second statement", QStringLiteral("; DROP TABLE INVENTUR; --")},
        {"escaped second statement", QStringLiteral("\\'; DROP TABLE MART; --")},
        {"umlauts", QStringLiteral("ÄÖÜäöüß")},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"star", QStringLiteral("*")},
        {"owner marker", QStringLiteral("~MART")},
        {"owner marker after from", QStringLiteral("x FROM ~MART y")},
        {"rich text", QStringLiteral("{\\rtf1 O'Neil}")},
        {"control characters inside", QStringLiteral("A\tB\x01" "C\x1f" "D\x7f" "E")},
        {"line breaks inside", QStringLiteral("A\rB\nC\r\nD")},
        {"control characters at the ends", QStringLiteral("\t x \x01")},
        {"very long", QStringLiteral("Ab'\\ ä").repeated(1000)},
        {"empty", QString()},
    };
    return texts;
}

// What QuoteSqlString lets the database store of a text: blanks and control
// characters at the ends dropped, apostrophes as acute accents unless the
// text is rich text.
QString storedForm(const QString &text)
{
    const auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    QString value = text.mid(begin, end - begin);
    if (!value.contains(QLatin1String("\\rtf")))
        value.replace(QLatin1Char('\''), QChar(kAcuteAccent));
    return value;
}

// A field of the page that takes at most width characters.
QString typedInto(const QString &text, int width)
{
    return storedForm(text.left(width));
}

// LIKE as every engine reads it here: "%" any characters, "_" one.
bool likeMatches(QStringView value, QStringView pattern)
{
    if (pattern.isEmpty())
        return value.isEmpty();
    if (pattern.front() == QLatin1Char('%'))
        return likeMatches(value, pattern.mid(1)) || (!value.isEmpty() && likeMatches(value.mid(1), pattern));
    if (value.isEmpty())
        return false;
    if (pattern.front() != QLatin1Char('_') && pattern.front() != value.front())
        return false;
    return likeMatches(value.mid(1), pattern.mid(1));
}

// What a place did with a text: the values the database holds or the
// search found, one line per row, or the message that refused the text.
struct Outcome
{
    QStringList values;
    QString refusal;
    bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &outcome, std::ostream *os)
{
    *os << "values [" << outcome.values.join(QStringLiteral(" | ")).left(300).toStdString() << "] refusal \""
        << outcome.refusal.left(300).toStdString() << "\"";
}

class HostileTextTest;

struct Place
{
    const char *name;
    QStringList writes; // tables the place may change
    // Whether the input can carry the text at all (a record format may use
    // some characters as separators).
    std::function<bool(const QString &)> carries;
    std::function<Outcome(HostileTextTest &, const QString &)> run;
    std::function<Outcome(const QString &)> expected;
};

// The statements the engine itself runs: SQLite reports each one through
// its trace, MariaDB counts them per session; Firebird only through the busy
// indicator of the query layer.
class EngineStatementCounter
{
public:
    explicit EngineStatementCounter(Database &db)
        : m_db(db)
    {
        if (db.type() == DatabaseType::Sqlite) {
            const QVariant handle = db.handle().driver()->handle();
            if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
                sqlite3_trace_v2(m_sqlite, SQLITE_TRACE_STMT, &EngineStatementCounter::traced, this);
            }
        }
    }
    ~EngineStatementCounter()
    {
        if (m_sqlite)
            sqlite3_trace_v2(m_sqlite, 0, nullptr, nullptr);
    }

    std::optional<qint64> count() const
    {
        if (m_sqlite)
            return m_traced;
        if (m_db.type() == DatabaseType::MySql) {
            QSqlQuery q(m_db.handle());
            if (q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")) && q.next())
                return q.value(1).toLongLong();
        }
        return std::nullopt;
    }

private:
    static int traced(unsigned, void *context, void *, void *)
    {
        ++static_cast<EngineStatementCounter *>(context)->m_traced;
        return 0;
    }

    Database &m_db;
    sqlite3 *m_sqlite = nullptr;
    qint64 m_traced = 0;
};

class HostileTextTest : public test::EngineTest
{
protected:
    QString templateName() const override { return QStringLiteral("hostiletext"); }
    void prepareTemplate(Database &db) override { createHostSchema(db); }

    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        query = std::make_unique<Query>(*db, QStringLiteral("qryHostile"));
        // The recount table is created once per installation, by the first
        // count: before the measured runs, so that all of them take one road.
        RecountStore(*db).ensureTable();
        db->setBusyHook([this](bool busy) { busyStatements += busy ? 1 : 0; });
    }
    void TearDown() override
    {
        query.reset();
        EngineTest::TearDown();
    }

public:
    using EngineTest::db;
    using EngineTest::prompter;

    // Test-side reads and writes bind their values: they must not depend on
    // the formatter under test.
    QString table(const QString &name) const { return db->dialect().tableNameCase(name); }
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db->handle());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &value : values)
            q.addBindValue(value);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QStringList rows(const QString &sql)
    {
        QStringList result;
        QSqlQuery q(db->handle());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns << q.value(i).toString();
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }
    void clear(const QString &name) { exec(QStringLiteral("delete from ") + table(name)); }
    void addArticle(const QString &number, const QString &description)
    {
        exec(QStringLiteral("insert into %1 (ARTNR, BEZEICHNUNG, ARTIKELART, EINZELARTIKEL, INAKTIV, BESTANDSOLL) "
                            "values (?, ?, 2, 0, 0, 5)")
                 .arg(table(QStringLiteral("MART"))),
             {number, description});
    }

    // Row counts of every host table: what a statement may not touch.
    std::map<QString, qint64> tableCounts()
    {
        std::map<QString, qint64> counts;
        for (const HostTable &t : hostTables()) {
            QSqlQuery q(db->handle());
            counts[t.name] = q.exec(QStringLiteral("select count(*) from ") + table(t.name)) && q.next()
                                 ? q.value(0).toLongLong()
                                 : -1;
        }
        return counts;
    }

    // Runs the action as the user's action: a database error has shown its
    // warning and ended the action.
    Outcome refusedOr(const std::function<Outcome()> &action)
    {
        prompter.clear();
        try {
            Outcome outcome = action();
            for (const auto &shown : prompter.shown) {
                if (shown.icon == MsgIcon::Warning || shown.icon == MsgIcon::Error)
                    outcome.refusal += shown.text;
            }
            return outcome;
        } catch (const SilentAbort &) {
            return {{}, QStringLiteral("Abbruch: ") + prompter.lastText()};
        }
    }

    struct Counts
    {
        int busy = 0;
        std::optional<qint64> engine;
    };

    // One place with one text: the outcome is the formatter's, every other
    // table keeps its rows, and the statements are those of a harmless text.
    void check(const Place &place, const HostileText &hostile, const Counts &harmless, bool sameRoad)
    {
        SCOPED_TRACE(std::string(place.name) + " / " + hostile.name);
        const std::map<QString, qint64> before = tableCounts();
        Counts counts;
        const Outcome outcome = measured(place, hostile.text, &counts);
        EXPECT_EQ(outcome, place.expected(hostile.text));

        EXPECT_EQ(existingHostTables(*db).size(), hostTables().size());
        const std::map<QString, qint64> after = tableCounts();
        for (const auto &[name, count] : before) {
            if (!place.writes.contains(name)) {
                EXPECT_EQ(after.at(name), count) << name.toStdString();
            }
        }
        if (sameRoad) {
            EXPECT_EQ(counts.busy, harmless.busy);
            EXPECT_EQ(counts.engine, harmless.engine);
        }
    }

    Outcome measured(const Place &place, const QString &text, Counts *counts)
    {
        EngineStatementCounter engine(*db);
        const std::optional<qint64> engineBefore = engine.count();
        busyStatements = 0;
        const Outcome outcome = place.run(*this, text);
        counts->busy = busyStatements;
        const std::optional<qint64> engineAfter = engine.count();
        if (engineBefore && engineAfter)
            counts->engine = *engineAfter - *engineBefore;
        return outcome;
    }

    std::unique_ptr<Query> query;
    int busyStatements = 0;
};

// ---- The places -------------------------------------------------------

const QString kBranch = QStringLiteral("F1");

// The bookings, oldest first: kind and the text columns.
QStringList bookings(HostileTextTest &t, const QString &columns)
{
    return t.rows(QStringLiteral("select BUCHART, %1 from %2 order by PROTNR")
                      .arg(columns, t.table(QStringLiteral("INVENTUR"))));
}

const QString kCaptureColumns = QStringLiteral("INVENTARNR, ARTNR, IDENTNR, TYP, BEZEICHNUNG, HERSTELLER, LAGERORT, "
                                               "BEMERKUNG, CHARGENNR");

// The capture page: every text field of one booking holds the text, as far
// as the field takes it; saved twice, so the second booking replaces the
// first by the number and batch.
Outcome captureRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("INVENTUR"));
    BookingRow row;
    row.inventoryName = QStringLiteral("INV1");
    row.sale = 1;
    row.date = QDate(2024, 3, 1);
    row.time = QStringLiteral("10:00");
    row.user = QStringLiteral("ADMIN");
    // The field widths of the capture page.
    row.inventoryNumber = text.left(20);
    row.articleNumber = text.left(20);
    row.serialNumber = text.left(20);
    row.type = text.left(40);
    row.description = text.left(255);
    row.manufacturer = text.left(30);
    row.storageLocation = text.left(20);
    row.remark = text.left(30);
    row.batch = text.left(30);
    row.branch = kBranch;
    return t.refusedOr([&] {
        for (int i = 0; i < 2; ++i) {
            const CaptureSaveResult result = saveCapturedBooking(*t.query, row, false, true);
            if (result != CaptureSaveResult::Saved)
                return Outcome{{}, captureSaveMessage(result)};
        }
        return Outcome{bookings(t, kCaptureColumns), {}};
    });
}

Outcome captureExpected(const QString &text)
{
    if (text.left(20).trimmed().isEmpty())
        return {};
    const QString fields = QStringList{typedInto(text, 20),    typedInto(text, 20), typedInto(text, 20),
                                       typedInto(text, 40),    typedInto(text, 255), typedInto(text, 30),
                                       typedInto(text, 20),    typedInto(text, 30), typedInto(text, 30)}
                               .join(QLatin1Char('|'));
    return {{QStringLiteral("4|") + fields, QStringLiteral("1|") + fields}, {}};
}

// The number typed into the capture page: found as the piece's inventory
// number, with the earlier booking of that number.
Outcome lookupRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("MARTEINZ"));
    t.clear(QStringLiteral("INVENTUR"));
    t.clear(QStringLiteral("MART"));
    t.addArticle(QStringLiteral("ART1"), QStringLiteral("Artikel"));
    const QString stored = storedForm(text);
    if (!stored.isEmpty() && stored.size() <= 20) {
        t.exec(QStringLiteral("insert into %1 (ARTNR, LFDNR, INVENTARNR, KENNZMIETEVERKAUF) values ('ART1', 7, ?, 2)")
                   .arg(t.table(QStringLiteral("MARTEINZ"))),
               {stored});
        t.exec(QStringLiteral("insert into %1 (BUCHART, INVENTARNR, MENGE_MIETE, MENGE_VERKAUF, FILIALE) "
                              "values (1, ?, 0, 3, 'F1')")
                   .arg(t.table(QStringLiteral("INVENTUR"))),
               {stored});
    }
    return t.refusedOr([&] {
        const CaptureLookup found = lookUpCaptureNumber(*t.query, text, CaptureOptions{});
        return Outcome{{QStringLiteral("%1|%2|%3|%4")
                            .arg(found.pieceFound)
                            .arg(found.runningNumber)
                            .arg(found.articleNumber)
                            .arg(found.previousTotal ? QString::number(*found.previousTotal) : QStringLiteral("-"))},
                       {}};
    });
}

Outcome lookupExpected(const QString &text)
{
    const QString stored = storedForm(text);
    if (!stored.isEmpty() && stored.size() <= 20)
        return {{QStringLiteral("1|7|ART1|3")}, {}};
    return {{QStringLiteral("0|0||-")}, {}};
}

// Upper case as the search compares.
QString upper(const QString &text)
{
    return SqlUpper(text);
}

// The article search in the description column: one article carries the
// text as a description, one does not.
Outcome articleSearchRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("MART"));
    t.addArticle(QStringLiteral("ZIEL"), typedInto(upper(text), 255));
    t.addArticle(QStringLiteral("ZZZ9"), QStringLiteral("ZZZ-9"));
    return t.refusedOr([&] {
        ArticleQueryOptions options;
        options.searchText = text;
        options.orderBy = QStringLiteral("BEZEICHNUNG");
        options.stockKind = StockKind::All;
        const std::optional<QStringList> statement = articleStatement(t.db->format(), options, &t.prompter);
        if (!statement)
            return Outcome{{}, QStringLiteral("keine Anweisung")};
        OpenSql(*t.query, *statement);
        QStringList found;
        for (; !t.query->eof(); t.query->next())
            found << t.query->field(QStringLiteral("ARTNR")).asString();
        ResetQuery(*t.query);
        found.sort();
        return Outcome{found, {}};
    });
}

Outcome articleSearchExpected(const QString &text)
{
    if (text.isEmpty())
        return {{QStringLiteral("ZIEL"), QStringLiteral("ZZZ9")}, {}};
    // Jokers "*" and "?", no control characters, no apostrophes, upper case;
    // the pattern runs to the end; a "~" stands as "_".
    QString pattern = text;
    pattern.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('%'));
    pattern = upper(pattern).remove(QLatin1Char('\''));
    if (!pattern.endsWith(QLatin1Char('%')))
        pattern += QLatin1Char('%');
    pattern = storedForm(pattern.replace(QLatin1Char('~'), QLatin1Char('_')));
    QStringList found;
    if (likeMatches(typedInto(upper(text), 255), pattern))
        found << QStringLiteral("ZIEL");
    if (likeMatches(u"ZZZ-9", pattern))
        found << QStringLiteral("ZZZ9");
    return {found, {}};
}

// The protocol's search in the inventory number: one booking carries the
// text, one does not.
Outcome protocolSearchRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("INVENTUR"));
    const QString insert = QStringLiteral("insert into %1 (BUCHART, INVENTARNR, FILIALE) values (1, ?, 'F1')")
                               .arg(t.table(QStringLiteral("INVENTUR")));
    t.exec(insert, {typedInto(upper(text), 20)});
    t.exec(insert, {QStringLiteral("ZZZ-9")});
    return t.refusedOr([&] {
        ProtocolFilter filter;
        filter.searchText = text;
        OpenSql(*t.query, ProtocolStatement(filter, *t.db));
        QStringList found;
        for (; !t.query->eof(); t.query->next())
            found << t.query->field(QStringLiteral("INVENTARNR")).asString();
        ResetQuery(*t.query);
        found.sort();
        return Outcome{found, {}};
    });
}

Outcome protocolSearchExpected(const QString &text)
{
    const QString target = typedInto(upper(text), 20);
    QStringList all{target, QStringLiteral("ZZZ-9")};
    all.sort();
    if (text.isEmpty())
        return {all, {}};
    const QString pattern =
        storedForm(QLatin1Char('%') + upper(QString(text).replace(QLatin1Char('*'), QLatin1Char('%'))) + QLatin1Char('%'));
    QStringList found;
    for (const QString &value : all) {
        if (likeMatches(value, pattern))
            found << value;
    }
    return {found, {}};
}

// The period row as the program reads it back, and the bookings' names.
Outcome periodAndBookings(HostileTextTest &t)
{
    const InventoryPeriod period = ReadInventoryPeriod(*t.query, QString());
    return {QStringList{period.name} + t.rows(QStringLiteral("select INVENTURNAME from %1 order by PROTNR")
                                                  .arg(t.table(QStringLiteral("INVENTUR")))),
            {}};
}

// The new-inventory page: the name field takes 20 characters.
Outcome newInventoryRun(HostileTextTest &t, const QString &text)
{
    return t.refusedOr([&] {
        NewInventory inventory;
        inventory.from = QDate(2024, 1, 1);
        inventory.to = QDate(2024, 12, 31);
        inventory.name = text.left(kInventoryNameLength);
        inventory.protocol = ProtocolTreatment::Keep;
        inventory.writeSnapshot = false;
        t.prompter.answer(MsgResult::Yes);
        if (OpenNewInventory(*t.query, t.prompter, inventory, QDateTime(QDate(2024, 1, 1), QTime(8, 0)))
            != OpenResult::Opened)
            return Outcome{{}, QStringLiteral("nicht eröffnet")};
        return Outcome{{ReadInventoryPeriod(*t.query, QString()).name}, {}};
    });
}

Outcome newInventoryExpected(const QString &text)
{
    return {{typedInto(text, kInventoryNameLength)}, {}};
}

// Renaming the period: the name field takes 20 characters.
Outcome renameRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("INVENTUR"));
    t.prompter.answer(MsgResult::Yes);
    NewInventory old;
    old.from = QDate(2024, 1, 1);
    old.to = QDate(2024, 12, 31);
    old.name = QStringLiteral("ALT");
    old.protocol = ProtocolTreatment::Keep;
    old.writeSnapshot = false;
    OpenNewInventory(*t.query, t.prompter, old, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    t.exec(QStringLiteral("insert into %1 (BUCHART, INVENTURNAME, INVENTARNR) values (1, 'ALT', 'N1')")
               .arg(t.table(QStringLiteral("INVENTUR"))));
    return t.refusedOr([&] {
        t.prompter.answer(MsgResult::Yes);
        const RenameResult result = RenameInventory(*t.query, t.prompter, QStringLiteral("ALT"),
                                                    text.left(kInventoryNameLength));
        if (result != RenameResult::Renamed)
            return Outcome{{}, QStringLiteral("nicht umbenannt")};
        return periodAndBookings(t);
    });
}

Outcome renameExpected(const QString &text)
{
    const QString name = typedInto(text, kInventoryNameLength);
    return {{name, name}, {}};
}

// The storage-location template of the reports page: its name field takes
// 50 characters, and a blank name is not saved.
Outcome templateRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("TAVPARAMTEXT"));
    const QString name = text.left(50);
    return t.refusedOr([&] {
        if (name.trimmed().isEmpty())
            return Outcome{};
        SaveLocationTemplate(*t.db, name, QStringLiteral("'L1'"));
        SaveLocationTemplate(*t.db, name, QStringLiteral("'L2'"));
        return Outcome{LocationTemplateNames(*t.db) << LoadLocationTemplate(*t.db, name), {}};
    });
}

Outcome templateExpected(const QString &text)
{
    if (text.left(50).trimmed().isEmpty())
        return {};
    return {{typedInto(text, 50), storedForm(QStringLiteral("'L2'"))}, {}};
}

// The remark of an average-price correction, typed into the input box.
Outcome dekRemarkRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("INVENTURWERT"));
    t.exec(QStringLiteral("insert into %1 (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values ('INV1', 'ART1', 'F1', 1)")
               .arg(t.table(QStringLiteral("INVENTURWERT"))));
    const QString id = t.rows(QStringLiteral("select ID from %1").arg(t.table(QStringLiteral("INVENTURWERT")))).value(0);
    return t.refusedOr([&] {
        t.prompter.answer(MsgResult::Yes);
        t.prompter.answerInput(text);
        if (!CorrectFrozenDek(*t.db, t.prompter, DekDifferenceRow{id.toInt(), 1.0, 2.0}, QStringLiteral("ADMIN"),
                              QDate(2024, 3, 1)))
            return Outcome{{}, QStringLiteral("abgelehnt")};
        return Outcome{t.rows(QStringLiteral("select DEKPREIS_KORR_BEM, DEKPREIS from %1")
                                  .arg(t.table(QStringLiteral("INVENTURWERT")))),
                       {}};
    });
}

Outcome dekRemarkExpected(const QString &text)
{
    return {{storedForm(text.trimmed().left(kDekRemarkLength)) + QStringLiteral("|2")}, {}};
}

const QString kScanColumns = QStringLiteral("INVENTARNR, MENGE_MIETE + MENGE_VERKAUF");

// Books the rows twice, as two transfers of the same numbers.
Outcome bookTwice(HostileTextTest &t, QList<ScanRow> rows)
{
    for (ScanRow &row : rows)
        EnrichScanRow(*t.query, row, QStringLiteral("ADMIN"));
    ScanBookingTarget target;
    target.inventoryName = QStringLiteral("INV1");
    target.user = QStringLiteral("ADMIN");
    target.branch = kBranch;
    BookScannedRows(*t.query, rows, target);
    BookScannedRows(*t.query, rows, target);
    QStringList booked = bookings(t, kScanColumns);
    // The sum reads as 2 or 2.0, depending on the engine.
    for (QString &line : booked)
        line.replace(QRegularExpression(QStringLiteral("\\.0+$")), QString());
    return {booked, {}};
}

// Two bookings of a counted number: the second carries the sum and cancels
// the first; without a number nothing is replaced.
Outcome bookedTwiceExpected(const QString &number)
{
    const QString stored = storedForm(number);
    if (number.trimmed().isEmpty())
        return {{QStringLiteral("1|%1|1").arg(stored), QStringLiteral("1|%1|1").arg(stored)}, {}};
    return {{QStringLiteral("4|%1|1").arg(stored), QStringLiteral("1|%1|2").arg(stored)}, {}};
}

// A record of the mobile scanner: "/" starts it, backslashes separate its
// fields, so the number can hold neither.
bool scannerCarries(const QString &text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'));
}

Outcome scannerRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("INVENTUR"));
    const ParsedScanRecord parsed =
        ParseScannerRecord(QStringLiteral("/1\\1\\1\\") + text + QStringLiteral("\\010324\\1000"), t.db->regional());
    if (!parsed.errors.isEmpty())
        return {{}, parsed.errors.join(QLatin1Char('\n'))};
    return t.refusedOr([&] { return bookTwice(t, {parsed.row}); });
}

Outcome scannerExpected(const QString &text)
{
    // Control characters make the number an error line, shown visibly.
    if (!isTextNumber(text))
        return {{}, QStringLiteral("Fehler in Nr:") + visibleText(text) + QLatin1Char('!')};
    if (text.size() > kScanNumberLength)
        return {{}, QStringLiteral("Fehler in Nr:") + text + QLatin1Char('!')};
    return bookedTwiceExpected(text);
}

// A booking file: Windows-1252 lines, number and quantity in turn.
bool bookingFileCarries(const QString &text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() > 0xFF
            || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            return false;
    }
    return true;
}

Outcome bookingFileRun(HostileTextTest &t, const QString &text)
{
    t.clear(QStringLiteral("INVENTUR"));
    const QByteArray content = text.toLatin1() + "\r\n1\r\n";
    QList<ScanRow> rows;
    for (const BookingFileEntry &entry : ParseBookingFile(content, t.db->regional())) {
        QString warning;
        const std::optional<ScanRow> row =
            ScanRowFromBookingFile(entry, QDateTime(QDate(2024, 3, 1), QTime(10, 0)), &warning);
        if (!row)
            return {{}, warning};
        if (!row->fault.isEmpty())
            return {{}, row->fault};
        rows << *row;
    }
    if (rows.isEmpty())
        return {};
    return t.refusedOr([&] { return bookTwice(t, rows); });
}

Outcome bookingFileExpected(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (!isTextNumber(text))
        return {{}, scanNumberFault(text)};
    if (text.size() > kScanNumberLength)
        return {{},
                QStringLiteral("Beim Import der Nummern ist ein Fehler aufgetreten.\r\n\r\nDie Nummer \"") + text
                    + QStringLiteral("\" ist länger als 20 Zeichen.")};
    return bookedTwiceExpected(text);
}

bool always(const QString &)
{
    return true;
}

const QList<Place> &places()
{
    static const QList<Place> list = {
        {"Erfassung: Felder, Bemerkung, Charge", {QStringLiteral("INVENTUR")}, always, captureRun, captureExpected},
        {"Erfassung: Nummer suchen", {QStringLiteral("INVENTUR"), QStringLiteral("MARTEINZ"), QStringLiteral("MART")},
         always, lookupRun, lookupExpected},
        {"Artikelsuche", {QStringLiteral("MART")}, always, articleSearchRun, articleSearchExpected},
        {"Protokoll: Suchtext", {QStringLiteral("INVENTUR")}, always, protocolSearchRun, protocolSearchExpected},
        {"Neue Inventur: Name", {QStringLiteral("TAVPARAM")}, always, newInventoryRun, newInventoryExpected},
        {"Inventur umbenennen", {QStringLiteral("TAVPARAM"), QStringLiteral("INVENTUR")}, always, renameRun,
         renameExpected},
        {"Auswertungen: Vorlagenname", {QStringLiteral("TAVPARAMTEXT")}, always, templateRun, templateExpected},
        {"DEK-Differenzen: Bemerkung", {QStringLiteral("INVENTURWERT")}, always, dekRemarkRun, dekRemarkExpected},
        {"Mobiler Scanner: Nummer", {QStringLiteral("INVENTUR")}, scannerCarries, scannerRun, scannerExpected},
        {"Buchungsdatei: Nummer", {QStringLiteral("INVENTUR")}, bookingFileCarries, bookingFileRun,
         bookingFileExpected},
    };
    return list;
}

// A text that takes the place's ordinary road: stored as typed, no refusal,
// nothing cut.
bool ordinaryRoad(const Place &place, const QString &text)
{
    const Outcome expected = place.expected(text);
    const Outcome harmless = place.expected(kHarmless);
    return expected.refusal.isEmpty() && expected.values.size() == harmless.values.size()
           && !storedForm(text).isEmpty() && text.size() <= 20;
}

TEST_P(HostileTextTest, EveryPlaceStoresAndSearchesEveryTextAsTheFormatterDefines)
{
    for (const Place &place : places()) {
        SCOPED_TRACE(place.name);
        Counts harmless;
        ASSERT_EQ(measured(place, kHarmless, &harmless), place.expected(kHarmless));
        for (const HostileText &hostile : hostileTexts()) {
            if (place.carries(hostile.text))
                check(place, hostile, harmless, ordinaryRoad(place, hostile.text));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileTextTest, ::testing::ValuesIn(test::testEngines()), test::engineName);

} // namespace
} // namespace vk
