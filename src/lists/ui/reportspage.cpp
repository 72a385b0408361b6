/*
 * Builds the reports page: a splitter with the report form files on the left and, on the right,
 * the filter controls, two hidden popup panels for storage locations and their named templates, an
 * action bar and an embedded report viewer. Running a report gathers the folder, file, filters and
 * logon into a request, runs it through a report engine created on first use, and hands the
 * resulting document to the viewer. Printing and export both start from the viewer's current
 * document. Filter indices, list width and template name go through the profile file, while
 * location templates are loaded from and saved to the database.
 */
#include "reportspage.h"

#include "session/appcontext.h"
#include "widgets/groupfilter.h"
#include "widgets/vkapplication.h"
#include "common/filehelpers.h"
#include "common/preference.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "lists/core/reporttemplates.h"
#include "lists/reportengine/reporterror.h"
#include "filelistbox.h"
#include "htmlviewer.h"
#include "previewform.h"
#include "reportlogon.h"
#include "reportviewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vk {

namespace {

// Profile keys for the filter controls; restoreSettings and saveSettings must use the same keys,
// and all but the template name live in kInvSettingsSection.
const QString kRangeKey = QStringLiteral("cboAuswertungBereich");
const QString kMainGroupKey = QStringLiteral("cboAuswertungFilterObergruppe");
const QString kGroupKey = QStringLiteral("cboAuswertungFilterGruppe");
const QString kLocationKey = QStringLiteral("cboAuswertungFilterLagerort");
const QString kStockOnlyKey = QStringLiteral("chkAuswertungNurLagerartikel");
const QString kListWidthKey = QStringLiteral("panRptListeWidth");
const QString kTemplateNameKey = QStringLiteral("LagerorteName");
// Starting width of the file list in pixels, used by the constructor and as the fallback when the
// profile holds no saved width.
constexpr int kDefaultListWidth = 220;

const QString kPreviewHint = QStringLiteral(
    "In diesem Fenster wird der Report angezeigt, wenn Sie auf [Anzeige aktualisieren] klicken!");

// The hourglass while a report is prepared, however the run ends.
struct BusyCursor
{
    BusyCursor() { showBusyCursor(true); }
    ~BusyCursor() { showBusyCursor(false); }
};

// Creates a named push button; an empty hint leaves the tool tip unset, as with the OK and close
// buttons of the popup panels.
QPushButton *button(const QString &text, const QString &name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QComboBox *comboBox(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumWidth(130);
    return combo;
}

// Popup panels start hidden; showLocationPicker and showTemplates show them, and their OK or close
// buttons hide them again. The role property can be matched by style sheets.
QFrame *popupPanel(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setProperty("role", QStringLiteral("hintpanel"));
    panel->hide();
    return panel;
}

// A restored index may point past the current items, for example 7 on the four-entry range list;
// such an index clears the selection to -1 instead of being applied.
void setIndex(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

} // namespace

// The right column stacks the filters, the two popup panels side by side, the action bar and the
// preview; only the preview stretches vertically, and the splitter gives extra width to the right
// side.
ReportsPage::ReportsPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsAuswertungen"), QStringLiteral("Inventur-Auswertungen"),
                 QStringLiteral("btnAuswertungZurueck"), parent)
    , m_runDate(QDate::currentDate())
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitRptListe"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(buildFileList());

    auto *right = new QWidget(m_splitter);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(8, 0, 0, 0);
    column->addWidget(buildFilters());
    auto *panels = new QHBoxLayout;
    panels->addWidget(buildLocationPicker());
    panels->addWidget(buildTemplatePanel());
    panels->addStretch(1);
    column->addLayout(panels);
    column->addWidget(buildActions());
    column->addWidget(buildPreview(), 1);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);
    // Initial split of 220 pixels for the file list and 800 for the rest; restoreSettings later
    // replaces it with the saved width.
    m_splitter->setSizes({kDefaultListWidth, 800});
    body()->addWidget(m_splitter, 1);

    // Must come after buildFilters, because the group filter is handed m_mainGroup and m_group,
    // which only exist once that method has run.
    m_groupFilter = new GroupFilter(ctx, m_mainGroup, m_group, GroupFilter::Matching::Exact, this);
}

ReportsPage::~ReportsPage() = default;

QWidget *ReportsPage::buildFileList()
{
    m_listPanel = new QWidget(this);
    m_listPanel->setObjectName(QStringLiteral("panRptListe"));
    m_listPanel->setMinimumWidth(140);
    auto *layout = new QVBoxLayout(m_listPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Report-Formulare:"), m_listPanel));
    // Lists only files matching *.RPT; the folder it reads from is set later in prepareToOpen.
    m_files = new FileListBox(QStringLiteral("*.RPT"), m_listPanel);
    m_files->setObjectName(QStringLiteral("flbxDruckformularStat"));
    layout->addWidget(m_files, 1);
    auto *refresh = button(QStringLiteral("Dateiliste aktualisieren"), QStringLiteral("btnDruckformularStatRefresh"),
                           QStringLiteral("Liste der Report-Formulare neu einlesen"), m_listPanel);
    auto *run = button(QStringLiteral("Anzeige aktualisieren"), QStringLiteral("btnAuswertungRefresh2"),
                       QStringLiteral("Gewählten Report mit den Filtern anzeigen"), m_listPanel);
    layout->addWidget(refresh);
    layout->addWidget(run);
    connect(refresh, &QPushButton::clicked, m_files, &FileListBox::refresh);
    connect(run, &QPushButton::clicked, this, &ReportsPage::runReport);
    // A double click on a form runs it with the current filters, just as the refresh buttons do.
    connect(m_files, &QListWidget::itemDoubleClicked, this, &ReportsPage::runReport);
    return m_listPanel;
}

QWidget *ReportsPage::buildFilters()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Adds a label in the given grid cell and makes it the buddy of its control.
    const auto label = [box, grid](const QString &text, QWidget *buddy, int row, int col) {
        auto *l = new QLabel(text, box);
        l->setBuddy(buddy);
        grid->addWidget(l, row, col);
    };

    m_range = comboBox(QStringLiteral("cboAuswertungBereich"), box);
    // filters() casts the current index straight to ReportRange, so the order of these entries has
    // to match that enum's values.
    m_range->addItems({QStringLiteral("Alle"), QStringLiteral("Miete"), QStringLiteral("Verkauf"),
                       QStringLiteral("Werkstatt/Fertigung")});
    m_mainGroup = comboBox(QStringLiteral("cboAuswertungFilterObergruppe"), box);
    m_group = comboBox(QStringLiteral("cboAuswertungFilterGruppe"), box);
    m_location = comboBox(QStringLiteral("cboAuswertungFilterLagerort"), box);
    m_location->setToolTip(QStringLiteral("Lagerort wählen. Leer: Alle!"));
    m_inventoryName = comboBox(QStringLiteral("cboAuswertungFilterInventurName"), box);
    m_inventoryName->setEditable(true);
    m_inventoryName->setToolTip(QStringLiteral("Name der Inventur, deren Werte ausgewertet werden"));
    m_stockOnly = new QCheckBox(QStringLiteral("Nur Artikel mit der Option \"Lagerbestand führen\""), box);
    m_stockOnly->setObjectName(QStringLiteral("chkAuswertungNurLagerartikel"));
    // Checked by default; restoreSettings also falls back to true when the profile holds no value.
    m_stockOnly->setChecked(true);

    label(QStringLiteral("Bereich:"), m_range, 0, 0);
    grid->addWidget(m_range, 0, 1);
    label(QStringLiteral("Obergruppe:"), m_mainGroup, 0, 2);
    grid->addWidget(m_mainGroup, 0, 3);
    label(QStringLiteral("Gruppe:"), m_group, 0, 4);
    grid->addWidget(m_group, 0, 5);
    label(QStringLiteral("Lagerort:"), m_location, 1, 0);
    grid->addWidget(m_location, 1, 1);
    label(QStringLiteral("Inventur-Name:"), m_inventoryName, 1, 2);
    grid->addWidget(m_inventoryName, 1, 3);
    grid->addWidget(m_stockOnly, 1, 4, 1, 3);

    // Filled by typing or by double clicks in the location picker; its text goes unchanged into
    // locationSelection and into saved templates.
    m_selection = new QLineEdit(box);
    m_selection->setObjectName(QStringLiteral("editAuswertungLagerorte"));
    m_selection->setToolTip(QStringLiteral("Auswahl von Lagerorten, z.B. \"H01\", \"H02\", Leer: Alle!"));
    auto *pick = button(QStringLiteral("..."), QStringLiteral("btnAuswertungLagerorte"),
                        QStringLiteral("Lagerorte aus einer Liste auswählen"), box);
    pick->setFixedWidth(32);
    label(QStringLiteral("Lagerorte:"), m_selection, 2, 0);
    grid->addWidget(m_selection, 2, 1, 1, 5);
    grid->addWidget(pick, 2, 6);

    m_templateName = new QLineEdit(box);
    m_templateName->setObjectName(QStringLiteral("editLagerorteName"));
    m_templateName->setMaxLength(50); // PARAMNAME of TAVPARAMTEXT
    m_templateName->setToolTip(QStringLiteral("Name der Lagerort-Vorlage"));
    auto *choose = button(QStringLiteral("Vorlage wählen..."), QStringLiteral("btnLagerorteVorlagenAuswahl"),
                          QStringLiteral("Gespeicherte Lagerort-Auswahl laden"), box);
    auto *save = button(QStringLiteral("Speichern"), QStringLiteral("btnLagerorteVorlagenAuswahlSave"),
                        QStringLiteral("Lagerort-Auswahl unter dem Vorlagennamen speichern"), box);
    auto *clear = button(QStringLiteral("Leeren"), QStringLiteral("btnLagerorteVorlagenAuswahlClear"),
                         QStringLiteral("Vorlagenname und Lagerort-Auswahl leeren"), box);
    label(QStringLiteral("Vorlage:"), m_templateName, 3, 0);
    grid->addWidget(m_templateName, 3, 1, 1, 2);
    auto *templateButtons = new QHBoxLayout;
    templateButtons->addWidget(choose);
    templateButtons->addWidget(save);
    templateButtons->addWidget(clear);
    templateButtons->addStretch(1);
    grid->addLayout(templateButtons, 3, 3, 1, 4);
    // Only the control columns 1, 3 and 5 take extra width.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    connect(pick, &QPushButton::clicked, this, &ReportsPage::showLocationPicker);
    connect(choose, &QPushButton::clicked, this, &ReportsPage::showTemplates);
    connect(save, &QPushButton::clicked, this, &ReportsPage::saveTemplate);
    connect(clear, &QPushButton::clicked, this, &ReportsPage::clearTemplate);
    return box;
}

QWidget *ReportsPage::buildLocationPicker()
{
    m_pickerPanel = popupPanel(QStringLiteral("panAuswertungLagerorte"), this);
    auto *layout = new QVBoxLayout(m_pickerPanel);
    auto *title = new QLabel(QStringLiteral("Lagerorte auswählen:"), m_pickerPanel);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *hint = new QLabel(QStringLiteral("Mit einem Doppelklick übernehmen Sie einen Lagerort in das Auswahlfeld"),
                            m_pickerPanel);
    hint->setWordWrap(true);
    m_picker = new QListWidget(m_pickerPanel);
    m_picker->setObjectName(QStringLiteral("lboxAuswertungLagerorte"));
    m_picker->setMinimumHeight(120);
    auto *ok = button(QStringLiteral("OK"), QStringLiteral("btnAuswertungLagerorteOK"), QString(), m_pickerPanel);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(m_picker, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
    m_pickerPanel->setFixedWidth(260);
    // A double click moves an entry into the selection field; see takePickedLocation.
    connect(m_picker, &QListWidget::itemDoubleClicked, this, &ReportsPage::takePickedLocation);
    // OK only hides the panel, since picked locations were already applied on each double click.
    connect(ok, &QPushButton::clicked, m_pickerPanel, &QWidget::hide);
    return m_pickerPanel;
}

QWidget *ReportsPage::buildTemplatePanel()
{
    m_templatePanel = popupPanel(QStringLiteral("panLagerorteVorlagenAuswahl"), this);
    auto *layout = new QVBoxLayout(m_templatePanel);
    auto *title = new QLabel(QStringLiteral("Auswählen:"), m_templatePanel);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_templates = new QListWidget(m_templatePanel);
    m_templates->setObjectName(QStringLiteral("lboxLagerorteVorlagenAuswahl"));
    m_templates->setMinimumHeight(120);
    auto *ok = button(QStringLiteral("OK"), QStringLiteral("btnLagerorteVorlagenAuswahlOk"), QString(), m_templatePanel);
    auto *close = button(QStringLiteral("Schließen"), QStringLiteral("LMDSpeedButton16"), QString(), m_templatePanel);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(close);
    layout->addWidget(title);
    layout->addWidget(m_templates, 1);
    layout->addLayout(row);
    m_templatePanel->setFixedWidth(260);
    // A single click already loads the template and closes the panel.
    connect(m_templates, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseTemplate(item->text()); });
    // OK loads the highlighted template if there is one; with nothing highlighted it only closes
    // the panel.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_templates->currentItem())
            chooseTemplate(m_templates->currentItem()->text());
        else
            m_templatePanel->hide();
    });
    connect(close, &QPushButton::clicked, m_templatePanel, &QWidget::hide);
    return m_templatePanel;
}

QWidget *ReportsPage::buildActions()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 6, 0, 6);
    auto *run = button(QStringLiteral("Anzeige aktualisieren"), QStringLiteral("btnAuswertungRefresh"),
                       QStringLiteral("Gewählten Report mit den Filtern anzeigen"), bar);
    m_print = button(QStringLiteral("Drucken"), QStringLiteral("btnAuswertungDrucken"),
                     QStringLiteral("Angezeigten Report drucken"), bar);
    // Printing stays disabled until runReport has shown a document; the viewer's closed signal
    // disables it again.
    m_print->setEnabled(false);
    auto *hints = button(QStringLiteral("Technische Hinweise"), QStringLiteral("btnAuswrtungenTechnHilfe"),
                         QStringLiteral("Hilfe zu Auswertungen"), bar);
    row->addWidget(run);
    row->addWidget(m_print);
    row->addStretch(1);
    row->addWidget(hints);
    connect(run, &QPushButton::clicked, this, &ReportsPage::runReport);
    connect(m_print, &QPushButton::clicked, this, &ReportsPage::printReport);
    // The page only emits the signal; whoever connects to technicalInfoRequested shows the help.
    connect(hints, &QPushButton::clicked, this, &ReportsPage::technicalInfoRequested);
    return bar;
}

QWidget *ReportsPage::buildPreview()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panAuswertungPreview"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    m_previewHint = new QLabel(kPreviewHint, panel);
    m_previewHint->setObjectName(QStringLiteral("labAuswertungPreview"));
    m_previewHint->setAlignment(Qt::AlignCenter);
    m_previewHint->setWordWrap(true);
    m_previewHint->setProperty("role", QStringLiteral("explanation"));
    // The viewer hides itself on construction, so at first only the hint is visible; runReport
    // hides the hint when a report appears.
    m_viewer = new ReportViewer(panel);
    layout->addWidget(m_previewHint, 1);
    layout->addWidget(m_viewer, 1);
    connect(m_viewer, &ReportViewer::printRequested, this, &ReportsPage::printReport);
    connect(m_viewer, &ReportViewer::exportRequested, this, &ReportsPage::exportReport);
    // Closing the report from the viewer's own bar brings the hint back and disables printing,
    // keeping both in step with the viewer.
    connect(m_viewer, &ReportViewer::closed, this, [this] {
        m_previewHint->show();
        m_print->setEnabled(false);
    });
    return panel;
}

// Created on the first run, print or export and kept for the page's lifetime, so later calls reuse
// the same engine and the options it reports.
report::ReportEngine &ReportsPage::engine()
{
    if (!m_engine) {
        AppContext &ctx = context();
        m_engine = std::make_unique<report::ReportEngine>(ctx.db().config(), ctx.settings.alias, ctx.regional(),
                                                          &ctx.prompter());
        m_engine->setBusyHook(&showBusyCursor);
    }
    return *m_engine;
}

// Without a defined period the file list keeps its previous folder and false is returned, while
// the inventory names are still refilled.
bool ReportsPage::prepareToOpen()
{
    const InventoryPeriod &period = context().period();
    if (period.isDefined()) {
        EnsureDirectory(period.reportFolder, context().prompter());
        m_files->setDirectory(period.reportFolder);
        m_files->setToolTip(QStringLiteral("Formulare in ") + m_files->directory());
        m_files->selectFirst();
    }
    refillInventoryNames();
    return period.isDefined();
}

// Refilled from the database on each opening. The period's name is then set as the text, which
// works even when it is not among the items, because the combo is editable.
void ReportsPage::refillInventoryNames()
{
    m_inventoryName->clear();
    m_inventoryName->addItems(InventoryNames(context().db()));
    m_inventoryName->setCurrentText(context().period().name);
}

void ReportsPage::startupListsReady()
{
    m_groupFilter->fillMainGroups();
    m_location->clear();
    // The empty first entry stands for all locations; filters() trims the text, so it yields an
    // empty location filter.
    m_location->addItem(QString());
    for (const StorageLocation &location : std::as_const(context().storageLocations))
        m_location->addItem(location.name);
    m_inventoryName->setCurrentText(context().period().name);
}

void ReportsPage::restoreSettings(const ProfileFile &settings)
{
    // Each index goes through setIndex, so an index that no longer fits the list leaves the combo
    // empty instead of selecting a wrong entry.
    setIndex(m_range, settings.readInteger(kInvSettingsSection, kRangeKey, 0));
    setIndex(m_mainGroup, settings.readInteger(kInvSettingsSection, kMainGroupKey, 0));
    // The groups follow the main group; without them the index would point nowhere.
    try {
        // With no main group chosen the groups are not refilled, and the saved index applies to
        // whatever the list holds. A SilentAbort while refilling skips the group index, but the
        // rest of the restore continues.
        if (!m_groupFilter->mainGroup().isEmpty())
            m_groupFilter->refillGroups();
        setIndex(m_group, settings.readInteger(kInvSettingsSection, kGroupKey, 0));
    } catch (const SilentAbort &) {
    }
    setIndex(m_location, settings.readInteger(kInvSettingsSection, kLocationKey, 0));
    m_stockOnly->setChecked(settings.readBool(kInvSettingsSection, kStockOnlyKey, true));
    const int width = settings.readInteger(kInvSettingsSection, kListWidthKey, kDefaultListWidth);
    // The saved width goes to the list side and the rest to the right side, with at least 200
    // pixels. For a 900-pixel splitter and width 220 this gives {220, 680}; for a 300-pixel one it
    // gives {220, 200}.
    m_splitter->setSizes({width, std::max(200, m_splitter->width() - width)});
    // The template name is read from the Options section, not from the inventory section.
    m_templateName->setText(settings.readString(QStringLiteral("Options"), kTemplateNameKey));
    // A stored name reloads its location selection from the database; a SilentAbort leaves the
    // selection text as it was.
    if (!m_templateName->text().isEmpty()) {
        try {
            m_selection->setText(LoadLocationTemplate(context().db(), m_templateName->text()));
        } catch (const SilentAbort &) {
        }
    }
}

void ReportsPage::saveSettings(ProfileFile &settings) const
{
    settings.writeInteger(kInvSettingsSection, kRangeKey, m_range->currentIndex());
    settings.writeInteger(kInvSettingsSection, kMainGroupKey, m_mainGroup->currentIndex());
    settings.writeInteger(kInvSettingsSection, kGroupKey, m_group->currentIndex());
    settings.writeInteger(kInvSettingsSection, kLocationKey, m_location->currentIndex());
    settings.writeBool(kInvSettingsSection, kStockOnlyKey, m_stockOnly->isChecked());
    // Stores the list panel's current width, which restoreSettings feeds back into the splitter.
    settings.writeInteger(kInvSettingsSection, kListWidthKey, m_listPanel->width());
    settings.writeString(QStringLiteral("Options"), kTemplateNameKey, m_templateName->text());
    // A blank or whitespace-only name skips the database save, though the name itself was already
    // written to the profile above.
    if (m_templateName->text().trimmed().isEmpty())
        return;
    // A database error has been shown; the settings file is written all the same.
    try {
        SaveLocationTemplate(context().db(), m_templateName->text(), m_selection->text());
    } catch (const SilentAbort &) {
    }
}

ReportFilters ReportsPage::filters() const
{
    ReportFilters f;
    // An empty range combo (-1) is clamped to 0 before the cast, so the filter falls back to the
    // first range.
    f.range = static_cast<ReportRange>(std::max(0, m_range->currentIndex()));
    f.stockArticlesOnly = m_stockOnly->isChecked();
    f.mainGroup = m_groupFilter->mainGroup();
    f.group = m_groupFilter->group();
    // Trimmed, so both the empty first entry and blanks mean no single location.
    f.location = m_location->currentText().trimmed();
    f.locationSelection = m_selection->text();
    f.inventoryName = m_inventoryName->currentText();
    return f;
}

void ReportsPage::runReport()
{
    BusyCursor busy;
    AppContext &ctx = context();
    ReportRunRequest request;
    request.folder = m_files->directory();
    // With an empty file list the request carries an empty file name, and RunReportForm receives
    // it as it is.
    request.fileName = m_files->count() > 0 ? m_files->currentFileName() : QString();
    request.filters = filters();
    request.branch = ctx.selectedBranch();
    request.customerVariant = ctx.customerVariant;
    request.tablePrefix = ctx.db().tablePrefix();
    request.runDate = m_runDate;
    // The logon is rebuilt from the current settings on every run.
    request.logon = ReportLogon(ctx.settings);
    request.serverName = ctx.settings.serverName;
    // Handed to the run as beforeLoad. It closes any report still shown in the viewer, which does
    // nothing when none is shown.
    request.beforeLoad = [this] { m_viewer->closeReport(); };
    const auto document = RunReportForm(engine(), request, ctx.prompter());
    // When a job opens, the report's own export file name is remembered.
    if (!engine().exportOptions().fileName.isEmpty())
        m_exportFileName = engine().exportOptions().fileName;
    // Without a document the hint and the print button keep their current state.
    if (!document)
        return;
    m_previewHint->hide();
    m_viewer->showReport(*document, engine().windowOptions());
    m_print->setEnabled(true);
}

void ReportsPage::printReport()
{
    if (!m_viewer->hasReport())
        return;
    // Shown in the print preview first, as the lists are; printed from there.
    const std::unique_ptr<QTextDocument> document = report::textDocument(m_viewer->document());
    // The converted document is declared before paper, so it is destroyed after paper and stays
    // valid for every use through it.
    HtmlViewer paper;
    paper.setDocument(document.get());
    // The report's own page orientation sets the preview's landscape flag.
    paper.printSetup.landscape = m_viewer->document().orientation == report::PageOrientation::Landscape;
    const QString docName = engine().reportTitle() + QStringLiteral(" - ") + m_viewer->document().title;
    // Each pass builds a fresh preview. Only RetryResult loops; a cancelled creation or any other
    // result ends printing.
    for (;;) {
        bool cancelled = false;
        const std::unique_ptr<TPreviewForm> preview =
            TPreviewForm::create(window(), &paper, context().userSettingsFile, context().regional(), &cancelled);
        if (cancelled)
            return;
        // The print dialog always starts with pages 1 to 9999 and the name "report title -
        // document title"; the printer chooser's result is returned as the dialog's result.
        preview->setPrintDialogRunner([this, docName](QPrinter &printer, QWidget *, int *fromPage, int *toPage) {
            printer.setDocName(docName);
            *fromPage = 1;
            *toPage = 9999;
            return context().prompter().choosePrinter(printer, QStringLiteral("Report drucken"));
        });
        if (preview->exec() != TPreviewForm::RetryResult)
            return;
    }
}

void ReportsPage::exportReport()
{
    if (!m_viewer->hasReport())
        return;
    // The remembered name is proposed first, resolved against the list folder when relative:
    // "inv.csv" becomes listFolder/inv.csv. With no name remembered, the engine's report name gets
    // .pdf instead of its suffix, so "Bestand.rpt" gives Bestand.pdf in the list folder.
    QString proposed = m_exportFileName;
    if (!m_exportFileName.isEmpty() && QFileInfo(m_exportFileName).isRelative())
        proposed = QDir(context().listFolder).filePath(m_exportFileName);
    if (proposed.isEmpty())
        proposed = QDir(context().listFolder).filePath(QFileInfo(engine().reportName()).completeBaseName()
                                                       + QStringLiteral(".pdf"));
    const QString fileName = context().prompter().saveFileName(
        QStringLiteral("Report exportieren"), proposed,
        QStringLiteral("PDF-Dokument (*.pdf);;HTML-Dokument (*.htm *.html);;CSV-Datei für Tabellenkalkulation (*.csv)"));
    // An empty name from the dialog ends the export without writing anything.
    if (fileName.isEmpty())
        return;
    // A ReportError is shown as an error message and the remembered name stays unchanged; other
    // exceptions pass on to the caller.
    try {
        BusyCursor busy;
        report::exportReport(m_viewer->document(), fileName);
    } catch (const report::ReportError &e) {
        context().prompter().message(MsgIcon::Error, e.message());
        return;
    }
    // Only a successful export replaces the remembered name, which the next export then proposes.
    m_exportFileName = fileName;
}

void ReportsPage::showLocationPicker()
{
    // Filled only while empty, so entries removed by takePickedLocation stay removed for as long
    // as the page lives. The current selection text is passed to PickerLocations.
    if (m_picker->count() == 0)
        m_picker->addItems(PickerLocations(context().db(), m_selection->text()));
    m_pickerPanel->show();
}

void ReportsPage::takePickedLocation(QListWidgetItem *item)
{
    // The item's text is reduced to its code by PickedLocationCode and appended to the selection
    // text by AppendPickedLocation.
    m_selection->setText(AppendPickedLocation(m_selection->text(), PickedLocationCode(item->text())));
    // Deleting the item removes it from the picker, so the same location cannot be taken twice.
    delete item;
}

void ReportsPage::showTemplates()
{
    // Cleared and refilled from the database on every opening, so newly saved templates appear in
    // the list.
    m_templates->clear();
    m_templates->addItems(LocationTemplateNames(context().db()));
    m_templatePanel->show();
}

// Sets the name, loads the saved selection for it and closes the panel; a single click or OK both
// lead here.
void ReportsPage::chooseTemplate(const QString &name)
{
    m_templateName->setText(name);
    m_selection->setText(LoadLocationTemplate(context().db(), name));
    m_templatePanel->hide();
}

void ReportsPage::saveTemplate()
{
    m_templatePanel->hide();
    // A blank name leaves the database untouched and only posts a status message.
    if (m_templateName->text().trimmed().isEmpty()) {
        Q_EMIT statusMessage(QStringLiteral("Bitte Vorlagenname angeben, damit die Vorlagte gespeichert werden kann!"));
        return;
    }
    SaveLocationTemplate(context().db(), m_templateName->text(), m_selection->text());
}

// Clears only the two fields; templates already stored in the database stay.
void ReportsPage::clearTemplate()
{
    m_templateName->clear();
    m_selection->clear();
}

} // namespace vk
