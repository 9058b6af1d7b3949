/*
 * Tests the tables that turn names into small integer ids and back, and the two id types built on
 * them. Interning a name again returns its first id, so comparing ids amounts to comparing names.
 */
#include "engine/core/CContentKey.h"
#include "engine/core/CNameTable.h"
#include "engine/core/CStringId.h"

#include <gtest/gtest.h>

using namespace corvado;

TEST(CNameTable, GivesIdsInOrderOfFirstUse)
{
    CNameTable table;
    // The empty name gets -1 and uses up no id, so the first real name still gets 1.
    EXPECT_EQ(-1, table.intern(""));
    EXPECT_EQ(1, table.intern("Button"));
    EXPECT_EQ(2, table.intern("Label"));
    EXPECT_EQ(1, table.intern("Button"));
    EXPECT_EQ(3, table.intern("button"));  // case-sensitive
    EXPECT_EQ(core::stringc("Label"), table.getString(2));
}

TEST(CNameTable, UnknownIdsReadAsEmpty)
{
    CNameTable table;
    table.intern("a");
    // Only id 1 exists, so 2 checks the position just past the end.
    for (s32 id : {-1, 0, 2, 99, -7}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(table.getString(id).empty());
    }
}

TEST(CNameTable, ReferencesStayValidAsTheTableGrows)
{
    CNameTable table;
    // The reference is kept across 1000 insertions, so growth must not move stored strings.
    const core::stringc& first = table.getString(table.intern("first"));
    for (int i = 0; i < 1000; ++i)
        table.intern(core::stringc("name") + core::stringc(i));
    EXPECT_EQ(core::stringc("first"), first);
}

TEST(CStringId, ComparesAsInterned)
{
    CStringId a("Alpha"), b("Alpha"), c("alpha");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(core::stringc("Alpha"), a.getString());
    EXPECT_TRUE(CStringId().isEmpty());
    EXPECT_TRUE(CStringId("").isEmpty());
}

TEST(CContentKey, HasItsOwnTable)
{
    CContentKey key(nullptr, "scenes\\menu.qscn");
    EXPECT_EQ(nullptr, key.manager);
    EXPECT_EQ(core::stringc("scenes\\menu.qscn"), key.getName());
    EXPECT_EQ(key.nameId, CContentNameTable::Instance().intern("scenes\\menu.qscn"));
    EXPECT_EQ(core::stringc("scenes\\menu.qscn"), CContentNameTable::Instance().getString(key.nameId));
}
