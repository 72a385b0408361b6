#pragma once

#include "scanner/core/scannersettings.h"
#include "scanner/core/scanrecord.h"
#include "scanner/core/scanrecoveryfile.h"
#include "scanner/core/serialdevice.h"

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
class QTimer;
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
//
// A transfer never holds the window: every batch of bytes is taken as it
// arrives, a few milliseconds at a time, and the transfer ends when the line
// has been silent for the read delay plus 100 ms, or at "Abbrechen". Every
// received record goes at once into the recovery file of the user's folder;
// its unbooked records are offered again at the next opening.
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
    bool transferRunning() const { return m_transferring; }
    // "Abbrechen" of a running transfer: the rows received so far stay,
    // the rest of the stream is dropped until the line is silent.
    void cancelTransfer();
    // The received records kept until they are booked.
    ScanRecoveryFile &recovery() const { return *m_recovery; }

    // The one message of a port that cannot be opened: the port as the user
    // knows it and the cause; the group that owns the device is named where
    // the system grants serial ports by group membership.
    static QString openFailureText(const QString &port, SerialOpenFailure failure, const QString &deviceGroup,
                                   const QString &systemText);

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

    void offerRecoveredRows();
    void beginTransfer();
    void drainInput();
    void takeByte(quint8 byte);
    void takeRecord(const QString &rawRecord);
    void lineSilent();
    void endTransfer(bool cancelled);
    void showTransferProgress();
    void removeSelectedRow();
    void addCompletedRow(ScanRow row);
    void showProgressNumber(const QString &number);
    void setTransferSteps(bool receiving);
    void showRowCount();
    void selectFirstRow();
    void setStatus(const QString &text, bool highlighted);
    void applyDeviceName();
    void updatePortCaption();
    // The port as the user knows it: "COM3", or the chosen device.
    QString portDisplayName() const;
    void reportOpenFailure();
    void reportUnavailableHandshake();

    AppContext &m_ctx;
    ScannerSettings m_settings;
    std::unique_ptr<Query> m_query;
    TSerial *m_serial;
    ScanTableModel *m_model;
    std::unique_ptr<ScanRecoveryFile> m_recovery;
    bool m_recoveryFailed = false;

    // The running transfer.
    ScannerRecordSplitter m_splitter;
    bool m_transferring = false;
    bool m_discarding = false; // after "Abbrechen", until the line is silent
    bool m_transferFailed = false;
    int m_transferRecords = 0;
    qint64 m_transferBytes = 0;
    QTimer *m_silence = nullptr;
    QTimer *m_drain = nullptr;

    QTabWidget *m_pages = nullptr;
    QWidget *m_instructionPage = nullptr;
    QWidget *m_dataPage = nullptr;
    QPushButton *m_portArrow = nullptr;
    QSpinBox *m_delay = nullptr;
    QProgressBar *m_waiting = nullptr;
    QLabel *m_stepNumbers[8] = {};
    QLabel *m_stepTexts[8] = {};
    QLineEdit *m_liveDisplay = nullptr;
    QWidget *m_transferBar = nullptr;
    QLabel *m_transferText = nullptr;
    QPushButton *m_ok = nullptr;
    QTableView *m_grid = nullptr;
    QListWidget *m_errors = nullptr;
    QLabel *m_rowCount = nullptr;
    QComboBox *m_sort = nullptr;
};

} // namespace vk
