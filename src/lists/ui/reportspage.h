#pragma once

#include "widgets/pagewidget.h"
#include "lists/core/reportselection.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;

namespace vk {

class FileListBox;
class GroupFilter;
class ReportViewer;

// The page "Auswertungen": the report forms of the inventory report folder,
// the filters handed to them, the storage-location selection with its
// templates, and the report shown inside the page.
class ReportsPage : public PageWidget
{
    Q_OBJECT

public:
    explicit ReportsPage(AppContext &ctx, QWidget *parent = nullptr);
    ~ReportsPage() override;

    // Prepares the form list only with a defined period; the inventory-name
    // list is refilled in either case. False keeps the menu.
    bool prepareToOpen() override;
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;
    void startupListsReady() override;

    // The filters as the page's controls hold them.
    ReportFilters filters() const;
    // Runs the chosen report and shows it (btnAuswertungRefresh).
    void runReport();
    // The print dialog, then the printer (btnAuswertungDrucken).
    void printReport();
    // The export file dialog, then the file (the report window's export button).
    void exportReport();

    // The day reports are printed on; today unless a test fixes it.
    void setRunDate(const QDate &date) { m_runDate = date; }
    // The export file name remembered for this run of the program.
    QString exportFileName() const { return m_exportFileName; }

Q_SIGNALS:
    // "Technische Hinweise": the main window shows tsAuswertungenHilfe.
    void technicalInfoRequested();
    // A text for the main window's status bar.
    void statusMessage(const QString &text);

private:
    QWidget *buildFileList();
    QWidget *buildFilters();
    QWidget *buildLocationPicker();
    QWidget *buildTemplatePanel();
    QWidget *buildActions();
    QWidget *buildPreview();
    void refillInventoryNames();
    report::ReportEngine &engine();

    void showLocationPicker();
    void takePickedLocation(QListWidgetItem *item);
    void showTemplates();
    void chooseTemplate(const QString &name);
    void saveTemplate();
    void clearTemplate();

    std::unique_ptr<report::ReportEngine> m_engine;
    QDate m_runDate;
    QString m_exportFileName;

    QSplitter *m_splitter;
    QWidget *m_listPanel;
    FileListBox *m_files;
    QComboBox *m_range;
    QComboBox *m_mainGroup;
    QComboBox *m_group;
    GroupFilter *m_groupFilter;
    QComboBox *m_location;
    QComboBox *m_inventoryName;
    QLineEdit *m_selection;
    QLineEdit *m_templateName;
    QCheckBox *m_stockOnly;
    QFrame *m_pickerPanel;
    QListWidget *m_picker;
    QFrame *m_templatePanel;
    QListWidget *m_templates;
    QPushButton *m_print;
    QLabel *m_previewHint;
    ReportViewer *m_viewer;
};

} // namespace vk
