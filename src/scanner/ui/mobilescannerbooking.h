#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vk {

class AppContext;
class TDlgMobDat3;

// The capture page's values every scanned booking takes.
struct CapturePageValues
{
    QString storageLocation; // cboErfLagerort
    QString manufacturer;    // editErfHersteller
    QString remark;          // editErfBem
    int inventoryMark = 0;   // cboErfInventurKennzeichen: 1 "Ausbuchen prüfen"
};

// "Mobiler Scanner..." of the capture page (btnErfMobilClick): refuses in
// multi-store mode without a branch, shows the scanner dialog and, when it
// ends with OK, books its rows and reports how many. rowBooked runs after
// every booked row (the page clears its fields and focuses the number);
// prepareDialog runs before the dialog is shown (to connect its status bar
// and help signals). Returns the number of booked rows, or -1 when nothing
// was booked (no branch, dialog cancelled, database error).
int RunMobileScanner(AppContext &ctx, const CapturePageValues &capture, QWidget *parent,
                     const std::function<void()> &rowBooked = {},
                     const std::function<void(TDlgMobDat3 &)> &prepareDialog = {});

} // namespace vk
