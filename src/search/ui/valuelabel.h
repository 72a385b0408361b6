#pragma once

#include <QLabel>

namespace vk {

// A label that shows a value in a sunken box, one line high, named and
// explained by its tool tip; the user reads it but does not select in it.
class ValueLabel : public QLabel
{
    Q_OBJECT

public:
    ValueLabel(const QString &name, const QString &hint, QWidget *parent = nullptr);
};

} // namespace vk
