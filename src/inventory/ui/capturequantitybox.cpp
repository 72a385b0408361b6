/*
 * Quantity spin box whose text is written and read through the workstation's regional settings;
 * validate decides what may be typed: only digits and one decimal separator, at most two decimals,
 * up to kMaxCaptureQuantity, with thousands separators ignored.
 */
#include "capturequantitybox.h"

#include "inventory/core/capturelookup.h"

namespace vk {

CaptureQuantityBox::CaptureQuantityBox(const QString &name, const RegionalSettings &regional, QWidget *parent)
    : QDoubleSpinBox(parent)
    , m_regional(regional)
{
    setObjectName(name);
    setDecimals(2);
    setRange(0, kMaxCaptureQuantity);
    setSingleStep(0.1);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setKeyboardTracking(true);
}

QString CaptureQuantityBox::textFromValue(double value) const
{
    return captureQuantityText(m_regional, value);
}

double CaptureQuantityBox::valueFromText(const QString &text) const
{
    QString plain = text.trimmed();
    // Thousands separators are dropped before parsing, so with '.' for thousands and ',' for
    // decimals "1.234,5" reads 1234.5; text that does not parse gives 0.
    plain.remove(m_regional.thousandsSeparator());
    return m_regional.parseDouble(plain).value_or(0.0);
}

QValidator::State CaptureQuantityBox::validate(QString &text, int &) const
{
    QString plain = text.trimmed();
    plain.remove(m_regional.thousandsSeparator());
    // Empty stays Intermediate so the field can be cleared while typing.
    if (plain.isEmpty())
        return QValidator::Intermediate;
    for (QChar c : std::as_const(plain)) {
        if (!c.isDigit() && c != m_regional.decimalSeparator())
            return QValidator::Invalid;
    }
    const int separator = plain.indexOf(m_regional.decimalSeparator());
    // A second separator or a third decimal, as in "1,234" with ',' as decimal separator, is
    // refused outright.
    if (separator >= 0 && (plain.count(m_regional.decimalSeparator()) > 1 || plain.size() - separator - 1 > 2))
        return QValidator::Invalid;
    const std::optional<double> value = m_regional.parseDouble(plain);
    if (!value)
        return QValidator::Intermediate;
    return *value <= kMaxCaptureQuantity ? QValidator::Acceptable : QValidator::Invalid;
}

} // namespace vk
