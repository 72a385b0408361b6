/*
 * Runs the sample-data generator for the current inventory after the user confirms. While it runs,
 * the "Abbruch" button and a wait cursor are shown. Before each article the generator calls
 * beforeArticle, which posts the article to the status bar, lets the event loop run so a click on
 * the button can set the abort flag, and tells the generator whether to go on. A scope guard puts
 * button, cursor, running flag and status text back however run() leaves.
 */
#include "sampledatarunner.h"

#include "session/appcontext.h"
#include "common/prompter.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>

namespace vk {

namespace {

const QString kQuestion = QStringLiteral(
    "Mit dieser Programmfunktion \"Probedaten\" werden Artikeldaten\r\naus dem Artikelstamm in die Inventur "
    "eingetragen,\r\nso als ob sie erfasst worden wären!!!\r\n\r\nDie Erfassungsmengen werden dabei absichtlich "
    "\r\num bei jedem 2. Datensatz um 2 reduziert!\r\n\r\nWollen Sie das wirklich?");

} // namespace

SampleDataRunner::SampleDataRunner(AppContext &ctx, QWidget *buttonParent, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_generator(ctx.db())
    , m_abortButton(new QPushButton(QStringLiteral("Abbruch"), buttonParent))
{
    m_abortButton->setObjectName(QStringLiteral("btnAbbruch"));
    // Shown only while run() is busy.
    m_abortButton->setVisible(false);
    connect(m_abortButton, &QPushButton::clicked, this, &SampleDataRunner::requestAbort);
}

int SampleDataRunner::run()
{
    // The window takes input while the run goes on; the menu entry must not start a second one.
    if (m_running)
        return 0;
    // A declined question returns before any state, button or cursor changes.
    if (!m_ctx.prompter().confirm(kQuestion))
        return 0;
    m_running = true;
    // The flag may still be set from an aborted earlier run.
    m_abortRequested = false;
    m_abortButton->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard also runs when an exception leaves the generator, so the button never stays
    // visible and the override cursor is always popped.
    const auto restore = qScopeGuard([this] {
        m_abortButton->setVisible(false);
        QApplication::restoreOverrideCursor();
        m_running = false;
        Q_EMIT statusText(QString());
    });
    // The generator gets its inventory name, user, branch and variant from the context as they
    // stand when the run starts.
    SampleDataSetup setup;
    setup.inventoryName = m_ctx.period().name;
    setup.userShortName = m_ctx.user.shortName;
    setup.branch = m_ctx.selectedBranch();
    setup.customerVariant = m_ctx.customerVariant;
    return m_generator.run(setup, [this](const QString &artnr) { return beforeArticle(artnr); });
}

bool SampleDataRunner::beforeArticle(const QString &artnr)
{
    Q_EMIT statusText(QStringLiteral("Eingetragen wird ") + artnr + QStringLiteral("..."));
    // This is where the button's clicked signal can reach requestAbort, and also why run() refuses
    // a second start.
    QCoreApplication::processEvents();
    // False makes the generator stop before this article.
    return !m_abortRequested;
}

} // namespace vk
