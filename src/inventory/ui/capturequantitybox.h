#pragma once

#include "common/regionalsettings.h"

#include <QDoubleSpinBox>

namespace vk {

// A quantity field of the capture page: two decimals, 0 to 999999, step
// 0.1, written and read in the workstation's number format.
class CaptureQuantityBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    CaptureQuantityBox(const QString &name, const RegionalSettings &regional, QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;

private:
    RegionalSettings m_regional;
};

} // namespace vk
