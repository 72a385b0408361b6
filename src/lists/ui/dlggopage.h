#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace vk {

// "Zur Seite gehen": the number of the page to show.
class TDlgGoPage : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgGoPage(QWidget *parent = nullptr);

    void setMaximum(int pages);
    void setValue(int page);
    int value() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSpinBox *m_pageNum;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace vk
