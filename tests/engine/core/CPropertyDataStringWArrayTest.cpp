/*
 * Checks how a list of wide strings is written to XML and read back, and how it behaves as a
 * property value. Written text is compared literally and then parsed again; readList first moves
 * the reader to the list element, where readXml starts. Several reading tests begin with a list
 * that holds "old", so leftovers would show if reading appended instead of replacing. The last
 * tests cover interpolation, cloning and the conversion to a plain array.
 */
#include "engine/core/CPropertyDataStringWArray.h"

#include "engine/core/CPropertyDataInt.h"

#include "PropertyXmlSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// Keeps the given order; an empty brace list gives an empty array.
core::array<core::stringw> texts(std::initializer_list<const wchar_t*> items)
{
    core::array<core::stringw> out;
    for (const wchar_t* item : items)
        out.push_back(item);
    return out;
}

void expectTexts(const core::array<core::stringw>& expected, const core::array<core::stringw>& actual)
{
    // Stops before the loop when the sizes differ, so no index runs past the shorter array. It
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (u32 i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], actual[i]) << i;
}

// Reads the first "stringwArray" element of the document into list.
void readList(CPropertyDataStringWArray& list, IXMLReader* reader)
{
    // Without the element there is nothing to read, so the helper returns early and the caller's
    // own checks then report the unchanged list.
    ASSERT_TRUE(moveToElement(reader, L"stringwArray"));
    EXPECT_TRUE(list.readXml(reader));
}

} // namespace

TEST(CPropertyDataStringWArray, WritesAndReadsBackInOrder)
{
    // The items cover an empty string, characters that need escaping in XML, and a character
    // beyond 16 bits, which takes two units where wchar_t is that narrow.
    const core::array<core::stringw> items = texts({L"one", L"", L"three & \"four\"", L"\u00fcber \U0001F600"});
    CSharedRef<CPropertyDataStringWArray> list = CPropertyDataStringWArray::create(items);
    const std::string document
        = writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(list->writeXml(writer, "Items")); });
    // Position 0 means that the fragment starts with the list element itself, with no XML header
    // before it.
    EXPECT_EQ(0u,
              document.find("<stringwArray Name=\"Items\">\n\t<stringw Value=\"one\" />\n\t<stringw Value=\"\" />\n"));
    // The closing tag is 15 characters long, so finding it at size minus 15 shows that nothing
    // follows it, not even a line break.
    EXPECT_EQ(document.size() - 15, document.find("</stringwArray>"));

    // In a document the fragment follows the header's UTF-8 mark.
    CSharedRef<IXMLReader> reader = xmlReaderFor("\xEF\xBB\xBF" + document);
    CPropertyDataStringWArray read(texts({L"old"}));
    readList(read, reader.get());
    expectTexts(items, read.getValue());
}

TEST(CPropertyDataStringWArray, EmptyListIsAStartAndAClosingTag)
{
    CPropertyDataStringWArray empty;
    const std::string document = writeXmlText([&](IXMLWriter* writer) { empty.writeXml(writer, "L"); });
    EXPECT_EQ("<stringwArray Name=\"L\">\n</stringwArray>", document);

    // In a document the fragment follows the header's UTF-8 mark.
    CSharedRef<IXMLReader> reader = xmlReaderFor("\xEF\xBB\xBF" + document);
    CPropertyDataStringWArray read(texts({L"old"}));
    readList(read, reader.get());
    EXPECT_EQ(0u, read.getValue().size());
    // A missing writer is reported as false.
    EXPECT_FALSE(empty.writeXml(nullptr, "L"));
}

TEST(CPropertyDataStringWArray, ReaderTakesTheFirstAttributeAndSkipsOtherNodes)
{
    // The first attribute counts whatever its name, so Text="renamed" is read and Extra is
    // ignored. An element without attributes gives an empty item. Comments, loose text and other
    // elements add nothing, and reading stops at the closing tag, before "after the list".
    CSharedRef<IXMLReader> reader = xmlReaderFor("<stringwArray Name=\"L\">"
                                                 "<stringw Text=\"renamed\"/>"
                                                 "<!-- note --><other Value=\"skipped\"/>loose text"
                                                 "<stringw/>"
                                                 "<stringw Value=\"last\" Extra=\"x\"></stringw>"
                                                 "</stringwArray>"
                                                 "<stringw Value=\"after the list\"/>");
    CPropertyDataStringWArray list;
    readList(list, reader.get());
    expectTexts(texts({L"renamed", L"", L"last"}), list.getValue());
}

TEST(CPropertyDataStringWArray, SelfClosingListLeavesItsSiblings)
{
    // A self-closing element has no closing tag to stop at; a reader that went looking for one
    // would swallow the sibling.
    CSharedRef<IXMLReader> reader = xmlReaderFor("<r><stringwArray Name=\"L\"/><stringw Value=\"sibling\"/></r>");
    CPropertyDataStringWArray list(texts({L"old"}));
    readList(list, reader.get());
    EXPECT_EQ(0u, list.getValue().size());
    // The next node is the sibling, so readXml did not move past the list element.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(core::stringw(L"stringw"), reader->getNodeName());
}

TEST(CPropertyDataStringWArray, HasNoTextAndSwitchesAtTheEnd)
{
    CSharedRef<CPropertyDataStringWArray> from = CPropertyDataStringWArray::create(texts({L"a"}));
    CSharedRef<CPropertyDataStringWArray> to = CPropertyDataStringWArray::create(texts({L"b", L"c"}));
    CSharedRef<CPropertyDataStringWArray> out = CPropertyDataStringWArray::create(texts({L"x"}));
    EXPECT_EQ(core::stringc(), from->toString());
    from->fromString("ignored");
    expectTexts(texts({L"a"}), from->getValue());

    // Below 1 out keeps its "x" and does not even receive the source's "a", unlike font and sound
    // values, which copy the source there.
    EXPECT_FALSE(from->interpolate(to.get(), out.get(), 0.99f));
    expectTexts(texts({L"x"}), out->getValue());
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 1.f));
    expectTexts(texts({L"b", L"c"}), out->getValue());

    // The clone has its own items: emptying the original afterwards leaves "b" and "c" in it.
    CPropertyRef copy = to->clone();
    to->setValue(texts({}));
    expectTexts(texts({L"b", L"c"}), propertyToStringWArray(copy));
}

TEST(CPropertyDataStringWArray, ConversionGivesEmptyForOtherValues)
{
    // A null reference and a value of another type both convert to an empty array, so callers need
    // no type check first.
    EXPECT_EQ(0u, propertyToStringWArray(CPropertyRef()).size());
    EXPECT_EQ(0u, propertyToStringWArray(CPropertyDataInt::create(3)).size());
    expectTexts(texts({L"q"}), propertyToStringWArray(CPropertyDataStringWArray::create(texts({L"q"}))));
}
