/*
 * Builds the "Neue Inventur" page: the constructor puts four form groups in a left column and a
 * hidden hint panel on the right, then adds OK and Abbruch to the action bar. prepareToOpen runs
 * first; its false result keeps the menu. Otherwise it shows the booking count from
 * PrepareNewInventory and the last period, and prefills the new dates, name and folders from the
 * context's period. On OK, enteredInventory gathers the fields into a NewInventory, which
 * openInventory hands to OpenNewInventory with the current time; unless that was cancelled, the
 * context period is read back from the database. Only the snapshot check box is kept in the
 * profile, through restoreSettings and saveSettings.
 */
#include "newinventorypage.h"

#include "session/appcontext.h"
#include "common/preference.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "db/query.h"
#include "inventory/core/inventoryperiod.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vk {

namespace {

// Profile key for the snapshot check box; it is the same string as that box's object name.
const QString kSnapshotKey = QStringLiteral("chkNeueInvSollIst");

// Captions of the four protocol options. A caption's index becomes its radio button's id, which
// protocolTreatment casts to ProtocolTreatment, so this order must follow the enum's values.
const char *const kProtocolTexts[] = {
    "Inventur-Protokoll intern archivieren (vorhandene Einträge markieren)",
    "Inventur-Protokoll archivieren in Inventur-Archiv",
    "Inventur-Protokoll löschen",
    "Inventur-Protokoll nicht verändern",
};

// Rich text for the hint panel, with one paragraph per protocol option in the order of
// kProtocolTexts. It is stored as UTF-8 and read with QString::fromUtf8.
const char kHintText[] =
    "<p><b>Intern archivieren (Einträge markieren)</b><br>"
    "Alle aktuellen Erfassungen werden als verbucht gekennzeichnet und bleiben in der "
    "Inventur-Tabelle.<br>"
    "+ Nichts geht verloren, das Protokoll zeigt auch die alten Erfassungen (grau).<br>"
    "&minus; Die Tabelle wächst mit jeder Inventur; nicht übernommene Zählungen gelten "
    "danach als verbucht, ohne je in den Artikelbestand übernommen worden zu sein.</p>"
    "<p><b>Archivieren in Inventur-Archiv</b><br>"
    "Alle Einträge werden in die Tabelle INVENTUR_ARCHIV kopiert und danach aus dem "
    "Protokoll entfernt.<br>"
    "+ Das Protokoll beginnt leer, die alten Daten bleiben im Archiv erhalten.<br>"
    "&minus; Nicht übernommene Zählungen stehen nur noch im Archiv und werden nicht mehr "
    "übernommen; das Kopieren dauert bei großen Protokollen etwas.</p>"
    "<p><b>Löschen</b><br>"
    "Alle Einträge werden nach einer Sicherheitsabfrage gelöscht.<br>"
    "+ Das Protokoll beginnt leer, die Datenbank bleibt klein.<br>"
    "&minus; Die alten Erfassungen sind unwiederbringlich verloren.</p>"
    "<p><b>Nicht verändern</b><br>"
    "Das Protokoll bleibt, wie es ist.<br>"
    "+ Noch nicht übernommene Zählungen können weiter übernommen werden.<br>"
    "&minus; Alte und neue Erfassungen stehen gemischt im Protokoll; bei gleichem "
    "Inventurnamen sind sie nicht mehr zu unterscheiden.</p>"
    "<p>Empfohlen: zuerst alle Zählungen übernehmen, dann intern oder im Inventur-Archiv "
    "archivieren.</p>";

// Creates the "Unbestimmt!" placeholder that takes a date's place when that date is invalid. It is
// tagged with the role "undefined", the same way LinkLabel uses "link".
QLabel *undefinedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Unbestimmt!"), parent);
    label->setObjectName(name);
    label->setProperty("role", QStringLiteral("undefined"));
    return label;
}

void makeBold(QWidget *widget)
{
    // Starts from the widget's current font, so only the weight changes and the family and size
    // stay.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// A valid date goes into the edit, and the edit shows. An invalid date leaves the edit's old
// value, hides the edit and shows the placeholder instead.
void showDate(QDateEdit *edit, QLabel *undefined, const QDate &date)
{
    if (date.isValid())
        edit->setDate(date);
    edit->setVisible(date.isValid());
    undefined->setVisible(!date.isValid());
}

} // namespace

NewInventoryPage::NewInventoryPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsInvNeu"), QStringLiteral("Neue Inventur-Erfassung"),
                 QStringLiteral("btnZurueckNeu"), parent)
{
    // The form column takes three parts of the width and the hint panel two. The panel is aligned
    // to the top, so it is only as tall as its text.
    auto *columns = new QHBoxLayout;
    auto *form = new QVBoxLayout;
    form->addWidget(buildPeriodGroup());
    form->addWidget(buildProtocolGroup());
    form->addWidget(buildSnapshotGroup());
    form->addWidget(buildFolderGroup());
    form->addStretch(1);
    columns->addLayout(form, 3);
    columns->addWidget(buildHintPanel(), 2, Qt::AlignTop);
    body()->addLayout(columns, 1);
    // The buttons go into PageWidget's actionBar, outside the body layout built above.
    buildActions();
}

QDateEdit *NewInventoryPage::dateEdit(const QString &name, bool readOnly)
{
    // Read-only edits show the last period, with no spin buttons and no calendar popup. Editable
    // ones get the popup. Both use the regional short date format.
    auto *edit = new QDateEdit(this);
    edit->setObjectName(name);
    edit->setDisplayFormat(context().regional().shortDateFormat());
    edit->setReadOnly(readOnly);
    edit->setCalendarPopup(!readOnly);
    if (readOnly) {
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setToolTip(QStringLiteral("Aktuelles Inventurdatum"));
    }
    return edit;
}

// The date field and its "Unbestimmt!" share one cell; one of them shows.
void NewInventoryPage::addShownDate(QGridLayout *grid, int row, int column, QDateEdit *edit, QLabel *undefined)
{
    grid->addWidget(edit, row, column);
    grid->addWidget(undefined, row, column);
    // The date starts out showing; showDate switches between the two later.
    undefined->hide();
}

QWidget *NewInventoryPage::buildPeriodGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Zeitraum"), this);
    auto *grid = new QGridLayout(group);
    // The last period is display-only; only the new period's two edits take input.
    m_lastFrom = dateEdit(QStringLiteral("deditLetzteInvVon"), true);
    m_lastTo = dateEdit(QStringLiteral("deditLetzteInvBis"), true);
    m_lastFromUndefined = undefinedLabel(QStringLiteral("labLetzteInvVonUnbestimmt"), group);
    m_lastToUndefined = undefinedLabel(QStringLiteral("labLetzteInvBisUnbestimmt"), group);
    m_newFrom = dateEdit(QStringLiteral("deditAktInvVon"), false);
    m_newTo = dateEdit(QStringLiteral("deditAktInvBis"), false);

    grid->addWidget(new QLabel(QStringLiteral("Letzte Inventur:"), group), 0, 0);
    addShownDate(grid, 0, 1, m_lastFrom, m_lastFromUndefined);
    grid->addWidget(new QLabel(QStringLiteral("bis:"), group), 0, 2);
    addShownDate(grid, 0, 3, m_lastTo, m_lastToUndefined);
    grid->addWidget(new QLabel(QStringLiteral("Neue Inventur:"), group), 1, 0);
    grid->addWidget(m_newFrom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("bis:"), group), 1, 2);
    grid->addWidget(m_newTo, 1, 3);
    // Column 4 stays empty and takes all the extra width, so the date columns keep their natural
    // size.
    grid->setColumnStretch(4, 1);

    auto *notice = new QHBoxLayout;
    // Shows "0" until prepareToOpen writes the real booking count.
    m_bookingCount = new QLabel(QStringLiteral("0"), group);
    m_bookingCount->setObjectName(QStringLiteral("labAnzProt"));
    makeBold(m_bookingCount);
    notice->addWidget(new QLabel(QStringLiteral("Hinweis: Bisher sind"), group));
    notice->addWidget(m_bookingCount);
    notice->addWidget(new QLabel(QStringLiteral("aktuelle Einträge im Inventur-Protokoll!"), group));
    notice->addStretch(1);
    // The notice spans all five grid columns of row 2.
    grid->addLayout(notice, 2, 0, 1, 5);
    return group;
}

QWidget *NewInventoryPage::buildProtocolGroup()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Optionen:"), box));
    auto *showHint = new QPushButton(QStringLiteral("?"), box);
    showHint->setObjectName(QStringLiteral("btnHinweisProtokollShow"));
    showHint->setToolTip(QStringLiteral("Hinweise zu den Optionen anzeigen"));
    // The width is set to the button's natural height, which makes the "?" button square.
    showHint->setFixedWidth(showHint->sizeHint().height());
    // This only shows the panel; its own Schließen button hides it. m_hintPanel is built after
    // this group, but the lambda reads it only when clicked.
    connect(showHint, &QPushButton::clicked, this, [this] { m_hintPanel->show(); });
    header->addWidget(showHint);
    header->addStretch(1);
    layout->addLayout(header);

    m_protocolGroup = new QGroupBox(QStringLiteral("Vorhandenes Inventur-Protokoll"), box);
    m_protocolGroup->setObjectName(QStringLiteral("rgrpNeueInvProt"));
    // The button group makes the radios exclusive and gives each one an id equal to its index in
    // kProtocolTexts.
    m_protocolButtons = new QButtonGroup(m_protocolGroup);
    auto *options = new QVBoxLayout(m_protocolGroup);
    for (int index = 0; index < 4; ++index) {
        auto *radio = new QRadioButton(QString::fromUtf8(kProtocolTexts[index]), m_protocolGroup);
        // The object names run from rbNeueInvProt0 to rbNeueInvProt3.
        radio->setObjectName(QStringLiteral("rbNeueInvProt%1").arg(index));
        m_protocolButtons->addButton(radio, index);
        options->addWidget(radio);
    }
    // Option 0 is preselected when the page is built; prepareToOpen does not reset the choice.
    m_protocolButtons->button(0)->setChecked(true);
    layout->addWidget(m_protocolGroup);
    return box;
}

QWidget *NewInventoryPage::buildSnapshotGroup()
{
    auto *group = new QGroupBox(QStringLiteral("SOLL-/IST-Tabelle"), this);
    auto *grid = new QGridLayout(group);
    m_writeSnapshot = new QCheckBox(QStringLiteral("Soll-/Ist-Tabelle für diese Inventur erstellen (Empfohlen!)"), group);
    m_writeSnapshot->setObjectName(QStringLiteral("chkNeueInvSollIst"));
    // Checked by default; restoreSettings later replaces this with the stored value.
    m_writeSnapshot->setChecked(true);
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("editNeueInvSollIst"));
    // Uses the same kInventoryNameLength limit as the rename field in PeriodLinks.
    m_name->setMaxLength(kInventoryNameLength);
    grid->addWidget(m_writeSnapshot, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Inv.Jahr/Name:"), group), 1, 0);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("(max. 20 Zeichen)"), group), 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QLineEdit *NewInventoryPage::folderRow(QGridLayout *grid, int row, const QString &label, const QString &editName,
                                       const QString &buttonName, const QString &caption)
{
    // The row's widgets belong to the grid's group box, so the grid must already be installed on
    // that box.
    QWidget *group = grid->parentWidget();
    auto *edit = new QLineEdit(group);
    edit->setObjectName(editName);
    auto *browse = new QPushButton(QStringLiteral("..."), group);
    browse->setObjectName(buttonName);
    browse->setToolTip(caption);
    // The width is the text width of "..." plus 24 pixels.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(browse->text()) + 24);
    // The edit and the caption are captured by value, so each browse button fills only its own
    // row.
    connect(browse, &QPushButton::clicked, this, [this, edit, caption] { browseFolder(edit, caption); });
    grid->addWidget(new QLabel(label, group), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    return edit;
}

QWidget *NewInventoryPage::buildFolderGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Verzeichnisse"), this);
    auto *grid = new QGridLayout(group);
    m_reportFolder = folderRow(grid, 0, QStringLiteral("Auswertungen in:"), QStringLiteral("editInvRptPath"),
                               QStringLiteral("btnInvRptPath"), QStringLiteral("Ordner der Auswertungen wählen"));
    m_scriptFolder = folderRow(grid, 1, QStringLiteral("SQL-Scripts in:"), QStringLiteral("editSQLPath"),
                               QStringLiteral("btnSQLPath"), QStringLiteral("Ordner der SQL-Scripts wählen"));
    grid->setColumnStretch(1, 1);
    return group;
}

QFrame *NewInventoryPage::buildHintPanel()
{
    // The pointer is kept in a member because the "?" button's lambda shows this panel.
    m_hintPanel = new QFrame(this);
    m_hintPanel->setObjectName(QStringLiteral("panHinweisProtokoll"));
    m_hintPanel->setProperty("role", QStringLiteral("hintpanel"));
    auto *layout = new QVBoxLayout(m_hintPanel);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Hinweise"), m_hintPanel);
    makeBold(title);
    auto *close = new QPushButton(QStringLiteral("Schließen"), m_hintPanel);
    close->setObjectName(QStringLiteral("btnHinweisProtokollClose"));
    connect(close, &QPushButton::clicked, m_hintPanel, &QWidget::hide);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(close);
    layout->addLayout(header);
    auto *text = new QLabel(QString::fromUtf8(kHintText), m_hintPanel);
    text->setWordWrap(true);
    // Forces rich text, so the tags and entities in kHintText are rendered rather than left to
    // format detection.
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
    // Hidden at first; only the "?" button brings it up.
    m_hintPanel->hide();
    return m_hintPanel;
}

void NewInventoryPage::buildActions()
{
    QHBoxLayout *bar = actionBar();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnNeueInvOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &NewInventoryPage::openInventory);
    auto *cancel = new QPushButton(QStringLiteral("Abbruch!"), this);
    cancel->setObjectName(QStringLiteral("btnZurueckNeu2"));
    cancel->setToolTip(QStringLiteral("Zurück zum Menü"));
    // Abbruch emits PageWidget's backRequested directly, without touching the database.
    connect(cancel, &QPushButton::clicked, this, &PageWidget::backRequested);
    bar->addStretch(1);
    bar->addWidget(ok);
    bar->addWidget(cancel);
}

void NewInventoryPage::browseFolder(QLineEdit *edit, const QString &caption)
{
    // The prompter's folder dialog starts at the folder in the edit. An empty result leaves the
    // edit unchanged.
    const QString folder = context().prompter().existingFolder(caption, edit->text());
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

// Shows each bound of the context's current period, or its placeholder when that bound is invalid.
void NewInventoryPage::showLastPeriod()
{
    const InventoryPeriod &period = context().period();
    showDate(m_lastFrom, m_lastFromUndefined, period.from);
    showDate(m_lastTo, m_lastToUndefined, period.to);
}

bool NewInventoryPage::prepareToOpen()
{
    Query query(context().db(), QStringLiteral("qryInvNeu"));
    // An empty result from PrepareNewInventory stops the opening and leaves every field untouched.
    // Otherwise it is the number of bookings shown in the notice.
    const std::optional<int> bookings = PrepareNewInventory(query, context().prompter());
    if (!bookings)
        return false;
    m_bookingCount->setText(QString::number(*bookings));
    showLastPeriod();
    // The new period runs from today to seven days later; for example, a start on the 3rd gives an
    // end on the 10th.
    const QDate today = QDate::currentDate();
    m_newFrom->setDate(today);
    m_newTo->setDate(today.addDays(7));
    const InventoryPeriod &period = context().period();
    // The name and both folders come from the current period, so OK keeps them unless the user
    // edits them.
    m_name->setText(period.name);
    m_reportFolder->setText(period.reportFolder);
    m_scriptFolder->setText(period.scriptFolder);
    return true;
}

void NewInventoryPage::restoreSettings(const ProfileFile &settings)
{
    // Falls back to checked when the profile has no entry, the same as the constructor.
    m_writeSnapshot->setChecked(settings.readBool(kInvSettingsSection, kSnapshotKey, true));
}

void NewInventoryPage::saveSettings(ProfileFile &settings) const
{
    settings.writeBool(kInvSettingsSection, kSnapshotKey, m_writeSnapshot->isChecked());
}

ProtocolTreatment NewInventoryPage::protocolTreatment() const
{
    // The checked button's id, which is its index in kProtocolTexts, is turned into the enum
    // value.
    return static_cast<ProtocolTreatment>(m_protocolButtons->checkedId());
}

void NewInventoryPage::setProtocolTreatment(ProtocolTreatment treatment)
{
    // The reverse of protocolTreatment: the enum value picks the button with that id.
    m_protocolButtons->button(static_cast<int>(treatment))->setChecked(true);
}

NewInventory NewInventoryPage::enteredInventory() const
{
    // Takes the fields as they are when called. multiStore comes from the context, not from a
    // field on this page.
    NewInventory inventory;
    inventory.from = m_newFrom->date();
    inventory.to = m_newTo->date();
    inventory.name = m_name->text();
    inventory.reportFolder = m_reportFolder->text();
    inventory.scriptFolder = m_scriptFolder->text();
    inventory.protocol = protocolTreatment();
    inventory.writeSnapshot = m_writeSnapshot->isChecked();
    inventory.multiStore = context().multiStore;
    return inventory;
}

void NewInventoryPage::openInventory()
{
    // One query named qryInvNeu is used both to open the inventory and to read the period back.
    Query query(context().db(), QStringLiteral("qryInvNeu"));
    const OpenResult result = OpenNewInventory(query, context().prompter(), enteredInventory(),
                                               QDateTime::currentDateTime());
    // On Cancelled, the page and the context period stay as they were.
    if (result == OpenResult::Cancelled)
        return;
    // The period rows are replaced in both other outcomes; this workstation
    // counts into what the database now holds, read back in its stored form.
    context().setPeriod(ReadInventoryPeriod(query, context().settings.reportsFolder));
    // Only a full opening emits the signal; the other non-cancelled result has still replaced the
    // context period above.
    if (result == OpenResult::Opened)
        Q_EMIT inventoryOpened();
}

} // namespace vk
