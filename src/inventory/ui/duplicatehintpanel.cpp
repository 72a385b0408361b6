/*
 * Frame shown when a number was already captured in the current protocol. A mouse release on
 * either label emits cancelEarlierRequested through the event filter, the take button emits
 * takeRequested, and the close button only hides the frame; whoever handles the signals reads
 * previousTotal and additionalQuantity. The constructor leaves the frame hidden, so showFor is
 * needed to fill in the earlier total and make it visible.
 */
#include "duplicatehintpanel.h"

#include "capturequantitybox.h"
#include "capturewidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vk {

DuplicateHintPanel::DuplicateHintPanel(const RegionalSettings &regional, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panErfHinweisStorno"));
    m_title = new QLabel(
        QStringLiteral("<b>Für diese Inventarnummer gibt es schon einen Eintrag im aktuellen Inventur-Protokoll!</b>"),
        this);
    m_title->setObjectName(QStringLiteral("LMDHTMLLabel1"));
    m_title->setWordWrap(true);
    m_link = new QLabel(QStringLiteral("<u>Klicken Sie hier, um den alten Eintrag zu stornieren...</u>"), this);
    m_link->setObjectName(QStringLiteral("htmllabErfHinweisStorno"));
    // Both labels act as one link: the hand cursor marks them as clickable, and the filter
    // installed here turns their mouse release into the cancel signal.
    for (QLabel *label : {m_title, m_link}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    m_previousTotal = new CaptureQuantityBox(QStringLiteral("editErfMengeBisher"), regional, this);
    // The earlier total is for display only; read-only and no focus keep Tab and typing out of it.
    m_previousTotal->setReadOnly(true);
    m_previousTotal->setFocusPolicy(Qt::NoFocus);
    m_additional = new CaptureQuantityBox(QStringLiteral("editErfMengeNeu"), regional, this);
    m_take = pushButton(QStringLiteral("btnErfZusMengeOK"), QStringLiteral("Menge übernehmen"), this);
    m_close = pushButton(QStringLiteral("btnPanErfHinweisStornoClose"), QStringLiteral("Schließen"), this);
    connect(m_take, &QPushButton::clicked, this, &DuplicateHintPanel::takeRequested);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_link, 1, 0, 1, 2);
    grid->addWidget(fieldLabel(QStringLiteral("Zuvor erfasste Gesamtmenge:"), m_previousTotal, this), 2, 0);
    grid->addWidget(m_previousTotal, 2, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Diese Menge zusätzlich erfassen:"), m_additional, this), 3, 0);
    grid->addWidget(m_additional, 3, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_take);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_close);
    grid->addLayout(buttonRow, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    hide();
}

void DuplicateHintPanel::showFor(double previousTotal)
{
    m_previousTotal->setValue(previousTotal);
    // Resetting to 0 keeps a quantity typed for an earlier hint from being taken again.
    m_additional->setValue(0);
    show();
}

double DuplicateHintPanel::previousTotal() const
{
    return m_previousTotal->value();
}

double DuplicateHintPanel::additionalQuantity() const
{
    // interpretText runs the pending text through valueFromText before value is read.
    m_additional->interpretText();
    return m_additional->value();
}

bool DuplicateHintPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_title || watched == m_link)) {
        Q_EMIT cancelEarlierRequested();
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vk
