#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

// A help page that contains a search term in its text.
struct HelpPageHit
{
    QString fileName; // without folder
    QString title;    // the page's <title>, else its file name
    QString excerpt;  // the text around the first place of the term
};

// The pages of the folder, without its subfolders, whose readable text
// (not their markup: tag and attribute names do not count) contains the
// term without regard to case; sorted by title.
QList<HelpPageHit> findHelpPages(const QString &folder, const QString &term);

// The file names of those pages, sorted by file name.
QStringList searchHelpPages(const QString &folder, const QString &term);

// A page's readable text: markup, scripts and styles removed, character
// references resolved, white space collapsed.
QString helpPageText(const QString &html);
// The page's <title>, empty when it has none.
QString helpPageTitle(const QString &html);

} // namespace vk
