#pragma once

#include "session/login.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {

class AppContext;
class Query;

// The login dialog: short name and password of the host's user table.
class TDlgAnmeldung : public QDialog
{
    Q_OBJECT

public:
    TDlgAnmeldung(AppContext &ctx, QWidget *parent = nullptr);
    ~TDlgAnmeldung() override;

    // The user row found by the successful check.
    const std::optional<UserRecord> &user() const { return m_user; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkEntry();        // OK
    void checkPasswordLeft(); // leaving the password field
    void rejectName(const QString &message);
    void rejectPassword();
    void runCheck(const std::function<void()> &check);

    AppContext &m_ctx;
    std::unique_ptr<Query> m_query;
    QLabel *m_version;
    QLineEdit *m_shortName;
    QLineEdit *m_password;
    QLineEdit *m_database;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::optional<UserRecord> m_user;
    bool m_checking = false;
};

} // namespace vk
