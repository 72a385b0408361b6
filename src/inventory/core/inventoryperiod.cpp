#include "inventoryperiod.h"

#include "db/database.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

QString InventoryPeriod::title() const
{
    return name.isEmpty() ? QStringLiteral("Inventur von:") : QStringLiteral("Inventur \"") + name + QStringLiteral("\" von:");
}

InventoryPeriod ReadInventoryPeriod(Query &query, const QString &defaultReportFolder)
{
    const Database &db = query.database();
    const SqlFormat &f = db.format();
    InventoryPeriod period;
    const QStringList dateRow = paramRowCondition(f, QStringLiteral("INVENTUR"), QStringLiteral("DATE"));
    OpenSql(query, {QStringLiteral("SELECT PARAMNAME,PARAMVARIANTE,PARAMTEXT1,PARAMTEXT2,PARAMTEXT3,BESCHREIBUNG FROM ~TAVPARAM ")
                        + dateRow.at(0),
                    dateRow.at(1)});
    period.from = db.regional().parseDate(query.field(QStringLiteral("PARAMTEXT1")).asString());
    period.name = query.field(QStringLiteral("PARAMTEXT3")).asString();
    period.to = db.regional().parseDate(query.field(QStringLiteral("PARAMTEXT2")).asString());
    period.reportFolder = query.field(QStringLiteral("BESCHREIBUNG")).asString();
    if (period.reportFolder.isEmpty())
        period.reportFolder = defaultReportFolder;
    const QStringList sqlRow = paramRowCondition(f, QStringLiteral("INVENTUR"), QStringLiteral("SQLPATH"));
    OpenSql(query, {QStringLiteral("SELECT BESCHREIBUNG FROM ~TAVPARAM ") + sqlRow.at(0), sqlRow.at(1)});
    period.scriptFolder = query.field(QStringLiteral("BESCHREIBUNG")).asString();
    ResetQuery(query);
    return period;
}

} // namespace vk
