/*
 * Gives each GUI test a context on its own freshly named connection, as the main window holds one,
 * and lets a test reload the stored period into that context.
 */
#include "periodgui.h"

#include "db/query.h"

#include <QUuid>

namespace vk::test {

void PeriodGuiTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
    ctx->user.shortName = QStringLiteral("TEST");
    ctx->settings.reportsFolder = QStringLiteral("/vk/reports");
}

void PeriodGuiTest::TearDown()
{
    // The context is reset first, so its connection is closed before the fixture's own teardown
    // runs.
    ctx.reset();
    PeriodFixture::TearDown();
}

void PeriodGuiTest::reloadPeriod()
{
    Query q(ctx->db(), QStringLiteral("qry1"));
    ctx->setPeriod(ReadInventoryPeriod(q, ctx->settings.reportsFolder));
}

} // namespace vk::test
