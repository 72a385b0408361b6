/*
 * Builds the frame every page shares: a title bar holding the title, a stretch and a "Zurück"
 * button that emits backRequested(), then a content area whose layout is m_body. An action bar at
 * the bottom is added only when a page first asks for it.
 */
#include "pagewidget.h"

#include "style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

PageWidget::PageWidget(AppContext &ctx, const QString &pageName, const QString &title,
                       const QString &backButtonName, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(pageName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QFrame(this);
    // mid(2) drops the first two characters of the page name, so "tsUebernameProtkoll" gives
    // "panNavBarUebernameProtkoll".
    bar->setObjectName(QStringLiteral("panNavBar") + pageName.mid(2));
    m_titleBarLayout = new QHBoxLayout(bar);
    m_titleBarLayout->setContentsMargins(12, 6, 8, 6);
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("labTitle") + pageName.mid(2));
    m_title->setProperty("role", QStringLiteral("pagetitle"));
    m_titleBarLayout->addWidget(m_title);
    m_titleBarLayout->addStretch(1);
    m_backButton = new QPushButton(QStringLiteral("Zurück"), bar);
    m_backButton->setObjectName(backButtonName);
    m_backButton->setToolTip(QStringLiteral("Zurück zum Menü"));
    // TabFocus lets the button be reached by Tab but keeps a mouse click from taking the focus.
    m_backButton->setFocusPolicy(Qt::TabFocus);
    connect(m_backButton, &QPushButton::clicked, this, &PageWidget::backRequested);
    m_titleBarLayout->addWidget(m_backButton);
    outer->addWidget(bar);

    auto *content = new QWidget(this);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(content, 1);
}

QString PageWidget::title() const
{
    return m_title->text();
}

// The bar is created on the first call and then reused. Because it is appended to the outer layout
// after the content area, it sits at the page's bottom.
QHBoxLayout *PageWidget::actionBar()
{
    if (!m_actionBar) {
        auto *bar = new QFrame(this);
        bar->setObjectName(QStringLiteral("panAppBar") + objectName().mid(2));
        m_actionBar = new QHBoxLayout(bar);
        m_actionBar->setContentsMargins(12, 6, 12, 6);
        static_cast<QVBoxLayout *>(layout())->addWidget(bar);
        restyleBars(bar);
    }
    return m_actionBar;
}

} // namespace vk
