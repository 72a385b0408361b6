#pragma once

#include "session/appcontext.h"
#include "support/testdatabases.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <ostream>
#include <stdexcept>

// Readable values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vk::test {

// The widget of that name below root; the test ends when there is none.
template<typename W>
W *child(const QWidget *root, const QString &name)
{
    W *w = root->findChild<W *>(name);
    if (!w)
        throw std::runtime_error("no widget " + name.toStdString());
    return w;
}

// The article tables on a fresh database of each engine, with a small
// store: rental and sale articles, a workshop and an asset article, an
// inactive one and one whose INAKTIV is NULL, pieces in two branches and
// a group tree. The run-wide context has a connection of its own and a
// settings folder in the test's temporary folder.
class SearchFixture : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString &sql);
    void addArticle(const QString &artnr, const QString &typ, const QString &mainGroup, const QString &group,
                    const QString &subGroup, int kind, const QString &flags, double stock);

    std::unique_ptr<AppContext> ctx;
};

} // namespace vk::test
