/*
 * Runs a report form with the reports page's filters applied. RunReportForm checks and loads the
 * file and logs the engine on, then calls RedirectReportTables; the table kinds it returns decide
 * which branch and inventory terms ReportSelectionCondition adds. SetReportFormulaValues fills the
 * title and branch formulas, and CombinedSelectionFormula joins the condition to the report's own
 * selection. The location helpers parse and build the comma-separated selection text.
 */
#include "reportselection.h"

#include "common/filehelpers.h"
#include "common/prompter.h"
#include "common/texthelpers.h"
#include "lists/reportengine/reporterror.h"
#include "lists/reportengine/reportformula.h"

#include <QDir>
#include <QFileInfo>

namespace vk {

using report::formulaString;

ReportTableKinds RedirectReportTables(report::ReportEngine &engine, const QString &tablePrefix)
{
    ReportTableKinds kinds;
    for (int i = 0; i < engine.tableCount(); ++i) {
        const QString name = engine.tableName(i);
        if (name.contains(QLatin1Char('.'))) {
            // Example: without a prefix "A.B.MART" becomes "B.MART"; with a prefix, the prefix is
            // put before the lower-cased last part.
            engine.setTableName(i, tablePrefix.isEmpty() ? name.mid(name.indexOf(QLatin1Char('.')) + 1)
                                                         : tablePrefix + LastDotPartLower(name));
        }
        // Kinds are tested by substring on the name after redirection.
        const QString upper = engine.tableName(i).toUpper();
        if (upper.contains(QLatin1String("MARTEINZ")))
            kinds.pieces = true;
        if (upper.contains(QLatin1String("MAUFKO")))
            kinds.orders = true;
        if (upper.contains(QLatin1String("MARTFILBESTAND")))
            kinds.branchStock = true;
        if (upper.contains(QLatin1String("INVENTUR")))
            kinds.bookings = true;
        // "INVENTURWERT" also contains "INVENTUR", so bookings was just set. It is cleared here,
        // and a later plain INVENTUR table sets it again, which makes the order of the tables
        // matter.
        if (upper.contains(QLatin1String("INVENTURWERT"))) {
            kinds.values = true;
            kinds.bookings = false;
        }
    }
    return kinds;
}

void SetReportFormulaValues(report::ReportEngine &engine, const QString &inventoryName, const QString &branch)
{
    const int count = engine.subreportCount();
    const auto setBoth = [&](int index) {
        engine.selectSubreport(index);
        // A report may lack either formula; that is no fault.
        engine.setFormulaText(QStringLiteral("Titel"), formulaString(inventoryName));
        engine.setFormulaText(QStringLiteral("Filiale"), formulaString(branch));
    };
    // Subreports 1 and up are filled before index 0, so the main report is the one left selected.
    for (int i = 1; i < count; ++i)
        setBoth(i);
    if (count > 0)
        setBoth(0);
}

QString ReportSelectionCondition(const ReportFilters &filters, const ReportTableKinds &kinds,
                                 const QString &reportPath, const QString &branch, bool customerVariant)
{
    // With an INVENTURWERT table the article fields are read from it, otherwise from MART.
    // LAGERARTIKEL below is always read from MART.
    const QString t = kinds.values ? QStringLiteral("INVENTURWERT.") : QStringLiteral("MART.");
    const auto field = [&t](const char *name) { return QStringLiteral("{") + t + QLatin1String(name) + QLatin1Char('}'); };
    // Example: range Rental, the default stockArticlesOnly and a mainGroup give "(
    // {MART.ARTIKELART} < 5 or isnull({MART.ARTIKELART}) ) AND {MART.ARTIKELART} = 1 AND
    // {MART.LAGERARTIKEL} = 1 AND {MART.OBERGRUPPE} = " followed by the group's literal.
    QString c = QStringLiteral("( ") + field("ARTIKELART") + QStringLiteral(" < 5 or isnull(") + field("ARTIKELART")
                + QStringLiteral(") )");
    switch (filters.range) {
    case ReportRange::Rental:
        c += QStringLiteral(" AND ") + field("ARTIKELART") + QStringLiteral(" = 1");
        break;
    case ReportRange::Sale:
        c += QStringLiteral(" AND ") + field("ARTIKELART") + QStringLiteral(" = 2");
        break;
    case ReportRange::Workshop:
        c += QStringLiteral(" AND ") + field("WERKSTATTARTIKEL") + QStringLiteral(" = 1");
        break;
    case ReportRange::All:
        break;
    }
    if (filters.stockArticlesOnly)
        c += QStringLiteral(" AND {MART.LAGERARTIKEL} = 1");
    if (!filters.mainGroup.isEmpty())
        c += QStringLiteral(" AND ") + field("OBERGRUPPE") + QStringLiteral(" = ") + formulaString(filters.mainGroup);
    if (!filters.group.isEmpty())
        c += QStringLiteral(" AND ") + field("GRUPPE") + QStringLiteral(" = ") + formulaString(filters.group);
    if (!filters.location.isEmpty())
        c += QStringLiteral(" AND ") + field("LAGERORT") + QStringLiteral(" = ") + formulaString(filters.location);
    // The typed selection is parsed and then rebuilt, so each code reaches the formula as a
    // literal however it was quoted in the text.
    const QStringList codes = parseLocationSelection(filters.locationSelection);
    if (!codes.isEmpty()) {
        QString list = locationSelectionText(codes);
        list.chop(1); // the trailing comma
        c += QStringLiteral(" AND ") + field("LAGERORT") + QStringLiteral(" in [") + list + QLatin1Char(']');
    }
    // Branch terms are added only for tables the report has, and several of them are skipped when
    // the report path contains the word tested.
    if (!branch.isEmpty()) {
        const QString value = formulaString(branch);
        if (kinds.orders)
            c += QStringLiteral(" AND {MAUFKO.FILIALE} = ") + value;
        if (customerVariant && kinds.pieces && !reportPath.contains(QStringLiteral("Zählliste")))
            c += QStringLiteral(" AND {MARTEINZ.FILIALE} = ") + value;
        if (customerVariant && kinds.branchStock && !reportPath.contains(QStringLiteral("Inventur_Wert")))
            c += QStringLiteral(" AND {MARTFILBESTAND.FILIALE} = ") + value;
        if (kinds.bookings && !reportPath.contains(QStringLiteral("Konzern")))
            c += QStringLiteral(" AND {INVENTUR.FILIALE} = ") + value;
        if (kinds.values && !reportPath.contains(QStringLiteral("Konzern")))
            c += QStringLiteral(" AND {INVENTURWERT.FILIALE} = ") + value;
    }
    if (kinds.values)
        c += QStringLiteral(" AND {INVENTURWERT.INVENTURNAME} = ") + formulaString(filters.inventoryName);
    // The difference term needs both bookings and values. Since bookings is false when
    // INVENTURWERT came last, the report must list a plain INVENTUR table after it.
    if (reportPath.contains(QStringLiteral("Differenz")) && kinds.bookings && kinds.values)
        c += QStringLiteral(" AND( {INVENTUR.MENGE_MIETE} <> {INVENTURWERT.BESTAND_SOLL_M} or "
                            " {INVENTUR.MENGE_VERKAUF} <> {INVENTURWERT.BESTAND_SOLL_V}  )");
    return c;
}

QStringList CombinedSelectionFormula(const QStringList &ownSelection, const QString &condition)
{
    // With no selection of its own, the condition stands alone without parentheses.
    if (ownSelection.isEmpty())
        return {condition};
    // In parentheses, so that an "or" of the report cannot bypass the filters.
    return QStringList{QStringLiteral("(")} + ownSelection
           + QStringList{QStringLiteral(")"), QStringLiteral(" AND ("), condition, QStringLiteral(")")};
}

QStringList parseLocationSelection(const QString &text)
{
    QStringList codes;
    qsizetype pos = 0;
    // Example: the text "A01", 'B''2' , C 3, gives A01, B'2 and C 3. Blanks and commas between
    // entries are skipped, a doubled quote inside quotes stands for one quote, and unquoted text
    // runs to the next comma and is trimmed.
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c.isSpace() || c == QLatin1Char(',')) {
            ++pos;
            continue;
        }
        QString code;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++pos;
            // An unclosed quote takes the rest of the text as the code.
            while (pos < text.size()) {
                if (text.at(pos) == c) {
                    if (pos + 1 < text.size() && text.at(pos + 1) == c) {
                        code += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                code += text.at(pos++);
            }
        } else {
            const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
            const qsizetype end = comma < 0 ? text.size() : comma;
            code = text.mid(pos, end - pos).trimmed();
            pos = end;
        }
        // An empty quoted entry gives no code.
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

QString locationSelectionText(const QStringList &codes)
{
    QString text;
    for (const QString &code : codes)
        text += QLatin1Char(' ') + formulaString(code) + QLatin1Char(',');
    return text;
}

QString reportConnectionFailure(const QString &serverName, const report::LogonInfo &logon, const QString &error)
{
    // The lines are joined with CR LF, with an empty line before the closing advice.
    return QStringList{QStringLiteral("Der Kontakt zu dem Datenbank-Server \"") + serverName
                           + QStringLiteral("\" konnte nicht hergestellt werden!"),
                       QStringLiteral("Benutzer: ") + logon.userName, QStringLiteral("Datenbank: ") + logon.databaseName,
                       QStringLiteral("Fehler: ") + error, QString(),
                       QStringLiteral("Wenden Sie sich an Ihren Systembetreuer!")}
        .join(QStringLiteral("\r\n"));
}

namespace {

bool loadReport(report::ReportEngine &engine, const QString &path, Prompter &prompter)
{
    report::WindowOptions &window = engine.windowOptions();
    window.buttonBar = window.drillDown = window.cancelButton = window.closeButton = window.toolTips = true;
    try {
        // The name is set empty first and then to the path. A ReportError from either call is
        // shown and ends the load.
        engine.setReportName(QString());
        engine.setReportName(path);
    } catch (const report::ReportError &e) {
        prompter.message(MsgIcon::Error, e.message());
        return false;
    }
    return true;
}

} // namespace

std::optional<report::ReportDocument> RunReportForm(report::ReportEngine &engine, const ReportRunRequest &request,
                                                    Prompter &prompter)
{
    if (request.fileName.isEmpty()) {
        prompter.beep();
        prompter.message(MsgIcon::Warning, QStringLiteral("Hinweis: Es gibt keine Report-Datei im Verzeichnis \"")
                                               + request.folder + QStringLiteral("\"!\r\n")
                                               + QStringLiteral("Sie können diese Funktion daher nicht nutzen."));
        return std::nullopt;
    }
    // Only a file of the list's own folder is run.
    if (QFileInfo(request.fileName).fileName() != request.fileName)
        return std::nullopt;
    const QString path = QDir(request.folder).filePath(request.fileName);
    if (!CheckFileExists(QStringLiteral("Der Report"), path, prompter))
        return std::nullopt;
    // A file with another suffix is refused without a message; the case of "rpt" does not matter.
    if (QFileInfo(path).suffix().compare(QLatin1String("rpt"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Called only after every file check has passed, so a refused file leaves an open report
    // window alone.
    if (request.beforeLoad)
        request.beforeLoad();
    if (!loadReport(engine, path, prompter))
        return std::nullopt;

    engine.logon() = request.logon;
    // The logon is copied into the engine before the test, and the failure text names the logon
    // the engine then holds.
    if (!engine.testConnection()) {
        prompter.message(MsgIcon::Error, reportConnectionFailure(request.serverName, engine.logon(), engine.lastErrorText()));
        return std::nullopt;
    }
    engine.setPropagateTables(true);
    const ReportTableKinds kinds = RedirectReportTables(engine, request.tablePrefix);
    SetReportFormulaValues(engine, request.filters.inventoryName, request.branch);
    const QString condition =
        ReportSelectionCondition(request.filters, kinds, path, request.branch, request.customerVariant);
    // The selection is read from the engine after loading, so the report's own formula is kept
    // inside the combined one.
    engine.setSelectionFormula(CombinedSelectionFormula(engine.selectionFormula(), condition));
    try {
        // Only ReportError is caught here; any other exception from execute leaves this function.
        return engine.execute(request.runDate);
    } catch (const report::ReportError &e) {
        prompter.message(MsgIcon::Error, e.message());
        return std::nullopt;
    }
}

} // namespace vk
