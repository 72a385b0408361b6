#pragma once

#include "widgets/pagewidget.h"

class QPlainTextEdit;
class QSplitter;

namespace vk {

class FileListBox;

// The page "SQL-Scripts": the scripts of the script folder, the chosen
// script's text, and the outcome of every statement in a result area that
// can be copied.
class SqlScriptsPage : public PageWidget
{
    Q_OBJECT

public:
    explicit SqlScriptsPage(AppContext &ctx, QWidget *parent = nullptr);

    // Nothing without a defined period; otherwise shows the script folder.
    bool prepareToOpen() override;
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;

    // Loads the chosen script (FileListBoxSQLClick).
    void loadChosenScript();
    // Runs the script text statement by statement (btnSQLAusfuehrenClick).
    void runScript();
    // The whole result text onto the clipboard (btnSQLErgebnisCopyClick).
    void copyResult();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int resultAreaHeight() const;
    void applyResultHeight();

    FileListBox *m_files;
    QWidget *m_queryPanel;
    QPlainTextEdit *m_script;
    QPlainTextEdit *m_result;
    QSplitter *m_splitter;
    int m_resultHeight = 200;
    bool m_heightApplied = false;
};

} // namespace vk
