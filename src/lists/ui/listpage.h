#pragma once

#include "widgets/pagewidget.h"
#include "lists/core/listoptions.h"

#include <QDateTime>
#include <functional>

class QComboBox;
class QLabel;

namespace vk {

class Database;
class HtmlViewer;
class Prompter;

// The list context of the run: its folders, the top bar's branch, the mode
// and the period.
ListContext listContextFrom(const AppContext &ctx);

// What the count list and the difference list page share: the option
// area, the viewer below it, generating a list under the hourglass with a
// wait text, and printing through the preview.
class ListPage : public PageWidget
{
    Q_OBJECT

public:
    HtmlViewer *viewer() const { return m_viewer; }

    // Ctrl+F: asks for a text and shows the next row holding it; F3 finds
    // the same text again.
    void findInList();
    void findNextInList();

protected:
    ListPage(AppContext &ctx, const QString &pageName, const QString &title, const QString &backButtonName,
             const QString &viewerName, QWidget *parent);

    // Adds the option area above the viewer.
    void setOptionArea(QWidget *options);
    // "Anzeige aktualisieren" and "Drucken" in the title bar, before "Zurück".
    void addTitleButtons(const QString &refreshName, const QString &printName, const std::function<void()> &refresh,
                         const std::function<void()> &print);
    // A drop-down of the option area.
    static QComboBox *optionDropDown(QWidget *parent, const QString &name, const QStringList &items = {},
                               const QString &hint = {});
    // Runs a list operation in a thread of its own on a connection of its
    // own, while the window answers (on the page's connection where no
    // second one can be opened); the written file is shown in the viewer.
    using ListWrite = std::function<QString(Database &db, Prompter &prompter, const ListContext &list)>;
    void generate(const ListWrite &write);
    // Prints the viewer's document through the preview.
    void printList();
    // "Exportieren…" in the title bar before "Zurück": saves the viewer's
    // list as workbook or CSV under the list's name.
    void addExportButton(const QString &name, const QString &listName);
    void exportList();

    // Fills a storage-location drop-down: an empty item, then the start-up list.
    void fillStorageLocations(QComboBox *combo) const;
    void fillMainGroups(QComboBox *combo) const;
    static void restoreIndex(QComboBox *combo, const ProfileFile &settings, const Preference<int> &key);
    static void saveIndex(const QComboBox *combo, ProfileFile &settings, const Preference<int> &key);

private:
    HtmlViewer *m_viewer;
    QLabel *m_waitText;
    QString m_findText;
    QString m_listName;
};

} // namespace vk
