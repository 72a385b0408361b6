#include "sqldialect.h"

#include "common/regionalsettings.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace vk {

namespace {

QString isoDate(const QDate &date)
{
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString sqlType(ColumnKind kind, int width, const char *floatType, const char *dateType)
{
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("VARCHAR(%1)").arg(width > 0 ? width : 20);
    case ColumnKind::SmallInt:
        return QStringLiteral("SMALLINT");
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::Float:
        return QString::fromLatin1(floatType);
    case ColumnKind::DateTime:
        return QString::fromLatin1(dateType);
    case ColumnKind::Identity:
        break;
    }
    return {};
}

// --- SQLite: Unicode-aware UPPER, LOWER and LIKE, so that German text
// compares as on the servers.

QString sqliteText(sqlite3_value *value)
{
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    return QString::fromUtf16(text, bytes / 2);
}

void resultText(sqlite3_context *context, const QString &text)
{
    sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void sqliteUpper(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, SqlUpper(sqliteText(argv[0])));
}

void sqliteLower(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, sqliteText(argv[0]).toLower());
}

bool likeMatch(const QString &pattern, qsizetype p, const QString &text, qsizetype t, QChar escape)
{
    while (p < pattern.size()) {
        QChar pc = pattern.at(p);
        if (!escape.isNull() && pc == escape && p + 1 < pattern.size()) {
            pc = pattern.at(++p);
        } else if (pc == QLatin1Char('%')) {
            while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype k = t; k <= text.size(); ++k) {
                if (likeMatch(pattern, p, text, k, escape))
                    return true;
            }
            return false;
        } else if (pc == QLatin1Char('_')) {
            if (t >= text.size())
                return false;
            ++p;
            ++t;
            continue;
        }
        if (t >= text.size() || pc.toCaseFolded() != text.at(t).toCaseFolded())
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

void sqliteLike(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // like(pattern, text [, escape]) stands for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    QChar escape;
    if (argc == 3) {
        const QString esc = sqliteText(argv[2]);
        if (esc.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = esc.at(0);
    }
    sqlite3_result_int(context, likeMatch(sqliteText(argv[0]), 0, sqliteText(argv[1]), 0, escape) ? 1 : 0);
}

// Blanks at the end are padding to servers that compare texts as CHAR.
QString withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

class SqliteDialect : public SqlDialect
{
public:
    DatabaseType type() const override { return DatabaseType::Sqlite; }
    QString defaultDriver() const override { return QStringLiteral("QSQLITE"); }
    bool isServer() const override { return false; }
    bool storesDatesAsText() const override { return true; }
    // One writer at a time: the second waits, or meets a lock conflict when
    // it read before the first wrote.
    QString lockRowsSelect(const QString &table, const QString &column, const QString &condition) const override
    {
        return QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") + condition;
    }

    QList<std::optional<bool>> declaredDateColumns(const QSqlQuery &query) const override
    {
        QList<std::optional<bool>> dates;
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
            return dates;
        auto *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
        if (!statement)
            return dates;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const char *declared = sqlite3_column_decltype(statement, i);
            if (!declared) {
                dates << std::nullopt;
                continue;
            }
            const QByteArray type = QByteArray(declared).toUpper();
            dates << (type.contains("DATE") || type.contains("TIME"));
        }
        return dates;
    }

    bool setUpSession(QSqlDatabase &db, QString *error) const override
    {
        auto *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().data());
        if (!handle) {
            *error = QStringLiteral("SQLite-Verbindung ohne Handle.");
            return false;
        }
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function(handle, "upper", 1, flags, nullptr, sqliteUpper, nullptr, nullptr);
        sqlite3_create_function(handle, "lower", 1, flags, nullptr, sqliteLower, nullptr, nullptr);
        sqlite3_create_function(handle, "like", 2, flags, nullptr, sqliteLike, nullptr, nullptr);
        sqlite3_create_function(handle, "like", 3, flags, nullptr, sqliteLike, nullptr, nullptr);
        QSqlQuery pragma(db);
        // Write-ahead log: autocommitted inserts at scanner speed. It is
        // copied back into the file every 64 MB instead of every 4 MB: a
        // take-over of many bookings would otherwise write the same pages
        // back (and wait for the disk) again and again. For the same reason
        // the page cache may grow to 64 MB instead of 2 MB: a transaction
        // whose changed pages do not fit spills them into the log early
        // and writes them there again when it changes them once more.
        for (const char *statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                      "PRAGMA wal_autocheckpoint=16384", "PRAGMA busy_timeout=5000",
                                      "PRAGMA foreign_keys=OFF", "PRAGMA cache_size=-65536"}) {
            if (!pragma.exec(QString::fromLatin1(statement))) {
                *error = pragma.lastError().text();
                return false;
            }
        }
        // Without statistics SQLite takes any index of an equality, also
        // the one on BUCHART that nearly every booking shares, and the
        // duplicate check of a capture then reads the whole table. A
        // sampled ANALYZE costs milliseconds; a read-only file keeps its
        // plans.
        for (const char *statement : {"PRAGMA analysis_limit=1000", "ANALYZE"})
            pragma.exec(QString::fromLatin1(statement));
        return true;
    }

    QString dateLiteral(const QDate &date, const RegionalSettings &) const override { return isoDate(date); }
    QString rowLimitClause(int rows) const override { return QStringLiteral("LIMIT %1").arg(rows); }

    QString columnType(ColumnKind kind, int width) const override
    {
        if (kind == ColumnKind::Identity)
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return sqlType(kind, width, "DOUBLE PRECISION", "DATE");
    }
};

class MySqlDialect : public SqlDialect
{
public:
    DatabaseType type() const override { return DatabaseType::MySql; }
    QString defaultDriver() const override { return QStringLiteral("QMYSQL"); }

    // "/" gives a decimal here.
    QString integerQuotient(const QString &expression, int divisor) const override
    {
        return QStringLiteral("(%1) DIV %2").arg(expression).arg(divisor);
    }
    // The default collations ignore case and trailing blanks.
    QString comparedText(const QString &text) const override { return withoutTrailingBlanks(text).toCaseFolded(); }

    void prepareConnection(QSqlDatabase &db, const ConnectionConfig &config) const override
    {
        // "Rows affected" must count the rows a statement matched, as the
        // other servers do, not only those it changed.
        QString options = QStringLiteral("CLIENT_FOUND_ROWS=1");
        if (!config.options.isEmpty())
            options += QLatin1Char(';') + config.options;
        db.setConnectOptions(options);
    }

    bool setUpSession(QSqlDatabase &db, QString *error) const override
    {
        QSqlQuery names(db);
        if (!names.exec(QStringLiteral("SET NAMES utf8mb4"))) {
            *error = names.lastError().text();
            return false;
        }
        return true;
    }

    QString tableNameCase(const QString &name) const override { return name.toLower(); }
    bool backslashEscapes() const override { return true; }

    // MyISAM and the like neither roll back nor lock rows.
    QString engineWithoutTransactionsSql(const QString &schema, const QString &table) const override
    {
        const auto text = [](QString value) {
            return QLatin1Char('\'') + value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("''"))
                   + QLatin1Char('\'');
        };
        return QStringLiteral("select t.ENGINE from information_schema.TABLES t"
                              " join information_schema.ENGINES e on e.ENGINE = t.ENGINE"
                              " where t.TABLE_SCHEMA = ")
               + (schema.isEmpty() ? QStringLiteral("DATABASE()") : text(schema))
               + QStringLiteral(" and lower(t.TABLE_NAME) = lower(") + text(table) + QStringLiteral(")")
               + QStringLiteral(" and e.TRANSACTIONS <> 'YES'");
    }
    // The driver stores a whole result on the client before the first row.
    QString rowWindowClause(qint64 offset, int count) const override
    {
        return QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(offset);
    }
    // LIKE takes the backslash as its escape character.
    QString likeLiteralChars(const QString &pattern) const override
    {
        return QString(pattern).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    }
    QString rowLimitClause(int rows) const override { return QStringLiteral("LIMIT %1").arg(rows); }

    QString dateLiteral(const QDate &date, const RegionalSettings &) const override
    {
        // Year, month and day each followed by a "/": the host's form,
        // which the server accepts, built from the date itself so that the
        // workstation's short date format cannot change it.
        return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy/MM/dd/")) + QLatin1Char('\'');
    }
    QString noDateLiteral() const override { return QStringLiteral("0"); }
    QString nullDateFieldLiteral(const RegionalSettings &regional) const override
    {
        return dateLiteral(QDate(1899, 12, 30), regional);
    }

    QString columnType(ColumnKind kind, int width) const override
    {
        if (kind == ColumnKind::Identity)
            return QStringLiteral("INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY");
        return sqlType(kind, width, "DOUBLE", "DATETIME");
    }
};

class FirebirdDialect : public SqlDialect
{
public:
    DatabaseType type() const override { return DatabaseType::Interbase; }
    QString defaultDriver() const override { return QStringLiteral("QIBASE"); }

    QString comparedText(const QString &text) const override { return withoutTrailingBlanks(text); }

    void prepareConnection(QSqlDatabase &db, const ConnectionConfig &config) const override
    {
        QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
        if (!config.options.isEmpty())
            options += QLatin1Char(';') + config.options;
        db.setConnectOptions(options);
    }

    // Firebird reads both 31.12.2023 and 2023-12-31; the ISO form does not
    // depend on the workstation.
    QString dateLiteral(const QDate &date, const RegionalSettings &) const override { return isoDate(date); }

    QString columnType(ColumnKind kind, int width) const override
    {
        if (kind == ColumnKind::Identity)
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY");
        return sqlType(kind, width, "DOUBLE PRECISION", "TIMESTAMP");
    }
    QString returningClause(const QString &keyColumn) const override
    {
        return QStringLiteral(" RETURNING ") + keyColumn;
    }
    QString rowLimitClause(int rows) const override { return QStringLiteral("ROWS %1").arg(rows); }
    int indexedInListItems() const override { return 250; }
    bool statementsOutsideTransactionsCommit() const override { return true; }
    QString lockRowsSelect(const QString &table, const QString &column, const QString &condition) const override
    {
        return QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ")
               + condition + QStringLiteral(" WITH LOCK");
    }
};

class MsSqlDialect : public SqlDialect
{
public:
    DatabaseType type() const override { return DatabaseType::MsSql; }
    QString defaultDriver() const override { return QStringLiteral("QODBC"); }

    // The usual server collations ignore case and trailing blanks.
    QString comparedText(const QString &text) const override { return withoutTrailingBlanks(text).toCaseFolded(); }

    // yyyymmdd is read the same under every language and DATEFORMAT of the
    // server session; a short date like 01.02.2024 is not.
    QString dateLiteral(const QDate &date, const RegionalSettings &) const override
    {
        return QLatin1Char('\'') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    }

    // "[" opens a character class in LIKE.
    QString likeLiteralChars(const QString &pattern) const override
    {
        return QString(pattern).replace(QLatin1Char('['), QLatin1String("[[]"));
    }
    QString rowLimitClause(int rows) const override
    {
        return QStringLiteral("OFFSET 0 ROWS FETCH NEXT %1 ROWS ONLY").arg(rows);
    }
    QString lockRowsSelect(const QString &table, const QString &column, const QString &condition) const override
    {
        return QStringLiteral("select ") + column + QStringLiteral(" from ") + table
               + QStringLiteral(" with (UPDLOCK, ROWLOCK) where ") + condition;
    }

    QString columnType(ColumnKind kind, int width) const override
    {
        if (kind == ColumnKind::Identity)
            return QStringLiteral("INT IDENTITY(1,1) NOT NULL PRIMARY KEY");
        return sqlType(kind, width, "FLOAT", "DATETIME");
    }
};

class OracleDialect : public SqlDialect
{
public:
    DatabaseType type() const override { return DatabaseType::Oracle; }
    QString defaultDriver() const override { return QStringLiteral("QOCI"); }

    QString integerQuotient(const QString &expression, int divisor) const override
    {
        return QStringLiteral("trunc((%1)/%2)").arg(expression).arg(divisor);
    }

    QString dateLiteral(const QDate &date, const RegionalSettings &) const override
    {
        return QStringLiteral("TO_DATE('") + date.toString(QStringLiteral("dd.MM.yyyy"))
               + QStringLiteral("','DD.MM.YYYY')");
    }

    QString columnType(ColumnKind kind, int width) const override
    {
        switch (kind) {
        case ColumnKind::Identity:
            return QStringLiteral("NUMBER(10) GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case ColumnKind::Text:
            return QStringLiteral("VARCHAR2(%1)").arg(width > 0 ? width : 20);
        case ColumnKind::SmallInt:
            return QStringLiteral("NUMBER(5)");
        case ColumnKind::Integer:
            return QStringLiteral("NUMBER(10)");
        case ColumnKind::Float:
            return QStringLiteral("BINARY_DOUBLE");
        case ColumnKind::DateTime:
            return QStringLiteral("DATE");
        }
        return {};
    }
};

} // namespace

QString SqlUpper(const QString &text)
{
    QList<uint> codePoints = text.toUcs4();
    for (uint &codePoint : codePoints)
        codePoint = QChar::toUpper(codePoint);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
}

void SqlDialect::prepareConnection(QSqlDatabase &db, const ConnectionConfig &config) const
{
    db.setConnectOptions(config.options);
}

bool SqlDialect::setUpSession(QSqlDatabase &, QString *) const
{
    return true;
}

const SqlDialect &SqlDialect::forType(DatabaseType type)
{
    static const SqliteDialect sqlite;
    static const MySqlDialect mysql;
    static const FirebirdDialect firebird;
    static const MsSqlDialect mssql;
    static const OracleDialect oracle;
    switch (type) {
    case DatabaseType::MySql:
        return mysql;
    case DatabaseType::Interbase:
        return firebird;
    case DatabaseType::MsSql:
        return mssql;
    case DatabaseType::Oracle:
        return oracle;
    case DatabaseType::Sqlite:
        break;
    }
    return sqlite;
}

} // namespace vk
