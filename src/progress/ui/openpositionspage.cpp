#include "openpositionspage.h"

#include "session/appcontext.h"

#include <QKeyEvent>
#include <QPushButton>

namespace vk {

OpenPositionsPage::OpenPositionsPage(AppContext &ctx, const OpenPositionsFilter &filter, QWidget *parent)
    : ListPage(ctx, QStringLiteral("tsOffenePositionen"), kOpenPositionsTitle, QStringLiteral("btnOffenZurueck"),
               QStringLiteral("HTMLViewerOffen"), parent)
    , m_filter(filter)
{
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kOpenPositionsTitle);
    addTitleButtons(QStringLiteral("btnAnzOffen"), QStringLiteral("btnDruckOffen"), [this] { btnAnzOffenClick(); },
                    [this] { btnDruckOffenClick(); });
    connect(this, &PageWidget::backRequested, this, &QWidget::close);
    resize(1000, 700);
}

void OpenPositionsPage::btnAnzOffenClick()
{
    generate([this](const ListContext &list) {
        return WriteOpenPositionsList(context().db(), context().prompter(), list, m_filter);
    });
}

void OpenPositionsPage::keyPressEvent(QKeyEvent *event)
{
    // The window is no page of the main window: it takes its keys itself.
    if (event->key() == Qt::Key_F5) {
        btnAnzOffenClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ListPage::keyPressEvent(event);
}

} // namespace vk
