/*
 * Builds the floating batch list: a title row with a close button, a grid over CaptureBatchModel,
 * and a take button. The user's actions leave only as signals, for the page to act on. The panel
 * starts hidden; setBatches fills it, open shows and focuses it, and currentBatch reads the chosen
 * grid row back.
 */
#include "batchlistpanel.h"

#include "capturebatchmodel.h"
#include "capturewidgets.h"
#include "widgets/rowgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vk {

BatchListPanel::BatchListPanel(const RegionalSettings &regional, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panChargen"));
    auto *title = new QLabel(QStringLiteral("<b>Aktuelle Chargen-Bestände:</b>"), this);
    m_close = pushButton(QStringLiteral("btnChargenClose"), QStringLiteral("X"), this);
    m_close->setToolTip(QStringLiteral("Schließen"));
    m_close->setFixedWidth(28);
    // Clicking the close button does not take the focus away from the grid.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_model = new CaptureBatchModel(regional, this);
    m_grid = captureGrid(QStringLiteral("grdErfChargen"), m_model, this);
    setGridColumnWidths(m_grid, CaptureBatchModel::columns());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_ok = pushButton(QStringLiteral("btnChargenOk"), QStringLiteral("Übernehmen"), this);

    connect(m_close, &QPushButton::clicked, this, &BatchListPanel::closeRequested);
    // The take button emits takeRequested(true); a double click on the grid emits it with false,
    // so the panel's own signals leave the choice to the page.
    connect(m_ok, &QPushButton::clicked, this, [this] { Q_EMIT takeRequested(true); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { Q_EMIT takeRequested(false); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_close);
    layout->addLayout(titleRow);
    layout->addWidget(m_grid, 1);
    auto *okRow = new QHBoxLayout;
    auto *okText = new QLabel(QStringLiteral("Charge auswählen und ENTER drücken oder hier klicken:"), this);
    okText->setWordWrap(true);
    okRow->addWidget(okText, 1);
    okRow->addWidget(m_ok);
    layout->addLayout(okRow);
    resize(430, 230);
    // Created hidden; only open shows it.
    hide();
}

void BatchListPanel::setBatches(const QList<CaptureBatch> &batches)
{
    m_model->setBatches(batches);
    if (!batches.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void BatchListPanel::open()
{
    show();
    raise();
    // Covers a list that lost its current row, for example after an earlier setBatches with an
    // empty list, or one whose current row was cleared since.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->setFocus(Qt::OtherFocusReason);
}

std::optional<CaptureBatch> BatchListPanel::currentBatch() const
{
    const int row = currentGridRow(m_grid);
    // Rejects "no row" (negative) and a row beyond the list, either of which can be left after the
    // model was reset.
    if (row < 0 || row >= m_model->batches().size())
        return std::nullopt;
    return m_model->batches().at(row);
}

} // namespace vk
