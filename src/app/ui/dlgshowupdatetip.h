#pragma once

#include <QDialog>

namespace vk {

// "Hinweise zum Update": asks whether the newer copy in the update folder
// is to be installed now. Yes is the default, No also answers Esc.
class TDlgShowUpdateTip : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgShowUpdateTip(QWidget *parent = nullptr);
};

} // namespace vk
