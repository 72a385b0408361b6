#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace vk {

// A captioned group of radio buttons in columns whose item position is its
// value, as the port and handshake choices use it. The buttons are named
// after the group: "<group name>_<position>".
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &objectName, const QString &caption, const QStringList &items, int columns,
               QWidget *parent = nullptr);

    // -1 while no item is chosen.
    int itemIndex() const;
    // A position outside the items clears the choice.
    void setItemIndex(int index);
    QRadioButton *button(int index) const;
    int count() const;

private:
    QButtonGroup *m_buttons;
};

} // namespace vk
