/*
 * Provides a frame on the capture page that stays hidden until showFor finds a positive production
 * reservation for an article. showFor stores the article number, shows the reserved total and
 * loads the open positions into the model. All three actions work on that stored article. "Menge
 * dazu-addieren!" reads the reservation again and emits the whole total; a double-click emits one
 * position's remaining quantity; archiving asks first, archives the selected order and reads
 * again. Every quantity leaves the panel through saleQuantityAdded.
 */
#include "productionorderspanel.h"

#include "capturewidgets.h"
#include "productionpositionmodel.h"
#include "session/appcontext.h"
#include "widgets/rowgrid.h"
#include "common/prompter.h"
#include "db/query.h"
#include "inventory/core/captureassist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vk {

ProductionOrdersPanel::ProductionOrdersPanel(AppContext &ctx, QWidget *parent)
    : QFrame(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("panErfFertigung"));
    auto *title = new QLabel(QStringLiteral("<b>Reserviert für Fertigung:</b>"), this);
    m_reserved = new QLabel(this);
    m_reserved->setObjectName(QStringLiteral("labErfReserviertFertigung"));
    QFont reservedFont = m_reserved->font();
    reservedFont.setBold(true);
    // The reserved figure is drawn 20 percent larger than the label font; for example, 10 pt
    // becomes 12 pt.
    reservedFont.setPointSizeF(reservedFont.pointSizeF() * 1.2);
    m_reserved->setFont(reservedFont);
    m_addReserved = pushButton(QStringLiteral("btnFertResMengeAdd"), QStringLiteral("Menge dazu-addieren!"), this);
    m_archive = pushButton(QStringLiteral("btnFertResArchivieren"), QStringLiteral("Auftr.archivieren"), this);
    m_model = new ProductionPositionModel(ctx.regional(), this);
    m_grid = captureGrid(QStringLiteral("grdFerAgPos"), m_model, this);
    m_grid->setToolTip(QStringLiteral("Noch nicht gefertigte Fertigungsauftragspositionen. "
                                      "Menge mit Doppelklick zur Erfassungsmenge addieren!"));
    setGridColumnWidths(m_grid, ProductionPositionModel::columns());
    // The grid is kept between 80 and 120 pixels high, so the panel stays small on the capture
    // page.
    m_grid->setMinimumHeight(80);
    m_grid->setMaximumHeight(120);

    connect(m_addReserved, &QPushButton::clicked, this, &ProductionOrdersPanel::addReservedQuantity);
    connect(m_archive, &QPushButton::clicked, this, &ProductionOrdersPanel::archiveSelectedOrder);
    connect(m_grid, &QTableView::doubleClicked, this, &ProductionOrdersPanel::addSelectedPosition);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addWidget(m_reserved);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);
    layout->addWidget(m_grid);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_addReserved);
    buttonRow->addWidget(m_archive);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    // Starts hidden; only showFor shows it.
    hide();
}

double ProductionOrdersPanel::showFor(const QString &articleNumber)
{
    m_articleNumber = articleNumber;
    // One query reads both the reservation total and the positions.
    Query query(m_ctx.db(), QStringLiteral("qryFerAgPos"));
    const double reserved = productionReservation(query, articleNumber);
    // A total of zero or less hides the panel and leaves the model and the buttons as they were.
    // The total is returned in either case.
    if (reserved > 0) {
        m_model->setPositions(productionPositions(query, articleNumber));
        // Each positive reading enables both buttons again, undoing what addReservedQuantity
        // disabled.
        m_addReserved->setEnabled(true);
        m_archive->setEnabled(true);
        m_reserved->setText(m_ctx.regional().formatQuantity(reserved));
        show();
    } else {
        hide();
    }
    return reserved;
}

void ProductionOrdersPanel::addReservedQuantity()
{
    // Read again: another workstation may have changed the orders meanwhile.
    const double reserved = showFor(m_articleNumber);
    // Emits the total that showFor just read. Both buttons are then disabled, so the same
    // reservation cannot be added twice until showFor is called again from outside.
    Q_EMIT saleQuantityAdded(reserved);
    m_addReserved->setEnabled(false);
    m_archive->setEnabled(false);
}

void ProductionOrdersPanel::addSelectedPosition()
{
    // A negative row, or one past the end of the model's list, does nothing.
    const int row = currentGridRow(m_grid);
    if (row < 0 || row >= m_model->positions().size())
        return;
    const ProductionPosition &position = m_model->positions().at(row);
    // For example, 10 required and 4 consumed leave 6 to emit; nothing is emitted when nothing is
    // left.
    const double rest = position.required - position.consumed;
    if (rest <= 0)
        return;
    Q_EMIT saleQuantityAdded(rest);
}

void ProductionOrdersPanel::archiveSelectedOrder()
{
    const int row = currentGridRow(m_grid);
    if (row < 0 || row >= m_model->positions().size())
        return;
    const int order = m_model->positions().at(row).orderNumber;
    // Order numbers of zero or less are skipped before the confirmation is asked.
    if (order <= 0)
        return;
    if (!m_ctx.prompter().confirm(QStringLiteral("Wollen Sie diesen Fertigungsauftrag\r\njetzt wirklich archivieren?")))
        return;
    Query query(m_ctx.db(), QStringLiteral("qryFerAgPos"));
    archiveProductionOrder(query, order);
    // Reads the data again, so the grid and the total drop the archived order, or the panel hides
    // when nothing is reserved anymore.
    showFor(m_articleNumber);
}

} // namespace vk
