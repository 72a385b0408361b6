/*
 * Gives the "Zur Seite gehen" dialog a spin box for the page number, with OK and Abbruch buttons.
 * The caller sets the maximum and the start value, runs the dialog and reads value(). An event
 * filter on the spin box selects all of its text on focus, so a typed number replaces the old one.
 * Return or Enter in the box takes the typed text and accepts the dialog.
 */
#include "dlggopage.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace vk {

TDlgGoPage::TDlgGoPage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgGoPage"));
    setWindowTitle(QStringLiteral("Zur Seite gehen"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_pageNum = new QSpinBox(this);
    m_pageNum->setObjectName(QStringLiteral("PageNum"));
    // The range stays 1 to 1 until setMaximum is called.
    m_pageNum->setMinimum(1);
    m_pageNum->setMaximum(1);
    m_pageNum->installEventFilter(this);
    form->addRow(QStringLiteral("&Seite:"), m_pageNum);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog gets the size of its layout and cannot be resized.
    setFixedSize(sizeHint());
}

void TDlgGoPage::setMaximum(int pages)
{
    // A count of 0 or below still leaves page 1 as the maximum.
    m_pageNum->setMaximum(std::max(1, pages));
}

void TDlgGoPage::setValue(int page)
{
    // The spin box clamps the value into its range, so call setMaximum before this.
    m_pageNum->setValue(page);
}

int TDlgGoPage::value() const
{
    return m_pageNum->value();
}

bool TDlgGoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pageNum) {
        // The selection is queued on the event loop, so it runs after the spin box has handled the
        // focus itself.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_pageNum, &QSpinBox::selectAll);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Commits the typed text first, so value() returns what the user typed even if the
                // box never lost focus.
                m_pageNum->interpretText();
                accept();
                // Returning true consumes the key, so the spin box never sees it.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vk
