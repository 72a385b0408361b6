#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace vk {

class CaptureQuantityBox;
class RegionalSettings;

// The hint of the capture page that the number was captured before in the
// current protocol: it offers to cancel the earlier booking (a click on its
// text) or to add a quantity to the total captured before.
class DuplicateHintPanel : public QFrame
{
    Q_OBJECT

public:
    DuplicateHintPanel(const RegionalSettings &regional, QWidget *parent = nullptr);

    // Shows the hint with the total captured before; nothing is added yet.
    void showFor(double previousTotal);
    double previousTotal() const;
    // The quantity to add, as typed even when its field was not left.
    double additionalQuantity() const;

    CaptureQuantityBox *additionalField() const { return m_additional; }
    QPushButton *takeButton() const { return m_take; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void cancelEarlierRequested();
    void takeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_link = nullptr;
    CaptureQuantityBox *m_previousTotal = nullptr;
    CaptureQuantityBox *m_additional = nullptr;
    QPushButton *m_take = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace vk
