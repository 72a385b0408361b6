/*
 * Builds the count-list page on ListPage. The constructor adds title and export buttons and an
 * option area. startupListsReady fills the group and storage-location drop-downs. restoreSettings
 * and saveSettings move the controls to and from the profile through countListKeys, and options()
 * reads them into a CountListOptions. Displaying adds the blind-count flag, taken from the
 * parameters and the user's access level, and hands WriteCountList to generate; printing goes
 * through printList. The main-group and group drop-downs are both given to a GroupFilter, and
 * options() takes the groups from it, not from the combos.
 */
#include "countlistpage.h"

#include "session/appcontext.h"
#include "widgets/groupfilter.h"
#include "common/profilefile.h"
#include "lists/core/countlist.h"
#include "lists/core/listexport.h"
#include "db/query.h"
#include "inventory/core/blindcount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vk {

CountListPage::CountListPage(AppContext &ctx, QWidget *parent)
    : ListPage(ctx, QStringLiteral("tsZaehlliste"), QStringLiteral("Zählliste"), QStringLiteral("btnZurueckZaehlliste"),
               QStringLiteral("HTMLViewer1"), parent)
{
    // The lambdas capture this; every control they read is created by buildOptions before the
    // constructor returns, so no click can reach them earlier.
    addTitleButtons(QStringLiteral("btnAnzZaehlliste"), QStringLiteral("btnDruckZaehlliste"), [this] { btnAnzZaehllisteClick(); },
                    [this] { btnDruckZaehllisteClick(); });
    addExportButton(QStringLiteral("btnExportZaehlliste"), kCountListName);
    setOptionArea(buildOptions());
}

QWidget *CountListPage::buildOptions()
{
    auto *area = new QWidget(this);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto *filters = new QGridLayout;
    // Range and sort items come from CountListOptions, and options() stores the current index of
    // each, so the item order is part of that contract. The group and location combos start empty
    // and are filled in startupListsReady.
    m_range = optionDropDown(area, QStringLiteral("cboZaehlBereich"), CountListOptions::rangeItems(),
                       QStringLiteral("Bereich der Liste"));
    m_mainGroup = optionDropDown(area, QStringLiteral("cboZaehlFilterObergruppe"));
    m_group = optionDropDown(area, QStringLiteral("cboZaehlFilterGruppe"));
    m_location = optionDropDown(area, QStringLiteral("cboZaehlFilterLagerort"), {}, QStringLiteral("Lagerort wählen. Leer: Alle!"));
    m_sort = optionDropDown(area, QStringLiteral("cboZaehlSort"), CountListOptions::sortItems(), QStringLiteral("Sortierung wählen"));
    // Created after both combos, which it receives. restoreSettings restores only the main group's
    // index, never the group's.
    m_groups = new GroupFilter(context(), m_mainGroup, m_group, GroupFilter::Matching::UpperCase, this);
    // The & marks each caption's mnemonic, and setBuddy makes Alt plus that letter focus the
    // drop-down. Row r puts the label in column 0 and the combo in column 1.
    const std::pair<const char *, QComboBox *> rows[] = {{"&Bereich:", m_range},
                                                         {"&Obergruppe:", m_mainGroup},
                                                         {"&Gruppe:", m_group},
                                                         {"&Lagerort:", m_location},
                                                         {"&Sortierung:", m_sort}};
    int r = 0;
    for (const auto &[caption, combo] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), area);
        label->setBuddy(combo);
        filters->addWidget(label, r, 0);
        filters->addWidget(combo, r++, 1);
    }
    row->addLayout(filters);

    m_variant = new QTabWidget(area);
    m_variant->setObjectName(QStringLiteral("PageCtrlZaehlVariante"));
    m_variant->addTab(buildStandardTab(), QStringLiteral("Standard-Liste"));
    // The second variant has no options of its own, only this text. Its tab index 1 is what
    // saveSettings stores as variantPage and options() passes on.
    auto *version2 = new QLabel(QStringLiteral("In dieser Liste werden die Bestände mit \"Raus+Rep\" aufgeführt."));
    version2->setObjectName(QStringLiteral("tsZaehlVariante2"));
    version2->setWordWrap(true);
    version2->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    version2->setMargin(8);
    m_variant->addTab(version2, QStringLiteral("Liste Version 2"));
    // The variant is chosen by the remembered settings, not by tabs.
    m_variant->tabBar()->hide();
    // Stretch 1 lets the variant area take the width the filter grid leaves.
    row->addWidget(m_variant, 1);
    return area;
}

// Unlike the difference page's check boxes, each one here regenerates the list. The signal is
// clicked, which QAbstractButton emits for user clicks but not for setChecked, so restoreSettings
// and the defaults trigger no run.
QCheckBox *CountListPage::checkBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // A click regenerates the list at once.
    connect(box, &QCheckBox::clicked, this, &CountListPage::btnAnzZaehllisteClick);
    return box;
}

QWidget *CountListPage::buildStandardTab()
{
    // Created without a parent; addTab on m_variant takes it as its page.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tsZaehlStandard"));
    auto *grid = new QGridLayout(tab);
    m_pieces = checkBox(tab, QStringLiteral("chkZaehlEinzelart"), QStringLiteral("Einzelartikel aufführen"));
    m_stock = checkBox(tab, QStringLiteral("chkZaehlBest"), QStringLiteral("Bestände aufführen"));
    m_storageLocation = checkBox(tab, QStringLiteral("chkZaehlLagerort"), QStringLiteral("Lagerort aufführen"));
    m_currentLocation = checkBox(tab, QStringLiteral("chkZaehlAktStandort"), QStringLiteral("Aktuellen Standort aufführen"));
    m_lastPurchase = checkBox(tab, QStringLiteral("chkZaehlLetztenEK"), QStringLiteral("Letzten Hersteller/EK aufführen"));
    m_lastPrice = checkBox(tab, QStringLiteral("chkEKPreisStattLieferant"), QStringLiteral("Letzter EK-Preis statt Hersteller"));
    grid->addWidget(m_pieces, 0, 0);
    grid->addWidget(m_stock, 1, 0);
    grid->addWidget(m_storageLocation, 2, 0);
    grid->addWidget(m_currentLocation, 0, 1);
    grid->addWidget(m_lastPurchase, 1, 1);
    grid->addWidget(m_lastPrice, 2, 1);
    m_barcodes = checkBox(tab, QStringLiteral("chkZaehlBarcode"), QStringLiteral("Nummern als Barcode drucken"));
    grid->addWidget(m_barcodes, 0, 2);
    // The empty row 3 takes the spare height and keeps the boxes at the top.
    grid->setRowStretch(3, 1);
    // The defaults of a user without settings.
    m_pieces->setChecked(true);
    // m_stock, m_lastPrice and m_barcodes stay unchecked by default. restoreSettings overwrites
    // all seven.
    m_storageLocation->setChecked(true);
    m_currentLocation->setChecked(true);
    m_lastPurchase->setChecked(true);
    return tab;
}

void CountListPage::startupListsReady()
{
    // The main groups are filled through GroupFilter; the group combo is left to it.
    m_groups->fillMainGroups();
    fillStorageLocations(m_location);
}

void CountListPage::restoreSettings(const ProfileFile &settings)
{
    namespace keys = countListKeys;
    restoreIndex(m_range, settings, keys::range);
    restoreIndex(m_mainGroup, settings, keys::mainGroup);
    restoreIndex(m_location, settings, keys::storageLocation);
    restoreIndex(m_sort, settings, keys::sort);
    m_pieces->setChecked(keys::listPieces.read(settings));
    m_storageLocation->setChecked(keys::showStorageLocation.read(settings));
    m_currentLocation->setChecked(keys::showCurrentLocation.read(settings));
    m_lastPurchase->setChecked(keys::showLastPurchase.read(settings));
    m_stock->setChecked(keys::showStock.read(settings));
    m_lastPrice->setChecked(keys::lastPriceInsteadOfManufacturer.read(settings));
    m_barcodes->setChecked(keys::barcodes.read(settings));
    // A stored page outside the tab range falls back to 0: with two tabs, a stored 5 shows the
    // standard list.
    const int page = keys::variantPage.read(settings);
    m_variant->setCurrentIndex(page >= 0 && page < m_variant->count() ? page : 0);
}

void CountListPage::saveSettings(ProfileFile &settings) const
{
    namespace keys = countListKeys;
    saveIndex(m_range, settings, keys::range);
    saveIndex(m_mainGroup, settings, keys::mainGroup);
    saveIndex(m_location, settings, keys::storageLocation);
    saveIndex(m_sort, settings, keys::sort);
    keys::listPieces.write(settings, m_pieces->isChecked());
    keys::showStorageLocation.write(settings, m_storageLocation->isChecked());
    keys::showCurrentLocation.write(settings, m_currentLocation->isChecked());
    keys::showLastPurchase.write(settings, m_lastPurchase->isChecked());
    keys::showStock.write(settings, m_stock->isChecked());
    keys::lastPriceInsteadOfManufacturer.write(settings, m_lastPrice->isChecked());
    keys::barcodes.write(settings, m_barcodes->isChecked());
    keys::variantPage.write(settings, m_variant->currentIndex());
}

CountListOptions CountListPage::options() const
{
    CountListOptions o;
    o.range = m_range->currentIndex();
    o.mainGroup = m_groups->mainGroup();
    o.group = m_groups->group();
    // Trimmed text, not an index; the tooltip says empty means all locations.
    o.storageLocation = m_location->currentText().trimmed();
    o.sort = m_sort->currentIndex();
    o.listPieces = m_pieces->isChecked();
    o.showStock = m_stock->isChecked();
    o.showStorageLocation = m_storageLocation->isChecked();
    o.showCurrentLocation = m_currentLocation->isChecked();
    o.showLastPurchase = m_lastPurchase->isChecked();
    o.lastPriceInsteadOfManufacturer = m_lastPrice->isChecked();
    o.barcodes = m_barcodes->isChecked();
    o.variantPage = m_variant->currentIndex();
    return o;
}

void CountListPage::btnAnzZaehllisteClick()
{
    // The options are taken fresh at each display, so the check boxes that call this handler act
    // at once.
    CountListOptions o = options();
    {
        // The inner block ends the query's lifetime before generate runs. The blind-count setting
        // is determined again on every display from the parameters and the user's access level.
        Query query(context().db(), QStringLiteral("qryParam"));
        o.blindCount = blindCountingFor(query, context().user.accessLevel);
    }
    // generate supplies the database, prompter and list context. The lambda writes the list with
    // the options gathered above.
    generate([&o](Database &db, Prompter &prompter, const ListContext &list) {
        return WriteCountList(db, prompter, list, o);
    });
}

void CountListPage::btnDruckZaehllisteClick()
{
    printList();
}

} // namespace vk
