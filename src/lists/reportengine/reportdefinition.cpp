/*
 * Reads the text of a report form into a ReportDefinition and rejects anything malformed with a
 * ReportError naming the line. DefinitionReader walks the lines once as a small state machine: a
 * bracketed header starts a section, key = value lines fill the entry that header created, and
 * formula and selection sections collect raw lines until the next header. After the last line the
 * open section is flushed, and check verifies that each report and subreport has tables, columns,
 * joined tables and parsable formulas. loadReportFile decodes a file and names the report after
 * it.
 */
#include "reportdefinition.h"

#include "common/profilefile.h"
#include "reporterror.h"
#include "reportformula.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace vk::report {

namespace {

// Kinds of bracketed section headers; None is both the state before the first header and the
// result for an unrecognized word.
enum class SectionKind { None, Report, Table, Formula, Selection, Sort, Group, Column, Subreport };

// The open section: its kind, the text after the header word, and the header's line for later
// messages.
struct Section
{
    SectionKind kind = SectionKind::None;
    QString argument;
    int line = 0;
};

// Umlauts may also be written as ae/oe/ue/ss.
QString keyOf(const QString &word)
{
    // Lowercasing first lets capital umlauts match too, so "Überschrift" and "ueberschrift" both
    // give "ueberschrift".
    QString k = word.trimmed().toLower();
    k.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    k.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    k.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    k.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return k;
}

// Fills m_report while reading; m_section, m_body, m_inSubreport and m_line carry the state from
// one line to the next.
class DefinitionReader
{
public:
    explicit DefinitionReader(const QString &reportName)
    {
        m_report.name = reportName;
    }

    ReportDefinition read(const QString &text)
    {
        // Lines are split on LF alone; a trailing CR is cut so CRLF files read the same, and a
        // byte order mark at the start of the first line is dropped. m_line is one-based for
        // messages.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (i == 0 && line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            readLine(line);
        }
        // The last section has no following header, so its formula or selection body is stored
        // here.
        finishSection();
        check(m_report, true);
        return m_report;
    }

private:
    // Never returns; a line of 0 means the line being read.
    [[noreturn]] void fail(const QString &reason, int line = 0) const
    {
        throw ReportError(QStringLiteral("Der Report \"%1\" ist fehlerhaft (Zeile %2): %3")
                              .arg(m_report.name, QString::number(line > 0 ? line : m_line), reason));
    }

    // Sections after an [Unterbericht] belong to that subreport.
    ReportDefinition &current() { return m_inSubreport ? m_report.subreports.last() : m_report; }

    void readLine(const QString &line)
    {
        // Headers are recognized before anything else, so a bracketed line also ends a formula or
        // selection body.
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            finishSection();
            beginSection(trimmed.mid(1, trimmed.size() - 2).trimmed());
            return;
        }
        // Comment lines are skipped in every section, formula bodies included.
        if (trimmed.startsWith(QLatin1Char(';')))
            return;
        // Formula and selection lines are kept untrimmed, blank ones included; finishSection later
        // cuts blank lines at both ends.
        if (m_section.kind == SectionKind::Formula || m_section.kind == SectionKind::Selection) {
            m_body << line;
            return;
        }
        if (trimmed.isEmpty())
            return;
        if (m_section.kind == SectionKind::None)
            fail(QStringLiteral("Text vor dem ersten Abschnitt."));
        // The first "=" splits the line, so a value may contain more of them; a line starting with
        // "=" has no key and fails.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            fail(QStringLiteral("Erwartet wird \"Schlüssel = Wert\"."));
        // The key is normalized for comparison; the text as written goes along for the error
        // message.
        keyValue(keyOf(line.left(eq)), line.mid(eq + 1).trimmed(), line.left(eq).trimmed());
    }

    void beginSection(const QString &header)
    {
        // The word before the first blank picks the kind and the rest is the argument, e.g.
        // "[Tabelle A]" gives word "tabelle" and argument "A".
        const qsizetype blank = header.indexOf(QLatin1Char(' '));
        const QString word = keyOf(blank < 0 ? header : header.left(blank));
        const QString argument = blank < 0 ? QString() : header.mid(blank + 1).trimmed();
        static const QList<std::pair<QString, SectionKind>> kinds = {
            {QStringLiteral("bericht"), SectionKind::Report},       {QStringLiteral("tabelle"), SectionKind::Table},
            {QStringLiteral("formel"), SectionKind::Formula},       {QStringLiteral("auswahl"), SectionKind::Selection},
            {QStringLiteral("sortierung"), SectionKind::Sort},      {QStringLiteral("gruppe"), SectionKind::Group},
            {QStringLiteral("spalte"), SectionKind::Column},        {QStringLiteral("unterbericht"), SectionKind::Subreport},
        };
        // Reset first, so an unmatched word leaves the kind None.
        m_section = {};
        m_section.line = m_line;
        m_section.argument = argument;
        for (const auto &[name, kind] : kinds) {
            if (word == name)
                m_section.kind = kind;
        }
        switch (m_section.kind) {
        // fail does not return, so no case falls through.
        case SectionKind::None:
            fail(QStringLiteral("Unbekannter Abschnitt [%1].").arg(header));
        case SectionKind::Report:
            if (m_inSubreport)
                fail(QStringLiteral("[Bericht] muss vor dem ersten [Unterbericht] stehen."));
            break;
        case SectionKind::Table: {
            if (!isPlainName(argument))
                fail(QStringLiteral("[Tabelle] braucht einen Kurznamen aus Buchstaben, Ziffern und \"_\"."));
            // Aliases are unique per report, compared without case; the new table goes to the
            // current report or subreport.
            if (current().table(argument))
                fail(QStringLiteral("Die Tabelle %1 ist doppelt angegeben.").arg(argument));
            ReportTable table;
            table.alias = argument;
            table.line = m_line;
            current().tables.append(table);
            break;
        }
        case SectionKind::Formula:
            if (argument.isEmpty())
                fail(QStringLiteral("[Formel] braucht einen Namen."));
            if (current().formula(argument))
                fail(QStringLiteral("Die Formel %1 ist doppelt angegeben.").arg(argument));
            break;
        // Group and column headers append an empty entry that the following key lines fill through
        // last().
        case SectionKind::Group:
            current().groups.append(ReportGroup());
            current().groups.last().line = m_line;
            break;
        case SectionKind::Column:
            current().columns.append(ReportColumn());
            current().columns.last().line = m_line;
            break;
        case SectionKind::Subreport: {
            if (argument.isEmpty())
                fail(QStringLiteral("[Unterbericht] braucht einen Namen."));
            ReportDefinition sub;
            sub.name = argument;
            sub.title = argument;
            sub.line = m_line;
            // Subreports are always added to the main report, never nested, and from now on every
            // later section belongs to the latest subreport.
            m_report.subreports.append(sub);
            m_inSubreport = true;
            break;
        }
        case SectionKind::Selection:
            // Refused when the current report already holds selection lines.
            if (!current().selection.isEmpty())
                fail(QStringLiteral("[Auswahl] ist doppelt angegeben."));
            break;
        // A sort section only switches the state; its key lines become sort keys.
        case SectionKind::Sort:
            break;
        }
    }

    // Formula and selection bodies end with their section.
    void finishSection()
    {
        // Blank lines at both ends of the body are dropped before storing; lines inside stay.
        while (!m_body.isEmpty() && m_body.last().trimmed().isEmpty())
            m_body.removeLast();
        while (!m_body.isEmpty() && m_body.first().trimmed().isEmpty())
            m_body.removeFirst();
        // For any other section the body is empty and is only cleared.
        if (m_section.kind == SectionKind::Formula) {
            current().formulas.append({m_section.argument, m_body.join(QLatin1Char('\n')), m_section.line});
        } else if (m_section.kind == SectionKind::Selection) {
            current().selection = m_body;
            current().selectionLine = m_section.line;
        }
        m_body.clear();
    }

    void keyValue(const QString &key, const QString &value, const QString &written)
    {
        ReportDefinition &r = current();
        // Each key handler calls this for a key its section does not know; it throws through fail.
        const auto unknown = [&] { fail(QStringLiteral("Unbekannter Schlüssel \"%1\".").arg(written)); };
        switch (m_section.kind) {
        case SectionKind::Report:
        case SectionKind::Subreport:
            reportKey(r, key, value, unknown);
            break;
        case SectionKind::Table:
            tableKey(r.tables.last(), key, value, unknown);
            break;
        case SectionKind::Sort:
            // In a sort section the key gives the direction and the value the formula, e.g.
            // "Absteigend = {A.MENGE}" adds a descending key.
            if (key == QLatin1String("aufsteigend") || key == QLatin1String("absteigend"))
                r.sortKeys.append({value, key == QLatin1String("absteigend"), m_line});
            else
                unknown();
            break;
        case SectionKind::Group:
            groupKey(r.groups.last(), key, value, unknown);
            break;
        case SectionKind::Column:
            columnKey(r.columns.last(), key, value, unknown);
            break;
        default:
            unknown();
        }
    }

    template<typename Unknown>
    void reportKey(ReportDefinition &r, const QString &key, const QString &value, Unknown unknown)
    {
        // Kopfzeile and Fusszeile may repeat, each line adding one template; the other keys are
        // overwritten on repeat.
        if (key == QLatin1String("titel"))
            r.title = value;
        else if (key == QLatin1String("kopfzeile"))
            r.headerLines << value;
        else if (key == QLatin1String("fusszeile"))
            r.footerLines << value;
        else if (key == QLatin1String("leertext"))
            r.emptyText = value;
        else if (key == QLatin1String("exportdatei"))
            r.exportFileName = value;
        else if (key == QLatin1String("ausrichtung"))
            r.orientation = choice<PageOrientation>(value, {{QStringLiteral("hochformat"), PageOrientation::Portrait},
                                           {QStringLiteral("querformat"), PageOrientation::Landscape}});
        else
            unknown();
    }

    template<typename Unknown>
    void tableKey(ReportTable &t, const QString &key, const QString &value, Unknown unknown)
    {
        if (key == QLatin1String("name")) {
            if (!isQualifiedTableName(value))
                fail(QStringLiteral("Ungültiger Tabellenname \"%1\".").arg(value));
            t.name = value;
        } else if (key == QLatin1String("verknuepfung")) {
            t.join = choice<JoinKind>(value, {{QStringLiteral("innen"), JoinKind::Inner}, {QStringLiteral("links"), JoinKind::Left}});
        } else if (key == QLatin1String("bedingung")) {
            // Each Bedingung line adds one more condition to the table.
            t.conditions.append(joinCondition(t.alias, value));
        } else {
            unknown();
        }
    }

    // "OTHER.FIELD = THIS.FIELD" in either order; the other table must come earlier.
    JoinCondition joinCondition(const QString &alias, const QString &text)
    {
        static const QRegularExpression pattern(
            QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*"
                           "([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
        const auto m = pattern.match(text);
        if (!m.hasMatch())
            fail(QStringLiteral("Erwartet wird \"TABELLE.FELD = TABELLE.FELD\"."));
        JoinCondition c{m.captured(1), m.captured(2), m.captured(3), m.captured(4)};
        // The side naming this table is moved right, so "B.ARTNR = A.ARTNR" in table B becomes
        // left A.ARTNR, right B.ARTNR.
        if (c.leftTable.compare(alias, Qt::CaseInsensitive) == 0) {
            std::swap(c.leftTable, c.rightTable);
            std::swap(c.leftField, c.rightField);
        }
        // Only tables whose headers came before this one are in the list yet, so a match other
        // than this alias is an earlier table; neither side naming this table, or both naming it,
        // fails.
        const ReportTable *other = current().table(c.leftTable);
        if (c.rightTable.compare(alias, Qt::CaseInsensitive) != 0 || !other || other->alias == alias)
            fail(QStringLiteral("Die Bedingung muss die Tabelle %1 mit einer vorher genannten Tabelle verbinden.").arg(alias));
        return c;
    }

    template<typename Unknown>
    void groupKey(ReportGroup &g, const QString &key, const QString &value, Unknown unknown)
    {
        if (key == QLatin1String("wert"))
            g.value = value;
        else if (key == QLatin1String("ueberschrift"))
            g.caption = value;
        else if (key == QLatin1String("kopf"))
            g.header = value;
        else if (key == QLatin1String("fuss"))
            g.footer = value;
        else
            unknown();
    }

    template<typename Unknown>
    void columnKey(ReportColumn &c, const QString &key, const QString &value, Unknown unknown)
    {
        if (key == QLatin1String("ueberschrift")) {
            c.caption = value;
        } else if (key == QLatin1String("wert")) {
            c.value = value;
        } else if (key == QLatin1String("format")) {
            // Numeric formats set right alignment; an Ausrichtung line after Format overrides it,
            // while one before it is overwritten by Format.
            c.format = choice<ValueFormat>(value, {{QStringLiteral("text"), ValueFormat::Text},
                                      {QStringLiteral("ganzzahl"), ValueFormat::Integer},
                                      {QStringLiteral("menge"), ValueFormat::Quantity},
                                      {QStringLiteral("preis"), ValueFormat::Price},
                                      {QStringLiteral("betrag"), ValueFormat::Amount},
                                      {QStringLiteral("datum"), ValueFormat::Date}});
            c.alignRight = c.format != ValueFormat::Text && c.format != ValueFormat::Date;
        } else if (key == QLatin1String("breite")) {
            // Breite must parse fully as an integer from 1 to 100.
            bool ok = false;
            c.widthPercent = value.toInt(&ok);
            if (!ok || c.widthPercent < 1 || c.widthPercent > 100)
                fail(QStringLiteral("Die Breite ist eine ganze Zahl von 1 bis 100 (Prozent)."));
        } else if (key == QLatin1String("summe")) {
            c.total = choice<bool>(value, {{QStringLiteral("ja"), true}, {QStringLiteral("nein"), false}});
        } else if (key == QLatin1String("ausrichtung")) {
            c.alignRight = choice<bool>(value, {{QStringLiteral("links"), false}, {QStringLiteral("rechts"), true}});
        } else {
            unknown();
        }
    }

    template<typename T>
    T choice(const QString &value, const QList<std::pair<QString, T>> &options)
    {
        // The value is normalized like keys before comparing, so "Querformat" picks Landscape; on
        // no match the message lists every allowed word.
        QStringList allowed;
        for (const auto &[word, result] : options) {
            if (keyOf(value) == word)
                return result;
            allowed << word;
        }
        // fail throws, so no return is needed after the loop.
        fail(QStringLiteral("\"%1\" ist nicht erlaubt; möglich: %2.").arg(value, allowed.join(QStringLiteral(", "))));
    }

    // Everything a run needs is there, and every formula text reads.
    void check(const ReportDefinition &r, bool main)
    {
        const QString what = main ? QStringLiteral("Der Report") : QStringLiteral("Der Unterbericht \"%1\"").arg(r.name);
        const int line = main ? 1 : r.line;
        if (r.tables.isEmpty())
            fail(what + QStringLiteral(" nennt keine [Tabelle]."), line);
        if (r.columns.isEmpty())
            fail(what + QStringLiteral(" hat keine [Spalte]."), line);
        for (int i = 0; i < r.tables.size(); ++i) {
            const ReportTable &t = r.tables.at(i);
            if (t.name.isEmpty())
                fail(QStringLiteral("Die Tabelle %1 hat keinen Namen.").arg(t.alias), t.line);
            // Every table after the first must be joined to an earlier one; the first can have no
            // condition, since joinCondition finds no earlier table for it.
            if (i > 0 && t.conditions.isEmpty())
                fail(QStringLiteral("Die Tabelle %1 ist mit keiner vorher genannten Tabelle verbunden.").arg(t.alias), t.line);
        }
        // Column, group and sort values are required; formula bodies and the selection may yield
        // nothing.
        for (const ReportColumn &c : r.columns)
            checkFormula(c.value, QStringLiteral("Spalte \"%1\"").arg(c.caption), true, c.line);
        for (const ReportGroup &g : r.groups)
            checkFormula(g.value, QStringLiteral("Gruppe"), true, g.line);
        for (const SortKey &s : r.sortKeys)
            checkFormula(s.value, QStringLiteral("Sortierung"), true, s.line);
        for (const ReportFormula &f : r.formulas)
            checkFormula(f.text, QStringLiteral("Formel @%1").arg(f.name), false, f.line);
        checkFormula(r.selection.join(QLatin1Char('\n')), QStringLiteral("Auswahl"), false, r.selectionLine);
        // Subreports hold no subreports of their own, so this recursion goes one level deep.
        for (const ReportDefinition &sub : r.subreports)
            check(sub, false);
    }

    void checkFormula(const QString &text, const QString &where, bool required, int line)
    {
        try {
            // A FormulaError becomes a ReportError carrying the place and line; a value that
            // parses to nothing fails only where required.
            if (!parseFormula(text) && required)
                fail(where + QStringLiteral(": Wert fehlt."), line);
        } catch (const FormulaError &e) {
            fail(where + QStringLiteral(": ") + e.message(), line);
        }
    }

    ReportDefinition m_report;
    Section m_section;
    QStringList m_body;
    bool m_inSubreport = false;
    int m_line = 0;
};

} // namespace

ReportFormula *ReportDefinition::formula(const QString &formulaName)
{
    // Names compare without case and the first match wins; the const overload reuses this search.
    for (ReportFormula &f : formulas) {
        if (f.name.compare(formulaName, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const ReportFormula *ReportDefinition::formula(const QString &formulaName) const
{
    return const_cast<ReportDefinition *>(this)->formula(formulaName);
}

const ReportTable *ReportDefinition::table(const QString &tableAlias) const
{
    for (const ReportTable &t : tables) {
        if (t.alias.compare(tableAlias, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

ReportDefinition parseReportDefinition(const QString &text, const QString &reportName)
{
    return DefinitionReader(reportName).read(text);
}

ReportDefinition loadReportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Der Report \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Any invalid UTF-8 sequence switches the whole file to Windows-1252 decoding.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWindows1252(bytes);
    // The report name is the file name up to its last dot, e.g. "LAGER.RPT" gives "LAGER".
    return parseReportDefinition(text, QFileInfo(path).completeBaseName());
}

bool isPlainName(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(text).hasMatch();
}

bool isQualifiedTableName(const QString &text)
{
    // Each dot-separated part must be a plain name, so "OWNER.ARTIKEL" passes while "A..B" and an
    // empty text fail on an empty part.
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        if (!isPlainName(part))
            return false;
    }
    return true;
}

} // namespace vk::report
