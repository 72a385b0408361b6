/*
 * Builds the open-positions list as a window of its own, freed when it closes, with show and print
 * buttons in its title bar and a barcode check box placed just before the show button. The check
 * box starts from the user's settings file under the same key the count lists use, and each toggle
 * writes it back there. Showing copies the check box into the kept filter and hands a copy of that
 * filter to the list generation.
 */
#include "openpositionspage.h"

#include "common/profilefile.h"
#include "lists/core/listoptions.h"
#include "session/appcontext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace vk {

OpenPositionsPage::OpenPositionsPage(AppContext &ctx, const OpenPositionsFilter &filter, QWidget *parent)
    : ListPage(ctx, QStringLiteral("tsOffenePositionen"), kOpenPositionsTitle, QStringLiteral("btnOffenZurueck"),
               QStringLiteral("HTMLViewerOffen"), parent)
    , m_filter(filter)
{
    // Though created with a parent, the page is a top-level window; deleting on close means back,
    // Escape and the window's close button all end its life.
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kOpenPositionsTitle);
    addTitleButtons(QStringLiteral("btnAnzOffen"), QStringLiteral("btnDruckOffen"), [this] { btnAnzOffenClick(); },
                    [this] { btnDruckOffenClick(); });
    connect(this, &PageWidget::backRequested, this, &QWidget::close);

    // Recount sheets are scanned like count lists: the same remembered choice.
    m_barcodes = new QCheckBox(QStringLiteral("Nummern als Barcode drucken"), this);
    m_barcodes->setObjectName(QStringLiteral("chkOffenBarcode"));
    ProfileFile settings(context().userSettingsFile);
    settings.load();
    m_barcodes->setChecked(countListKeys::barcodes.read(settings));
    titleBar()->insertWidget(titleBar()->indexOf(findChild<QPushButton *>(QStringLiteral("btnAnzOffen"))), m_barcodes);
    // The file is loaded again before writing, so keys stored by others since the page opened are
    // kept.
    connect(m_barcodes, &QCheckBox::toggled, this, [this](bool on) {
        ProfileFile settings(context().userSettingsFile);
        settings.load();
        countListKeys::barcodes.write(settings, on);
        settings.save();
    });
    resize(1000, 700);
}

void OpenPositionsPage::btnAnzOffenClick()
{
    m_filter.barcodes = m_barcodes->isChecked();
    // The filter is captured by value, so the generation works on the state of this click.
    generate([filter = m_filter](Database &db, Prompter &prompter, const ListContext &list) {
        return WriteOpenPositionsList(db, prompter, list, filter);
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
