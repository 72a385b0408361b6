#pragma once

#include <QListWidget>

namespace vk {

// The files of one folder that match a mask, like the file list boxes of the
// reports and SQL-scripts pages; its context menu offers
// "Dateiliste aktualisieren".
class FileListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit FileListBox(const QString &mask, QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    // Shows the folder's files; the mask matches without regard to case.
    void setDirectory(const QString &directory);
    void refresh();
    // The first file, or nothing when the list is empty.
    void selectFirst();

    // The chosen file's name, empty when none is chosen.
    QString currentFileName() const;
    // The chosen file with its folder.
    QString currentFilePath() const;

Q_SIGNALS:
    // The user clicked into the list or moved its selection with the keys.
    void chosenByUser();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString m_mask;
    QString m_directory;
};

} // namespace vk
