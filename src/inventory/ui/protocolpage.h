#pragma once

#include "widgets/pagewidget.h"
#include "inventory/core/protocol.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace vk {

class GroupFilter;
class ProtocolModel;

// The page "Inventur-Protokoll": the bookings of INVENTUR, or of the
// archive, with filters, a search, the order chosen by a click on a column
// title and the cancellation of a booking from the grid's pop-up menu.
class ProtocolPage : public PageWidget
{
    Q_OBJECT

public:
    explicit ProtocolPage(AppContext &ctx, QWidget *parent = nullptr);

    // Loads the protocol; the page opens with an empty grid when the
    // statement failed (its error was shown).
    bool prepareToOpen() override;
    // F5.
    void refreshPage() override;
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;
    void startupListsReady() override;

    // RefreshProtocol: builds and opens the grid's statement.
    void refreshProtocol();
    // grdProtTitleButtonClick: the column becomes sort order and search column.
    void titleClicked(const QString &fieldName);
    // popInvProtStornoClick: cancels the booking of the current row after asking.
    void cancelCurrentBooking();

    // The filters, search and order the controls hold now.
    ProtocolFilter currentFilter() const;
    ProtocolModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildOptionsRow();
    QWidget *buildFilterRow();
    QWidget *buildSearchRow();
    void buildGrid();
    void applyDefaultColumnWidths();
    void showPopupMenu(const QPoint &pos);
    void selectRow(int row);
    void updateSortIndicator();
    QString columnLayout() const;
    void applyColumnLayout(const QString &layout);

    ProtocolModel *m_model;
    QTableView *m_grid = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_cancelAction = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QToolButton *m_titleRefreshButton = nullptr;
    QCheckBox *m_archive = nullptr;
    QCheckBox *m_currentOnly = nullptr;
    QComboBox *m_storageLocation = nullptr;
    QComboBox *m_mainGroup = nullptr;
    QComboBox *m_group = nullptr;
    GroupFilter *m_groups = nullptr;
    QComboBox *m_sort = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_searchColumn = nullptr;
    QLabel *m_searchHint = nullptr;
    bool m_showsArchive = false; // the grid lists INVENTUR_ARCHIV
};

} // namespace vk
