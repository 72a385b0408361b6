#include "lists/core/textpool.h"

#include <QString>

#include <gtest/gtest.h>

namespace vk::test {

// Texts are kept once and stay intact where they are while more follow:
// across the end of a block, longer than a block, empty.
TEST(TextPool, KeepsEachTextOnceAndIntactAcrossBlocks)
{
    TextPool pool;
    QList<QString> texts;
    QList<QStringView> kept;
    // About 70,000 letters in all: past the end of the first block.
    for (int i = 0; i < 7000; ++i) {
        texts << QStringLiteral("INV-%1-Ä").arg(i, 5, 10, QLatin1Char('0'));
        kept << pool.intern(texts.last());
    }
    const QString longText(100000, QLatin1Char('x'));
    const QStringView keptLong = pool.intern(longText);
    const QStringView keptEmpty = pool.intern(QString());
    // Later texts go on in a new block after the long one.
    const QStringView after = pool.intern(QStringLiteral("danach"));

    EXPECT_EQ(pool.size(), 7000 + 3);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(kept.at(i), texts.at(i)) << i;
        // The same text again is the view kept first, not a new copy.
        EXPECT_EQ(pool.intern(QString(texts.at(i))).data(), kept.at(i).data()) << i;
    }
    EXPECT_EQ(keptLong, longText);
    EXPECT_TRUE(keptEmpty.isEmpty());
    EXPECT_EQ(after, QStringLiteral("danach"));
    EXPECT_EQ(pool.size(), 7000 + 3);

    EXPECT_TRUE(pool.contains(QStringLiteral("INV-06999-Ä")));
    EXPECT_TRUE(pool.contains(QStringLiteral(""))) << "empty and null are the same key";
    EXPECT_FALSE(pool.contains(QStringLiteral("INV-07000-Ä")));
    EXPECT_FALSE(pool.contains(QStringLiteral("inv-00001-ä"))) << "compared exactly";

    // Moved, the pool keeps its texts where they were.
    const TextPool moved = std::move(pool);
    EXPECT_EQ(kept.first(), texts.first());
    EXPECT_TRUE(moved.contains(texts.first()));
}

} // namespace vk::test
