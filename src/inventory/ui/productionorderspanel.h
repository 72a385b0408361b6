#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QTableView;

namespace vk {

class AppContext;
class ProductionPositionModel;

// What of the article on the capture page is reserved for production
// orders, with their open positions: a quantity can go to the captured
// sale quantity, and an order can be archived.
class ProductionOrdersPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ProductionOrdersPanel(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the article's reservation, or hides the panel when nothing is
    // reserved; returns the reserved quantity.
    double showFor(const QString &articleNumber);

    QTableView *grid() const { return m_grid; }
    QPushButton *addReservedButton() const { return m_addReserved; }
    QPushButton *archiveButton() const { return m_archive; }

Q_SIGNALS:
    // A quantity to add to the captured sale quantity.
    void saleQuantityAdded(double quantity);

private:
    void addReservedQuantity();
    void addSelectedPosition();
    void archiveSelectedOrder();

    AppContext &m_ctx;
    QString m_articleNumber;
    QLabel *m_reserved = nullptr;
    QPushButton *m_addReserved = nullptr;
    QPushButton *m_archive = nullptr;
    QTableView *m_grid = nullptr;
    ProductionPositionModel *m_model = nullptr;
};

} // namespace vk
