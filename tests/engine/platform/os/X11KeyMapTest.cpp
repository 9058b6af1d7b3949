#include "engine/platform/os/x11/X11KeyMap.h"

#include <gtest/gtest.h>

namespace corvado {
namespace {

// A key whose lookup gave a keysym but no text still types: the Unicode
// keysyms, Latin-1 and Greek, sigmas included; others type nothing.
TEST(OsKeyMap, KeysymsWithoutTextTypeTheirCharacters)
{
    const struct {
        unsigned long keysym;
        u32 character;
    } cases[] = {
        {0x0100'4E2D, 0x4E2D}, {0x0101'F600, 0x1F600}, {'a', 'a'},      {0xE9, 0xE9},     {0x7C1, 0x391},
        {0x7D2, 0x3A3},        {0x7D3, 0},             {0x7D9, 0x3A9},  {0x7EB, 0x3BB},   {0x7F2, 0x3C3},
        {0x7F3, 0x3C2},        {0x7F9, 0x3C9},         {0xFF0D, 0},     {0xFFBE, 0},      {0x1F, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(c.character, characterOfKeysym(static_cast<KeySym>(c.keysym)));
    }
}

} // namespace
} // namespace corvado
