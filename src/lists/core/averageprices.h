#pragma once

#include <QHash>
#include <QString>

namespace vk {

class Database;

// The average purchase prices (DEKPREIS) a list values its differences at:
// the price frozen in the inventory's value rows (INVENTURWERT) when the
// inventory was started, of the branch where it has rows of its own, else
// of the company rows; the article's current price where the inventory has
// no value row (started without the snapshot). The value rows are read
// once; the lists then ask article by article.
class AveragePrices
{
public:
    AveragePrices() = default;

    // The value rows of the inventory: of all branches, or (onlyBranch)
    // those of one branch beside the company rows.
    static AveragePrices read(Database &db, const QString &inventoryName);
    static AveragePrices read(Database &db, const QString &inventoryName, const QString &onlyBranch);

    // The price of the article in the branch; current is MART.DEKPREIS.
    double price(const QString &artnr, const QString &branch, double current) const;

    bool isEmpty() const { return m_company.isEmpty() && m_branches.isEmpty(); }

private:
    static AveragePrices read(Database &db, const QString &inventoryName, const QString *onlyBranch);
    static QString branchKey(const QString &artnr, const QString &branch);

    QHash<QString, double> m_company;  // by article number
    QHash<QString, double> m_branches; // by article number and branch
};

} // namespace vk
