#pragma once

#include "widgets/pagewidget.h"
#include "inventory/core/newinventory.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {

// The page "Neue Inventur": proposes the new period, takes the treatment of
// the existing capture protocol, the name and the folders, and opens the
// new inventory on "OK".
class NewInventoryPage : public PageWidget
{
    Q_OBJECT

public:
    explicit NewInventoryPage(AppContext &ctx, QWidget *parent = nullptr);

    // Counts the current bookings, asks when there are any and fills the
    // fields from the current period; false keeps the menu.
    bool prepareToOpen() override;
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;

    // The chosen option of rgrpNeueInvProt.
    ProtocolTreatment protocolTreatment() const;
    void setProtocolTreatment(ProtocolTreatment treatment);

    // The values "OK" would open.
    NewInventory enteredInventory() const;

Q_SIGNALS:
    // "OK" opened the inventory; the period of the context is the new one.
    void inventoryOpened();

private:
    QWidget *buildPeriodGroup();
    QWidget *buildProtocolGroup();
    QWidget *buildSnapshotGroup();
    QWidget *buildFolderGroup();
    QFrame *buildHintPanel();
    void buildActions();
    void addShownDate(QGridLayout *grid, int row, int column, QDateEdit *edit, QLabel *undefined);
    QDateEdit *dateEdit(const QString &name, bool readOnly);
    QLineEdit *folderRow(QGridLayout *grid, int row, const QString &label, const QString &editName,
                         const QString &buttonName, const QString &caption);
    void browseFolder(QLineEdit *edit, const QString &caption);
    void showLastPeriod();
    void openInventory();

    QDateEdit *m_lastFrom;
    QDateEdit *m_lastTo;
    QLabel *m_lastFromUndefined;
    QLabel *m_lastToUndefined;
    QDateEdit *m_newFrom;
    QDateEdit *m_newTo;
    QLabel *m_bookingCount;
    QGroupBox *m_protocolGroup;
    QButtonGroup *m_protocolButtons;
    QCheckBox *m_writeSnapshot;
    QLineEdit *m_name;
    QLineEdit *m_reportFolder;
    QLineEdit *m_scriptFolder;
    QFrame *m_hintPanel;
};

} // namespace vk
