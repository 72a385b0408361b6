/*
 * Holds the run-wide state; the constructor hands the prompter to the database, and the two
 * setters emit signals so that pages can follow the period and the chosen branch.
 */
#include "appcontext.h"

namespace vk {

AppContext::AppContext(Prompter &prompter, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_prompter(&prompter)
    , m_db(connectionName)
{
    m_db.setPrompter(&prompter);
}

void AppContext::setPeriod(const InventoryPeriod &period)
{
    m_period = period;
    // Emits on every call, even when the period is unchanged, so listeners reload each time it is
    // set.
    Q_EMIT periodChanged();
}

void AppContext::setSelectedBranch(const QString &branch)
{
    // An unchanged branch emits nothing, so listeners do not refilter for nothing.
    if (branch == m_selectedBranch)
        return;
    m_selectedBranch = branch;
    Q_EMIT selectedBranchChanged(branch);
}

} // namespace vk
