#pragma once

#include <QString>
#include <stdexcept>

namespace vk::report {

// A failure of the report engine (file, formula, table or output), with a
// German text for the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vk::report
