#pragma once

#include "scanner/core/importdifferences.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace vk {

class AppContext;
class ImportDifferenceModel;
class Query;

// "Import von Inventur-Daten": bookings from the differences between the
// book stock frozen when the inventory began and the current branch stock.
// Step 1 shows the differences and books nothing; step 2 writes one current
// booking per difference.
class TDlgImport : public QDialog
{
    Q_OBJECT

public:
    // Esc ends the dialog with this result, Enter with Accepted.
    static constexpr int Abort = 3;

    explicit TDlgImport(AppContext &ctx, QWidget *parent = nullptr);
    ~TDlgImport() override;

    const QList<ImportDifference> &differences() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildDifferencePage();
    QWidget *buildExcelPage();
    QWidget *buildStep2Panel();
    void FormCreate();
    void ShowImportDifferences();
    void btnImpProtSchritt1Click();
    void btnImpProtStartenClick();
    void btnImpProtAbbrechenClick();
    void btnExcelDateiClick();
    void setHintBold(QLabel *hint, bool bold);

    AppContext &m_ctx;
    std::unique_ptr<Query> m_query;
    ImportDifferenceModel *m_model;
    QStandardItemModel *m_excelTable;

    QTabWidget *m_pages = nullptr;
    QWidget *m_differencePage = nullptr;
    QWidget *m_excelPage = nullptr;
    QLabel *m_inventoryName = nullptr;
    QLabel *m_step1Hint = nullptr;
    QLabel *m_step2Hint = nullptr;
    QPushButton *m_step1 = nullptr;
    QWidget *m_dataPanel = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_step2Panel = nullptr;
    QLabel *m_rowCount = nullptr;
    QLabel *m_faultCount = nullptr;
    QCheckBox *m_deleteProtocol = nullptr;
    QLineEdit *m_excelFile = nullptr;
};

} // namespace vk
