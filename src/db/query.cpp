/*
 * Wraps a QSqlQuery on the Database's connection. prepareRun reconnects a lost connection when no
 * transaction is open, openRaw and execRaw run the joined SQL lines and cache the result's column
 * types, and next, prior and first move a current row with dataset-style eof rules. Field turns
 * one value into text, numbers or dates through the regional settings, and also recognizes dates
 * that SQLite delivers as ISO text. Engine errors leave through raise as DbError, with a lost
 * connection marked on the Database first.
 */
#include "query.h"

#include "queryops.h"

#include "common/regionalsettings.h"
#include "database.h"
#include "sqldialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>

namespace vk {

// Null gives empty text. Floating values and dates go through the regional formatters, and a
// datetime whose time is 00:00 shows only its date part.
QString Field::asString() const
{
    if (m_value.isNull())
        return QString();
    switch (m_value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return m_regional->formatGeneral(m_value.toDouble());
    case QMetaType::QDate:
        return m_regional->formatDate(m_value.toDate());
    case QMetaType::QString:
        // Text in a column declared as date or datetime is parsed and formatted like a real
        // datetime. Text that does not parse is returned as stored.
        if (m_declaredType == QMetaType::QDate || m_declaredType == QMetaType::QDateTime) {
            const QDateTime dt = asDateTime();
            if (dt.isValid())
                return Field(dt, *m_regional).asString();
        }
        return m_value.toString();
    case QMetaType::QDateTime: {
        const QDateTime dt = m_value.toDateTime();
        QString text = m_regional->formatDate(dt.date());
        if (dt.time().isValid() && dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return text;
    }
    default:
        return m_value.toString();
    }
}

int Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    bool ok = false;
    const int value = m_value.toInt(&ok);
    if (ok)
        return value;
    const double d = m_value.toDouble(&ok);
    return ok ? int(d) : 0;
}

double Field::asFloat() const
{
    if (m_value.isNull())
        return 0.0;
    bool ok = false;
    const double value = m_value.toDouble(&ok);
    if (ok)
        return value;
    // Text the variant cannot convert is parsed with the regional number format; text that still
    // does not parse gives 0.0.
    return m_regional->parseDouble(m_value.toString()).value_or(0.0);
}

QDateTime Field::asDateTime() const
{
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    // SQLite keeps dates as ISO text.
    const QString text = m_value.toString().trimmed();
    // Tries a full ISO date-time first, then the first ten characters as an ISO date, then the
    // regional date format. Each step runs only while the result is still invalid.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(text.left(10), Qt::ISODate).startOfDay();
    if (!dt.isValid())
        dt = m_regional->parseDate(text).startOfDay();
    return dt;
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

Query::Query(Database &db, const QString &name)
    : m_db(&db)
    , m_name(name)
{
}

QString Query::sqlText() const
{
    // Every line, the last one included, ends in CR LF: {"a","b"} gives "a\r\nb\r\n".
    QString text;
    for (const QString &line : m_sql)
        text += line + QLatin1String("\r\n");
    return text;
}

void Query::prepareRun()
{
    close();
    // Inside a transaction a lost connection throws instead of reconnecting. When reconnecting
    // fails, the connection stays marked lost so that the next statement tries again.
    if (m_db->connectionLost()) {
        // A transaction does not survive its connection: that action is lost as a whole.
        if (m_db->inTransaction())
            throw DbError(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen."));
        if (!m_db->reconnect()) {
            m_db->markConnectionLost();
            throw DbError(QStringLiteral("Die Verbindung zur Datenbank konnte nicht wieder hergestellt werden:\n")
                          + m_db->lastError());
        }
    }
    // Built after any reconnect, so the new query always uses the current handle.
    m_query = QSqlQuery(m_db->handle());
    m_query.setForwardOnly(m_unidirectional);
}

void Query::run()
{
    if (m_query.exec(sqlText()))
        return;
    raise(m_query.lastError());
}

void Query::raise(const QSqlError &error)
{
    if (Database::isConnectionError(error)) {
        m_db->markConnectionLost();
        throw DbError(error.text() + Database::connectionLostNote());
    }
    // The lock-conflict flag travels in the DbError, where RetryOnLockConflict can see it.
    throw DbError(error.text(), Database::isLockConflict(error));
}

void Query::openRaw()
{
    prepareRun();
    run();
    takeRecord();
    m_active = true;
    // Whether a first row exists sets both m_empty and m_eof. A failed first() that carries an
    // error is raised rather than treated as an empty result.
    m_empty = !m_query.first();
    m_eof = m_empty;
    if (m_empty && m_query.lastError().isValid())
        raise(m_query.lastError());
    // A result changes no rows; asking would cost Firebird's driver one more
    // round trip to the server for every statement read.
    m_rowsAffected = 0;
}

void Query::execRaw()
{
    prepareRun();
    run();
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER|GRANT|SET|PRAGMA)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // DDL counts no affected rows. Only the first SQL line is tested against the pattern.
    m_rowsAffected = ddl.match(m_sql.value(0)).hasMatch() ? 0 : m_query.numRowsAffected();
    takeRecord();
    // Statements with RETURNING deliver a row.
    if (m_query.isSelect())
        m_query.first();
}

void Query::takeRecord()
{
    m_record = m_query.record();
    // The name cache is cleared because a new result may order its columns differently.
    m_fieldIndexes.clear();
    m_declaredTypes.clear();
    m_declaredTypes.reserve(m_record.count());
    for (int i = 0; i < m_record.count(); ++i)
        m_declaredTypes << m_record.field(i).metaType().id();
    m_declaredDates = m_db->dialect().declaredDateColumns(m_query);
}

void Query::close()
{
    m_query.finish();
    m_active = false;
    m_eof = true;
    m_empty = true;
}

void Query::next()
{
    if (!m_active || m_eof)
        return;
    // Running out of rows with an error makes the query inactive and passes the error to
    // ReportAndAbort, so a partial result is not taken as complete.
    if (!m_query.next()) {
        m_eof = true;
        // Rows that could not be fetched are no end of the data: a list or
        // take-over must not go on with part of them.
        if (m_query.lastError().isValid()) {
            m_active = false;
            try {
                raise(m_query.lastError());
            } catch (const DbError &error) {
                ReportAndAbort(*this, error);
            }
        }
        // Stay on the last row, as datasets do.
        if (!m_unidirectional)
            m_query.last();
    }
}

void Query::prior()
{
    if (!m_active || m_unidirectional)
        return;
    // After next has passed the last row, a bidirectional query still stands on that row, so prior
    // only clears eof. At the start, prior stays on the first row.
    if (m_eof && !m_empty) {
        m_eof = false;
        return;
    }
    if (!m_query.previous())
        m_query.first();
}

void Query::first()
{
    if (!m_active)
        return;
    if (m_unidirectional)
        throw DbError(QStringLiteral("Diese Operation ist bei einer unidirektionalen Datenmenge nicht zulässig."));
    m_eof = !m_query.first();
}

void Query::moveBy(int rows)
{
    // moveBy(3) calls next at most three times and stops at eof; moveBy(-2) calls prior twice.
    for (; rows > 0 && !m_eof; --rows)
        next();
    for (; rows < 0; ++rows)
        prior();
}

bool Query::hasField(const QString &name) const
{
    return m_record.indexOf(name) >= 0;
}

int Query::fieldIndex(const QString &name) const
{
    auto found = m_fieldIndexes.constFind(name);
    if (found == m_fieldIndexes.cend())
        found = m_fieldIndexes.insert(name, m_record.indexOf(name));
    if (*found < 0)
        throw DbError(QStringLiteral("%1: Feld '%2' nicht gefunden.").arg(m_name, name));
    return *found;
}

Field Query::field(const QString &name) const
{
    return field(fieldIndex(name));
}

Field Query::field(int index) const
{
    // With no open result or no rows, the field is null.
    if (!m_active || m_empty)
        return Field(QVariant(), m_db->regional());
    const QVariant value = m_query.value(index);
    int declared = m_declaredTypes.value(index, QMetaType::UnknownType);
    // Engines that keep dates as ISO text (SQLite) deliver them as strings.
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    if (m_db->dialect().storesDatesAsText() && value.typeId() == QMetaType::QString) {
        // A column of a table is what the table declares; a computed one
        // is a date when its text has the shape of one. Most texts are no
        // dates: the shape is checked before the pattern.
        const std::optional<bool> declaredDate = m_declaredDates.value(index);
        const QString text = value.toString();
        // Declared column information wins when known. Otherwise only text of ten or more
        // characters with a digit first and '-' at index 4 is matched against the ISO pattern.
        if (declaredDate ? *declaredDate
                         : text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(0).isDigit()
                               && isoDate.match(text).hasMatch())
            declared = QMetaType::QDate;
    }
    return Field(value, m_db->regional(), declared);
}

QVariant Query::value(int index) const
{
    if (!m_active || m_empty)
        return QVariant();
    return m_query.value(index);
}

bool Query::isNull(int index) const
{
    // An inactive or empty query reads every column as null.
    return !m_active || m_empty || m_query.isNull(index);
}

int Query::fieldCount() const
{
    return m_record.count();
}

QString Query::fieldName(int index) const
{
    return m_record.fieldName(index);
}

} // namespace vk
