/*
 * Login dialog that checks a short name and password through one query it owns. The check runs on
 * OK or Enter and, as an early warning, when focus leaves a filled password field. Both paths go
 * through runCheck, which drops nested calls and ends only the current check on a SilentAbort. A
 * wrong name clears the name field, and a wrong password clears the password field. Only a passing
 * OK check stores the user row and accepts the dialog; the caller then reads the row through
 * user().
 */
#include "dlganmeldung.h"

#include "session/appcontext.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/query.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vk {

namespace {

// Longer short names are cut before the lookup: "ABCDEFGHIJKL" is searched as "ABCDEFGHIJ".
constexpr int kShortNameLength = 10;

// "2.7.140801" reads "2.7. Rel 140801".
QString versionLabel(const QString &version)
{
    return version.left(4) + QStringLiteral(" Rel ") + version.mid(4, 6);
}

} // namespace

TDlgAnmeldung::TDlgAnmeldung(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_query(std::make_unique<Query>(ctx.db(), QStringLiteral("qryAnmeldung")))
{
    setObjectName(QStringLiteral("DlgAnmeldung"));
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" - Anmelden..."));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("VARNIK Inventur"), this);
    title->setObjectName(QStringLiteral("labTitel"));
    title->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: 700; color: #1d3f6e;"));
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));

    m_version = new QLabel(versionLabel(kVersionText), this);
    m_version->setObjectName(QStringLiteral("labVersion"));
    m_shortName = new QLineEdit(this);
    m_shortName->setObjectName(QStringLiteral("fldKurzname"));
    m_shortName->setToolTip(QStringLiteral("Geben Sie hier Ihr Namenskürzel ein. Mit der TAB-Taste weiter."));
    // textEdited is emitted only for typing, not for the setText below, so the upper-casing does
    // not call itself again; the cursor is restored because setText moves it to the end.
    connect(m_shortName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int pos = m_shortName->cursorPosition();
        m_shortName->setText(text.toUpper());
        m_shortName->setCursorPosition(pos);
    });
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("fldPasswort"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("Geben Sie hier Ihr Passwort ein. Mit [Ok] weiter.\r\n"
                                          "(Erst NACH der Passwort-Eingabe wird OK bzw. ENTER möglich!)"));
    // The filter catches focus leaving the password field, which triggers the early check.
    m_password->installEventFilter(this);
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("EditDatabase"));
    m_database->setReadOnly(true);
    m_database->setFocusPolicy(Qt::NoFocus);
    m_database->setStyleSheet(QStringLiteral("color: grey;"));
    m_database->setToolTip(QStringLiteral("Mit dieser Datenbank arbeiten Sie."));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Version:"), m_version);
    form->addRow(QStringLiteral("Name:"), m_shortName);
    form->addRow(QStringLiteral("Kennwort:"), m_password);
    form->addRow(QStringLiteral("Datenbank:"), m_database);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    // Neither button is auto-default, so Enter reaches keyPressEvent, which applies the OK-enabled
    // rule, instead of clicking whichever button has focus.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { runCheck([this] { checkEntry(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK is enabled only while the password is not empty, and Enter follows the same state.
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_ok->setEnabled(!text.isEmpty()); });

    auto *head = new QHBoxLayout;
    head->addWidget(picture);
    head->addWidget(title, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setTabOrder(m_shortName, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);
    setMinimumWidth(380);
}

TDlgAnmeldung::~TDlgAnmeldung() = default;

void TDlgAnmeldung::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_database->setText(m_ctx.settings.alias.toUpper());
    // A short name preset by "/U" is filled in, and the cursor goes straight to the password.
    if (!m_ctx.commandLine.presetUser.isEmpty()) {
        m_shortName->setText(m_ctx.commandLine.presetUser.toUpper());
        m_password->setFocus();
    } else {
        m_shortName->setFocus();
    }
}

// A database error inside a check ends only that check; the dialog stays.
void TDlgAnmeldung::runCheck(const std::function<void()> &check)
{
    // A check requested while another is running is dropped, for example one raised by focus
    // changes while a check shows its message.
    if (m_checking)
        return;
    m_checking = true;
    try {
        check();
    } catch (const SilentAbort &) {
    }
    m_checking = false;
}

bool TDlgAnmeldung::eventFilter(QObject *watched, QEvent *event)
{
    // A check runs only with a filled password, while the dialog is still shown and not yet
    // accepted; result() stays Rejected until accept() is called.
    if (watched == m_password && event->type() == QEvent::FocusOut && !m_password->text().isEmpty()
        && result() == QDialog::Rejected && isVisible()) {
        // Focus lost because another window became active does not count as leaving the field and
        // starts no check.
        auto *focus = static_cast<QFocusEvent *>(event);
        // Leaving for Cancel or for the OK check needs no second check.
        if (focus->reason() != Qt::ActiveWindowFocusReason && QApplication::focusWidget() != m_cancel
            && QApplication::focusWidget() != m_ok)
            runCheck([this] { checkPasswordLeft(); });
    }
    // The event is always passed on, so normal focus handling continues.
    return QDialog::eventFilter(watched, event);
}

void TDlgAnmeldung::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape always cancels, whichever field has focus.
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter runs the OK check only while OK is enabled.
        if (m_ok->isEnabled())
            runCheck([this] { checkEntry(); });
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TDlgAnmeldung::checkPasswordLeft()
{
    // The name is looked up as typed, with false, whereas checkEntry upper-cases it and passes
    // true; an unknown name is rejected before any password comparison.
    const auto user = findUser(*m_query, m_shortName->text().left(kShortNameLength), false);
    if (!user) {
        rejectName(QStringLiteral("\"") + m_shortName->text()
                   + QStringLiteral("\" ist kein gültiger Benutzer. Bitte korrekten Kurznamen angeben!"));
        return;
    }
    // A correct password does nothing here; the OK check tests it again before accepting.
    if (!passwordMatches(*user, m_password->text(), m_ctx.settings.passwordKey))
        rejectPassword();
}

void TDlgAnmeldung::checkEntry()
{
    const QString typed = m_shortName->text();
    const auto user = findUser(*m_query, typed.toUpper().left(kShortNameLength), true);
    if (!user) {
        rejectName(QStringLiteral("Das Kennwort oder der Benutzer ist falsch!\r\nBitte Kurzname (") + typed
                   + QStringLiteral(") und Passwort überprüfen!"));
        return;
    }
    if (!passwordMatches(*user, m_password->text(), m_ctx.settings.passwordKey)) {
        rejectPassword();
        return;
    }
    // The row is stored before accept(), so user() holds it once exec() returns.
    m_user = user;
    accept();
}

void TDlgAnmeldung::rejectName(const QString &message)
{
    m_ctx.prompter().message(MsgIcon::Error, message);
    // Only the field found wrong is cleared, and focus returns to it for a new entry.
    m_shortName->clear();
    m_shortName->setFocus();
}

void TDlgAnmeldung::rejectPassword()
{
    m_ctx.prompter().message(MsgIcon::Error, QStringLiteral("Das Kennwort ist falsch, bitte korrekt eingeben!"));
    m_password->clear();
    m_password->setFocus();
}

} // namespace vk
