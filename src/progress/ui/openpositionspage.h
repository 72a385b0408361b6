#pragma once

#include "lists/ui/listpage.h"
#include "progress/core/progresslists.h"

class QCheckBox;

namespace vk {

// The list "Offene Positionen" of one place of the progress tree, in a
// window of its own: refreshed with F5 or its button, printed through the
// preview like the other lists.
class OpenPositionsPage : public ListPage
{
    Q_OBJECT

public:
    OpenPositionsPage(AppContext &ctx, const OpenPositionsFilter &filter, QWidget *parent = nullptr);

    void refreshPage() override { btnAnzOffenClick(); }
    void btnAnzOffenClick();
    void btnDruckOffenClick() { printList(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    OpenPositionsFilter m_filter;
    QCheckBox *m_barcodes;
};

} // namespace vk
