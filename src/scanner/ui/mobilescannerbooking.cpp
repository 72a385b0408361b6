#include "mobilescannerbooking.h"

#include "session/appcontext.h"
#include "common/prompter.h"
#include "db/query.h"
#include "dlgmobdat3.h"
#include "scanner/core/scanbooking.h"
#include "dialoghelpers.h"

#include <QProgressDialog>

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
    ScanBookingTarget target{ctx.period().name, ctx.user.shortName,    ctx.selectedBranch(),
                             capture.storageLocation, capture.manufacturer, capture.remark,
                             capture.inventoryMark, ctx.multiStore};
    Query query(ctx.db(), QStringLiteral("qry1"));
    ScanRecoveryFile &recovery = dialog.recovery();

    // Booked one row at a time, so the user sees the progress and can stop
    // between rows; a received row is marked in the recovery file the
    // moment it is booked, and is never offered again.
    QProgressDialog progress(QStringLiteral("Die Datensätze werden verbucht..."), QStringLiteral("Abbrechen"), 0,
                             int(rows.size()), parent);
    progress.setObjectName(QStringLiteral("dlgVerbuchen"));
    progress.setWindowTitle(QStringLiteral("Mobile Daten verbuchen"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    int booked = 0;
    // After a database error the rows booked so far stay; no count is reported.
    const bool completed = guarded([&] {
        for (const ScanRow &row : rows) {
            if (progress.wasCanceled())
                break;
            // An unreadable row is skipped: reported below, and not offered again.
            const int bookedNow = BookScannedRows(query, {row}, target, rowBooked);
            if (bookedNow > 0) {
                // The capture page clears its manufacturer and remark after the first booking.
                target.manufacturer.clear();
                target.remark.clear();
            } else {
                ++unreadable;
            }
            if (row.recoveryEntry >= 0) {
                if (bookedNow > 0)
                    recovery.markBooked(row.recoveryEntry);
                else
                    recovery.markRemoved(row.recoveryEntry);
            }
            booked += bookedNow;
            progress.setValue(progress.value() + 1);
        }
    });
    progress.close();
    if (!completed)
        return -1;
    const int left = recovery.pendingCount();
    recovery.removeIfDone();
    QString text = QStringLiteral("Es wurden ") + QString::number(booked) + QStringLiteral(" Datensätze verbucht.");
    if (unreadable > 0)
        text += QStringLiteral("\r\n") + QString::number(unreadable)
                + QStringLiteral(" Datensätze mit nicht lesbarer Nummer wurden nicht verbucht.");
    if (left > 0)
        text += QStringLiteral("\r\n") + QString::number(left)
                + QStringLiteral(" Datensätze sind noch nicht verbucht; sie bleiben in der Wiederherstellungsdatei "
                                 "und werden beim nächsten Öffnen des Scanner-Dialogs angeboten.");
    ctx.prompter().information(text);
    return booked;
}

} // namespace vk
