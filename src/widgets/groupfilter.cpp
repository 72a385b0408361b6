/*
 * Drives a main-group combo and a group combo as one filter. The main groups come from the list
 * held in the context. The group list is queried from AGRUPPEN whenever the focus enters the group
 * combo, through the event filter installed in the constructor.
 */
#include "groupfilter.h"

#include "session/appcontext.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QComboBox>
#include <QFocusEvent>

namespace vk {

GroupFilter::GroupFilter(AppContext &ctx, QComboBox *mainGroup, QComboBox *group, Matching matching, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_mainGroup(mainGroup)
    , m_group(group)
    , m_matching(matching)
{
    m_mainGroup->setToolTip(QStringLiteral("Artikel-Obergruppe wählen. Leer: Alle!"));
    m_group->setToolTip(QStringLiteral("Artikel-Gruppe wählen. Leer: Alle!"));
    // The empty first item stands for all groups.
    m_group->addItem(QString());
    m_group->installEventFilter(this);
    if (m_matching == Matching::UpperCase) {
        // Only UpperCase clears the group on a new main group. With Exact the group keeps its text
        // until the next refill.
        connect(m_mainGroup, &QComboBox::currentTextChanged, this, [this] {
            m_group->clear();
            m_group->addItem(QString());
        });
    }
}

void GroupFilter::fillMainGroups()
{
    m_mainGroup->clear();
    m_mainGroup->addItem(QString());
    m_mainGroup->addItems(m_ctx.mainGroups);
}

void GroupFilter::refillGroups()
{
    // The current group is remembered before clearing so it can be chosen again after the refill.
    const QString current = m_group->currentText();
    const QString main = mainGroup();
    m_group->clear();
    m_group->addItem(QString());
    if (!main.isEmpty()) {
        Query q(m_ctx.db(), QStringLiteral("qryGruppen"));
        const SqlFormat &f = m_ctx.db().format();
        // The chosen text is a value like any other: through the literal formatter.
        if (m_matching == Matching::UpperCase)
            OpenSql(q, {QStringLiteral("SELECT * FROM ~AGRUPPEN"),
                        QStringLiteral("WHERE UPPER(OBERGRUPPE)=") + f.QuoteSqlString(main.toUpper()),
                        QStringLiteral("ORDER BY Gruppe")});
        else
            OpenSql(q, {QStringLiteral("SELECT GRUPPE FROM ~AGRUPPEN where OBERGRUPPE=") + f.QuoteSqlString(main)
                        + QStringLiteral(" ORDER BY GRUPPE")});
        for (; !q.eof(); q.next())
            m_group->addItem(q.field(QStringLiteral("GRUPPE")).asString());
    }
    // findText gives -1 when the old group is absent from the new list, and qMax turns that into
    // 0, the empty "all" item.
    m_group->setCurrentIndex(qMax(0, m_group->findText(current)));
}

QString GroupFilter::mainGroup() const
{
    // Trimming makes a selection of only spaces count as empty, which means all.
    return m_mainGroup->currentText().trimmed();
}

QString GroupFilter::group() const
{
    return m_group->currentText().trimmed();
}

bool GroupFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only when the focus comes from another control: not when the combo's
    // own list closes or the window is activated again.
    if (watched == m_group && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            refillGroups();
    }
    // Events are always passed on, so the group combo still gets its own focus handling.
    return QObject::eventFilter(watched, event);
}

} // namespace vk
