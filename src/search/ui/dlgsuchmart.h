#pragma once

#include "search/core/articlesearch.h"

#include <QDialog>
#include <optional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTreeWidget;

namespace vk {

class AppContext;
class GroupTreePanel;
class Query;
class RecordTableModel;
class SearchGridLayouts;

// "Artikel auswählen": finds an article by search text, initial letter,
// filters and the group tree, and hands back the inventory number of the
// piece chosen in the lower list. Shown modally; keeps its settings per
// user between calls.
class TDlgSuchMArt : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgSuchMArt(AppContext &ctx, QWidget *parent = nullptr);
    ~TDlgSuchMArt() override;

    // INVENTARNR of the piece that was current when the dialog closed with
    // OK; empty after Cancel or when the article has no pieces.
    QString selectedInventoryNumber() const { return m_selectedInventoryNumber; }
    // ARTNR of the article that was current then.
    QString selectedArticleNumber() const { return m_selectedArticleNumber; }
    // LFDNR of that piece; nullopt without one.
    std::optional<int> selectedRunningNumber() const { return m_selectedRunningNumber; }

    // At most this many articles are listed; the user narrows the search.
    static constexpr int kArticleRowLimit = 1000;

    void RefreshArticles();
    void RefreshPieces();
    void BuildGroupTree();
    void ExpandGroupTree(const QString &mainGroup, const QString &group, const QString &subGroup);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildButtonBar();
    QWidget *buildLetterBar();
    QWidget *buildSearchBar();
    QWidget *buildLeftColumn();
    QWidget *buildIntelliPanel();
    QWidget *buildPieceArea();
    QTableView *buildGrid(const QString &name, RecordTableModel *model);
    void connectControls();

    void restoreSettings();
    void saveSettings() const;
    void saveLayouts();

    ArticleQueryOptions queryOptions() const;
    QList<IntelliSearchColumn> intelliColumns() const;
    int currentArticleRow() const;
    void currentArticleChanged();
    void moveCurrentArticle(int rows);
    void showArticleCount();

    void chooseLetter(const QString &letter);
    void chooseArticleKind(int index);
    void sortArticlesBy(int section);
    void sortPiecesBy(int section);
    void openTreeFromArticle();
    void showIntelliPanel(bool ticked, bool visible);
    void fillSearchIfEmpty();

    AppContext &m_ctx;
    std::unique_ptr<Query> m_articleQuery;
    std::unique_ptr<Query> m_pieceQuery;
    RecordTableModel *m_articles;
    RecordTableModel *m_pieces;
    QString m_pieceOrderBy;
    QString m_selectedInventoryNumber;
    QString m_selectedArticleNumber;
    std::optional<int> m_selectedRunningNumber;
    bool m_shownOnce = false;
    SearchGridLayouts *m_layouts;

    QPushButton *m_ok;
    QPushButton *m_cancel;
    QLabel *m_letter;
    QLineEdit *m_search;
    QSpinBox *m_minimumLength;
    QCheckBox *m_intelliSearch;
    QPushButton *m_intelliFields;
    QLabel *m_orderBy;
    QComboBox *m_articleKind;
    QRadioButton *m_stockKind[4];
    QComboBox *m_status;
    QCheckBox *m_onlyWithStock;
    QButtonGroup *m_articleKindRadios;
    GroupTreePanel *m_groups;
    QTableView *m_articleGrid;
    QLabel *m_count;
    QLineEdit *m_pieceArticle;
    QLineEdit *m_pieceOrderNumber;
    QComboBox *m_branch;
    QPushButton *m_refresh;
    QTableView *m_pieceGrid;
    QFrame *m_intelliPanel;
    QTreeWidget *m_intelliTree;
};

} // namespace vk
