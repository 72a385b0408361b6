#pragma once

#include "common/regionalsettings.h"
#include "connectionconfig.h"
#include "sqlformat.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace vk {

class Prompter;
class SqlDialect;

// The program's one named connection and what every statement needs to know
// about it: database type, table prefix, literal formatters, and where the
// query operations report errors and show that the database is working.
class Database
{
public:
    explicit Database(const QString &connectionName = QStringLiteral("dbVARNIK"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Connects; false with lastError() holding the engine's text.
    bool open(const ConnectionConfig &config);
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    QString connectionName() const { return m_connectionName; }
    QSqlDatabase handle() const;
    const ConnectionConfig &config() const { return m_config; }
    DatabaseType type() const { return m_config.type; }
    const SqlDialect &dialect() const;

    QString tablePrefix() const { return m_tablePrefix; }
    void setTablePrefix(const QString &prefix) { m_tablePrefix = prefix; }

    void setRegionalSettings(const RegionalSettings &regional);
    const RegionalSettings &regional() const { return m_format.regional(); }
    const SqlFormat &format() const { return m_format; }

    // Where database errors are shown; without one they only end the action.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    Prompter *prompter() const { return m_prompter; }

    // Called with true while the database works (hourglass cursor) and false after.
    void setBusyHook(std::function<void(bool)> hook) { m_busyHook = std::move(hook); }
    void setBusy(bool busy) const;

private:
    QString m_connectionName;
    ConnectionConfig m_config;
    QString m_tablePrefix;
    SqlFormat m_format;
    QString m_lastError;
    Prompter *m_prompter = nullptr;
    std::function<void(bool)> m_busyHook;
};

} // namespace vk
