/*
 * Builds the "Übernahme" page and runs its two take-over flows. In the normal flow the filters
 * feed listOptions(), the list is built through generate(), and only a non-empty result reveals
 * the start panel with "Inventur übernehmen". With customerVariant the list panel, viewer and
 * print button are hidden and the variant panel with its options and cut-off date is shown
 * instead. Both take-over buttons lead to btnInvUernehmenClick, which takes a snapshot from
 * takeOverRun(), runs it under a progress window and emits backRequested() on success. Sort, main
 * group and the insert-missing option are kept in the settings file.
 */
#include "takeoverpage.h"

#include "session/appcontext.h"
#include "session/login.h"
#include "widgets/groupfilter.h"
#include "widgets/runprogress.h"
#include "common/silentabort.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "lists/ui/htmlviewer.h"
#include "lists/core/listexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace vk {

namespace {

// The menu button whose restriction the page's take-over buttons follow.
const QString kMenuButton = QStringLiteral("btnInvUebernahmeMengenListe");

// Word wrap lets a long hint grow in height to fit the panel's width rather than widening the
// panel.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("role", QStringLiteral("explanation"));
    return label;
}

// Because of the minimum contents length and this size policy, the combo's width is set for about
// 16 characters, so long group names do not widen the filter column.
QComboBox *dropDown(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumContentsLength(16);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QPushButton *button(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

// Handed to the take-over as run.working. Qt stacks override cursors, so each call with true must
// be matched by a call with false to bring the normal cursor back.
void showWorking(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

// ListPage gets the page name, title, back button name and viewer name. The start panels stay
// hidden until a list has been built or the page opens in the variant.
TakeOverPage::TakeOverPage(AppContext &ctx, QWidget *parent)
    : ListPage(ctx, QStringLiteral("tsUebernameProtkoll"), QStringLiteral("Übernahme"), QStringLiteral("btnZurueckCheck"),
               QStringLiteral("HTMLViewer3"), parent)
{
    auto *subtitle = new QLabel(QStringLiteral("Inventur-Erfassung"), this);
    subtitle->setObjectName(QStringLiteral("labTitleUebernameProtkoll2"));
    subtitle->setProperty("role", QStringLiteral("pagetitle"));
    // Index 1 places the subtitle just after the first item of the title bar.
    titleBar()->insertWidget(1, subtitle);
    m_print = button(QStringLiteral("btnDruckUebernahme"), QStringLiteral("Drucken"), QStringLiteral("Liste drucken"), this);
    // count() - 1 places the print button just before the last item of the title bar.
    titleBar()->insertWidget(titleBar()->count() - 1, m_print);
    connect(m_print, &QPushButton::clicked, this, &TakeOverPage::btnDruckUebernahmeClick);
    addExportButton(QStringLiteral("btnExportUebernahme"), kTakeOverListName);

    m_listPanel = buildListPanel();
    setOptionArea(m_listPanel);
    m_variantStart = buildVariantPanel();
    body()->addWidget(m_variantStart, 1);
    m_start->hide();
    m_variantStart->hide();
    // Each change of the inventory period moves the cut-off date to the new period's end.
    connect(&ctx, &AppContext::periodChanged, this, [this] { m_cutOff->setDate(context().period().to); });
}

// Holds the filters on the left, the build button with its note in the middle and the start panel
// on the right. Because m_start lives inside this panel, hiding the list panel also hides m_start.
QFrame *TakeOverPage::buildListPanel()
{
    QFrame *area = panel(QStringLiteral("panUebernahmeBtns"), this);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);

    auto *filters = new QGridLayout;
    // The caption spans both grid columns of row 0. The rows built below start at row 1.
    filters->addWidget(new QLabel(QStringLiteral("Optional Artikelgruppe auswählen:"), area), 0, 0, 1, 2);
    m_mainGroup = dropDown(QStringLiteral("cboInvUebernahmeObergruppe"), area);
    m_group = dropDown(QStringLiteral("cboInvUebernahmeGruppe"), area);
    m_sort = dropDown(QStringLiteral("cboUebernameListeSort"), area);
    m_sort->addItems(TakeOverListOptions::sortItems());
    // With UpperCase matching, choosing a new main group empties the group combo. The group
    // combo's list is read again each time the focus enters it.
    m_groups = new GroupFilter(context(), m_mainGroup, m_group, GroupFilter::Matching::UpperCase, this);
    // The '&' in each caption marks the mnemonic letter. setBuddy then sends the focus to that
    // combo when its Alt shortcut is pressed.
    const std::pair<const char *, QComboBox *> rows[] = {
        {"&Obergruppe:", m_mainGroup}, {"&Untergruppe:", m_group}, {"&Sortiert nach:", m_sort}};
    int r = 1;
    for (const auto &[caption, combo] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), area);
        label->setBuddy(combo);
        filters->addWidget(label, r, 0);
        // r++ takes effect after the combo is placed, so the three combos land in rows 1, 2 and 3
        // next to their labels.
        filters->addWidget(combo, r++, 1);
    }
    row->addLayout(filters);

    auto *build = new QVBoxLayout;
    m_buildList = button(QStringLiteral("btnInvUernehmenListeErzeugen"), QStringLiteral("Übernahme-Liste erzeugen"),
                         QStringLiteral("Liste erzeugen (übernehmen im nächsten Schritt!)"), area);
    connect(m_buildList, &QPushButton::clicked, this, &TakeOverPage::btnInvUernehmenListeErzeugenClick);
    build->addWidget(m_buildList, 0, Qt::AlignLeft);
    build->addWidget(note(QStringLiteral("Starten Sie das Erstellen der Liste mit dieser Schaltfläche. Die Liste wird "
                                         "dann erzeugt und angezeigt. Danach erst können Sie die eigentliche Übernahme "
                                         "starten!"),
                          area));
    build->addStretch(1);
    // The build column and the start panel each get stretch 1 and share the extra width. The
    // filter grid gets stretch 0 and keeps its natural width.
    row->addLayout(build, 1);

    m_start = buildStartPanel();
    row->addWidget(m_start, 1);
    return area;
}

// Explains the list and offers "Inventur übernehmen". It is shown only after generate() has
// produced a non-empty list.
QFrame *TakeOverPage::buildStartPanel()
{
    QFrame *start = panel(QStringLiteral("labInvUernehmenStart"), this);
    start->setProperty("role", QStringLiteral("hintpanel"));
    auto *column = new QVBoxLayout(start);
    column->addWidget(note(QStringLiteral("Die Liste zeigt die Inventurerfassung und die bisherigen und neuen Mengen.\r\n"
                                          "Bei Einzelartikeln wird nur die Inventarnummer aufgelistet, weil hier die "
                                          "Bestände nicht verändert werden, sondern beim Einzelartikel das Inventurdatum "
                                          "eingetragen wird."),
                           start));
    column->addWidget(note(QStringLiteral("Klicken Sie auf die Schaltfläche [Inventur übernehmen]."), start));
    m_takeOver = button(QStringLiteral("btnInvUernehmen"), QStringLiteral("Inventur übernehmen"), QString(), start);
    connect(m_takeOver, &QPushButton::clicked, this, &TakeOverPage::btnInvUernehmenClick);
    column->addWidget(m_takeOver, 0, Qt::AlignLeft);
    return start;
}

// Both options start checked. restoreSettings later overwrites m_insertMissing, but nothing stores
// m_companyWide, so it is checked again each time the program starts.
QFrame *TakeOverPage::buildVariantPanel()
{
    QFrame *variant = panel(QStringLiteral("labInvUernehmenStart2"), this);
    auto *column = new QVBoxLayout(variant);
    column->addWidget(note(QStringLiteral("Hiermit werden die Inventurerfassungen in die  IST-Mengen der "
                                          "Invertur-Wert-Tabelle übernommen. Artikelbestände werden nicht geändert!\r\n\r\n"
                                          "Anschließend werden die aktuelle Durchschnitt-Einkaufspreise (DEKPREIS) als "
                                          "IST-DEKPREIS in der Inventur-Wert-Tabelle festgeschrieben."),
                           variant));
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel(QStringLiteral("Klicken Sie auf diese Schaltfläche"), variant));
    m_takeOverValues = button(QStringLiteral("btnInvUernehmen2"), QStringLiteral("IST-Werte übernehmen"), QString(), variant);
    // The same slot as the normal button: btnInvUernehmenClick picks the value-table take-over by
    // context().customerVariant.
    connect(m_takeOverValues, &QPushButton::clicked, this, &TakeOverPage::btnInvUernehmenClick);
    startRow->addWidget(m_takeOverValues);
    startRow->addStretch(1);
    column->addLayout(startRow);

    auto *options = new QLabel(QStringLiteral("Optionen:"), variant);
    options->setProperty("role", QStringLiteral("apptitle"));
    column->addWidget(options);
    m_companyWide = new QCheckBox(QStringLiteral("Konzernweit, Filiale nicht beachten!"), variant);
    m_companyWide->setObjectName(QStringLiteral("chkUebernahmeKonzern"));
    m_companyWide->setChecked(true);
    column->addWidget(m_companyWide);
    m_insertMissing = new QCheckBox(QStringLiteral("Fehlende Artikel in der Inventurwert-Tabelle ggf. einfügen."), variant);
    m_insertMissing->setObjectName(QStringLiteral("chkUebernahmeChkFehlendeArt"));
    m_insertMissing->setChecked(true);
    column->addWidget(m_insertMissing);
    // The note and the cut-off date belong to that option: indented below it.
    auto *insertOptions = new QVBoxLayout;
    // The 24-pixel left margin puts the note and the date row under the insert-missing check box.
    insertOptions->setContentsMargins(24, 0, 0, 0);
    insertOptions->addWidget(note(QStringLiteral("Hiermit wird VOR der Übernahme geprüft, ob es neue Artikel im "
                                                 "Artikelstamm gibt, die noch nicht in der Inventurwert-Tabelle sind. "
                                                 "Wenn ja, werden diese Artikel dort eingefügt (mit SOLL=0, IST=[Bestand])."),
                                  variant));
    auto *dateRow = new QHBoxLayout;
    m_cutOff = new QDateEdit(variant);
    m_cutOff->setObjectName(QStringLiteral("ceditUebernahmeFehlendeArtDatum"));
    m_cutOff->setDisplayFormat(context().regional().shortDateFormat());
    m_cutOff->setCalendarPopup(true);
    // Today's date applies only until a valid period end arrives through startupListsReady,
    // prepareToOpen or periodChanged.
    m_cutOff->setDate(QDate::currentDate());
    auto *dateLabel = new QLabel(QStringLiteral("S&tichtag:"), variant);
    dateLabel->setBuddy(m_cutOff);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(m_cutOff);
    dateRow->addWidget(note(QStringLiteral("Artikel, die NACH diesem Datum angelegt wurden, werden ignoriert!"), variant), 1);
    insertOptions->addLayout(dateRow);
    column->addLayout(insertOptions);
    column->addStretch(1);
    return variant;
}

// Always returns true, so opening this page is never refused.
bool TakeOverPage::prepareToOpen()
{
    btnInvUebernahmeMengenListeClick();
    return true;
}

void TakeOverPage::btnInvUebernahmeMengenListeClick()
{
    // Hiding both panels means every opening needs a newly built list before a take-over button
    // appears again.
    m_start->hide();
    m_variantStart->hide();
    if (context().customerVariant) {
        // The variant has no list: nothing to print either.
        m_listPanel->hide();
        viewer()->hide();
        m_print->hide();
        m_variantStart->show();
        // With no valid period end the date keeps its earlier value, which starts as today.
        if (context().period().to.isValid())
            m_cutOff->setDate(context().period().to);
    }
}

// Fills the main groups from the list held in the context and, when the period has a valid end,
// moves the cut-off date to it.
void TakeOverPage::startupListsReady()
{
    m_groups->fillMainGroups();
    if (context().period().to.isValid())
        m_cutOff->setDate(context().period().to);
}

// Only sort, main group and the insert-missing option are restored. The group combo is left out,
// and the main group is stored by its position in the combo.
void TakeOverPage::restoreSettings(const ProfileFile &settings)
{
    restoreIndex(m_sort, settings, takeOverKeys::sort);
    restoreIndex(m_mainGroup, settings, takeOverKeys::mainGroup);
    m_insertMissing->setChecked(takeOverKeys::insertMissing.read(settings));
}

void TakeOverPage::saveSettings(ProfileFile &settings) const
{
    saveIndex(m_sort, settings, takeOverKeys::sort);
    saveIndex(m_mainGroup, settings, takeOverKeys::mainGroup);
    takeOverKeys::insertMissing.write(settings, m_insertMissing->isChecked());
}

// A hidden or disabled menu button bars the take-over. Building and printing the list stay
// available either way.
void TakeOverPage::applyAccessRestrictions(const MenuRestrictions &restrictions)
{
    // The page is reached only through that menu button; its take-over
    // buttons follow the button's restriction all the same.
    const bool barred = restrictions.disabled.contains(kMenuButton) || restrictions.hidden.contains(kMenuButton);
    m_takeOver->setEnabled(!barred);
    m_takeOverValues->setEnabled(!barred);
}

// sort is the combo's row index, so its meaning follows the order of
// TakeOverListOptions::sortItems(). companyWide comes from the variant panel's check box even in
// the normal flow.
TakeOverListOptions TakeOverPage::listOptions() const
{
    TakeOverListOptions o;
    o.mainGroup = m_groups->mainGroup();
    o.group = m_groups->group();
    o.sort = m_sort->currentIndex();
    o.companyWide = m_companyWide->isChecked();
    o.customerVariant = context().customerVariant;
    return o;
}

// Collects the current choices into a fresh TakeOverRun. The caller fills in progress and working
// before running it.
TakeOverRun TakeOverPage::takeOverRun() const
{
    const AppContext &ctx = context();
    TakeOverRun run;
    // In single-store mode the branch combo is hidden: it takes nothing away.
    run.branch = ctx.branchFilter();
    run.mainGroup = m_groups->mainGroup();
    run.group = m_groups->group();
    run.userShortName = ctx.user.shortName;
    run.customerVariant = ctx.customerVariant;
    run.multiStore = ctx.multiStore;
    // The inventory being taken over is the one named by the current period.
    run.inventoryName = ctx.period().name;
    run.companyWide = m_companyWide->isChecked();
    run.insertMissingArticles = m_insertMissing->isChecked();
    run.cutOffDate = m_cutOff->date();
    return run;
}

// The lambda keeps the builder's text in written as well as returning it to generate().
void TakeOverPage::btnInvUernehmenListeErzeugenClick()
{
    const TakeOverListOptions options = listOptions();
    QString written;
    generate([&options, &written](Database &db, Prompter &prompter, const ListContext &list) {
        written = BuildTakeOverList(db, prompter, list, options);
        return written;
    });
    // Only a list the user can read opens the way to the take-over.
    if (written.isEmpty())
        return;
    // The variant gets its own panel. The normal flow gets the "Inventur übernehmen" panel.
    if (context().customerVariant)
        m_variantStart->show();
    else
        m_start->show();
}

// A cancel through the progress window shows kTakeOverCancelled and leaves the page as it is. An
// empty result returns silently. On success the normal flow first shows the summary, then the page
// asks for the menu.
void TakeOverPage::btnInvUernehmenClick()
{
    TakeOverRun run = takeOverRun();
    // progress lives until this method returns, and run uses its callback while the take-over
    // runs. The last argument is the delay from the context.
    RunProgress progress(window(), QStringLiteral("Die Inventur wird übernommen, bitte warten ..."),
                         context().progressDelayMs);
    run.progress = progress.callback();
    run.working = &showWorking;
    // Stays empty unless a take-over function returns a value. Without one, no message is shown
    // and the page stays open.
    std::optional<int> done;
    TakeOverSummary summary;
    try {
        done = context().customerVariant ? TakeOverIntoValueTable(context().db(), context().prompter(), run)
                                         : TakeOverCountedStock(context().db(), context().prompter(), run, &summary);
    } catch (const RunCancelled &) {
        context().prompter().information(kTakeOverCancelled);
        return;
    }
    if (!done)
        return;
    // The value-table take-over has said its count already.
    if (!context().customerVariant)
        context().prompter().information(takeOverSummaryText(summary));
    // Hiding the start panel means a further take-over first needs a new list.
    m_start->hide();
    Q_EMIT backRequested();
}

// The print button in the title bar prints the list shown in the viewer.
void TakeOverPage::btnDruckUebernahmeClick()
{
    printList();
}

} // namespace vk
