#include "blindquantityguard.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

namespace vk {

BlindQuantityGuard::BlindQuantityGuard(const QList<QAbstractSpinBox *> &fields, QObject *parent)
    : QObject(parent)
    , m_fields(fields)
{
    for (QAbstractSpinBox *field : m_fields) {
        // textEdited comes from the user only, not from values the page sets.
        if (auto *edit = field->findChild<QLineEdit *>())
            connect(edit, &QLineEdit::textEdited, this, [this] { m_missing = false; });
    }
}

void BlindQuantityGuard::arm()
{
    for (QAbstractSpinBox *field : m_fields)
        field->clear();
    m_missing = true;
}

QString BlindQuantityGuard::missingMessage()
{
    return QStringLiteral("Bitte die gezählte Menge eingeben!");
}

} // namespace vk
