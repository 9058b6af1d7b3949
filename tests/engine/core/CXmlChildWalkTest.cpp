/*
 * Tests reading XML through a shared forward-only reader: finding the root element, walking its
 * direct children, skipping an element and taking its text. The tests build a reader over a
 * literal string, move it to the root, then pass the same reader to the walk or the text function,
 * so each step starts where the last one stopped. Elements after the root, such as Stolen or t,
 * show whether a step read too far or stopped too early. The walk's end is checked through three
 * separate outcomes: complete, truncated and too deep.
 */
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/PropertyDataText.h"
#include "tests/engine/core/PropertyXmlSupport.h"

#include <gtest/gtest.h>

namespace corvado {
namespace {

using fakes::xmlReaderFor;

// The names of the root's children the walk hands out, each left unread.
std::string childNames(IXMLReader* reader, CXmlChildWalk& walk)
{
    std::string names;
    // The body reads only the name, so each later call of next() must itself pass over the child's
    // content.
    while (walk.next())
        names += narrowText(reader->getNodeName()).c_str() + std::string(" ");
    return names;
}

// Opens all levels before closing any: nested("a", 2) gives "<a><a></a></a>".
std::string nested(const char* name, int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += std::string("<") + name + ">";
    for (int i = 0; i < levels; ++i)
        text += std::string("</") + name + ">";
    return text;
}

TEST(CXmlChildWalk, MoveToRootElementTakesOnlyTheFirstElement)
{
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!-- note --><Root/>", true},
        {"<Root><Other/></Root>", true},
        {"<Other><Root/></Other>", false},
        {"text only", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSharedRef<IXMLReader> reader = xmlReaderFor(c.text);
        EXPECT_EQ(c.found, moveToRootElement(reader.get(), L"Root"));
    }
    EXPECT_FALSE(moveToRootElement(nullptr, L"Root"));
}

TEST(CXmlChildWalk, WalksDirectChildrenAndPassesOverWhatIsNotRead)
{
    const struct {
        const char* text;
        const char* names;
        bool complete;
        bool truncated;
        // Null lets whatever closing tag comes at the children's level end the walk.
        const wchar_t* closingName = nullptr;
    } cases[] = {
        {"<Root/><Stolen/>", "", true, false},
        {"<Root>text<a/><b><c><d/></c></b><!-- x --><e></e></Root><Stolen/>", "a b e ", true, false},
        {"<Root><a><b/>", "a ", false, true},
        {"<Root><a/>", "a ", false, true},
        // A foreign closing tag ends the element all the same, unless the walk
        // waits for its own.
        {"<Root><a/></Other><b/>", "a ", true, false},
        {"<Root><a/></Other><b/></Root><Stolen/>", "a b ", true, false, L"Root"},
        {"<Root><a/></Other><b/>", "a b ", false, true, L"Root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSharedRef<IXMLReader> reader = xmlReaderFor(c.text);
        ASSERT_TRUE(moveToRootElement(reader.get(), L"Root"));
        CXmlChildWalk walk(reader.get(), 1, c.closingName);
        EXPECT_EQ(c.names, childNames(reader.get(), walk));
        EXPECT_EQ(c.complete, walk.isComplete());
        EXPECT_EQ(c.truncated, walk.isTruncated());
        EXPECT_FALSE(walk.isTooDeep());
        // Once ended, for whatever reason, the walk stays ended and does not run on into Stolen.
        EXPECT_FALSE(walk.next());
    }
}

TEST(CXmlChildWalk, NestingIsCappedAtMaxXmlNesting)
{
    // The root is level 1: its content may nest 255 levels more.
    const struct {
        int levels;
        bool tooDeep;
    } cases[] = {{255, false}, {256, true}, {100000, true}};
    // With the root as level 1, 255 levels end at 256 and pass, while 256 end at 257 and fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        CSharedRef<IXMLReader> reader = xmlReaderFor("<Root>" + nested("a", c.levels) + "</Root>");
        ASSERT_TRUE(moveToRootElement(reader.get(), L"Root"));
        CXmlChildWalk walk(reader.get(), 1);
        childNames(reader.get(), walk);
        EXPECT_EQ(c.tooDeep, walk.isTooDeep());
        EXPECT_EQ(!c.tooDeep, walk.isComplete());
        EXPECT_FALSE(walk.isTruncated());
    }

    // A walk one level below the cap gets no non-empty children.
    CSharedRef<IXMLReader> reader = xmlReaderFor("<Root><a/><b></b></Root>");
    ASSERT_TRUE(moveToRootElement(reader.get(), L"Root"));
    // At the cap the empty a needs no further level and is handed out, while b opens one and stops
    // the walk, although it holds nothing.
    CXmlChildWalk walk(reader.get(), maxXmlNesting);
    EXPECT_EQ("a ", childNames(reader.get(), walk));
    EXPECT_TRUE(walk.isTooDeep());

    CSharedRef<IXMLReader> skipped = xmlReaderFor(nested("a", 300));
    ASSERT_TRUE(moveToRootElement(skipped.get(), L"a"));
    // The cap also holds for a skip that no walk started: 300 levels make it fail.
    EXPECT_FALSE(skipXmlElement(skipped.get()));
}

TEST(CXmlChildWalk, ReadXmlTextTakesTheFirstTextAndPassesOverTheElement)
{
    const struct {
        const char* text;
        const char* found;
        bool whole;
    } cases[] = {
        {"<s>Hello &amp; bye</s><t/>", "Hello & bye", true},
        {"<s/><t/>", "", true},
        {"<s></s><t/>", "", true},
        {"<s><b>inner</b>after</s><t/>", "inner", true},
        {"<s><![CDATA[<raw>]]></s><t/>", "<raw>", true},
        {"<s>cut<b>", "cut", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSharedRef<IXMLReader> reader = xmlReaderFor(c.text);
        ASSERT_TRUE(moveToRootElement(reader.get(), L"s"));
        core::stringw text;
        EXPECT_EQ(c.whole, readXmlText(reader.get(), text));
        EXPECT_EQ(core::stringc(c.found), narrowText(text));
        if (c.whole) {
            // The next read must land on t, which proves that the reader stands at the end of s
            // even where text was left over, as "after" is in the fourth case.
            ASSERT_TRUE(reader->read());
            EXPECT_EQ(core::stringw(L"t"), reader->getNodeName());
        }
    }
}

} // namespace
} // namespace corvado
