#pragma once

#include "common/regionalsettings.h"
#include "db/database.h"
#include "inventory/core/inventoryperiod.h"
#include "login.h"
#include "db/startupsettings.h"

#include <QObject>
#include <QStringList>

namespace vk {

class Prompter;

// A storage location and the branch it belongs to.
struct StorageLocation
{
    QString branch;
    QString name;
};

// The run-wide state every page works with: settings, the connection, the
// logged-in user, the inventory period and the modes fixed at start-up.
class AppContext : public QObject
{
    Q_OBJECT

public:
    explicit AppContext(Prompter &prompter, const QString &connectionName = QStringLiteral("dbVARNIK"),
                        QObject *parent = nullptr);

    Prompter &prompter() const { return *m_prompter; }
    Database &db() { return m_db; }
    const RegionalSettings &regional() const { return m_db.regional(); }
    void setRegionalSettings(const RegionalSettings &regional) { m_db.setRegionalSettings(regional); }

    QString settingsFile;        // VARNIK.INI or the "/K" file
    CommandLine commandLine;
    StartupSettings settings;
    LoggedInUser user;
    QString userSettingsFile;    // <User>/<short name>.CFG
    QString listFolder;          // <User>/<short name>: list files go there
    bool multiStore = false;
    bool customerVariant = false;
    // How long a run (list, take-over) goes before its progress window
    // with "Abbrechen" appears.
    int progressDelayMs = 700;

    QStringList branches;        // FILIALEN, ordered
    QStringList mainGroups;      // ARTGRUPP.GRUPPENBEZ in the configured order
    QList<StorageLocation> storageLocations; // LAGORT, ordered by name

    const InventoryPeriod &period() const { return m_period; }
    void setPeriod(const InventoryPeriod &period);

    // The branch chosen in the top bar; empty means all branches. Bookings
    // carry it in either mode.
    QString selectedBranch() const { return m_selectedBranch; }
    // The branch that filters lists, the protocol and the take-over and
    // whose stock rows they use: the chosen one with several stores; none
    // in single-store mode, where the combo is hidden.
    QString branchFilter() const { return multiStore ? m_selectedBranch : QString(); }
    void setSelectedBranch(const QString &branch);

Q_SIGNALS:
    void periodChanged();
    void selectedBranchChanged(const QString &branch);

private:
    Prompter *m_prompter;
    Database m_db;
    InventoryPeriod m_period;
    QString m_selectedBranch;
};

} // namespace vk
