/*
 * Keeps the column widths and order of search grids in an ini file beside the program. watch
 * registers a grid with its model and marks it changed when the user resizes or moves a column.
 * apply reads the stored layout and sets it with marking suppressed. save writes the layout back
 * only after apply has loaded it and a column has changed since. Columns are stored by field name
 * and mapped back through the model's columnOf.
 */
#include "searchgridlayouts.h"

#include "common/profilefile.h"
#include "search/core/articlesearch.h"
#include "search/core/recordtablemodel.h"
#include "widgets/columnlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace vk {

namespace {

// "ARTNR=95,TYP=150,..." without the hidden columns.
const ColumnLayoutFormat kSearchLayoutFormat{QStringLiteral(","), QLatin1Char('='), true};

// Beside the program, named after it, as the host's grids keep theirs.
QString layoutFileIn(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QDir(folder).filePath(program + QStringLiteral(".ini"));
}

} // namespace

SearchGridLayouts::SearchGridLayouts(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_file(layoutFileIn(programFolder))
{
}

void SearchGridLayouts::watch(QTableView *grid, const RecordTableModel *model)
{
    m_grids.insert(grid, Grid{model});
    // Resizes and moves made inside changeQuietly, while apply sets a stored layout, leave the
    // mark alone, so a layout just read does not count as a user change.
    auto markChanged = [this, grid] {
        if (!m_quiet)
            m_grids[grid].changed = true;
    };
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, markChanged);
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this, markChanged);
}

void SearchGridLayouts::save(QTableView *grid)
{
    // Nothing is written unless apply has run for this grid and a column changed afterwards, so a
    // layout never read is not overwritten.
    const Grid &g = m_grids[grid];
    if (!g.loaded || !g.changed)
        return;
    const RecordTableModel *model = g.model;
    const QString layout = columnLayoutText(
        grid->horizontalHeader(), [model](int column) { return model->columns().at(column).field; }, kSearchLayoutFormat);
    // The whole file is loaded and saved again, so its other keys are kept; only the key named
    // after the grid's objectName is written.
    ProfileFile file(m_file);
    file.load();
    articleSearchKeys::gridColumns(grid->objectName()).write(file, layout);
    file.save();
}

void SearchGridLayouts::apply(QTableView *grid)
{
    Grid &g = m_grids[grid];
    // Loads only while the mark is set and then clears it, so later calls do nothing until a
    // column is resized or moved.
    if (!g.changed)
        return;
    g.changed = false;
    g.loaded = true;
    ProfileFile file(m_file);
    file.load();
    const QString stored = articleSearchKeys::gridColumns(grid->objectName()).read(file);
    // With nothing stored the grid keeps its columns but still counts as loaded, so a later change
    // by the user is saved.
    if (stored.isEmpty())
        return;
    const RecordTableModel *model = g.model;
    changeQuietly([&] {
        applyColumnLayoutText(
            grid->horizontalHeader(), stored, [model](const QString &field) { return model->columnOf(field); },
            kSearchLayoutFormat);
    });
}

void SearchGridLayouts::changeQuietly(const std::function<void()> &change)
{
    // Header signals emitted inside change run while the flag is set and so do not mark the grid.
    m_quiet = true;
    change();
    m_quiet = false;
}

} // namespace vk
