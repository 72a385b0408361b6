#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vk {

class Database;
class Prompter;
class Query;
class RegionalSettings;
class SqlFormat;

// The articles whose current average purchase price (MART.DEKPREIS)
// differs from the one frozen in the value row of the inventory and branch.
QStringList dekDifferencesQuery(const SqlFormat &format, const QString &inventoryName, const QString &branch);
// Resets the query and opens it with the lines above.
void LoadDekDifferences(Query &query, const QString &inventoryName, const QString &branch);

// The inventory names of the value table, for the inventory drop-down.
QStringList valueTableInventoryNames(Database &db);

// The row of the difference list a correction is made for; without a
// selected row all values are null.
struct DekDifferenceRow
{
    QVariant valueRowId;   // INVENTURWERT_ID
    QVariant frozenPrice;  // INVENTURWERT_DEKPREIS
    QVariant currentPrice; // MART_DEKPREIS
};

// The longest remark DEKPREIS_KORR_BEM takes.
inline constexpr int kDekRemarkLength = 50;

// "Festgeschr. DEK ausgleichen": asks, asks for a remark, keeps the frozen
// price with date, user and remark in the correction columns and replaces
// it by the current one. Both updates together or neither. False when the
// user declined or cancelled the remark.
bool CorrectFrozenDek(Database &db, Prompter &prompter, const DekDifferenceRow &row, const QString &userShortName,
                      const QDate &today);

// The question before a correction, with both prices as "0.,00".
QString dekCorrectionQuestion(double frozen, double current, const RegionalSettings &regional);

} // namespace vk
