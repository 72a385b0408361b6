#include "listoptions.h"

#include "common/profilefile.h"

namespace vk {

namespace {

QString itemText(const QStringList &items, int index)
{
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

int readIndex(const ProfileFile &settings, const char *key)
{
    return settings.readInteger(kInvSettingsSection, QString::fromLatin1(key), 0);
}

bool readFlag(const ProfileFile &settings, const char *key, bool def)
{
    return settings.readBool(kInvSettingsSection, QString::fromLatin1(key), def);
}

} // namespace

QString entryAfterEmptyItem(const QStringList &items, int index)
{
    return index >= 1 && index <= items.size() ? items.at(index - 1) : QString();
}

const QStringList &CountListOptions::rangeItems()
{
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
    CountListOptions o;
    o.range = readIndex(settings, "cboZaehlBereich");
    o.mainGroup = entryAfterEmptyItem(mainGroups, readIndex(settings, "cboZaehlFilterObergruppe"));
    o.storageLocation = entryAfterEmptyItem(storageLocations, readIndex(settings, "cboZaehlFilterLagerort"));
    o.sort = readIndex(settings, "cboZaehlSort");
    o.listPieces = readFlag(settings, "chkZaehlEinzelart", true);
    o.showStorageLocation = readFlag(settings, "chkZaehlLagerort", true);
    o.showCurrentLocation = readFlag(settings, "chkZaehlAktStandort", true);
    o.showLastPurchase = readFlag(settings, "chkZaehlLetztenEK", true);
    o.showStock = readFlag(settings, "chkZaehlBest", false);
    o.lastPriceInsteadOfManufacturer = readFlag(settings, "chkEKPreisStattLieferant", false);
    o.variantPage = readIndex(settings, "ZaehlVarianteActivePage");
    return o;
}

const QStringList &DifferenceListOptions::rangeItems()
{
    static const QStringList items{QStringLiteral("Miete"), QStringLiteral("Verkauf"),
                                   QStringLiteral("Alle Bereiche")};
    return items;
}

const QStringList &DifferenceListOptions::sortItems()
{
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
    DifferenceListOptions o;
    o.range = readIndex(settings, "cboDiffBereich");
    o.mainGroup = entryAfterEmptyItem(mainGroups, readIndex(settings, "cboDiffFilterObergruppe"));
    o.storageLocation = entryAfterEmptyItem(storageLocations, readIndex(settings, "cboDiffFilterLagerort"));
    o.sort = readIndex(settings, "cboDiffSort");
    o.articleSection = readFlag(settings, "chkDiffDiff", true);
    o.bookingsWithoutArticle = readFlag(settings, "chkDiffArtOhneErf", true);
    o.leaveOutCountedPieces = readFlag(settings, "chkDiffGezNicht", true);
    o.noPieces = readFlag(settings, "chkDiffKeineEinzelartikel", false);
    o.onlyCapturedLocations = readFlag(settings, "chkDiffAlleErfLagerorte", false);
    o.onlyMissingCaptures = readFlag(settings, "chkDiffFehlendeErf", false);
    o.currentRentalStock = readFlag(settings, "chkDiffAktBestand", false);
    return o;
}

} // namespace vk
