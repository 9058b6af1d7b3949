/*
 * Checks how the list of start-up logos is read from XML: which elements and attributes count, how
 * odd values are converted and what a failed load leaves behind. Each test passes text through
 * loadText(), which adds to the list it is given, so tests that load twice can see what the first
 * load left.
 */
#include "game/app/GLogosList.h"

#include "engine/core/IXMLReader.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

using namespace corvado;

bool loadText(GLogosList& list, const std::string& text)
{
    // Holds the reader for the whole load, as load() gets a plain pointer.
    CSharedRef<IXMLReader> reader = fixtures::readerFor(text);
    return list.load(reader.get());
}

TEST(GLogosList, ReadsLogoAttributes)
{
    const struct {
        const char* attributes;
        s32 timeMs;
        bool skippable;
    } cases[] = {
        {"Image=\"a.png\" Time=\"1500.9\" Skippable=\"true\"", 1500, true},
        {"Image=\"a.png\"", 0, false},
        {"Image=\"a.png\" Time=\"700\" Skippable=\"True\"", 700, false},
        {"Image=\"a.png\" Time=\"-40\" Skippable=\"yes\"", -40, false},
        {"Image=\"a.png\" Time=\"1e30\"", 2147483647, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        GLogosList list;
        ASSERT_TRUE(loadText(list, std::string("<Logos><Logo ") + c.attributes + "/></Logos>"));
        ASSERT_EQ(1u, list.logos.size());
        EXPECT_EQ(core::stringc("a.png"), list.logos[0].image);
        EXPECT_EQ(c.timeMs, list.logos[0].timeMs);
        EXPECT_EQ(c.skippable, list.logos[0].skippable);
    }
}

TEST(GLogosList, KeepsLinkedLogosAndIgnoresOtherElementsInAnyOrder)
{
    GLogosList list;
    // The linked logo comes first and a foreign element sits in between, yet both kinds are sorted
    // into their own lists in document order.
    ASSERT_TRUE(loadText(list, "<Logos><VyLogo Image=\"v.png\" Pos=\"12,-30\" URL=\"https://example.org\"/>"
                               "<Other><Logo Image=\"inner.png\"/></Other>"
                               "<Logo Image=\"one.png\" Time=\"10\"></Logo>"
                               "<Logo Image=\"two.png\" Time=\"20\"/></Logos>"));
    ASSERT_EQ(2u, list.logos.size()) << "a Logo inside another element is not read";
    EXPECT_EQ(core::stringc("one.png"), list.logos[0].image);
    EXPECT_EQ(core::stringc("two.png"), list.logos[1].image);
    ASSERT_EQ(1u, list.linkedLogos.size());
    EXPECT_EQ(core::stringc("v.png"), list.linkedLogos[0].image);
    EXPECT_EQ(core::vector2df(12.f, -30.f), list.linkedLogos[0].position);
    EXPECT_EQ(core::stringc("https://example.org"), list.linkedLogos[0].url);
}

TEST(GLogosList, LoadAppends)
{
    GLogosList list;
    ASSERT_TRUE(loadText(list, "<Logos><Logo Image=\"one.png\"/></Logos>"));
    ASSERT_TRUE(loadText(list, "<Logos><Logo Image=\"two.png\"/><VyLogo Image=\"v.png\"/></Logos>"));
    ASSERT_EQ(2u, list.logos.size());
    EXPECT_EQ(core::stringc("one.png"), list.logos[0].image);
    EXPECT_EQ(core::stringc("two.png"), list.logos[1].image);
    EXPECT_EQ(1u, list.linkedLogos.size());
}

TEST(GLogosList, EmptyRootReadsAsNoLogosAndBrokenDocumentsChangeNothing)
{
    GLogosList list;
    ASSERT_TRUE(loadText(list, "<Logos/>"));
    EXPECT_TRUE(list.logos.empty());
    // Puts one logo in the list first, so that a failed load has something it could damage.
    ASSERT_TRUE(loadText(list, "<Logos><Logo Image=\"kept.png\"/></Logos>"));
    // The first text holds a complete Logo and lacks just the closing root, so the logos read so
    // far must not reach the list when the document fails later on. The second has the wrong root.
    for (const char* broken : {"<Logos><Logo Image=\"cut.png\"/>", "<Other><Logo Image=\"x.png\"/></Other>", ""}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(loadText(list, broken));
        ASSERT_EQ(1u, list.logos.size());
        EXPECT_EQ(core::stringc("kept.png"), list.logos[0].image);
    }
    EXPECT_FALSE(list.load(nullptr));
}

} // namespace
} // namespace quorvane
