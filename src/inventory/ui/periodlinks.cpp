/*
 * Provides two LinkLabels on the menu page, each of which opens a hidden input panel below it;
 * showPanel makes sure only one panel shows at a time. The extend panel is prefilled by
 * proposedPeriodEnd. Its OK checks the typed text with typedPeriodEnd and writes the new end with
 * ExtendInventoryPeriod. The rename panel's OK passes the current and the new name to
 * RenameInventory. When either succeeds, reloadPeriod reads the period back into the context and
 * the panel closes. applyAccessRestrictions hides links by their object names.
 */
#include "periodlinks.h"

#include "session/appcontext.h"
#include "session/login.h"
#include "widgets/keyboard.h"
#include "common/prompter.h"
#include "db/query.h"
#include "inventory/core/inventoryperiod.h"
#include "linklabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

PeriodLinks::PeriodLinks(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *links = new QHBoxLayout;
    // These object names are what applyAccessRestrictions looks up in the hidden list.
    m_extendLink = link(QStringLiteral("labDatumAendern"), QStringLiteral("Inventur verlängern"),
                        QStringLiteral("Hier klicken, um das Inventurdatum (bis) zu ändern"));
    m_renameLink = link(QStringLiteral("labInvNameUmbenennen"), QStringLiteral("Inventurname ändern"),
                        QStringLiteral("Hier klicken, um den Inventurname zu ändern"));
    connect(m_extendLink, &LinkLabel::clicked, this, &PeriodLinks::showExtendPanel);
    connect(m_renameLink, &LinkLabel::clicked, this, &PeriodLinks::showRenamePanel);
    links->addWidget(m_extendLink);
    links->addSpacing(16);
    links->addWidget(m_renameLink);
    links->addStretch(1);
    layout->addLayout(links);
    m_extendPanel = buildExtendPanel();
    m_renamePanel = buildRenamePanel();
    layout->addWidget(m_extendPanel);
    layout->addWidget(m_renamePanel);
}

LinkLabel *PeriodLinks::link(const QString &name, const QString &text, const QString &hint)
{
    auto *label = new LinkLabel(text, this);
    label->setObjectName(name);
    label->setToolTip(hint);
    return label;
}

// A framed panel, hidden at first, with its heading and one row of inputs.
QFrame *PeriodLinks::panel(const QString &name, const QString &heading, QHBoxLayout **row)
{
    // Parented to this widget; the caller adds the frame to the layout.
    auto *frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    auto *title = new QLabel(heading, frame);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    *row = new QHBoxLayout;
    layout->addLayout(*row);
    frame->hide();
    return frame;
}

void PeriodLinks::addPanelButtons(QFrame *frame, QHBoxLayout *row, const QString &namePrefix,
                                  void (PeriodLinks::*accept)())
{
    auto *ok = new QPushButton(QStringLiteral("OK"), frame);
    ok->setObjectName(namePrefix + QStringLiteral("Ok"));
    // accept is a member-function pointer, so one helper connects OK to either extendPeriod or
    // renameInventory. Abbruch only hides the frame and keeps the typed text.
    connect(ok, &QPushButton::clicked, this, accept);
    auto *cancel = new QPushButton(QStringLiteral("Abbruch"), frame);
    cancel->setObjectName(namePrefix + QStringLiteral("Abbruch"));
    connect(cancel, &QPushButton::clicked, frame, &QWidget::hide);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch(1);
}

QFrame *PeriodLinks::buildExtendPanel()
{
    QHBoxLayout *row = nullptr;
    QFrame *frame = panel(QStringLiteral("panDatumAendern"), QStringLiteral("Inventur verlängern:"), &row);
    m_newEnd = new QLineEdit(frame);
    m_newEnd->setObjectName(QStringLiteral("editDatumAendern"));
    m_newEnd->setMaxLength(10);
    // The tooltip shows a fixed sample date in the regional format, plus its first five characters
    // as the short form without the year.
    m_newEnd->setToolTip(QStringLiteral("Neues Ende der Inventur, z.B. ") + m_ctx.regional().formatDate(QDate(2024, 1, 31))
                         + QStringLiteral(" oder ohne Jahr ") + m_ctx.regional().formatDate(QDate(2024, 1, 31)).left(5));
    row->addWidget(new QLabel(QStringLiteral("bis zum"), frame));
    row->addWidget(m_newEnd);
    addPanelButtons(frame, row, QStringLiteral("btnDatumAendern"), &PeriodLinks::extendPeriod);
    return frame;
}

QFrame *PeriodLinks::buildRenamePanel()
{
    QHBoxLayout *row = nullptr;
    QFrame *frame = panel(QStringLiteral("panInvNameUmbenennen"), QStringLiteral("Neuer Inventurname:"), &row);
    m_newName = new QLineEdit(frame);
    m_newName->setObjectName(QStringLiteral("editInvNameUmbenennen"));
    m_newName->setMaxLength(kInventoryNameLength);
    row->addWidget(m_newName, 1);
    addPanelButtons(frame, row, QStringLiteral("btnInvNameUmbenennen"), &PeriodLinks::renameInventory);
    return frame;
}

// Both panels stand at the same place, so only one shows at a time.
void PeriodLinks::showPanel(QFrame *shown, QWidget *focus)
{
    (shown == m_extendPanel ? m_renamePanel : m_extendPanel)->hide();
    shown->show();
    // Focus goes to the panel's input, so typing can start right away.
    TryFocus(focus, true);
}

void PeriodLinks::showExtendPanel()
{
    // Prefilled with proposedPeriodEnd for the current period and today, in the regional date
    // format.
    m_newEnd->setText(m_ctx.regional().formatDate(proposedPeriodEnd(m_ctx.period(), QDate::currentDate())));
    showPanel(m_extendPanel, m_newEnd);
}

void PeriodLinks::showRenamePanel()
{
    // Prefilled with the current name, so the user edits it rather than typing it from scratch.
    m_newName->setText(m_ctx.period().name);
    showPanel(m_renamePanel, m_newName);
}

// The context takes the period as the database now holds it.
void PeriodLinks::reloadPeriod()
{
    // Reads the period back the same way NewInventoryPage does after opening, so the context
    // matches what the database stores.
    Query query(m_ctx.db(), QStringLiteral("qry1"));
    m_ctx.setPeriod(ReadInventoryPeriod(query, m_ctx.settings.reportsFolder));
}

void PeriodLinks::extendPeriod()
{
    QString refusal;
    // On unusable input typedPeriodEnd returns no date and writes the reason into refusal. The
    // warning shows that reason, and the panel stays open with focus back on the field.
    const std::optional<QDate> end =
        typedPeriodEnd(m_newEnd->text(), m_ctx.period(), QDate::currentDate(), m_ctx.regional(), &refusal);
    if (!end) {
        m_ctx.prompter().warning(refusal);
        TryFocus(m_newEnd, true);
        return;
    }
    Query query(m_ctx.db(), QStringLiteral("qry1"));
    ExtendInventoryPeriod(query, *end);
    // Reloads after the write, so the context takes the stored end rather than the typed value.
    reloadPeriod();
    m_extendPanel->hide();
}

void PeriodLinks::renameInventory()
{
    Query query(m_ctx.db(), QStringLiteral("qry1"));
    // Any result other than Renamed leaves the panel open and the context period unchanged.
    if (RenameInventory(query, m_ctx.prompter(), m_ctx.period().name, m_newName->text()) != RenameResult::Renamed)
        return;
    reloadPeriod();
    m_renamePanel->hide();
}

void PeriodLinks::applyAccessRestrictions(const MenuRestrictions &restrictions)
{
    for (LinkLabel *link : {m_extendLink, m_renameLink})
        link->setVisible(!restrictions.hidden.contains(link->objectName()));
    // isHidden reports the explicit hide just made, even while this widget itself is not shown.
    // The panel of a hidden link is closed as well, so its input cannot stay reachable.
    if (m_extendLink->isHidden())
        m_extendPanel->hide();
    if (m_renameLink->isHidden())
        m_renamePanel->hide();
}

} // namespace vk
