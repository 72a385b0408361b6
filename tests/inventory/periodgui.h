#pragma once

#include "session/appcontext.h"
#include "periodfixture.h"

#include <QWidget>
#include <memory>
#include <stdexcept>

namespace vk::test {

// The period fixture with a run-wide context of its own connection, as the
// main window holds it.
class PeriodGuiTest : public PeriodFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The context takes the period the database holds.
    void reloadPeriod();

    template<typename W>
    static W *child(const QWidget *root, const QString &name)
    {
        W *w = root->findChild<W *>(name);
        if (!w)
            throw std::runtime_error("no widget " + name.toStdString());
        return w;
    }

    std::unique_ptr<AppContext> ctx;
};

} // namespace vk::test
