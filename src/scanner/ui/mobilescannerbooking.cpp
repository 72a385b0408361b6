#include "mobilescannerbooking.h"

#include "app/core/appcontext.h"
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

    // Data that is mostly unreadable is no transfer of bookings: nothing of it is booked.
    const QList<ScanRow> rows = dialog.scannedRows();
    if (const QString reason = unreadableRowsReason(rows); !reason.isEmpty()) {
        ctx.prompter().warning(QStringLiteral("Die Daten sind keine lesbaren Buchungen und werden nicht verbucht!\r\n")
                               + reason);
        return -1;
    }
    qsizetype unreadable = 0;
    for (const ScanRow &row : rows)
        if (!row.fault.isEmpty())
            ++unreadable;

    WaitCursor wait;
    const ScanBookingTarget target{ctx.period().name, ctx.user.shortName,    ctx.selectedBranch(),
                                   capture.storageLocation, capture.manufacturer, capture.remark,
                                   capture.inventoryMark};
    Query query(ctx.db(), QStringLiteral("qry1"));
    int booked = 0;
    // After a database error the rows booked so far stay; no count is reported.
    if (!guarded([&] { booked = BookScannedRows(query, rows, target, rowBooked); }))
        return -1;
    wait.restore();
    QString report = QStringLiteral("Es wurden ") + QString::number(booked) + QStringLiteral(" Datensätze verbucht.");
    if (unreadable > 0)
        report += QStringLiteral("\r\n") + QString::number(unreadable)
                  + QStringLiteral(" Datensätze mit nicht lesbarer Nummer wurden nicht verbucht.");
    ctx.prompter().information(report);
    return booked;
}

} // namespace vk
