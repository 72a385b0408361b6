#pragma once

#include "common/preference.h"
#include "inventory/core/inventoryperiod.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace vk {

class ProfileFile;

// What every list takes from the run: folders, the branch of the top bar,
// multi-store mode and the inventory period.
struct ListContext
{
    QString listFolder;   // per-user folder: the list files go there
    QString reportFolder; // report-form folder of the settings file: header logos
    QString branch;       // branch chosen in the top bar; empty: all
    bool multiStore = false;
    InventoryPeriod period;
    QDateTime now;        // the "Stand" moment; invalid: the current one
    // Called once per article and booking of a long run, so a window can
    // keep itself painted.
    std::function<void()> progress;

    QDateTime standMoment() const { return now.isValid() ? now : QDateTime::currentDateTime(); }
};

// The keys of the count list's options in section InvSettings, each with its
// type and its default; the page and the command line read them here.
namespace countListKeys {
inline const Preference<int> range{kInvSettingsSection, QStringLiteral("cboZaehlBereich"), 0};
inline const Preference<int> mainGroup{kInvSettingsSection, QStringLiteral("cboZaehlFilterObergruppe"), 0};
inline const Preference<int> storageLocation{kInvSettingsSection, QStringLiteral("cboZaehlFilterLagerort"), 0};
inline const Preference<int> sort{kInvSettingsSection, QStringLiteral("cboZaehlSort"), 0};
inline const Preference<bool> listPieces{kInvSettingsSection, QStringLiteral("chkZaehlEinzelart"), true};
inline const Preference<bool> showStorageLocation{kInvSettingsSection, QStringLiteral("chkZaehlLagerort"), true};
inline const Preference<bool> showCurrentLocation{kInvSettingsSection, QStringLiteral("chkZaehlAktStandort"), true};
inline const Preference<bool> showLastPurchase{kInvSettingsSection, QStringLiteral("chkZaehlLetztenEK"), true};
inline const Preference<bool> showStock{kInvSettingsSection, QStringLiteral("chkZaehlBest"), false};
inline const Preference<bool> lastPriceInsteadOfManufacturer{kInvSettingsSection, QStringLiteral("chkEKPreisStattLieferant"), false};
inline const Preference<int> variantPage{kInvSettingsSection, QStringLiteral("ZaehlVarianteActivePage"), 0};
inline const Preference<bool> barcodes{kInvSettingsSection, QStringLiteral("chkZaehlBarcode"), false};
} // namespace countListKeys

// The keys of the difference list's options in section InvSettings.
namespace differenceListKeys {
inline const Preference<int> range{kInvSettingsSection, QStringLiteral("cboDiffBereich"), 0};
inline const Preference<int> mainGroup{kInvSettingsSection, QStringLiteral("cboDiffFilterObergruppe"), 0};
inline const Preference<int> storageLocation{kInvSettingsSection, QStringLiteral("cboDiffFilterLagerort"), 0};
inline const Preference<int> sort{kInvSettingsSection, QStringLiteral("cboDiffSort"), 0};
inline const Preference<bool> articleSection{kInvSettingsSection, QStringLiteral("chkDiffDiff"), true};
inline const Preference<bool> bookingsWithoutArticle{kInvSettingsSection, QStringLiteral("chkDiffArtOhneErf"), true};
inline const Preference<bool> leaveOutCountedPieces{kInvSettingsSection, QStringLiteral("chkDiffGezNicht"), true};
inline const Preference<bool> noPieces{kInvSettingsSection, QStringLiteral("chkDiffKeineEinzelartikel"), false};
inline const Preference<bool> onlyCapturedLocations{kInvSettingsSection, QStringLiteral("chkDiffAlleErfLagerorte"), false};
inline const Preference<bool> onlyMissingCaptures{kInvSettingsSection, QStringLiteral("chkDiffFehlendeErf"), false};
inline const Preference<bool> currentRentalStock{kInvSettingsSection, QStringLiteral("chkDiffAktBestand"), false};
// "Nachzählung anfordern": the threshold a difference must pass, and
// whether it is compared with the value (0) or the quantity (1).
inline const Preference<int> recountThreshold{kInvSettingsSection, QStringLiteral("editDiffNachzaehlSchwelle"), 100};
inline const Preference<int> recountMeasure{kInvSettingsSection, QStringLiteral("cboDiffNachzaehlNach"), 0};
} // namespace differenceListKeys

// The options of the count list, one field per control of its page; the
// combo fields are item indexes as the user settings file keeps them.
struct CountListOptions
{
    int range = 0;                // cboZaehlBereich
    QString mainGroup;            // cboZaehlFilterObergruppe; empty: all
    QString group;                // cboZaehlFilterGruppe; empty: all
    QString storageLocation;      // cboZaehlFilterLagerort; empty: all
    int sort = 0;                 // cboZaehlSort; an index outside the items: no order
    bool listPieces = true;       // chkZaehlEinzelart
    bool showStorageLocation = true; // chkZaehlLagerort
    bool showCurrentLocation = true; // chkZaehlAktStandort
    bool showLastPurchase = true;    // chkZaehlLetztenEK
    bool showStock = false;          // chkZaehlBest
    bool lastPriceInsteadOfManufacturer = false; // chkEKPreisStattLieferant
    int variantPage = 0;          // ZaehlVarianteActivePage: 0 "Standard-Liste", 1 "Liste Version 2"
    // chkZaehlBarcode: inventory numbers of the pieces and article numbers
    // of quantity articles also as Code 128 barcodes for the hand scanners.
    bool barcodes = false;
    // "Blindzählung" of the installation or the user's level: the list shows
    // no book stock, whatever showStock says.
    bool blindCount = false;

    static const QStringList &rangeItems();
    static const QStringList &sortItems();
    // The texts of the chosen items; empty when none is chosen.
    QString rangeText() const;
    QString sortText() const;
    bool workshopLayout() const { return range == 2; }

    // The keys of section InvSettings; main-group and storage-location
    // indexes refer to the lists as the drop-downs hold them (an empty first
    // item, then the start-up list).
    static CountListOptions fromSettings(const ProfileFile &settings, const QStringList &mainGroups,
                                         const QStringList &storageLocations);
};

// The options of the difference list, one field per control of its page.
struct DifferenceListOptions
{
    int range = 0;                   // cboDiffBereich
    QString mainGroup;               // cboDiffFilterObergruppe; empty: all
    QString storageLocation;         // cboDiffFilterLagerort; empty: all
    int sort = 0;                    // cboDiffSort; an index outside the items: no order
    bool articleSection = true;      // chkDiffDiff
    bool bookingsWithoutArticle = true; // chkDiffArtOhneErf
    bool leaveOutCountedPieces = true;  // chkDiffGezNicht
    bool noPieces = false;              // chkDiffKeineEinzelartikel
    bool onlyCapturedLocations = false; // chkDiffAlleErfLagerorte
    bool onlyMissingCaptures = false;   // chkDiffFehlendeErf
    bool currentRentalStock = false;    // chkDiffAktBestand

    static const QStringList &rangeItems();
    static const QStringList &sortItems();
    QString rangeText() const;
    QString sortText() const;
    // The rental columns belong to "Miete" and "Alle Bereiche".
    bool rentalColumns() const { return range == 0 || range == 2; }

    static DifferenceListOptions fromSettings(const ProfileFile &settings, const QStringList &mainGroups,
                                              const QStringList &storageLocations);
};

// The entry at a drop-down index of a list that starts with an empty item.
QString entryAfterEmptyItem(const QStringList &items, int index);

} // namespace vk
