/*
 * Modal question whether to install a newer program version now. "Ja" accepts the dialog and
 * "Nein" rejects it; the caller acts on the result. The window flags ask only for a title bar
 * without a close button, so the answer comes from the two buttons or from Escape, which QDialog
 * turns into reject.
 */
#include "dlgshowupdatetip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

namespace {

QLabel *textLabel(const QString &text, QWidget *parent)
{
    QString plain = text;
    // The texts are written with CR LF line ends; they become single newlines before the label
    // shows them, and word wrap breaks long lines at the dialog width.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto *label = new QLabel(plain, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TDlgShowUpdateTip::TDlgShowUpdateTip(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DlgShowUpdateTip"));
    setWindowTitle(QStringLiteral("Hinweise zum Update"));
    setModal(true);
    auto *top = textLabel(QStringLiteral("Es gibt eine neuere Programmversion im Update-Ordner!\r\n"
                                         "Soll Ihre Programmversion jetzt automatisch aktualisiert werden?"),
                          this);
    top->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *yes = new QPushButton(QStringLiteral("&Ja"), this);
    yes->setObjectName(QStringLiteral("btnJa"));
    // Enter answers "Ja"; the "&" gives the buttons Alt+J and Alt+N shortcuts.
    yes->setDefault(true);
    auto *no = new QPushButton(QStringLiteral("&Nein"), this);
    no->setObjectName(QStringLiteral("btnNein"));
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    // The stretches on both sides center the two buttons.
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(textLabel(QStringLiteral("Wählen Sie \"Ja\", um das Update durchzuführen (Empfohlen)."), this));
    layout->addWidget(textLabel(QStringLiteral("Das Programm wird sich danach automatisch beenden\r\n"
                                               "und das Update wird durchgeführt."),
                                this));
    layout->addSpacing(8);
    layout->addWidget(textLabel(QStringLiteral("Einzelheiten bitte der jeweiligen Update-Beschreibung entnehmen."), this));
    setMinimumWidth(420);
}

} // namespace vk
