#pragma once

#include "help/core/mhtarchive.h"

#include <QDialog>
#include <QTextBrowser>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace vk {

class Prompter;

// The page area of the help window: shows help pages and web archives,
// resolving an archive's pictures from the archive itself.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    bool hasDocument() const { return !source().isEmpty(); }

private:
    std::unique_ptr<MhtArchive> m_archive;
};

// The help window: back, forward, contents, a full-text search over the
// help pages of the folder, find in the current page, and printing.
class TDlgHilfeHTML : public QDialog
{
    Q_OBJECT

public:
    TDlgHilfeHTML(const QString &helpFolder, Prompter &prompter, QWidget *parent = nullptr);

    // Navigates to the help folder + the file name.
    void ShowHelpPage(const QString &fileName);
    void navigate(const QString &path);
    HelpBrowser *browser() const { return m_browser; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btnSucheClick();
    void btnSuchenStartClick();
    void showSelectedHit();
    void btnSucheWortClick();
    void btnSeiteDruckenClick();
    void findInPage(const QString &term);

    QString m_helpFolder;
    QString m_startPage = QStringLiteral("Inhaltsverzeichnis.htm");
    Prompter &m_prompter;
    HelpBrowser *m_browser;
    QPushButton *m_back;
    QPushButton *m_forward;
    QWidget *m_searchPanel;
    QLineEdit *m_searchTerm;
    QLabel *m_searchNote;
    QWidget *m_resultPanel;
    QListWidget *m_hits;
};

} // namespace vk
