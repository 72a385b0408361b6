#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace vk::fuzz {

// Splits the fuzzer's bytes into text fields: each field ends at a NUL byte.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_data(reinterpret_cast<const char *>(data))
        , m_size(size)
    {
    }

    QString nextText()
    {
        size_t end = m_pos;
        while (end < m_size && m_data[end] != '\0')
            ++end;
        const QString text = QString::fromUtf8(m_data + m_pos, qsizetype(end - m_pos));
        m_pos = end < m_size ? end + 1 : end;
        return text;
    }

    uint8_t nextByte() { return m_pos < m_size ? uint8_t(m_data[m_pos++]) : 0; }
    QByteArray rest() const { return QByteArray(m_data + m_pos, qsizetype(m_size - m_pos)); }

private:
    const char *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A failed invariant is a crash the fuzzer reports with its input.
inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace vk::fuzz
