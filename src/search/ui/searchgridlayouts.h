#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QTableView;

namespace vk {

class RecordTableModel;

// The column order and widths of the article search's grids, kept in the
// layout file beside the program, one section per grid. A grid takes its
// stored layout when its first rows arrive; what the user changes after
// that is written back before the grid is filled anew and when the dialog
// closes, and read again with the next rows.
class SearchGridLayouts : public QObject
{
    Q_OBJECT

public:
    // programFolder: the folder of the settings; empty for the program's own.
    explicit SearchGridLayouts(const QString &programFolder, QObject *parent = nullptr);

    // Follows what the user does to the grid's columns.
    void watch(QTableView *grid, const RecordTableModel *model);
    // Writes the grid's layout if it was read once and the user changed it since.
    void save(QTableView *grid);
    // Gives the grid the stored layout, the first time and after the user changed it.
    void apply(QTableView *grid);
    // A change of the columns that is not the user's (the columns a mode hides).
    void changeQuietly(const std::function<void()> &change);

    QString file() const { return m_file; }

private:
    struct Grid
    {
        const RecordTableModel *model = nullptr;
        bool changed = true; // the first rows read the stored layout
        bool loaded = false;
    };

    QString m_file;
    QHash<QTableView *, Grid> m_grids;
    bool m_quiet = false;
};

} // namespace vk
