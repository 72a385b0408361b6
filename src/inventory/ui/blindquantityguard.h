#pragma once

#include <QList>
#include <QObject>

class QAbstractSpinBox;

namespace vk {

// Counting blind, a quantity article's fields start empty and must be
// typed: a field left without input would otherwise fall back to 0 and
// book a count nobody made. The guard empties the fields and says whether
// the user has typed into one since.
class BlindQuantityGuard : public QObject
{
    Q_OBJECT

public:
    BlindQuantityGuard(const QList<QAbstractSpinBox *> &fields, QObject *parent = nullptr);

    // Empties the fields; the quantity is missing until one is typed into.
    void arm();
    void disarm() { m_missing = false; }
    bool quantityMissing() const { return m_missing; }

    static QString missingMessage();

private:
    QList<QAbstractSpinBox *> m_fields;
    bool m_missing = false;
};

} // namespace vk
