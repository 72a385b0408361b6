/*
 * Builds the help window and its page view. HelpBrowser loads each page through loadResource: a
 * missing local file becomes a German notice page, and a .mht or .mhtml file is unpacked into an
 * MhtArchive that the browser keeps. The pictures that page asks for next are then answered from
 * that archive until another local HTML page is loaded. TDlgHilfeHTML lays out the buttons, a
 * hidden search panel and the browser, and turns paths under the help folder into file URLs for
 * the browser. Search hits carry their file name in the item data, and showing a hit, highlighting
 * the term and printing all act on the browser's current document.
 */
#include "dlghilfehtml.h"

#include "common/prompter.h"
#include "help/core/helpsearch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vk {

namespace {

// Returned in place of a page whose file does not exist; the path is HTML-escaped so characters
// such as < or & in it appear as text and cannot break the markup.
QString missingPage(const QString &path)
{
    return QStringLiteral("<html><body style=\"font-family:sans-serif\"><h2>Hilfe nicht gefunden</h2>"
                          "<p>Die Hilfe-Datei <b>%1</b> ist nicht vorhanden.</p>"
                          "<p>Bitte prüfen Sie den Hilfe-Ordner (Eintrag <i>Help</i> im Abschnitt "
                          "<i>[Path]</i> der INI-Datei).</p></body></html>")
        .arg(path.toHtmlEscaped());
}

// Auto-default is turned off so that Return never presses one of these buttons; keyPressEvent and
// the event filter deal with the key instead.
QPushButton *toolButton(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

} // namespace

HelpBrowser::HelpBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    setOpenExternalLinks(false);
    // Links are followed inside the browser, so each clicked link comes back through loadResource
    // like any other page instead of being handed to the desktop.
    setOpenLinks(true);
}

// Only loads of local HTML files change the archive: each one either opens a new archive or drops
// the old one, so the pictures of a plain page are never looked up in an earlier archive.
QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
        const QString path = name.toLocalFile();
        // A missing file yields the notice page rather than an empty view.
        if (!QFileInfo(path).isFile())
            return missingPage(QDir::toNativeSeparators(path));
        if (path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive)) {
            // The new archive replaces any earlier one before loading, so a failed load leaves no
            // archive behind.
            m_archive = std::make_unique<MhtArchive>();
            if (m_archive->load(path))
                return m_archive->rootHtml();
            // The file could not be unpacked, so the archive is dropped and the notice page is
            // shown as if the file were missing.
            m_archive.reset();
            return missingPage(QDir::toNativeSeparators(path));
        }
        m_archive.reset();
    }
    // Pictures and other non-HTML resources of an archive page come from the archive by their
    // address; anything it does not hold falls through to the default loader.
    if (m_archive && type != QTextDocument::HtmlResource) {
        if (const MhtArchive::Part *part = m_archive->find(name))
            return part->data;
    }
    return QTextBrowser::loadResource(type, name);
}

// Builds the widgets and wires them. m_startPage already holds its default when the home button's
// tooltip is built, because member initializers run before the constructor body.
TDlgHilfeHTML::TDlgHilfeHTML(const QString &helpFolder, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_helpFolder(helpFolder)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("DlgHilfeHTML"));
    setWindowTitle(QStringLiteral("Hilfe"));
    resize(900, 680);

    m_back = toolButton(QStringLiteral("btnZurueck"), QStringLiteral("◀"), QStringLiteral("Vorherige Seite"), this);
    m_forward = toolButton(QStringLiteral("btnWeiter"), QStringLiteral("▶"), QStringLiteral("Nächste Seite"), this);
    // Both buttons start disabled and are enabled by the first sourceChanged.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    auto *home = toolButton(QStringLiteral("btnHome"), QStringLiteral("&Inhalt"),
                            QStringLiteral("Inhaltsverzeichnis (") + m_helpFolder + QStringLiteral("\\")
                                + m_startPage + QLatin1Char(')'),
                            this);
    auto *search = toolButton(QStringLiteral("btnSuche"), QStringLiteral("&Suchen..."),
                              QStringLiteral("Seiten mit einem Suchbegriff suchen/anzeigen"), this);
    auto *findWord = toolButton(QStringLiteral("btnSucheWort"), QStringLiteral("&Wort suchen"),
                                QStringLiteral("Ein Wort in dem aktuellen Dokument suchen"), this);
    auto *print = toolButton(QStringLiteral("btnSeiteDrucken"), QStringLiteral("&Drucken"),
                             QStringLiteral("Aktuelle Seite drucken"), this);
    auto *close = toolButton(QStringLiteral("OKBtn"), QStringLiteral("Fenster schließen"),
                             QStringLiteral("Fenster schließen"), this);

    m_browser = new HelpBrowser(this);

    m_searchPanel = new QWidget(this);
    m_searchPanel->setObjectName(QStringLiteral("panSuchen"));
    auto *searchLabel = new QLabel(QStringLiteral("S&uchen:"), m_searchPanel);
    m_searchTerm = new QLineEdit(m_searchPanel);
    m_searchTerm->setObjectName(QStringLiteral("editSuchbegriff"));
    searchLabel->setBuddy(m_searchTerm);
    auto *start = toolButton(QStringLiteral("btnSuchenStart"), QStringLiteral("&Los!"), QString(), m_searchPanel);
    m_searchNote = new QLabel(QStringLiteral("Geben Sie einen Suchbegriff ein (es wird nicht zwischen Groß-/Klein- "
                                             "buchstaben unterschieden!)"),
                              m_searchPanel);
    m_searchNote->setObjectName(QStringLiteral("labSuchenHinweis"));
    m_searchNote->setWordWrap(true);
    m_searchNote->setVisible(false);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_searchTerm, 1);
    searchRow->addWidget(start);
    auto *searchLayout = new QVBoxLayout(m_searchPanel);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(m_searchNote);

    // The hit list sits inside the search panel and stays hidden until the first search.
    m_resultPanel = new QWidget(m_searchPanel);
    m_resultPanel->setObjectName(QStringLiteral("panSuchErgebnis"));
    auto *resultLayout = new QVBoxLayout(m_resultPanel);
    resultLayout->setContentsMargins(0, 6, 0, 0);
    auto *found = new QLabel(QStringLiteral("Der Suchbegriff ist in diesen Seiten enthalten:"), m_resultPanel);
    auto *clickHint = new QLabel(QStringLiteral("Klicken Sie auf eine der Seiten, um sie anzuzeigen!"), m_resultPanel);
    clickHint->setWordWrap(true);
    m_hits = new QListWidget(m_resultPanel);
    m_hits->setObjectName(QStringLiteral("lboxSucheTreffer"));
    m_hits->setWordWrap(true);
    m_hits->setAlternatingRowColors(true);
    resultLayout->addWidget(found);
    resultLayout->addWidget(clickHint);
    resultLayout->addWidget(m_hits, 1);
    m_resultPanel->setVisible(false);
    searchLayout->addWidget(m_resultPanel, 1);
    m_searchPanel->setVisible(false);
    // The panel keeps 260 pixels whatever the hit texts, which wrap inside it.
    m_searchPanel->setFixedWidth(260);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_back, m_forward, home, search, findWord, print})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *body = new QHBoxLayout;
    body->addWidget(m_searchPanel);
    body->addWidget(m_browser, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, this, [this] { ShowHelpPage(m_startPage); });
    connect(search, &QPushButton::clicked, this, &TDlgHilfeHTML::btnSucheClick);
    connect(start, &QPushButton::clicked, this, &TDlgHilfeHTML::btnSuchenStartClick);
    connect(m_hits, &QListWidget::itemClicked, this, &TDlgHilfeHTML::showSelectedHit);
    connect(findWord, &QPushButton::clicked, this, &TDlgHilfeHTML::btnSucheWortClick);
    connect(print, &QPushButton::clicked, this, &TDlgHilfeHTML::btnSeiteDruckenClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Once a page has been shown, back and forward stay enabled.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        m_back->setEnabled(true);
        m_forward->setEnabled(true);
    });
    // The filter handles Return in the term field and in the hit list, and shows the hint while
    // the term field has focus.
    m_searchTerm->installEventFilter(this);
    m_hits->installEventFilter(this);
}

void TDlgHilfeHTML::navigate(const QString &path)
{
    // Native separators are turned into slashes first, so a path such as C:\Hilfe\a.htm becomes
    // the file URL of that same file.
    m_browser->setSource(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
}

void TDlgHilfeHTML::ShowHelpPage(const QString &fileName)
{
    // QDir::filePath joins the name to the help folder; an absolute name is used as it stands.
    navigate(QDir(m_helpFolder).filePath(fileName));
}

void TDlgHilfeHTML::btnSucheClick()
{
    // Each click toggles the panel; focus moves to the term only when the panel has just been
    // shown.
    m_searchPanel->setVisible(!m_searchPanel->isVisible());
    if (m_searchPanel->isVisible())
        m_searchTerm->setFocus();
}

void TDlgHilfeHTML::btnSuchenStartClick()
{
    // The wait cursor covers the whole folder search and is restored at the end; the list is
    // cleared first so hits of an earlier term never remain.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_resultPanel->setVisible(true);
    m_hits->clear();
    // The reader sees titles and the place the term stands, not file names.
    for (const HelpPageHit &hit : findHelpPages(m_helpFolder, m_searchTerm->text())) {
        auto *item = new QListWidgetItem(hit.title + QLatin1Char('\n') + hit.excerpt, m_hits);
        // The file name travels in the item's user data, which showSelectedHit reads back.
        item->setData(Qt::UserRole, hit.fileName);
        item->setToolTip(hit.excerpt);
    }
    m_hits->setFocus();
    // The first hit is shown at once; setSource loads the page right away, so findInPage then
    // marks the term in that page and not in the one shown before.
    if (m_hits->count() > 0) {
        m_hits->setCurrentRow(0);
        ShowHelpPage(m_hits->item(0)->data(Qt::UserRole).toString());
        findInPage(m_searchTerm->text());
    }
    QApplication::restoreOverrideCursor();
}

void TDlgHilfeHTML::showSelectedHit()
{
    // itemClicked makes the clicked item current first, so currentItem is the clicked hit; with no
    // current item nothing happens.
    if (QListWidgetItem *item = m_hits->currentItem())
        ShowHelpPage(item->data(Qt::UserRole).toString());
}

void TDlgHilfeHTML::btnSucheWortClick()
{
    // No source means no page has been shown yet, so there is nothing to search.
    if (!m_browser->hasDocument())
        return;
    // The term of the open search panel is reused, so repeated clicks mark the same word again.
    if (m_searchPanel->isVisible() && !m_searchTerm->text().isEmpty()) {
        findInPage(m_searchTerm->text());
        return;
    }
    // Without the search panel the find dialog asks for the word.
    const auto term = m_prompter.inputText(QStringLiteral("Suchen"), QStringLiteral("Suchen nach:"), QString());
    // A cancelled or empty answer leaves the page and its marks unchanged.
    if (term && !term->isEmpty())
        findInPage(*term);
}

// Marks every occurrence and moves to the first.
void TDlgHilfeHTML::findInPage(const QString &term)
{
    // Extra selections colour the matches without changing the document, and each call replaces
    // the earlier marks, so a term that is not found clears them.
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument *doc = m_browser->document();
    QTextCharFormat highlight;
    highlight.setBackground(QColor(0xff, 0xe0, 0x66));
    // Each search starts where the previous match ends and the default flags ignore case, so in
    // "Abab" the term "ab" gets two marks.
    for (QTextCursor c = doc->find(term); !c.isNull(); c = doc->find(term, c))
        marks.append({c, highlight});
    m_browser->setExtraSelections(marks);
    if (!marks.isEmpty()) {
        QTextCursor first = marks.first().cursor;
        // The cursor moves to the first mark and the view scrolls to it.
        m_browser->setTextCursor(first);
        m_browser->ensureCursorVisible();
    }
}

void TDlgHilfeHTML::btnSeiteDruckenClick()
{
    if (!m_browser->hasDocument())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The page is printed only when choosePrinter returns true.
    if (m_prompter.choosePrinter(printer, QStringLiteral("Hilfeseite drucken")))
        m_browser->document()->print(&printer);
}

bool TDlgHilfeHTML::eventFilter(QObject *watched, QEvent *event)
{
    // The hint about letter case is visible only while the term field has focus.
    if (watched == m_searchTerm && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_searchNote->setVisible(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_searchTerm) {
                // Return is consumed in the term field even when it is empty, so it never reaches
                // the dialog; only a non-empty term starts a search.
                if (!m_searchTerm->text().isEmpty())
                    btnSuchenStartClick();
                return true;
            }
            // Return in the hit list shows the current hit, as a click does.
            if (watched == m_hits) {
                showSelectedHit();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgHilfeHTML::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window through accept instead of QDialog's default reject.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    // Enter elsewhere must not close the window through a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace vk
