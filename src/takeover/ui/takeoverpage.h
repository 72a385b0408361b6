#pragma once

#include "lists/ui/listpage.h"
#include "takeover/core/takeover.h"
#include "takeover/core/takeoverlist.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QPushButton;

namespace vk {

class GroupFilter;

// Shown when the user cancels a take-over through its progress window.
inline const QString kTakeOverCancelled = QStringLiteral(
    "Die Übernahme wurde abgebrochen.\r\nBereits übernommene Artikel bleiben übernommen, alle anderen "
    "Buchungen sind unverändert.\r\nEin neuer Lauf übernimmt den Rest.");

// The page "Übernahme": the take-over protocol list in HTMLViewer3 with
// its filters, then the take-over of the counted stock ("Inventur
// übernehmen"); with CustomerVariant instead the take-over into the
// actual values of INVENTURWERT ("IST-Werte übernehmen") with its options.
// A finished take-over asks for the menu with backRequested().
class TakeOverPage : public ListPage
{
    Q_OBJECT

public:
    explicit TakeOverPage(AppContext &ctx, QWidget *parent = nullptr);

    // The menu's "Inventur übernehmen": both start panels hidden; the
    // variant shows only its own panel, with the cut-off date set to the
    // end of the inventory period.
    bool prepareToOpen() override;
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;
    void startupListsReady() override;
    void applyAccessRestrictions(const MenuRestrictions &restrictions) override;

    TakeOverListOptions listOptions() const;
    TakeOverRun takeOverRun() const;

    void btnInvUebernahmeMengenListeClick();
    void btnInvUernehmenListeErzeugenClick();
    void btnInvUernehmenClick();
    void btnDruckUebernahmeClick();

private:
    QFrame *buildListPanel();
    QFrame *buildStartPanel();
    QFrame *buildVariantPanel();

    QFrame *m_listPanel;    // panUebernahmeBtns
    QFrame *m_start;        // labInvUernehmenStart
    QFrame *m_variantStart; // labInvUernehmenStart2
    QComboBox *m_mainGroup;
    QComboBox *m_group;
    QComboBox *m_sort;
    QPushButton *m_print;
    QPushButton *m_buildList;
    QPushButton *m_takeOver;
    QPushButton *m_takeOverValues;
    QCheckBox *m_companyWide;
    QCheckBox *m_insertMissing;
    QDateEdit *m_cutOff;
    GroupFilter *m_groups;
};

} // namespace vk
