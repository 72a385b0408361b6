#pragma once

#include "listpage.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace vk {

class GroupFilter;

// The page "Zählliste": options of the count list, the list in HTMLViewer1,
// "Anzeige aktualisieren" (also F5 and every click on a check box) and
// "Drucken".
class CountListPage : public ListPage
{
    Q_OBJECT

public:
    explicit CountListPage(AppContext &ctx, QWidget *parent = nullptr);

    void refreshPage() override { btnAnzZaehllisteClick(); }
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;
    void startupListsReady() override;

    // The options as the controls hold them.
    CountListOptions options() const;

    void btnAnzZaehllisteClick();
    void btnDruckZaehllisteClick();

private:
    QWidget *buildOptions();
    QWidget *buildStandardTab();
    QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text);

    QComboBox *m_range;
    QComboBox *m_mainGroup;
    QComboBox *m_group;
    QComboBox *m_location;
    QComboBox *m_sort;
    QTabWidget *m_variant;
    QCheckBox *m_pieces;
    QCheckBox *m_stock;
    QCheckBox *m_storageLocation;
    QCheckBox *m_currentLocation;
    QCheckBox *m_lastPurchase;
    QCheckBox *m_lastPrice;
    QCheckBox *m_barcodes;
    GroupFilter *m_groups;
};

} // namespace vk
