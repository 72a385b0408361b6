#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace vk {

class Database;
class RegionalSettings;

// A failure of the database engine, carrying its message text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, bool lockConflict = false)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_lockConflict(lockConflict)
    {
    }
    QString message() const { return m_message; }
    // The server ended the statement because another workstation held the rows.
    bool lockConflict() const { return m_lockConflict; }

private:
    QString m_message;
    bool m_lockConflict = false;
};

// One column of the current row; null reads as empty text, 0 or no date.
class Field
{
public:
    // declaredType: the column's type as the result describes it; a date
    // column delivered as text (SQLite) then still reads as a date.
    Field(const QVariant &value, const RegionalSettings &regional, int declaredType = QMetaType::UnknownType)
        : m_value(value)
        , m_regional(&regional)
        , m_declaredType(declaredType)
    {
    }

    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBool() const { return asInteger() != 0; }

private:
    QVariant m_value;
    const RegionalSettings *m_regional;
    int m_declaredType;
};

// A query bound to the program's connection: SQL text as lines, an open
// result with a current row and typed field access by column name (without
// regard to case). The raw operations throw DbError; the operations of the
// query layer turn that into the error dialog and the silent cancellation.
class Query
{
public:
    Query(Database &db, const QString &name);

    Database &database() const { return *m_db; }
    QString name() const { return m_name; }

    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines) { m_sql = lines; }
    void add(const QString &line) { m_sql.append(line); }
    // The lines, each followed by a line break.
    QString sqlText() const;

    // A unidirectional query reads each row once and keeps no copy of the
    // result: for long walks over large tables.
    void setUnidirectional(bool on) { m_unidirectional = on; }

    void openRaw();
    void execRaw();
    void close();

    bool isActive() const { return m_active; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_active && m_empty; }
    void next();
    void prior();
    void first();
    void moveBy(int rows);

    bool hasField(const QString &name) const;
    Field field(const QString &name) const;
    // The position of a column in the result, for reading many rows by
    // position; throws DbError when the result has no such column.
    int fieldIndex(const QString &name) const;
    Field field(int index) const;
    // The column's value as the engine delivers it, without the date
    // recognition of field(): for reading many rows by position.
    QVariant value(int index) const;
    // Whether the column is null, without reading its value.
    bool isNull(int index) const;
    int fieldCount() const;
    QString fieldName(int index) const;

    int rowsAffected() const { return m_rowsAffected; }
    QVariant lastInsertId() const { return m_query.lastInsertId(); }

    // Counted switch that keeps bound views from refreshing while the query
    // changes; extra enabling is harmless.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls()
    {
        if (m_controlsDisabled > 0)
            --m_controlsDisabled;
    }
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

private:
    void prepareRun();
    void run();
    // Throws the error as DbError; a lost connection is noted first.
    [[noreturn]] void raise(const QSqlError &error);
    void takeRecord();

    Database *m_db;
    QString m_name;
    QStringList m_sql;
    QSqlQuery m_query;
    QSqlRecord m_record;
    // Field indexes by the names asked for, so that reading many rows by
    // name looks each name up once.
    mutable QHash<QString, int> m_fieldIndexes;
    // The column types of the result, read once instead of per value.
    QList<int> m_declaredTypes;
    // Engines with dates as text: which columns their tables declare dates.
    QList<std::optional<bool>> m_declaredDates;
    bool m_unidirectional = false;
    bool m_active = false;
    bool m_eof = true;
    bool m_empty = true;
    int m_rowsAffected = 0;
    int m_controlsDisabled = 0;
};

} // namespace vk
