/*
 * A label for the capture page, in bold dark text on yellow, that starts hidden and keeps its
 * space in the layout while hidden, so showing it never shifts the controls around it.
 */
#include "recounthint.h"

namespace vk {

RecountHint::RecountHint(QWidget *parent)
    : QLabel(QStringLiteral("Nachzählung angefordert"), parent)
{
    setObjectName(QStringLiteral("labErfNachzaehlung"));
    setToolTip(QStringLiteral("Für diesen Artikel wurde eine Nachzählung angefordert. "
                              "Die neue Zählung ersetzt die bisherige."));
    // Seen at a glance from the scanner's distance.
    setStyleSheet(QStringLiteral("QLabel { background: #ffd54f; color: #8a1c00; font-weight: bold; padding: 3px 8px; }"));
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

} // namespace vk
