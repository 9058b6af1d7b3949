/*
 * Packs four-character type codes into numbers, turns them back into text, and checks what a new
 * content object answers. A minimal subclass supplies the type code, and the rest comes from the
 * base class.
 */
#include "engine/core/IContent.h"

#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

class Item : public IContent {
public:
    explicit Item(const CContentKey& key) : IContent(key) {}
    u32 getContentType() const override { return makeContentType("isnd"); }
};

} // namespace

TEST(IContent, TypeCodesPutTheFirstCharacterInTheLowestByte)
{
    // The letters are 0x73, 0x6e, 0x6f and 0x64, so 's' lands in the low byte. The static_assert
    // also requires makeContentType to stay usable at compile time.
    static_assert(makeContentType("snod") == 0x646f6e73u, "s n o d, lowest byte first");
    EXPECT_EQ(0x646e7369u, CSharedRef<Item>(new Item(CContentKey()))->getContentType());
}

// The log names a type by its letters; a code that is not four printable
// characters by its number.
TEST(IContent, TypeTextIsTheFourLettersOrTheNumber)
{
    const struct {
        u32 type;
        const char* text;
    } cases[] = {
        {makeContentType("imag"), "imag"}, {makeContentType("snod"), "snod"}, {makeContentType("a b~"), "a b~"},
        {0x01020304u, "#16909060"},         {0u, "#0"},                         {0xFF6D6769u, "#4285359977"},
    };
    // 0xFF6D6769 has letters in its three low bytes, but the unprintable 0xFF on top sends the
    // whole code to the unsigned decimal form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::stringc(c.text), contentTypeText(c.type));
    }
}

TEST(IContent, KeepsItsKeyAndStartsWithoutFlags)
{
    CSharedRef<Item> item(new Item(CContentKey(nullptr, "sounds/click.wav")));
    EXPECT_EQ(0u, item->getContentFlags());
    EXPECT_EQ(0u, item->getEventMask());
    EXPECT_EQ(core::stringc("sounds/click.wav"), item->getContentKey().getName());
    // The base cannot be copied.
    EXPECT_EQ(nullptr, item->clone());
}
