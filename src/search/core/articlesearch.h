#pragma once

#include "common/preference.h"
#include "db/searchcondition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vk {

class Prompter;
class Query;
class SqlFormat;

// Which articles by their workshop and asset flags.
enum class StockKind { Store, Workshop, Asset, All };

// "Alle", "Nur aktive", "Nur inaktive" (the drop-down's index).
enum class ArticleStatus { All = 0, ActiveOnly = 1, InactiveOnly = 2 };

// The article search's settings in the user settings file.
struct ArticleSearchSettings
{
    StockKind stockKind = StockKind::Store;
    QString minimumLength = QStringLiteral("1");
    QString orderBy = QStringLiteral("ArtNr");
    QString pieceOrderBy = QStringLiteral("ArtNr");
    QString search = QStringLiteral("%");
    int articleKind = 0;
    int status = 0;
    QString mainGroup;
    QString group;
    QString subGroup;
    bool onlyWithStock = false;
    bool intelliSearch = false;
    QStringList tickedIntelliColumns; // column expressions

    static ArticleSearchSettings read(const ProfileFile &file);
    void write(ProfileFile &file) const;
};

// The article search's keys whose names are made at run time; the fixed
// keys of section DlgSuchMArt are read and written by ArticleSearchSettings.
namespace articleSearchKeys {
// Whether the IntelliSuche searches a column, named by its expression.
Preference<bool> intelliColumn(const QString &expression);
// The column layout of one of the dialog's grids, named by its objectName,
// in the layout file beside the program.
Preference<QString> gridColumns(const QString &gridName);
} // namespace articleSearchKeys

// The IntelliSuche columns, all unticked.
QList<IntelliSearchColumn> intelliSearchColumns();

// The article list's column a sort request stands for: the computed kind
// code sorts by ARTIKELART, branch stock by BESTANDSOLL, "MART." is
// dropped; a name that is no column of the list (the settings file may
// hold anything) gives ARTNR.
QString articleSortField(const QString &requested);
// The piece list's sort column, or empty (LFDNR) for a name that is none.
QString pieceSortField(const QString &requested);

// Everything the article query depends on.
struct ArticleQueryOptions
{
    QString searchText;
    bool intelliSearch = false;
    QList<IntelliSearchColumn> intelliColumns;
    QString orderBy = QStringLiteral("ARTNR"); // a field of the article list
    StockKind stockKind = StockKind::Store;
    int articleKind = 0; // 0 all, else ARTIKELART
    ArticleStatus status = ArticleStatus::All;
    bool onlyWithStock = false;
    bool useGroups = true;
    QString mainGroup;
    QString group;
    QString subGroup;
    QString letter; // "A" to "W", "XY", "Z"; "*" or empty for all
    bool multiStore = false;
    QString branch;
    int rowLimit = 0; // 0: no limit
};

// Whether the article query joins the branch stock.
bool joinsBranchStock(const ArticleQueryOptions &options);

// The article query's lines; nullopt when the IntelliSuche has no ticked
// column (the user has been told through the prompter).
std::optional<QStringList> articleStatement(const SqlFormat &format, const ArticleQueryOptions &options,
                                            Prompter *prompter);

// The pieces of one article, of one branch unless it is empty or "*".
QStringList pieceStatement(const SqlFormat &format, const QString &articleNumber, const QString &branch,
                           const QString &orderBy);

// A node of the article group tree.
struct GroupNode
{
    QString text;
    QList<GroupNode> children;
};

// The main groups in the host's configured order, each with its groups and
// their sub-groups (empty sub-groups left out).
QList<GroupNode> readGroupTree(Query &query);

} // namespace vk
