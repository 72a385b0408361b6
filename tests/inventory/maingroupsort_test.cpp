/*
 * Checks that mainGroupSortColumns passes a plain column list through unchanged and falls back to
 * SORTKENNZ for a null string or for text holding a statement.
 */
#include "inventory/core/maingroupsort.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

TEST(MainGroupSort, MainGroupSortColumnsAcceptOnlyColumnLists)
{
    EXPECT_EQ(mainGroupSortColumns(QStringLiteral("SORTKENNZ, GRUPPENBEZ DESC")),
              QStringLiteral("SORTKENNZ, GRUPPENBEZ DESC"));
    EXPECT_EQ(mainGroupSortColumns(QString()), QStringLiteral("SORTKENNZ"));
    EXPECT_EQ(mainGroupSortColumns(QStringLiteral("1; DROP TABLE MART")), QStringLiteral("SORTKENNZ"));
}

} // namespace
