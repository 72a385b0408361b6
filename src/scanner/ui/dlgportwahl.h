#pragma once

#include "scanner/core/scannersettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vk {

class AppContext;
class RadioGroup;

// "COM-Port wählen:": the port, line speed and handshake of the scanner's
// communication unit. Besides COM1 to COM8 of the host's settings it lists
// the serial ports the system reports (a USB adapter, COM12), of which one
// can be chosen by its name instead. A new port or device (after a
// confirmation) is stored with rate and handshake in section "Scanner" of
// the workstation's settings file; a changed rate or handshake alone is not
// kept. Always ends with OK, except for "Abbrechen" and Esc.
class TDlgPortWahl : public QDialog
{
    Q_OBJECT

public:
    // Works on the values of the settings file.
    explicit TDlgPortWahl(AppContext &ctx, QWidget *parent = nullptr);
    // Works on the values the scanner dialog holds for the run.
    TDlgPortWahl(AppContext &ctx, ScannerSettings &values, QWidget *parent = nullptr);

    const ScannerSettings &values() const { return *m_values; }

Q_SIGNALS:
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void FormShow();
    void BtnOkClick();
    void BtnAbbruchClick();
    void BtnHilfeClick();
    bool storePortChoice();
    void fillDevices();
    QString chosenDevice() const;
    // "3" for a COM port (its number), else the device's name.
    static QString portText(int portIndex, const QString &device);

    AppContext &m_ctx;
    ScannerSettings m_fileValues;
    ScannerSettings *m_values;
    RadioGroup *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    RadioGroup *m_flowMode = nullptr;
    QComboBox *m_device = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace vk
