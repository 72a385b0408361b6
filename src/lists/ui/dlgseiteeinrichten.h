#pragma once

#include "lists/core/pagesetup.h"

#include <QDialog>

class QDoubleSpinBox;
class QFrame;
class QRadioButton;

namespace vk {

// "Seite einrichten": the four print margins in centimetres and the
// orientation, with a small sample sheet.
class TDlgSeiteEinrichten : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgSeiteEinrichten(QWidget *parent = nullptr);

    void setPageSetup(const PageSetup &setup);
    PageSetup pageSetup() const;

    // Places the sample sheet upright or across, as the orientation says.
    void ShowOrientationSample();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDoubleSpinBox *marginEdit(const QString &name, const QString &label, int row);

    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_bottom;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QFrame *m_sample;
};

} // namespace vk
