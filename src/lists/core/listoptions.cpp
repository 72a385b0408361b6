/*
 * Turns the stored list-page settings into option structs and turns their combo indexes into item
 * texts. fromSettings reads each Preference key from the profile. The main-group and
 * storage-location indexes become entry texts at once through entryAfterEmptyItem, because those
 * drop-downs start with an empty item. Range and sort stay raw indexes; rangeText and sortText
 * resolve them on demand against static item lists, one pair per list, in combo order.
 */
#include "listoptions.h"

#include "common/profilefile.h"

namespace vk {

namespace {

QString itemText(const QStringList &items, int index)
{
    // Any index outside 0..size-1 gives an empty text. For example, sort 3 against the three sort
    // items gives "", so no sort line is written.
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

} // namespace

QString entryAfterEmptyItem(const QStringList &items, int index)
{
    // Index 0 is the drop-down's empty item and gives "" (all). Index i maps to items[i-1], so
    // with items {"A","B"} index 2 gives "B" and index 3 gives "".
    return index >= 1 && index <= items.size() ? items.at(index - 1) : QString();
}

const QStringList &CountListOptions::rangeItems()
{
    // The position of each item is its stored index; workshopLayout() tests index 2,
    // "Werkstatt/Fertigung", so reordering changes what stored settings mean.
    static const QStringList items{QStringLiteral("Miete"), QStringLiteral("Verkauf"),
                                   QStringLiteral("Werkstatt/Fertigung"), QStringLiteral("Alle")};
    return items;
}

const QStringList &CountListOptions::sortItems()
{
    static const QStringList items{QStringLiteral("ARTNR,LAGERORT"), QStringLiteral("LAGERORT,ARTNR"),
                                   QStringLiteral("OBERGRUPPE,GRUPPE,ARTNR")};
    return items;
}

QString CountListOptions::rangeText() const
{
    return itemText(rangeItems(), range);
}

QString CountListOptions::sortText() const
{
    return itemText(sortItems(), sort);
}

CountListOptions CountListOptions::fromSettings(const ProfileFile &settings, const QStringList &mainGroups,
                                                const QStringList &storageLocations)
{
    // group and blindCount are not read here and keep their defaults: no group filter, and no
    // blind count.
    CountListOptions o;
    // Not range-checked here; rangeText(), sortText() and workshopLayout() cope with any stored
    // number.
    o.range = countListKeys::range.read(settings);
    o.mainGroup = entryAfterEmptyItem(mainGroups, countListKeys::mainGroup.read(settings));
    o.storageLocation = entryAfterEmptyItem(storageLocations, countListKeys::storageLocation.read(settings));
    o.sort = countListKeys::sort.read(settings);
    o.listPieces = countListKeys::listPieces.read(settings);
    o.showStorageLocation = countListKeys::showStorageLocation.read(settings);
    o.showCurrentLocation = countListKeys::showCurrentLocation.read(settings);
    o.showLastPurchase = countListKeys::showLastPurchase.read(settings);
    o.showStock = countListKeys::showStock.read(settings);
    o.lastPriceInsteadOfManufacturer = countListKeys::lastPriceInsteadOfManufacturer.read(settings);
    o.variantPage = countListKeys::variantPage.read(settings);
    o.barcodes = countListKeys::barcodes.read(settings);
    return o;
}

const QStringList &DifferenceListOptions::rangeItems()
{
    // rentalColumns() tests indexes 0 and 2, "Miete" and "Alle Bereiche", so these positions must
    // stay.
    static const QStringList items{QStringLiteral("Miete"), QStringLiteral("Verkauf"),
                                   QStringLiteral("Alle Bereiche")};
    return items;
}

const QStringList &DifferenceListOptions::sortItems()
{
    // These texts carry a blank after each comma, unlike the count list's.
    static const QStringList items{QStringLiteral("ARTNR, LAGERORT"), QStringLiteral("LAGERORT, ARTNR"),
                                   QStringLiteral("OBERGRUPPE, ARTNR")};
    return items;
}

QString DifferenceListOptions::rangeText() const
{
    return itemText(rangeItems(), range);
}

QString DifferenceListOptions::sortText() const
{
    return itemText(sortItems(), sort);
}

DifferenceListOptions DifferenceListOptions::fromSettings(const ProfileFile &settings, const QStringList &mainGroups,
                                                          const QStringList &storageLocations)
{
    // The recount keys (threshold and measure) are not part of these options and are not read
    // here.
    DifferenceListOptions o;
    o.range = differenceListKeys::range.read(settings);
    o.mainGroup = entryAfterEmptyItem(mainGroups, differenceListKeys::mainGroup.read(settings));
    o.storageLocation = entryAfterEmptyItem(storageLocations, differenceListKeys::storageLocation.read(settings));
    o.sort = differenceListKeys::sort.read(settings);
    o.articleSection = differenceListKeys::articleSection.read(settings);
    o.bookingsWithoutArticle = differenceListKeys::bookingsWithoutArticle.read(settings);
    o.leaveOutCountedPieces = differenceListKeys::leaveOutCountedPieces.read(settings);
    o.noPieces = differenceListKeys::noPieces.read(settings);
    o.onlyCapturedLocations = differenceListKeys::onlyCapturedLocations.read(settings);
    o.onlyMissingCaptures = differenceListKeys::onlyMissingCaptures.read(settings);
    o.currentRentalStock = differenceListKeys::currentRentalStock.read(settings);
    return o;
}

} // namespace vk
