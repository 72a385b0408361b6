#include "database.h"

#include "sqldialect.h"

#include <QSqlError>

namespace vk {

Database::Database(const QString &connectionName)
    : m_connectionName(connectionName)
{
}

Database::~Database()
{
    close();
}

const SqlDialect &Database::dialect() const
{
    return SqlDialect::forType(m_config.type);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::open(const ConnectionConfig &config)
{
    close();
    m_config = config;
    m_format = SqlFormat(config.type, m_format.regional());
    const SqlDialect &d = dialect();
    const QString driver = config.driver.isEmpty() ? d.defaultDriver() : config.driver;
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        m_lastError = QStringLiteral("Der Datenbanktreiber %1 für den Datenbanktyp %2 ist nicht installiert.")
                          .arg(driver, databaseTypeName(config.type));
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
        db.setHostName(config.host);
        if (config.port > 0)
            db.setPort(config.port);
        db.setDatabaseName(config.databaseName);
        db.setUserName(config.user);
        db.setPassword(config.password);
        d.prepareConnection(db, config);
        if (!db.open()) {
            m_lastError = db.lastError().text();
        } else if (!d.setUpSession(db, &m_lastError)) {
            db.close();
        } else {
            m_lastError.clear();
            return true;
        }
    }
    close();
    return false;
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && handle().isOpen();
}

void Database::setRegionalSettings(const RegionalSettings &regional)
{
    m_format = SqlFormat(m_config.type, regional);
}

void Database::setBusy(bool busy) const
{
    if (m_busyHook)
        m_busyHook(busy);
}

} // namespace vk
