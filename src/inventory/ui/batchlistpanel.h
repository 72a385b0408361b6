#pragma once

#include "inventory/core/captureassist.h"

#include <QFrame>
#include <QList>
#include <optional>

class QPushButton;
class QTableView;

namespace vk {

class CaptureBatchModel;
class RegionalSettings;

// The current batch stocks of the article, floating over the capture page
// beside the batch field like a drop-down list; the page places it.
class BatchListPanel : public QFrame
{
    Q_OBJECT

public:
    BatchListPanel(const RegionalSettings &regional, QWidget *parent = nullptr);

    // The batches to choose from; the first one is chosen.
    void setBatches(const QList<CaptureBatch> &batches);
    // Shows the list in front, a batch chosen and the list focused.
    void open();
    std::optional<CaptureBatch> currentBatch() const;

    QTableView *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }

Q_SIGNALS:
    // Take the chosen batch; thenClose: and go on to the quantities.
    void takeRequested(bool thenClose);
    void closeRequested();

private:
    CaptureBatchModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace vk
