#include "mobilescannerbooking.h"

#include "session/appcontext.h"
#include "common/prompter.h"
#include "db/query.h"
#include "dlgmobdat3.h"
#include "scanner/core/scanbooking.h"
#include "dialoghelpers.h"

namespace vk {

int RunMobileScanner(AppContext &ctx, const CapturePageValues &capture, QWidget *parent,
                     const std::function<void()> &rowBooked, const std::function<void(TDlgMobDat3 &)> &prepareDialog)
{
    if (ctx.multiStore && ctx.selectedBranch().isEmpty()) {
        ctx.prompter().warning(
            QStringLiteral("Bitte zuerst eine Filiale wählen! Ohne Filiale kann nicht gespeichert werden!"));
        return -1;
    }
    TDlgMobDat3 dialog(ctx, parent);
    if (prepareDialog)
        prepareDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return -1;

    WaitCursor wait;
    const ScanBookingTarget target{ctx.period().name, ctx.user.shortName,    ctx.selectedBranch(),
                                   capture.storageLocation, capture.manufacturer, capture.remark,
                                   capture.inventoryMark};
    Query query(ctx.db(), QStringLiteral("qry1"));
    int booked = 0;
    // After a database error the rows booked so far stay; no count is reported.
    if (!guarded([&] { booked = BookScannedRows(query, dialog.scannedRows(), target, rowBooked); }))
        return -1;
    wait.restore();
    ctx.prompter().information(QStringLiteral("Es wurden ") + QString::number(booked)
                               + QStringLiteral(" Datensätze verbucht."));
    return booked;
}

} // namespace vk
