/*
 * Reads the login user, checks the typed password and builds the logged-in user. The three calls
 * run in this order: findUser fills a UserRecord, passwordMatches checks it, and loadLoggedInUser
 * reuses the same query for two more lookups. menuRestrictionsFor then turns the access level into
 * the sets of menu controls to disable and hide.
 */
#include "login.h"

#include "common/passwordscrambler.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

namespace {

constexpr int kShortNameLength = 10;
constexpr int kFullNameLength = 100;

} // namespace

std::optional<UserRecord> findUser(Query &query, const QString &shortName, bool compareUpperCase)
{
    const SqlFormat &f = query.database().format();
    // Names longer than the column are cut to ten characters, so a longer typed name finds the row
    // of its first ten.
    const QString name = shortName.left(kShortNameLength);
    // The typed name is a value like any other: an apostrophe makes it no
    // valid user, never a broken statement.
    if (compareUpperCase)
        OpenSql(query, {QStringLiteral("SELECT * FROM ~TAVUSER"),
                        QStringLiteral("WHERE UPPER(KURZNAME)=") + f.QuoteSqlString(name.toUpper())});
    else
        OpenSql(query, {QStringLiteral("Select * FROM ~TAVUSER WHERE KURZNAME=") + f.QuoteSqlString(name)});
    if (query.isEmpty())
        return std::nullopt;
    UserRecord user;
    user.shortName = query.field(QStringLiteral("KURZNAME")).asString();
    user.scrambledPassword = query.field(QStringLiteral("PASSWORT")).asString();
    user.firstName = query.field(QStringLiteral("VORNAME")).asString();
    user.lastName = query.field(QStringLiteral("NACHNAME")).asString();
    user.rights = query.field(QStringLiteral("ZUGRIFF")).asString();
    user.branch = query.field(QStringLiteral("FILIALE")).asString();
    return user;
}

bool passwordMatches(const UserRecord &user, const QString &typedPassword, int passwordKey)
{
    // The typed password is scrambled with the same key, and the scrambled strings are compared;
    // the stored text is never unscrambled.
    return user.scrambledPassword == ScramblePassword(typedPassword, passwordKey);
}

LoggedInUser loadLoggedInUser(Query &query, const UserRecord &user)
{
    const SqlFormat &f = query.database().format();
    LoggedInUser logged;
    logged.shortName = user.shortName.left(kShortNameLength);
    logged.fullName = (user.firstName + QLatin1Char(' ') + user.lastName).left(kFullNameLength);
    // A case-sensitive substring test: "lagerwechseln" in the rights grants nothing.
    logged.mayChangeBranch = user.rights.contains(QLatin1String("LagerWechseln"), Qt::CaseSensitive);

    // The default branch is read again by the truncated short name, not taken from user.branch.
    OpenSql(query, {QStringLiteral("SELECT FILIALE FROM ~TAVUSER where KURZNAME=") + f.QuoteSqlString(logged.shortName)});
    logged.defaultBranch = query.field(QStringLiteral("FILIALE")).asString();

    OpenSql(query, {QStringLiteral("SELECT USERNAME,KEYCODE,CODE,CODE2 FROM ~TAVUSE2"),
                    QStringLiteral("WHERE USERNAME=") + f.QuoteSqlString(logged.shortName),
                    QStringLiteral("AND KEYCODE=") + f.QuoteSqlString(QStringLiteral("INVENTUR"))});
    // Without a TAVUSE2 row for INVENTUR the level is -1, which falls below every bound in
    // menuRestrictionsFor.
    logged.accessLevel = query.isEmpty() ? -1 : query.field(QStringLiteral("CODE")).asInteger();
    ResetQuery(query);
    return logged;
}

MenuRestrictions menuRestrictionsFor(int accessLevel)
{
    MenuRestrictions r;
    // The bounds add up: level 3 or -1 gets all three sets, level 4 the first two, levels 5 to 7
    // only this one, and 8 or more nothing.
    if (accessLevel < 8) {
        r.disabled = {QStringLiteral("btnMenInvNeu"), QStringLiteral("btnMenInvUebernahme"),
                      QStringLiteral("btnInvUebernahmeMengenListe"), QStringLiteral("btnMenDekDiff"),
                      QStringLiteral("popMenProbeDatenErzeugen")};
        r.hidden = {QStringLiteral("btnMenInvNeu"), QStringLiteral("btnMenuSQLScripts"),
                    QStringLiteral("labDatumAendern"), QStringLiteral("labInvNameUmbenennen")};
    }
    if (accessLevel < 5)
        r.disabled += {QStringLiteral("btnMenInvZaehlliste"), QStringLiteral("btnMenInvDiff"),
                       QStringLiteral("btnErfImport")};
    if (accessLevel < 4)
        r.disabled += {QStringLiteral("btnMenInvErf"), QStringLiteral("btnMenInvProt")};
    return r;
}

} // namespace vk
