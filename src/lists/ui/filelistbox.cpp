/*
 * Lists the readable files of one folder that match a mask, sorted by name. A refresh keeps the
 * chosen file selected when it still exists. The chosenByUser signal fires only on mouse releases
 * and on key presses that move the current row. Programmatic changes such as refresh and
 * selectFirst do not fire it.
 */
#include "filelistbox.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>

namespace vk {

FileListBox::FileListBox(const QString &mask, QWidget *parent)
    : QListWidget(parent)
    , m_mask(mask)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setDirectory(const QString &directory)
{
    m_directory = directory;
    refresh();
}

void FileListBox::refresh()
{
    // Remembers the chosen name so the same file can be chosen again after the reload.
    const QString current = currentFileName();
    clear();
    // With no folder set, the list stays empty.
    if (m_directory.isEmpty())
        return;
    QDir dir(m_directory);
    dir.setNameFilters({m_mask});
    // Lists only readable files; folders are left out.
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(dir.entryList());
    const QList<QListWidgetItem *> found = findItems(current, Qt::MatchExactly);
    // If the file is gone, no item is current afterwards.
    if (!current.isEmpty() && !found.isEmpty())
        setCurrentItem(found.first());
}

void FileListBox::selectFirst()
{
    // Row -1 clears the current item when the list is empty.
    setCurrentRow(count() > 0 ? 0 : -1);
}

QString FileListBox::currentFileName() const
{
    return currentItem() ? currentItem()->text() : QString();
}

QString FileListBox::currentFilePath() const
{
    const QString name = currentFileName();
    return name.isEmpty() ? QString() : QDir(m_directory).filePath(name);
}

void FileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // Fires on every release, even when the same item is clicked again.
    Q_EMIT chosenByUser();
}

void FileListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    // Keys that leave the row unchanged, such as Home on the first row, emit nothing.
    if (currentRow() != before)
        Q_EMIT chosenByUser();
}

void FileListBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Dateiliste aktualisieren"), this, &FileListBox::refresh);
    menu.exec(event->globalPos());
}

} // namespace vk
