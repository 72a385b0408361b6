/*
 * Carries out the Prompter requests with Qt's standard dialogs, each opened over the widget the
 * prompter holds, or top-level when that is null. message maps the program's icon and button sets
 * onto a QMessageBox, gives its buttons German captions and maps the pressed button back to a
 * MsgResult. The other requests pass directly to QInputDialog, QFileDialog, QPrintDialog or
 * QApplication::beep.
 */
#include "widgetprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>

namespace vk {

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    // None, and any value outside these cases, gives NoIcon.
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString defaultCaption(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Warning:
        return QStringLiteral("Warnung");
    case MsgIcon::Error:
        return QStringLiteral("Fehler");
    case MsgIcon::Information:
        return QStringLiteral("Information");
    case MsgIcon::Question:
        return QStringLiteral("Bestätigen");
    case MsgIcon::None:
        break;
    }
    // With no icon, the caption is the application's display name.
    return QApplication::applicationDisplayName();
}

// Texts carry Windows line ends; a message box wants plain line feeds.
QString displayText(QString text)
{
    // CRLF pairs become one line feed first, then any lone carriage return is dropped: "a\r\nb\rc"
    // gives "a\nbc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace

MsgResult WidgetPrompter::message(MsgIcon icon, const QString &text, MsgButtons buttons, const QString &caption)
{
    QMessageBox box(boxIcon(icon), caption.isEmpty() ? defaultCaption(icon) : caption, displayText(text),
                    QMessageBox::NoButton, m_parent);
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    // The same buttons as YesNo, but Enter picks No.
    case MsgButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::RetryQuit:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Close);
        box.setDefaultButton(QMessageBox::Retry);
        // Escape and the window's close button then give Close, which the mapping below turns into
        // Cancel.
        box.setEscapeButton(QMessageBox::Close);
        break;
    }
    // German captions whatever translation Qt itself has loaded.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Yes, QStringLiteral("&Ja")},
        {QMessageBox::No, QStringLiteral("&Nein")},
        {QMessageBox::Cancel, QStringLiteral("Abbrechen")},
        {QMessageBox::Retry, QStringLiteral("&Wiederholen")},
        {QMessageBox::Close, QStringLiteral("&Beenden")},
    };
    // box.button returns null for a button the box does not show, so only the buttons shown are
    // renamed.
    for (const auto &[button, text] : captions) {
        if (QAbstractButton *shown = box.button(button))
            shown->setText(text);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    // Cancel and Close both end here, so "Beenden" in RetryQuit reports Cancel.
    default:
        return MsgResult::Cancel;
    }
}

std::optional<QString> WidgetPrompter::inputText(const QString &caption, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, label, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives nullopt, which keeps it apart from an empty text that was
    // confirmed.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

QString WidgetPrompter::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    // An empty string means the dialog was cancelled; the same holds for the two methods below.
    return QFileDialog::getOpenFileName(m_parent, caption, folder, filter);
}

QString WidgetPrompter::saveFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, folder, filter);
}

QString WidgetPrompter::existingFolder(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, folder);
}

void WidgetPrompter::beep()
{
    QApplication::beep();
}

} // namespace vk

namespace vk {

bool WidgetPrompter::choosePrinter(QPrinter &printer, const QString &caption)
{
    QPrintDialog dialog(&printer, m_parent);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    // True only when the dialog is accepted; the choices are then in printer.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vk
