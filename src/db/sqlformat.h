#pragma once

#include "common/regionalsettings.h"
#include "databasetype.h"

#include <QDate>
#include <QString>

namespace vk {

class Field;
class SqlDialect;

// The literal formatters: every value written into SQL text passes through
// one of these, for the connection's database type and the workstation's
// regional settings.
class SqlFormat
{
public:
    explicit SqlFormat(DatabaseType type = DatabaseType::Sqlite,
                       RegionalSettings regional = RegionalSettings::german());

    DatabaseType type() const { return m_type; }
    const RegionalSettings &regional() const { return m_regional; }

    QString QuoteSqlString(const QString &text) const;
    QString QuoteSqlField(const Field &field) const;
    // An invalid date is "no date".
    QString SqlDate(const QDate &date) const;
    QString SqlDateField(const Field &field) const;
    QString SqlInt(qint64 value) const;
    QString SqlIntText(const QString &text) const;
    QString SqlIntField(const Field &field) const;
    QString SqlFloat(double value) const;
    QString SqlDecimalText(const QString &text) const;

private:
    const SqlDialect &dialect() const;
    QString integerDigits(const QString &text) const;

    DatabaseType m_type;
    RegionalSettings m_regional;
};

// The acute accent that replaces apostrophes in stored texts.
inline constexpr char16_t kAcuteAccent = u'\u00B4';

} // namespace vk
