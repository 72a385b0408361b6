/*
 * Lists the .SQL files of the period's script folder, loads the one the user picks into an
 * editable text area, and runs that text statement by statement. Each statement's output lines are
 * appended to a read-only result area, which can be copied to the clipboard or cleared. The result
 * area's height is kept in the profile. The splitter has no real height until the page is shown,
 * so restoreSettings only stores the wanted height, and applyResultHeight sets the splitter sizes
 * on a show or restore where the page is visible and tall enough. prepareToOpen points the file
 * list at the folder before the user can choose a script.
 */
#include "sqlscriptspage.h"

#include "session/appcontext.h"
#include "common/filehelpers.h"
#include "common/preference.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "lists/core/sqlscript.h"
#include "filelistbox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace vk {

namespace {

// Profile key, under kInvSettingsSection, for the result area's height in pixels.
const QString kResultHeightKey = QStringLiteral("MemoSQLMeldHeight");
// Used when the profile has no value; restoreSettings then raises anything below 40 to 40.
constexpr int kDefaultResultHeight = 200;

// Builds a text area without line wrap and with both scroll bars always shown, so long SQL lines
// and column output keep their alignment.
QPlainTextEdit *textArea(const QString &name, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The TypeWriter style hint lets Qt fall back to a fixed-pitch font when no font named
    // "Monospace" exists.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    edit->setFont(mono);
    return edit;
}

// The parent owns the button; the object name and tooltip are all that is set here.
QPushButton *button(const QString &text, const QString &name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

// Scripts are written by hand, as UTF-8 or in the Windows code page.
QString readScript(const QString &path)
{
    // A file that cannot be opened yields an empty string, which loadChosenScript puts into the
    // script area as it is.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // The whole file is decoded as UTF-8 first. Any invalid sequence makes the whole text be
    // decoded again through decodeWindows1252, so a file mixing both encodings is decoded entirely
    // as the code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWindows1252(bytes);
    // A UTF-8 byte-order mark survives decoding as U+FEFF; it is removed so the first statement
    // does not begin with it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF becomes LF because runScript splits at '\n' only; a lone CR is left in place.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

SqlScriptsPage::SqlScriptsPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsSQL"), QStringLiteral("Auszuführende SQL-Scripts"),
                 QStringLiteral("btnZurueckSQL"), parent)
{
    auto *intro = new QLabel(QStringLiteral("Mit SQL-Scripts können Datenbank-Abfragen oder -Änderungen vorgenommen werden. "), this);
    intro->setProperty("role", QStringLiteral("explanation"));
    auto *warning = new QLabel(QStringLiteral("SQL-Scripts müssen vom Fachmann erstellt werden! Führen Sie keine Scripts "
                                              "aus, deren Funktion Sie nicht kennen!"),
                               this);
    warning->setProperty("role", QStringLiteral("undefined"));
    warning->setWordWrap(true);
    body()->addWidget(intro);
    body()->addWidget(warning);

    // Two columns: the file list, refresh button and instructions on the left with stretch 1, and
    // the query panel on the right with stretch 3.
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Vorhandene SQL-Scripts:"), this));
    // Only files matching *.SQL are listed; the directory is set later, in prepareToOpen.
    m_files = new FileListBox(QStringLiteral("*.SQL"), this);
    m_files->setObjectName(QStringLiteral("FileListBoxSQL"));
    m_files->setMinimumWidth(200);
    left->addWidget(m_files, 1);
    auto *refresh = button(QStringLiteral("Dateiliste aktualisieren"), QStringLiteral("btnRefreshSQL"),
                           QStringLiteral("Liste der SQL-Scripts neu einlesen"), this);
    left->addWidget(refresh);
    auto *howTo = new QLabel(QStringLiteral("Wählen Sie den SQL-Script aus dem Listenfeld aus.\n"
                                            "Starten Sie dann die Ausführung Schaltfläche [SQL ausführen] ."),
                             this);
    howTo->setWordWrap(true);
    howTo->setProperty("role", QStringLiteral("explanation"));
    left->addWidget(howTo);
    columns->addLayout(left, 1);

    // m_queryPanel holds the splitter with the script, its buttons and the result, because
    // runScript hides this whole panel while a statement runs.
    m_queryPanel = new QWidget(this);
    m_queryPanel->setObjectName(QStringLiteral("panSQLAbfrage"));
    auto *right = new QVBoxLayout(m_queryPanel);
    right->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, m_queryPanel);
    m_splitter->setObjectName(QStringLiteral("splitSQL"));
    // Neither the script part nor the result can be dragged down to zero height.
    m_splitter->setChildrenCollapsible(false);

    auto *scriptPart = new QWidget(m_splitter);
    auto *scriptLayout = new QVBoxLayout(scriptPart);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    scriptLayout->addWidget(new QLabel(QStringLiteral("Ausgewähltes SQL-Skript:"), scriptPart));
    m_script = textArea(QStringLiteral("MemoSQL"), scriptPart);
    scriptLayout->addWidget(m_script, 1);
    auto *buttons = new QHBoxLayout;
    auto *run = button(QStringLiteral("SQL ausführen!"), QStringLiteral("btnSQLAusfuehren"),
                       QStringLiteral("SQL-Script ausführen"), scriptPart);
    auto *copy = button(QStringLiteral("Ergebnis kopieren"), QStringLiteral("btnSQLErgebnisCopy"),
                        QStringLiteral("Ergebnis des SQL-Scripts in die Zwischenablage kopieren. Sie können dann z.B, in "
                                       "Excel(R) das Ergebnis aus der Zwischenablegen einfügen.\r\n"),
                        scriptPart);
    auto *clear = button(QStringLiteral("Ergebnis entfernen"), QStringLiteral("btnSQLErgebnisClear"),
                         QStringLiteral("Ergebnis-Anzeige leeren"), scriptPart);
    buttons->addWidget(run);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(clear);
    scriptLayout->addLayout(buttons);

    // Read-only, so only runScript and the clear button change the result text.
    m_result = textArea(QStringLiteral("MemoSQLMeld"), m_splitter);
    m_result->setReadOnly(true);
    // Fixes the pane order, with the script part at index 0 and the result at index 1;
    // setStretchFactor and setSizes rely on this order.
    m_splitter->addWidget(scriptPart);
    m_splitter->addWidget(m_result);
    // Only the script part grows when the splitter is resized, so the result keeps the height set
    // by applyResultHeight.
    m_splitter->setStretchFactor(0, 1);
    right->addWidget(m_splitter, 1);
    columns->addWidget(m_queryPanel, 3);
    body()->addLayout(columns, 1);

    connect(m_files, &FileListBox::chosenByUser, this, &SqlScriptsPage::loadChosenScript);
    connect(refresh, &QPushButton::clicked, m_files, &FileListBox::refresh);
    connect(run, &QPushButton::clicked, this, &SqlScriptsPage::runScript);
    connect(copy, &QPushButton::clicked, this, &SqlScriptsPage::copyResult);
    // Clearing goes straight to the text area; copyResult afterwards copies an empty text.
    connect(clear, &QPushButton::clicked, m_result, &QPlainTextEdit::clear);
}

// Returns false, so the page does not open, when the period is not defined.
bool SqlScriptsPage::prepareToOpen()
{
    const InventoryPeriod &period = context().period();
    if (!period.isDefined())
        return false;
    if (!period.scriptFolder.isEmpty()) {
        // The folder is made to exist before the list reads it.
        EnsureDirectory(period.scriptFolder, context().prompter());
        m_files->setDirectory(period.scriptFolder);
    } else {
        // Without a script folder, the list keeps its current directory and only reads it again.
        m_files->refresh();
    }
    // The tooltip names the directory that is actually listed, whichever branch set it.
    m_files->setToolTip(QStringLiteral("SQL-Scripts in ") + m_files->directory());
    m_files->selectFirst();
    return true;
}

void SqlScriptsPage::loadChosenScript()
{
    // An empty list means there are no scripts. The page beeps, warns with the directory's name
    // and leaves the script text unchanged.
    if (m_files->count() == 0) {
        context().prompter().beep();
        context().prompter().message(MsgIcon::Warning,
                                     QStringLiteral("Hinweis: Es gibt keine SQl-Scripts im Verzeichnis \"")
                                         + m_files->directory() + QStringLiteral("\"!\r\n")
                                         + QStringLiteral("Sie können diese Funktion daher nicht nutzen."));
        return;
    }
    const QString path = m_files->currentFilePath();
    // An empty path means no entry is current; the script area then keeps its text.
    if (!path.isEmpty())
        m_script->setPlainText(readScript(path));
}

void SqlScriptsPage::runScript()
{
    // Runs whatever the editor holds, including edits made after loading. An empty editor does
    // nothing and keeps the previous result.
    const QString text = m_script->toPlainText();
    if (text.isEmpty())
        return;
    m_result->clear();
    SqlScriptRunner runner(context().db(), context().prompter());
    // Hidden while a statement runs, as the original page did.
    runner.setRunningHook([this](bool running) { m_queryPanel->setVisible(!running); });
    // The text is cut into lines, and SplitSqlScript groups them into statements. Each statement's
    // returned lines are appended in order, so the result holds the output of all statements one
    // after another.
    for (const QStringList &statement : SplitSqlScript(text.split(QLatin1Char('\n')))) {
        for (const QString &line : runner.runStatement(statement))
            m_result->appendPlainText(line);
    }
}

void SqlScriptsPage::copyResult()
{
    // Replaces the clipboard content with the whole result text.
    QApplication::clipboard()->setText(m_result->toPlainText());
}

// Until the height has been applied, the pane's height is not the wanted one, so the stored value
// is returned. After that, the pane's live height is returned, which includes any dragging by the
// user.
int SqlScriptsPage::resultAreaHeight() const
{
    return m_heightApplied ? m_result->height() : m_resultHeight;
}

void SqlScriptsPage::showEvent(QShowEvent *event)
{
    // The base show runs first, so isVisible is true when the height is applied.
    PageWidget::showEvent(event);
    applyResultHeight();
}

// The splitter knows its height only once the page is laid out.
void SqlScriptsPage::applyResultHeight()
{
    const int total = m_splitter->height();
    // Applies the height only once per restore. It is skipped while the page is hidden, or while
    // the splitter is no taller than the result height plus 80 pixels, which leaves room for the
    // script part. Example: with a result height of 200, a splitter of 250 is skipped because 250
    // <= 280; a splitter of 600 gets the sizes {600 - 200 - handle, 200}.
    if (m_heightApplied || !isVisible() || total <= m_resultHeight + 80)
        return;
    // The handle's width is subtracted so that both panes and the handle together fill the
    // splitter's height.
    m_splitter->setSizes({total - m_resultHeight - m_splitter->handleWidth(), m_resultHeight});
    m_heightApplied = true;
}

void SqlScriptsPage::restoreSettings(const ProfileFile &settings)
{
    // The height is at least 40 pixels. Clearing the flag makes the new height apply even if an
    // earlier one already had.
    m_resultHeight = std::max(40, settings.readInteger(kInvSettingsSection, kResultHeightKey, kDefaultResultHeight));
    m_heightApplied = false;
    applyResultHeight();
}

void SqlScriptsPage::saveSettings(ProfileFile &settings) const
{
    // A page that was never shown writes back the height it read from the profile, not an
    // unlaid-out pane height.
    settings.writeInteger(kInvSettingsSection, kResultHeightKey, resultAreaHeight());
}

} // namespace vk
