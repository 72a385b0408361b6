#pragma once

#include "widgets/pagewidget.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vk {

class BatchListPanel;
class BlindQuantityGuard;
class CaptureQuantityBox;
class DuplicateHintPanel;
class ProductionOrdersPanel;
class RecountHint;
struct BookingRow;

// The page "Erfassung": one booking after another at scanner speed. The
// number is looked up, the quantities proposed and split, and OK writes the
// current booking, replacing an earlier one of the same number. The
// duplicate hint, the batch list and the production-order reservation are
// panels of their own; the page routes the focus between them and saves.
class CapturePage : public PageWidget
{
    Q_OBJECT

public:
    explicit CapturePage(AppContext &ctx, QWidget *parent = nullptr);
    ~CapturePage() override;

    // Sets the capture date and clears the fields; false without a period.
    bool prepareToOpen() override;
    // Batch list focused: closes it. Number or storage location focused:
    // false, so the main window goes back to the menu. Else the number field.
    bool handleEscape() override;
    void startupListsReady() override;
    void applyAccessRestrictions(const MenuRestrictions &restrictions) override;

    // Looks the number up as if it was typed and confirmed with Enter.
    void lookUpCaptureNumber(const QString &number);
    // Resets the page for the next booking; storage location, booking mark,
    // article letter, group visibility and history stay.
    void clearCaptureFields();
    void focusNumberField();

    // Values the mobile scanner's booking takes from the page.
    QString storageLocation() const;
    QString manufacturer() const;
    QString remark() const;
    int inventoryMark() const;

    QStringList historyLines() const { return m_historyLines; }

    // Where the page reads the time of a booking; the system clock unless
    // replaced (a test that crosses midnight).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    // The article search closed with OK on a piece.
    void takeNumberFromSearch(const QString &inventoryNumber);
    // The article search closed with OK on an article whose chosen piece
    // has no inventory number, or that has no pieces.
    void takeArticleFromSearch(const QString &articleNumber, std::optional<int> runningNumber);

Q_SIGNALS:
    void articleSearchRequested();
    void mobileScannerRequested();
    void importRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTitleBarButtons();
    QWidget *buildHead();
    QGroupBox *buildArticleGroup();
    QGroupBox *buildQuantityGroup();
    QGroupBox *buildBatchGroup();
    QGroupBox *buildRemarkGroup();
    void buildPanels();
    QWidget *buildHistory();
    void setUpTabOrder();
    void watchKeys();
    void applyRunModes();
    QLineEdit *articleEdit(const QString &name, int maxLength);
    CaptureQuantityBox *quantityBox(const QString &name);

    // Keys and focus
    bool handleKey(QWidget *target, QKeyEvent *event);
    void moveFocus(bool forward);
    void focusChanged(QWidget *now);
    void updateHints(QWidget *now);
    bool isIn(const QWidget *w, const QWidget *container) const;

    // Lookup and fields
    void showLookup(const CaptureLookup &lookup, const QString &typed);
    void showLookedUpArticle(const CaptureLookup &lookup);
    BookingKey bookingKeyOfFields() const;
    QString branchScope() const;
    void numberNotFound(const QString &number);
    void setArticleFieldsOpen(bool open);
    CaptureQuantities quantities() const;
    void setQuantities(const CaptureQuantities &quantities);
    void clearArticleData();
    bool quantitiesShown() const;
    bool batchShown() const;

    // Split and check
    void totalLeft();
    void availableLeft();
    void saleEntered();
    void remarkGroupEntered();

    // Saving
    BookingRow bookingFromFields(const QDateTime &now) const;
    // Shows the date of the clock; a page left open over midnight counts today.
    QDateTime refreshCaptureDate();
    void save();
    void addHistoryLine(const QString &line);

    // Duplicate hint
    void cancelEarlierBooking();
    void takeAdditionalQuantity();

    // Batches
    void loadBatches();
    void batchEntered();
    void showBatchPanel();
    void hideBatchPanel();
    void placeBatchPanel();
    void takeBatchRow(bool thenClose);

    // Production orders
    void addToSale(double quantity);

    QComboBox *m_location = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_searchArticle = nullptr;
    QToolButton *m_searchArticleSmall = nullptr;
    QGroupBox *m_articleGroup = nullptr;
    QLineEdit *m_articleNumber = nullptr;
    QLineEdit *m_runningNumber = nullptr;
    QLineEdit *m_type = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_manufacturer = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_letter = nullptr;
    QGroupBox *m_quantityGroup = nullptr;
    CaptureQuantityBox *m_total = nullptr;
    CaptureQuantityBox *m_rental = nullptr;
    CaptureQuantityBox *m_available = nullptr;
    CaptureQuantityBox *m_notAvailable = nullptr;
    CaptureQuantityBox *m_sale = nullptr;
    QGroupBox *m_batchGroup = nullptr;
    QComboBox *m_batch = nullptr;
    QPushButton *m_batchChoose = nullptr;
    QGroupBox *m_remarkGroup = nullptr;
    QLineEdit *m_remark = nullptr;
    QPushButton *m_ok = nullptr;
    QComboBox *m_mark = nullptr;
    QCheckBox *m_searchAfterOk = nullptr;
    QPlainTextEdit *m_history = nullptr;
    QLabel *m_numberHint = nullptr;
    QLabel *m_locationHint = nullptr;
    QLabel *m_okHint = nullptr;
    QLabel *m_articleHint = nullptr;
    QLabel *m_saved = nullptr;
    QLabel *m_branch = nullptr;
    QPushButton *m_mobile = nullptr;
    QPushButton *m_import = nullptr;

    DuplicateHintPanel *m_duplicateHint = nullptr;
    BatchListPanel *m_batchPanel = nullptr;
    ProductionOrdersPanel *m_productionPanel = nullptr;

    // Recounts and blind counting.
    RecountHint *m_recountHint = nullptr;
    BlindQuantityGuard *m_blindGuard = nullptr;
    bool m_blindCount = false;
    CaptureOptions captureOptions() const;

    bool m_articleFieldsOpen = false;
    // The article shown is booked without an inventory number (no piece
    // row, or a piece without number): the number field keeps what was typed.
    bool m_bookedByArticle = false;
    bool m_focusNumberOnShow = false;
    // The batch list was just closed into the batch field: do not open it again.
    bool m_batchPanelClosedIntoField = false;
    QPointer<QWidget> m_lastFocus;
    // Quantities the check warned about; the same values are not warned again.
    std::optional<CaptureQuantities> m_warnedQuantities;
    QStringList m_historyLines;
    QMetaObject::Connection m_focusConnection;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

} // namespace vk
