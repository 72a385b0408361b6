#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace vk {

class Query;

// The logged-in user, fixed for the run.
struct LoggedInUser
{
    QString shortName;     // at most 10 characters, written into every booking
    QString fullName;      // first and last name, at most 100 characters
    QString defaultBranch;
    bool mayChangeBranch = false;
    int accessLevel = -1;  // CODE of TAVUSE2 for "INVENTUR", -1 without a row
};

// A row of TAVUSER as the login reads it.
struct UserRecord
{
    QString shortName;
    QString scrambledPassword;
    QString firstName;
    QString lastName;
    QString rights;
    QString branch;
};

// The user row whose KURZNAME equals the name (the name goes through the
// literal formatter); nullopt without a row.
std::optional<UserRecord> findUser(Query &query, const QString &shortName, bool compareUpperCase);

bool passwordMatches(const UserRecord &user, const QString &typedPassword, int passwordKey);

// Fills the logged-in user from the row, the default branch and the access level.
LoggedInUser loadLoggedInUser(Query &query, const UserRecord &user);

// Which menu controls the access level disables and hides; the restrictions
// of the lower bounds add up.
struct MenuRestrictions
{
    QSet<QString> disabled;
    QSet<QString> hidden;
};
MenuRestrictions menuRestrictionsFor(int accessLevel);

} // namespace vk
