#pragma once

#include "widgets/pagewidget.h"
#include "takeover/core/dekdifferences.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace vk {

class RecordTableModel;

// The page "DEK-Differenzen": the articles whose current average purchase
// price differs from the one frozen for the chosen inventory and the branch
// of the top bar, and the correction of the selected row's frozen price.
// "Drucken" asks for the reports page with printRequested().
class DekDifferencesPage : public PageWidget
{
    Q_OBJECT

public:
    explicit DekDifferencesPage(AppContext &ctx, QWidget *parent = nullptr);

    // The menu's "DEK-Differenzen": the inventory names are read again, the
    // list is loaded.
    bool prepareToOpen() override;
    // F5, as the button's hint says.
    void refreshPage() override { btnDekDiffRefreshClick(); }
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;
    void applyAccessRestrictions(const MenuRestrictions &restrictions) override;

    RecordTableModel *model() const { return m_model; }
    // The selected row; all values null without one.
    DekDifferenceRow selectedRow() const;

    void LoadDekDifferences();
    void btnDekDiffRefreshClick();
    void btnDekDiffPrintClick();
    void btnDekDiffAusgleichenClick();

Q_SIGNALS:
    void printRequested();

private:
    void fillInventoryNames();
    void showInventoryName(const QString &name);
    QString columnLayout() const;
    void applyColumnLayout(const QString &layout);

    QComboBox *m_inventoryName;
    QPushButton *m_correct;
    QTableView *m_grid;
    RecordTableModel *m_model;
};

} // namespace vk
