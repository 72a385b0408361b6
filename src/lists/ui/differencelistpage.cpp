/*
 * Builds the difference-list page. It holds filter drop-downs, article and booking check boxes
 * with their own refresh buttons, and a recount group. Settings go through differenceListKeys, and
 * the seven check boxes are handled as one table from flags(), so restore and save stay in step.
 * Displaying passes options() to WriteDifferenceList through generate. A recount request either
 * checks typed article numbers against RecountStore or computes the differences with the current
 * options and keeps those above the threshold. After confirmation it marks them in the store under
 * the current period, branch filter and user.
 */
#include "differencelistpage.h"

#include "session/appcontext.h"
#include "common/profilefile.h"
#include "lists/core/differencelist.h"
#include "lists/core/listexport.h"
#include "inventory/core/recountstore.h"
#include "common/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

DifferenceListPage::DifferenceListPage(AppContext &ctx, QWidget *parent)
    : ListPage(ctx, QStringLiteral("tsDiffliste"), QStringLiteral("Differenzliste"), QStringLiteral("btnZurueckDiffListe"),
               QStringLiteral("HTMLViewer2"), parent)
{
    addTitleButtons(QStringLiteral("btnAnzDiffListe"), QStringLiteral("btnDruckDiffListe"), [this] { btnAnzDiffListeClick(); },
                    [this] { btnDruckDiffListeClick(); });
    addExportButton(QStringLiteral("btnExportDiffListe"), kDifferenceListName);
    setOptionArea(buildOptions());
}

// These check boxes do not regenerate on click, unlike the count page's; the list updates through
// the title button or the two refresh buttons.
QCheckBox *DifferenceListPage::checkBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Each group gets its own button, all wired to the same handler as the title button. Only the
// object name differs.
QWidget *DifferenceListPage::refreshButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("Anzeige aktualisieren"), parent);
    button->setObjectName(name);
    button->setToolTip(QStringLiteral("Anzeige aktualisieren (F5)"));
    connect(button, &QPushButton::clicked, this, &DifferenceListPage::btnAnzDiffListeClick);
    return button;
}

QWidget *DifferenceListPage::buildOptions()
{
    auto *area = new QWidget(this);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);

    auto *filters = new QGridLayout;
    m_range = optionDropDown(area, QStringLiteral("cboDiffBereich"), DifferenceListOptions::rangeItems(),
                       QStringLiteral("Bereich der Liste"));
    // A plain drop-down, with no group filter behind it. options() reads its trimmed text, and
    // empty means every main group.
    m_mainGroup = optionDropDown(area, QStringLiteral("cboDiffFilterObergruppe"), {},
                           QStringLiteral("Artikel-Obergruppe wählen. Leer: Alle!"));
    m_location = optionDropDown(area, QStringLiteral("cboDiffFilterLagerort"), {}, QStringLiteral("Lagerort wählen. Leer: Alle!"));
    m_sort = optionDropDown(area, QStringLiteral("cboDiffSort"), DifferenceListOptions::sortItems(), QStringLiteral("Sortierung wählen"));
    // Added to the grid inside the caption loop below, directly under the location drop-down it
    // narrows.
    m_capturedLocations = checkBox(area, QStringLiteral("chkDiffAlleErfLagerorte"), QStringLiteral("Alle erfassten"));
    m_capturedLocations->setToolTip(QStringLiteral("Nur Lagerorte, die in der aktuellen Inventur erfasst wurden"));
    const std::pair<const char *, QComboBox *> rows[] = {
        {"&Bereich:", m_range}, {"&Obergruppe:", m_mainGroup}, {"&Lagerort:", m_location}, {"&Sortierung:", m_sort}};
    int r = 0;
    for (const auto &[caption, combo] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), area);
        label->setBuddy(combo);
        filters->addWidget(label, r, 0);
        filters->addWidget(combo, r, 1);
        // Below its drop-down rather than beside it: the page stays narrow
        // enough for a laptop's screen.
        if (combo == m_location)
            filters->addWidget(m_capturedLocations, ++r, 1);
        // With the extra row the layout is Bereich 0, Obergruppe 1, Lagerort 2, the check box 3
        // and Sortierung 4.
        ++r;
    }
    row->addLayout(filters);

    auto *articles = new QGroupBox(QStringLiteral("Artikel"), area);
    auto *articleGrid = new QGridLayout(articles);
    m_articleSection = checkBox(articles, QStringLiteral("chkDiffDiff"),
                                QStringLiteral("Artikel mit Differenzen oder ohne Inventur-Erfassung"));
    m_leaveOutCounted = checkBox(articles, QStringLiteral("chkDiffGezNicht"),
                                 QStringLiteral("Gezählte Einzelartikel nicht aufführen"));
    m_noPieces = checkBox(articles, QStringLiteral("chkDiffKeineEinzelartikel"), QStringLiteral("Einzelartikel nicht auflisten"));
    m_currentStock = checkBox(articles, QStringLiteral("chkDiffAktBestand"),
                              QStringLiteral("Bei Mietartikeln AKTUELLEN Bestand verwenden"));
    m_onlyMissing = checkBox(articles, QStringLiteral("chkDiffFehlendeErf"), QStringLiteral("Nur fehlende Erfassungen"));
    // The section check box spans both columns. The refresh button sits right-aligned in row 3
    // under the second column.
    articleGrid->addWidget(m_articleSection, 0, 0, 1, 2);
    articleGrid->addWidget(m_leaveOutCounted, 1, 0);
    articleGrid->addWidget(m_noPieces, 2, 0);
    articleGrid->addWidget(m_currentStock, 1, 1);
    articleGrid->addWidget(m_onlyMissing, 2, 1);
    articleGrid->addWidget(refreshButton(articles, QStringLiteral("LMDSpeedButton13")), 3, 1, Qt::AlignRight);
    row->addWidget(articles, 1);

    auto *bookings = new QGroupBox(QStringLiteral("Erfassungen"), area);
    auto *bookingColumn = new QVBoxLayout(bookings);
    m_bookingsWithoutArticle = checkBox(bookings, QStringLiteral("chkDiffArtOhneErf"),
                                        QStringLiteral("Inventur-Erfassung ohne Artikel"));
    // The check box and its button side by side, and the group above the
    // recount's: in one row with the others the page would be wider than a
    // laptop's screen.
    auto *bookingRow = new QHBoxLayout;
    bookingRow->addWidget(m_bookingsWithoutArticle);
    bookingRow->addStretch(1);
    bookingRow->addWidget(refreshButton(bookings, QStringLiteral("LMDSpeedButton14")));
    bookingColumn->addLayout(bookingRow);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(bookings);
    // The recount group is built with the whole area as parent but placed in the right column
    // under the bookings group.
    rightColumn->addWidget(buildRecountGroup(area));
    row->addLayout(rightColumn);

    // The defaults of a user without settings.
    m_articleSection->setChecked(true);
    // m_noPieces, m_currentStock, m_onlyMissing and m_capturedLocations start unchecked;
    // restoreSettings overwrites all seven.
    m_bookingsWithoutArticle->setChecked(true);
    m_leaveOutCounted->setChecked(true);
    return area;
}

QWidget *DifferenceListPage::buildRecountGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Nachzählung"), parent);
    group->setObjectName(QStringLiteral("grpDiffNachzaehlung"));
    auto *grid = new QGridLayout(group);
    m_recountThreshold = new QSpinBox(group);
    m_recountThreshold->setObjectName(QStringLiteral("editDiffNachzaehlSchwelle"));
    // Starts at the preference's own default so a user without settings sees the same threshold
    // restoreSettings would give.
    m_recountThreshold->setRange(0, 9999999);
    m_recountThreshold->setValue(differenceListKeys::recountThreshold.defaultValue);
    m_recountThreshold->setToolTip(QStringLiteral("Artikel, deren Differenz darüber liegt, werden zur Nachzählung markiert"));
    // Index 0 compares by value, index 1 by quantity. btnDiffNachzaehlungClick treats every index
    // other than 1 as value.
    m_recountMeasure = optionDropDown(group, QStringLiteral("cboDiffNachzaehlNach"),
                                      {QStringLiteral("Wert (Menge × DEK-Preis)"), QStringLiteral("Menge")},
                                      QStringLiteral("Womit die Differenz verglichen wird"));
    m_recountArticles = new QLineEdit(group);
    m_recountArticles->setObjectName(QStringLiteral("editDiffNachzaehlArtikel"));
    m_recountArticles->setPlaceholderText(QStringLiteral("leer: alle Artikel über der Schwelle"));
    m_recountArticles->setToolTip(QStringLiteral("Artikelnummern, durch Komma, Semikolon oder Leerzeichen getrennt"));
    auto *request = new QPushButton(QStringLiteral("Nachzählung anfordern"), group);
    request->setObjectName(QStringLiteral("btnDiffNachzaehlung"));
    connect(request, &QPushButton::clicked, this, &DifferenceListPage::btnDiffNachzaehlungClick);
    const std::pair<const char *, QWidget *> rows[] = {
        {"Differenz über:", m_recountThreshold}, {"nach:", m_recountMeasure}, {"Art.Nr.:", m_recountArticles}};
    int r = 0;
    for (const auto &[caption, field] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), group);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r++, 1);
    }
    // The request button goes in the row after the last field, under the input column.
    grid->addWidget(request, r, 1, Qt::AlignRight);
    return group;
}

// Two paths. Typed article numbers are checked and used as given; an empty field means the
// differences are computed and filtered by the threshold. Both end in one confirmation and one
// store request.
void DifferenceListPage::btnDiffNachzaehlungClick()
{
    AppContext &ctx = context();
    Prompter &prompter = ctx.prompter();
    RecountStore store(ctx.db());
    // Splits on runs of commas, semicolons and whitespace and drops empty parts. "A1, A2;;A3 A1"
    // gives A1, A2, A3, A1, and removeDuplicates leaves A1, A2, A3.
    QStringList articles = m_recountArticles->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")),
                                                           Qt::SkipEmptyParts);
    articles.removeDuplicates();
    if (!articles.isEmpty()) {
        // One unknown number stops the whole request with a warning listing them all; nothing is
        // marked.
        const QStringList unknown = store.unknownArticles(articles);
        if (!unknown.isEmpty()) {
            prompter.warning(QStringLiteral("Diese Artikelnummern gibt es nicht:\r\n") + unknown.join(QStringLiteral(", ")));
            return;
        }
    } else {
        const bool byValue = m_recountMeasure->currentIndex() != 1;
        ListContext list = listContextFrom(ctx);
        // The differences are computed from the options the controls hold now, not from the list
        // last displayed, so changed filters apply even without a refresh.
        const QList<ArticleDifference> differences = DifferenceListArticles(ctx.db(), prompter, list, options());
        articles = articlesAboveThreshold(differences, m_recountThreshold->value(), byValue);
        if (articles.isEmpty()) {
            prompter.message(MsgIcon::Information,
                             QStringLiteral("Keine Differenz liegt über der Schwelle: keine Nachzählung angefordert."));
            return;
        }
    }
    // The count shown is taken after duplicates were removed. Declining leaves the typed numbers
    // in the field.
    if (!prompter.confirm(QStringLiteral("Für %1 Artikel jetzt eine Nachzählung anfordern?").arg(articles.size())))
        return;
    // The message reads the result as the number newly marked and the rest as already marked: for
    // 10 articles and a result of 7 it reports 7 with 3 already marked.
    const int marked = store.request(ctx.period().name, ctx.branchFilter(), articles, ctx.user.shortName,
                                     QDateTime::currentDateTime());
    // The field is cleared only after a request was made; warnings and a refusal keep it.
    m_recountArticles->clear();
    prompter.message(MsgIcon::Information, QStringLiteral("Nachzählung angefordert für %1 Artikel"
                                                          " (%2 waren schon markiert).")
                                               .arg(marked)
                                               .arg(articles.size() - marked));
}

void DifferenceListPage::startupListsReady()
{
    fillMainGroups(m_mainGroup);
    fillStorageLocations(m_location);
}

void DifferenceListPage::restoreSettings(const ProfileFile &settings)
{
    namespace keys = differenceListKeys;
    restoreIndex(m_range, settings, keys::range);
    restoreIndex(m_mainGroup, settings, keys::mainGroup);
    restoreIndex(m_location, settings, keys::storageLocation);
    restoreIndex(m_sort, settings, keys::sort);
    // Each check box reads its paired preference; the table keeps this loop and the one in
    // saveSettings over the same seven pairs.
    for (const auto &[box, key] : flags())
        box->setChecked(key->read(settings));
    m_recountThreshold->setValue(keys::recountThreshold.read(settings));
    restoreIndex(m_recountMeasure, settings, keys::recountMeasure);
}

void DifferenceListPage::saveSettings(ProfileFile &settings) const
{
    namespace keys = differenceListKeys;
    saveIndex(m_range, settings, keys::range);
    saveIndex(m_mainGroup, settings, keys::mainGroup);
    saveIndex(m_location, settings, keys::storageLocation);
    saveIndex(m_sort, settings, keys::sort);
    for (const auto &[box, key] : flags())
        key->write(settings, box->isChecked());
    keys::recountThreshold.write(settings, m_recountThreshold->value());
    saveIndex(m_recountMeasure, settings, keys::recountMeasure);
}

// Pairs each check box with its preference by address. A box added here is restored and saved with
// no further change, but options() still has to read it itself.
std::vector<std::pair<QCheckBox *, const Preference<bool> *>> DifferenceListPage::flags() const
{
    namespace keys = differenceListKeys;
    return {{m_articleSection, &keys::articleSection},
            {m_bookingsWithoutArticle, &keys::bookingsWithoutArticle},
            {m_leaveOutCounted, &keys::leaveOutCountedPieces},
            {m_noPieces, &keys::noPieces},
            {m_capturedLocations, &keys::onlyCapturedLocations},
            {m_onlyMissing, &keys::onlyMissingCaptures},
            {m_currentStock, &keys::currentRentalStock}};
}

DifferenceListOptions DifferenceListPage::options() const
{
    DifferenceListOptions o;
    o.range = m_range->currentIndex();
    // Unlike the count page, the main group goes by its trimmed text and there is no group or
    // blind-count setting.
    o.mainGroup = m_mainGroup->currentText().trimmed();
    o.storageLocation = m_location->currentText().trimmed();
    o.sort = m_sort->currentIndex();
    o.articleSection = m_articleSection->isChecked();
    o.bookingsWithoutArticle = m_bookingsWithoutArticle->isChecked();
    o.leaveOutCountedPieces = m_leaveOutCounted->isChecked();
    o.noPieces = m_noPieces->isChecked();
    o.onlyCapturedLocations = m_capturedLocations->isChecked();
    o.onlyMissingCaptures = m_onlyMissing->isChecked();
    o.currentRentalStock = m_currentStock->isChecked();
    return o;
}

void DifferenceListPage::btnAnzDiffListeClick()
{
    const DifferenceListOptions o = options();
    // The lambda captures o by reference and passes it unchanged to WriteDifferenceList together
    // with what generate supplies.
    generate([&o](Database &db, Prompter &prompter, const ListContext &list) {
        return WriteDifferenceList(db, prompter, list, o);
    });
}

void DifferenceListPage::btnDruckDiffListeClick()
{
    printList();
}

} // namespace vk
