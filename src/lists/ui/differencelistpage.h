#pragma once

#include "listpage.h"

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace vk {

// The page "Differenzliste": options of the difference list, the list in
// HTMLViewer2, three "Anzeige aktualisieren" buttons (and F5) and "Drucken".
// Changing an option does not regenerate the list.
class DifferenceListPage : public ListPage
{
    Q_OBJECT

public:
    explicit DifferenceListPage(AppContext &ctx, QWidget *parent = nullptr);

    void refreshPage() override { btnAnzDiffListeClick(); }
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;
    void startupListsReady() override;

    DifferenceListOptions options() const;

    void btnAnzDiffListeClick();
    void btnDruckDiffListeClick();
    // "Nachzählung anfordern": the typed article numbers, or without any
    // the articles of the list whose difference passes the threshold.
    void btnDiffNachzaehlungClick();

private:
    QWidget *buildOptions();
    QWidget *buildRecountGroup(QWidget *parent);
    QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text);
    QWidget *refreshButton(QWidget *parent, const QString &name);
    // The check boxes with the keys that keep them.
    std::vector<std::pair<QCheckBox *, const Preference<bool> *>> flags() const;

    QComboBox *m_range;
    QComboBox *m_mainGroup;
    QComboBox *m_location;
    QComboBox *m_sort;
    QCheckBox *m_capturedLocations;
    QCheckBox *m_articleSection;
    QCheckBox *m_leaveOutCounted;
    QCheckBox *m_bookingsWithoutArticle;
    QCheckBox *m_currentStock;
    QCheckBox *m_noPieces;
    QCheckBox *m_onlyMissing;
    QSpinBox *m_recountThreshold;
    QComboBox *m_recountMeasure;
    QLineEdit *m_recountArticles;
};

} // namespace vk
