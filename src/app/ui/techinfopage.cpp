/*
 * Shows the help page for the reports. It holds a fixed rich-text explanation of how a report's
 * selection formula is built from the page filters, a read-only memo with the installation's
 * technical data, and a legend for that data. Below them come the error log's path and a button
 * that opens the log. The frame, title and back button come from PageWidget. The constructor
 * leaves the memo and the log path empty until refreshInfo fills them.
 */
#include "techinfopage.h"

#include "session/appcontext.h"
#include "session/techinfo.h"
#include "common/errorlog.h"
#include "common/prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vk {

namespace {

// HTML text with umlauts, converted from UTF-8 when the label is created.
const char *const kSelectionText =
    "<p><b>So werden die Auswertungen aufgerufen</b></p>"
    "<p>Beim Start einer Auswertung setzt das Programm die Auswahlformel des Reports aus den Filtern der "
    "Seite zusammen:</p>"
    "<ul>"
    "<li><b>Filiale:</b> Tabellen mit einer Spalte FILIALE (Inventur-Protokoll, Inventurwerte, Filialbestände) "
    "erhalten eine Bedingung auf die gewählte Filiale. Enthält der Name des Reports &bdquo;Zählliste&ldquo;, "
    "&bdquo;Inventur_Wert&ldquo; oder &bdquo;Konzern&ldquo;, entfällt die Filialbedingung für die jeweils "
    "betroffenen Tabellen.</li>"
    "<li><b>Artikelart:</b> Nur Miet- und Verkaufsartikel; mit &bdquo;Nur Lagerartikel&ldquo; zusätzlich nur "
    "Artikel mit LAGERARTIKEL = 1.</li>"
    "<li><b>Obergruppe, Gruppe, Lagerort:</b> Ein gewählter Wert schränkt auf die Artikel dieser Gruppe bzw. "
    "dieses Lagerorts ein; leer bedeutet alle.</li>"
    "<li><b>Formeln:</b> &bdquo;@Filiale&ldquo; und &bdquo;@Titel&ldquo; werden automatisch mit der Filiale "
    "und dem Titel der Auswertung gefüllt.</li>"
    "</ul>";

} // namespace

TechInfoPage::TechInfoPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsAuswertungenHilfe"),
                 QStringLiteral("Technische Hinweise zu den Inventur-Auswertungen"),
                 QStringLiteral("LMDSpeedButton8"), parent)
{
    backButton()->setToolTip(QStringLiteral("Zurück zu den Auswertungen"));
    auto *text = new QLabel(QString::fromUtf8(kSelectionText), this);
    text->setWordWrap(true);
    // Set explicitly so the markup is always rendered, rather than left to automatic format
    // detection.
    text->setTextFormat(Qt::RichText);
    body()->addWidget(text);

    body()->addWidget(new QLabel(QStringLiteral("<b>Technische Informationen:</b>"), this));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoTechInfo"));
    m_memo->setReadOnly(true);
    // A fixed-width font gives every character the same width, so text lines up across lines.
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Stretch 1 gives the memo the page's spare height.
    body()->addWidget(m_memo, 1);

    auto *legend = new QGridLayout;
    legend->addWidget(new QLabel(QStringLiteral("<b>Verwendet:</b>"), this), 0, 0);
    legend->addWidget(new QLabel(QStringLiteral("Diese Angabe wird per INI an den Report übergeben!"), this), 0, 1);
    legend->addWidget(new QLabel(QStringLiteral("<b>Nicht verwendet:</b>"), this), 1, 0);
    legend->addWidget(new QLabel(QStringLiteral("Diese Angabe wird per INI nicht an den Report übergeben!"), this), 1, 1);
    legend->setColumnStretch(1, 1);
    body()->addLayout(legend);

    // Where support finds what went wrong.
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(new QLabel(QStringLiteral("<b>Fehlerprotokoll:</b>"), this));
    m_logFile = new QLabel(this);
    m_logFile->setObjectName(QStringLiteral("labFehlerprotokoll"));
    // Selectable by mouse so the path can be copied, for example for support.
    m_logFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    logRow->addWidget(m_logFile, 1);
    auto *open = new QPushButton(QStringLiteral("Fehlerprotokoll öffnen"), this);
    open->setObjectName(QStringLiteral("btnFehlerprotokoll"));
    open->setToolTip(QStringLiteral("Das Fehlerprotokoll dieses Arbeitsplatzes im Texteditor öffnen"));
    connect(open, &QPushButton::clicked, this, &TechInfoPage::openErrorLog);
    logRow->addWidget(open);
    body()->addLayout(logRow);
}

void TechInfoPage::openErrorLog()
{
    // The path is read at click time, so a file name set after refreshInfo is still the one
    // opened.
    const QString file = ErrorLog::fileName();
    // A missing file means nothing has been logged yet, so this is reported as information with
    // the path, not as a warning.
    if (!QFile::exists(file)) {
        context().prompter().information(QStringLiteral("Es wurde noch kein Fehler protokolliert.\n\n")
                                         + QDir::toNativeSeparators(file));
        return;
    }
    // openUrl hands the local file to the desktop's program for its type and returns false if none
    // could be started; that case becomes a warning naming the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        context().prompter().warning(QStringLiteral("Das Fehlerprotokoll konnte nicht geöffnet werden:\n")
                                     + QDir::toNativeSeparators(file));
}

void TechInfoPage::refreshInfo()
{
    // The lines are joined with line breaks and replace the memo's whole content.
    m_memo->setPlainText(technicalInfoLines(context()).join(QLatin1Char('\n')));
    // Shown with the platform's separators, e.g. backslashes on Windows.
    m_logFile->setText(QDir::toNativeSeparators(ErrorLog::fileName()));
}

} // namespace vk
