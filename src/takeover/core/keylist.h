#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vk {

// Index ranges [from, to) of a key list small enough for one statement:
// Firebird takes at most 1500 items in a list and 64 KB of statement text
// (up to three bytes a character). costOf(i) is the statement text item i
// needs.
template<typename CostOf>
QList<std::pair<qsizetype, qsizetype>> statementSlices(qsizetype count, qsizetype maxItems, qsizetype maxText,
                                                       CostOf costOf)
{
    QList<std::pair<qsizetype, qsizetype>> result;
    qsizetype from = 0;
    qsizetype text = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype cost = costOf(i);
        if (i > from && (i - from >= maxItems || text + cost > maxText)) {
            result.append({from, i});
            from = i;
            text = 0;
        }
        text += cost;
    }
    if (from < count)
        result.append({from, count});
    return result;
}

// The keys of one " in (...)" condition. A key given again right after
// itself is kept once; a key given again later stays twice, which the
// condition does not mind, and spares a lookup per booking.
class KeyList
{
public:
    void add(const QString &key)
    {
        if (m_keys.isEmpty() || m_keys.last() != key)
            m_keys << key;
    }
    const QStringList &keys() const { return m_keys; }
    QList<std::pair<qsizetype, qsizetype>> slices(qsizetype maxItems) const
    {
        return statementSlices(m_keys.size(), maxItems, 20000, [this](qsizetype i) { return m_keys.at(i).size() + 2; });
    }

private:
    QStringList m_keys;
};

} // namespace vk
