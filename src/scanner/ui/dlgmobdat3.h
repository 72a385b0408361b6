#pragma once

#include "scanner/core/scannersettings.h"
#include "scanner/core/scanrecord.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QWidget;

namespace vk {

class AppContext;
class Query;
class ScanTableModel;
class TSerial;
class WaitCursor;

// "Mobile Daten erfassen": opens the scanner's COM port while it exists,
// receives the booking records the hand terminal sends, decodes and
// completes them and lists them with the errors met; booking files can be
// read the same way. The caller books the rows when it ends with OK.
class TDlgMobDat3 : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgMobDat3(AppContext &ctx, QWidget *parent = nullptr);
    ~TDlgMobDat3() override;

    // The listed rows in their current order.
    const QList<ScanRow> &scannedRows() const;
    QStringList errorLines() const;
    TSerial &serial() const { return *m_serial; }
    // The run-wide scanner values while the dialog is open.
    const ScannerSettings &scannerSettings() const { return m_settings; }

    // The dialog's own receive handler of Serial1 (OnRxData).
    void Serial1RxData();

Q_SIGNALS:
    // The main window's status bar: text and whether it is highlighted (yellow).
    void statusBarChanged(const QString &text, bool highlighted);
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildInstructionPage();
    QWidget *buildDataPage();
    void FormCreate();
    bool applyStoredLineSettings(WaitCursor &wait);
    void openScannerPort();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void restorePlacement();
    void savePlacement() const;

    void btnPortWahlClick();
    void btnImportClick();
    void btnTestClick();
    void cboSortClick();
    void btnOKClick();
    void btnAbortClick();
    void btnHelpClick();

    void readTransfer();
    void decodeRecords();
    void addCompletedRow(ScanRow row);
    void showProgressNumber(const QString &number);
    void setTransferSteps(bool receiving);
    void showRowCount();
    void selectFirstRow();
    void setStatus(const QString &text, bool highlighted);
    void applyDeviceName();
    void updatePortCaption();

    AppContext &m_ctx;
    ScannerSettings m_settings;
    std::unique_ptr<Query> m_query;
    TSerial *m_serial;
    ScanTableModel *m_model;
    QStringList m_rawRecords;

    QTabWidget *m_pages = nullptr;
    QWidget *m_instructionPage = nullptr;
    QWidget *m_dataPage = nullptr;
    QPushButton *m_portArrow = nullptr;
    QSpinBox *m_delay = nullptr;
    QProgressBar *m_waiting = nullptr;
    QLabel *m_stepNumbers[8] = {};
    QLabel *m_stepTexts[8] = {};
    QLineEdit *m_liveDisplay = nullptr;
    QTableView *m_grid = nullptr;
    QListWidget *m_errors = nullptr;
    QLabel *m_rowCount = nullptr;
    QComboBox *m_sort = nullptr;
};

} // namespace vk
