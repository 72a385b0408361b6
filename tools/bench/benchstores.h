#pragma once

#include "db/connectionconfig.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vk {
class Prompter;
}

namespace vk::bench {

enum class Engine { Sqlite, MariaDb, Firebird };

// Every engine, in the order a run measures them.
const QList<Engine> &allEngines();
QString engineTitle(Engine engine); // "SQLite", "MariaDB", "Firebird"
QString engineKey(Engine engine);   // "sqlite", "mariadb", "firebird": the command-line name
bool engineFromKey(const QString &key, Engine *engine);

// The size of the stores the cases run on.
struct Scale
{
    int articles = 50000;
    int takeOverBookings = 100000;
    int protocolRows = 1000000;

    // Written into each store, so that a cached store of another size (or of
    // an older layout) is built anew.
    QString signature() const;
};

// The stores of one engine:
//   Demo          the demo store (about 4 pieces and 4 bookings per article)
//   TakeOverWork  the demo store cut to the bookings one take-over takes;
//                 restored from its master before every take-over
//   Million       the demo store with INVENTUR filled up to protocolRows rows
enum class Store { Demo, TakeOverWork, Million };

// The stores are kept under the data folder (SQLite files), in databases
// "vkbench_*" on the MariaDB server of VK_TEST_MYSQL_*, or in files
// "vkbench_*.fdb" in the Firebird server's folder VK_TEST_FB_DIR (server of
// VK_TEST_FB_*), and reused while their scale matches. The names on the
// servers carry a mark of the data folder, so that runs with folders of
// their own do not build over each other's stores.
class BenchStores
{
public:
    BenchStores(Engine engine, const QString &dataFolder, const Scale &scale);

    Engine engine() const { return m_engine; }
    QString dataFolder() const { return m_folder; }
    const Scale &scale() const { return m_scale; }

    // False with the reason when the engine cannot be reached.
    bool reachable(QString *why) const;
    ConnectionConfig config(Store store) const;

    // Builds every store that is missing or of another scale; progress goes
    // to standard error. Throws SilentAbort after a shown database error.
    void prepare(Prompter &prompter);

    // Puts the take-over store back as it was before any take-over: the
    // file copied again, or the tables the take-over writes copied back.
    void restoreTakeOverStore(Prompter &prompter);

    // The tables the take-over writes to.
    static const QStringList &takeOverTables();

    // Reads a SQLite store's files once, so that every variant of a case
    // starts with them in the system's file cache, not only the one that
    // happens to run after another has read them.
    void warmFileCache(Store store) const;

private:
    // Engines whose stores are files (SQLite, Firebird) are copied as files.
    bool fileStores() const { return m_engine != Engine::MariaDb; }
    QString storeFile(Store store) const;
    QString masterFile() const;
    QString serverDatabase(Store store) const;
    QString serverMasterDatabase() const;
    QString serverPrefix() const;

    bool storeCurrent(const ConnectionConfig &config) const;
    void buildDemo(Prompter &prompter);
    void buildTakeOverStores(Prompter &prompter);
    void buildMillionStore(Prompter &prompter);

    Engine m_engine;
    QString m_folder;
    Scale m_scale;
    QString m_firebirdWorkFile; // the take-over's copy of this process, once made
};

} // namespace vk::bench
