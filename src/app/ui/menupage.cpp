/*
 * Builds the start page of the inventory part: a grid of buttons, each beside a word-wrapped
 * explanation label, and a context menu whose entries with function keys click the matching
 * buttons. The constructor adds the buttons first (m_buttons and m_explanations by name), then the
 * menu entries (m_actions), with m_actionButtons linking an entry to the button it clicks.
 * applyAccessRestrictions disables or hides buttons by name and ends with updateActions, which
 * makes each linked entry follow its button and rebuilds every button's tooltip from its
 * explanation, function key and lock reason.
 */
#include "menupage.h"

#include "session/login.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

MenuPage::MenuPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tsMenu"));
    // The page's own layout has no margins. The inner panel carries the name "panMenu", the custom
    // context menu and the padding, and addFooter finds the panel by that name.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panMenu"));
    // With this policy the panel emits customContextMenuRequested instead of showing a default
    // menu; the connection at the end of the constructor opens m_popup there.
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 18, 24, 18);
    auto *heading = new QLabel(QStringLiteral("Inventur"), panel);
    heading->setProperty("role", QStringLiteral("pagetitle"));
    // The panel layout's items are, by index, the heading (0), this spacing (1), the grid (2) and
    // the closing stretch (3); addFooter depends on that order.
    panelLayout->addWidget(heading);
    panelLayout->addSpacing(8);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(10);
    // Column 0 holds the buttons and column 1 the explanations; only the explanation column takes
    // extra width.
    m_grid->setColumnStretch(1, 1);
    panelLayout->addLayout(m_grid);
    panelLayout->addStretch(1);

    addButton(QStringLiteral("btnMenInvNeu"), QStringLiteral("Neue Inv.-Erfassung"),
              QStringLiteral("Hiermit beginnen Sie eine neue Inventur-Erfassung. Sie legen das Datum fest, an "
                             "welchem die Inventur beginnt bzw. endet. Nur innerhalb dieses Zeitraums sind "
                             "Inventurerfassungen möglich."));
    addButton(QStringLiteral("btnMenInvZaehlliste"), QStringLiteral("Inventur-Zählliste"),
              QStringLiteral("Anzeigen/Drucken einer Zählliste für die Inventur"));
    addButton(QStringLiteral("btnMenInvErf"), QStringLiteral("Erfassung"), QStringLiteral("Erfassen von Inventurdaten"));
    addButton(QStringLiteral("btnMenInvProt"), QStringLiteral("Inventur-Protokoll"),
              QStringLiteral("Inventur-Protokoll anzeigen"));
    addButton(QStringLiteral("btnMenFortschritt"), QStringLiteral("Zählfortschritt"),
              QStringLiteral("Zeigt während der Zählung je Filiale, Lagerort und Obergruppe, was gezählt und was noch "
                             "offen ist, und wer zählt"));
    addButton(QStringLiteral("btnMenInvDiff"), QStringLiteral("Differenz-Liste"),
              QStringLiteral("Anzeigen/Drucken einer Differenz-Liste aus den erfassten Inventurdaten und den "
                             "gespeicherten Bestandsdaten"));
    addButton(QStringLiteral("btnInvUebernahmeMengenListe"), QStringLiteral("Inventur übernehmen"),
              QStringLiteral("Mengenartikel:\r\nGezählte Inventur-Bestände der Mengenartikel in den "
                             "Artikelbestand übernehmen."));
    QPushButton *dateIntoArticles = addButton(
        QStringLiteral("btnMenInvUebernahme"), QStringLiteral("Inv.datum in Artikel"),
        QStringLiteral("Einzelartikel:\r\nInventurdatum der gezählten Artikel ohne Differenz in die "
                       "Artikelstammdaten übernehmen."));
    addButton(QStringLiteral("btnMenuAuswertungen"), QStringLiteral("Auswertungen/Reports"),
              QStringLiteral("Anzeigen/Drucken von Auswertungen/Reports"));
    addButton(QStringLiteral("btnMenuSQLScripts"), QStringLiteral("SQL-Scripts ausführen"),
              QStringLiteral("Ausführen von speziellen SQL-Scripts zum Auswerten oder Ändern der Datenbank"));
    addButton(QStringLiteral("btnMenDekDiff"), QStringLiteral("DEK-Differenzen"),
              QStringLiteral("Anzeigen/Drucken einer Liste mit Differenzen zwischen AKTUELLEM Durchschnitts-EK "
                             "der Artikel und der festgeschriebenen DEK der Inventur mit der "
                             "Korrektur-Möglichkeit."));
    addButton(QStringLiteral("btnMenClose"), QStringLiteral("Beenden"),
              QStringLiteral("Programmteil beenden, Fenster schließen"));
    // Kept for the host's layout; it has no function.
    hideButton(dateIntoArticles->objectName());

    // Entries come after the buttons because each one is tied to a button looked up by name.
    m_popup = new QMenu(QStringLiteral("Inventur"), this);
    m_popup->setObjectName(QStringLiteral("popMenu"));
    m_popup->setTitle(QStringLiteral("Inventur"));
    // F5, F6, F7, F8 and F10 click Erfassung, Zählliste, Protokoll, Differenz-Liste and Neue
    // Inventur; F1 goes to Hilfe and F9 to the invisible Prüflauf entry.
    addEntry(QStringLiteral("popMenErfassung"), QStringLiteral("Erfassung"), Qt::Key_F5, button(QStringLiteral("btnMenInvErf")));
    addEntry(QStringLiteral("popMenZaehlliste"), QStringLiteral("Inventur-Zählliste"), Qt::Key_F6,
             button(QStringLiteral("btnMenInvZaehlliste")));
    addEntry(QStringLiteral("popMenProtokoll"), QStringLiteral("Inventur-Protokoll"), Qt::Key_F7,
             button(QStringLiteral("btnMenInvProt")));
    addEntry(QStringLiteral("popMenDiffListe"), QStringLiteral("Differenz-Liste"), Qt::Key_F8,
             button(QStringLiteral("btnMenInvDiff")));
    addEntry(QStringLiteral("popMenNeueInventur"), QStringLiteral("Neue Inventur"), Qt::Key_F10,
             button(QStringLiteral("btnMenInvNeu")));
    // Entries without a button get no click connection; Hilfe reports through the helpRequested
    // signal instead.
    QAction *help = addEntry(QStringLiteral("popMenHilfe"), QStringLiteral("Hilfe"), Qt::Key_F1, nullptr);
    connect(help, &QAction::triggered, this, &MenuPage::helpRequested);
    QAction *check = addEntry(QStringLiteral("popMenPruefLauf"), QStringLiteral("Prüflauf"), Qt::Key_F9, nullptr);
    check->setVisible(false);
    // An empty key sequence gives no shortcut, and updateHints adds no key text for it.
    addEntry(QStringLiteral("popMenProbeDatenErzeugen"), QStringLiteral("Probe-Daten erzeugen"), QKeySequence(), nullptr);
    // The position arrives in panel coordinates, but exec needs global screen coordinates; exec
    // blocks until the menu closes.
    connect(panel, &QWidget::customContextMenuRequested, this,
            [this, panel](const QPoint &pos) { m_popup->exec(panel->mapToGlobal(pos)); });
}

QPushButton *MenuPage::addButton(const QString &name, const QString &caption, const QString &explanation)
{
    // Each call takes the next grid row, so the buttons appear top to bottom in the order the
    // constructor adds them.
    const int row = m_grid->rowCount();
    auto *btn = new QPushButton(caption, this);
    btn->setObjectName(name);
    btn->setProperty("role", QStringLiteral("menubutton"));
    btn->setAutoDefault(true);
    QString text = explanation;
    // A CRLF break in an explanation becomes one line break in both the label and the tooltip.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto *label = new QLabel(text, this);
    // The label name swaps the first three characters for "lab", so "btnMenInvErf" gives
    // "labMenInvErf". hideButton derives the same name to find the label, so the two must stay in
    // step.
    label->setObjectName(QStringLiteral("lab") + name.mid(3));
    label->setProperty("role", QStringLiteral("explanation"));
    label->setWordWrap(true);
    label->setBuddy(btn);
    m_grid->addWidget(btn, row, 0, Qt::AlignTop);
    m_grid->addWidget(label, row, 1);
    m_buttons.insert(name, btn);
    // The unchanged explanation is kept so that updateHints rebuilds each tooltip from it, instead
    // of adding suffixes to an earlier hint.
    m_explanations.insert(btn, text);
    // Until updateActions runs, the tooltip is the plain explanation without key or lock text.
    btn->setToolTip(text);
    return btn;
}

QAction *MenuPage::addEntry(const QString &name, const QString &text, const QKeySequence &key, QPushButton *button)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(key);
    // The function keys act while the focus is on this page.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the page as well as to the menu makes its shortcut work while the menu
    // is closed.
    addAction(action);
    m_popup->addAction(action);
    m_actions.insert(name, action);
    if (button) {
        m_actionButtons.insert(action, button);
        // The entry only calls the button's click, so the button's clicked handler is the one
        // place where the function is wired up.
        connect(action, &QAction::triggered, button, &QPushButton::click);
    }
    return action;
}

void MenuPage::hideButton(const QString &name)
{
    // The explanation goes with its button.
    m_buttons.value(name)->setVisible(false);
    // Found by the same name that addButton derived; if no such label exists, only the button is
    // hidden.
    if (QWidget *label = findChild<QWidget *>(QStringLiteral("lab") + name.mid(3)))
        label->setVisible(false);
}

void MenuPage::addFooter(QWidget *widget)
{
    // Index 3 is the closing stretch of the panel layout, so the widget is placed below the grid
    // and above the stretch. The cast takes panMenu's layout to be the QVBoxLayout created in the
    // constructor.
    static_cast<QVBoxLayout *>(findChild<QWidget *>(QStringLiteral("panMenu"))->layout())->insertWidget(3, widget);
}

void MenuPage::applyAccessRestrictions(const MenuRestrictions &restrictions)
{
    // Restrictions only disable or hide. A button disabled by an earlier call stays disabled and
    // keeps its lock reason.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (restrictions.disabled.contains(it.key())) {
            it.value()->setEnabled(false);
            // updateHints shows this reason in the button's hint; a button disabled without a
            // reason gets a general text there instead.
            m_lockReasons.insert(it.value(), QStringLiteral("Ihre Zugriffsberechtigung erlaubt diese Funktion nicht."));
        }
        if (restrictions.hidden.contains(it.key()))
            hideButton(it.key());
    }
    // Of the menu entries, only popMenProbeDatenErzeugen is checked against the restrictions
    // directly; the linked entries follow their buttons through updateActions.
    if (restrictions.disabled.contains(QStringLiteral("popMenProbeDatenErzeugen")))
        m_actions.value(QStringLiteral("popMenProbeDatenErzeugen"))->setEnabled(false);
    updateActions();
}

void MenuPage::updateActions()
{
    for (auto it = m_actionButtons.cbegin(); it != m_actionButtons.cend(); ++it)
        it.key()->setEnabled(it.value()->isEnabled() && !it.value()->isHidden());
    updateHints();
}

// A button's hint names its function key and, while it is greyed out, why.
void MenuPage::updateHints()
{
    for (QPushButton *btn : std::as_const(m_buttons)) {
        QString hint = m_explanations.value(btn);
        // The links are keyed by action, so each button scans them all to find its entries, e.g.
        // "Erfassen von Inventurdaten (Taste F5)".
        for (auto it = m_actionButtons.cbegin(); it != m_actionButtons.cend(); ++it) {
            if (it.value() == btn && !it.key()->shortcut().isEmpty())
                hint += QStringLiteral(" (Taste ") + it.key()->shortcut().toString(QKeySequence::NativeText)
                        + QLatin1Char(')');
        }
        // A disabled button's hint gets "Gesperrt:" with its lock reason after a blank line, or
        // the general text when applyAccessRestrictions gave it no reason.
        if (!btn->isEnabled()) {
            const QString reason = m_lockReasons.value(btn);
            hint += QStringLiteral("\n\nGesperrt: ")
                    + (reason.isEmpty() ? QStringLiteral("Diese Funktion ist zurzeit nicht verfügbar.")
                                        : reason);
        }
        btn->setToolTip(hint);
    }
}

} // namespace vk
