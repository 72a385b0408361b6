#pragma once

#include "keylist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

// The values one transaction leaves in a group of columns, by key literal:
// a later booking's values replace an earlier one's, as its statements
// would.
class ValuesByKey
{
public:
    void set(const QString &key, const QStringList &values)
    {
        // The bookings come by article: mostly the key of the one before.
        if (!m_keys.isEmpty() && m_keys.last() == key) {
            m_values.last() = values;
            return;
        }
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_values[*found] = values;
            return;
        }
        m_index.insert(key, m_keys.size());
        m_keys << key;
        m_values << values;
    }
    const QStringList &keys() const { return m_keys; }
    const QStringList &values(qsizetype i) const { return m_values.at(i); }

    QList<std::pair<qsizetype, qsizetype>> slices() const
    {
        // A case tries its branches one by one for every row: fewer per statement.
        return statementSlices(m_keys.size(), 100, 8000, [this](qsizetype i) {
            qsizetype cost = m_keys.at(i).size() + 2;
            for (const QString &value : m_values.at(i))
                cost += m_keys.at(i).size() + value.size() + 12;
            return cost;
        });
    }

private:
    QStringList m_keys;
    QList<QStringList> m_values;
    QHash<QString, qsizetype> m_index;
};

} // namespace vk
