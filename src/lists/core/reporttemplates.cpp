/*
 * Stores storage-location selection templates as named rows of TAVPARAMTEXT under
 * kLocationTemplatePart, lists inventory names, and offers storage locations to add to a selection
 * text. Every read goes through column, which opens a statement on a qryAuswertung query and
 * collects one named field from each row as a string.
 */
#include "reporttemplates.h"

#include "common/texthelpers.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "lists/reportengine/reportformula.h"

namespace vk {

namespace {

QStringList column(Database &db, const QString &name, const QStringList &statement)
{
    Query q(db, QStringLiteral("qryAuswertung"));
    OpenSql(q, statement);
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.field(name).asString();
    // The values are copied out before the reset, so the list returned does not depend on the
    // query.
    ResetQuery(q);
    return values;
}

} // namespace

QStringList LocationTemplateNames(Database &db)
{
    return column(db, QStringLiteral("PARAMNAME"),
                  {QStringLiteral("select PARAMNAME from ~TAVPARAMTEXT where PROGRAMMTEIL_ID=")
                   + db.format().SqlInt(kLocationTemplatePart) + QStringLiteral(" order by PARAMNAME")});
}

QString LoadLocationTemplate(Database &db, const QString &name)
{
    const SqlFormat &f = db.format();
    // value(0) gives an empty string when no template has the name.
    return column(db, QStringLiteral("PARAMTEXT"),
                  {QStringLiteral("select PARAMTEXT from ~TAVPARAMTEXT where PARAMNAME=") + f.QuoteSqlString(name)
                   + QStringLiteral(" and PROGRAMMTEIL_ID=") + f.SqlInt(kLocationTemplatePart)})
        .value(0);
}

void SaveLocationTemplate(Database &db, const QString &name, const QString &selection)
{
    const SqlFormat &f = db.format();
    Query q(db, QStringLiteral("qryAuswertung"));
    // The delete runs before the insert, so saving replaces a template of the same name instead of
    // adding a second row.
    ExecSql(q, {QStringLiteral("delete from ~TAVPARAMTEXT where PROGRAMMTEIL_ID=") + f.SqlInt(kLocationTemplatePart)
                + QStringLiteral(" and PARAMNAME=") + f.QuoteSqlString(name)});
    ExecSql(q, {QStringLiteral("insert into ~TAVPARAMTEXT (PROGRAMMTEIL_ID,PARAMNAME,PARAMTEXT) values (")
                + f.SqlInt(kLocationTemplatePart) + QLatin1Char(',') + f.QuoteSqlString(name) + QLatin1Char(',')
                + f.QuoteSqlString(selection) + QLatin1Char(')')});
}

QStringList InventoryNames(Database &db)
{
    return column(db, QStringLiteral("INVENTURNAME"),
                  {QStringLiteral("select distinct INVENTURNAME from ~INVENTURWERT order by INVENTURNAME")});
}

QStringList PickerLocations(Database &db, const QString &selection)
{
    QStringList offered;
    const QStringList all = column(db, QStringLiteral("LAGERORT"),
                                   {QStringLiteral("select LAGERORT from ~LAGORT order by LAGERORT")});
    for (const QString &location : all) {
        // Repeated locations are left out, and so is any location whose literal already appears
        // somewhere in the selection text; the test is a substring test.
        if (!offered.contains(location) && !selection.contains(report::formulaString(location)))
            offered << location;
    }
    return offered;
}

QString PickedLocationCode(const QString &entry)
{
    // Takes the first three characters after the first '(' and passes them to
    // TextBeforeParenthesis. With no '(' indexOf gives -1, so the text is read from its start.
    // Example: "Halle (A01)" gives "A01)" and then "A01".
    return TextBeforeParenthesis(entry.mid(entry.indexOf(QLatin1Char('(')) + 1).left(3));
}

QString AppendPickedLocation(const QString &selection, const QString &code)
{
    // Adds one entry of the same shape locationSelectionText gives each code: a blank, the literal
    // and a comma.
    return selection + QLatin1Char(' ') + report::formulaString(code) + QLatin1Char(',');
}

} // namespace vk
