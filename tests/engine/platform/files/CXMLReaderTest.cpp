/*
 * Feeds XML text to the reader and checks the nodes it reports, from well-formed documents in
 * several encodings to cut and broken ones. Helpers turn code points into bytes of a chosen
 * encoding, put them into a small-block virtual file and open a reader on it. Calling read moves
 * to the next node, which is then flattened into a short string, so that a whole document can be
 * compared as a list. Files that fail or claim a huge size cover the loading step, whose messages
 * are caught through the log's sink.
 */
#include "engine/platform/files/CXMLReader.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace corvado;

namespace {

// Picks the sequence length by the size of the code point, then spreads its bits, six to a
// trailing byte. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2
// 82 AC. Surrogates are not filtered out.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// One byte per character, so the text must stay below U+0100; higher bits would be cut off.
std::string latin1(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += static_cast<char>(c);
    return out;
}

void appendUnit16(std::string& out, u32 unit, bool bigEndian)
{
    const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

std::string utf16(const std::u32string& text, bool bigEndian)
{
    std::string out;
    // The mark comes first in every result, so a test that joins two pieces removes the second
    // mark with substr(2).
    appendUnit16(out, 0xFEFF, bigEndian);
    for (char32_t c : text) {
        if (c >= 0x10000) {
            // Splits the 20 bits left after subtracting 0x10000 into two halves of ten. U+1F600
            // leaves 0xF600, whose halves 0x3D and 0x200 become D83D and DE00.
            appendUnit16(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            appendUnit16(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
            appendUnit16(out, c, bigEndian);
        }
    }
    return out;
}

std::string utf32(const std::u32string& text, bool bigEndian)
{
    std::string out;
    // The mark is encoded like any other character, which gives it the right byte order by itself.
    // It takes four bytes, hence the substr(4) where pieces are joined.
    std::u32string marked = U"\uFEFF" + text;
    for (char32_t c : marked) {
        for (int i = 0; i < 4; ++i) {
            // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24.
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += static_cast<char>((c >> shift) & 0xFF);
        }
    }
    return out;
}

// Takes each element of the wide string as a whole code point; surrogate pairs are not joined
// here.
std::string narrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        appendUtf8(out, static_cast<char32_t>(text[i]));
    return out;
}

// Keeps the bare character values, so that a comparison does not pass through the UTF-8 encoder
// above.
std::u32string codePoints(const core::stringw& text)
{
    std::u32string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char32_t>(text[i]);
    return out;
}

// The write leaves the file's position at its end, and the local reference to the file goes away
// on return. The reader therefore has to rewind by itself and hold its own copy of the text.
CSharedRef<IXMLReader> readerOver(const std::string& bytes)
{
    // Small blocks, so that documents cross block boundaries.
    CSharedRef<CVirtualFile> file(new CVirtualFile("test.xml", 64));
    file->write(bytes.data(), static_cast<u32>(bytes.size()));
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

// One line per node: <name a=v/> for elements (the '/' when self-closing),
// </name>, T:text, C:comment, D:cdata, ?:instruction.
std::string describe(const IXMLReader& reader)
{
    std::string out;
    switch (reader.getNodeType()) {
    case EXN_ELEMENT:
        // Values are printed without quotes, so an attribute with an empty value shows as "b=" and
        // one with an empty name as "=v".
        out = "<" + narrow(reader.getNodeName());
        for (u32 i = 0; i < reader.getAttributeCount(); ++i)
            out += " " + narrow(reader.getAttributeName(static_cast<s32>(i))) + "=" +
                   narrow(reader.getAttributeValue(static_cast<s32>(i)));
        out += reader.isEmptyElement() ? "/>" : ">";
        break;
    case EXN_ELEMENT_END: out = "</" + narrow(reader.getNodeName()) + ">"; break;
    case EXN_TEXT: out = "T:" + narrow(reader.getNodeData()); break;
    case EXN_COMMENT: out = "C:" + narrow(reader.getNodeData()); break;
    case EXN_CDATA: out = "D:" + narrow(reader.getNodeData()); break;
    case EXN_UNKNOWN: out = "?:" + narrow(reader.getNodeData()); break;
    case EXN_NONE: out = "none"; break;
    }
    return out;
}

// Gives an empty list both when no reader could be made and when the document has no nodes; a test
// that compares two walks should make sure that the expected one is not empty.
std::vector<std::string> walk(const std::string& bytes)
{
    std::vector<std::string> nodes;
    CSharedRef<IXMLReader> reader = readerOver(bytes);
    if (!reader)
        return nodes;
    // Bounded, so that a reader that never ends fails the test instead of hanging it.
    for (int i = 0; i < 1000 && reader->read(); ++i)
        nodes.push_back(describe(*reader));
    return nodes;
}

using Nodes = std::vector<std::string>;

} // namespace

TEST(CXMLReader, NoFileGivesNoReader) { EXPECT_EQ(nullptr, createXMLReader(nullptr)); }

// A file whose read fails part way.
class CFailingFile : public IReadFile {
public:
    // The first call serves at most four bytes of the 100 that getSize promises, and later calls
    // return -1. The reader thus meets a short read as well as an error.
    s32 read(void* buffer, u32 sizeToRead) override
    {
        if (served)
            return -1;
        served = true;
        std::memset(buffer, '<', sizeToRead < 4 ? sizeToRead : 4);
        return sizeToRead < 4 ? static_cast<s32>(sizeToRead) : 4;
    }
    bool seek(long, bool) override { return true; }
    long getSize() const override { return 100; }
    long getPos() const override { return 0; }
    const core::stringc& getFileName() const override { return name; }

    bool served = false;
    core::stringc name = "broken.xml";
};

TEST(CXMLReader, UnreadableFileIsLoggedAndReadsNothing)
{
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it is taken off again before the first
    // ASSERT, which could leave the function early.
    CEngineLog::Instance().setSink(
        [&lines](s32 level, const c8* text, const c8* hint) { lines.push_back(std::to_string(level) + "|" + text + "|" + hint); });
    CSharedRef<CFailingFile> file(new CFailingFile);
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CEngineLog::Instance().setSink(nullptr);
    // A file that cannot be read still yields a reader, so callers see the failure as a first read
    // that returns false.
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->read());
    EXPECT_EQ((std::vector<std::string>{"2|Could not read XML file|broken.xml"}), lines);
}

// A file that claims a size and counts the bytes asked of it.
class CHugeFile : public IReadFile {
public:
    explicit CHugeFile(long fileSize) : size(fileSize) {}
    // Adds up the requested sizes, so that a total of 0 proves that no byte was asked for.
    s32 read(void* buffer, u32 sizeToRead) override
    {
        asked += sizeToRead;
        std::memset(buffer, ' ', sizeToRead);
        return static_cast<s32>(sizeToRead);
    }
    bool seek(long, bool) override { return true; }
    long getSize() const override { return size; }
    long getPos() const override { return 0; }
    const core::stringc& getFileName() const override { return name; }

    long size;
    u64 asked = 0;
    core::stringc name = "huge.xml";
};

TEST(CXMLReader, DocumentsAboveTheLimitAreRefusedUnread)
{
    std::vector<std::string> lines;
    CEngineLog::Instance().setSink(
        [&lines](s32 level, const c8* text, const c8* hint) { lines.push_back(std::to_string(level) + "|" + text + "|" + hint); });
    // One byte above the limit is enough. The refusal has to come from getSize alone, as the check
    // on the byte count shows.
    CSharedRef<CHugeFile> file(new CHugeFile(CXMLReader::maxDocumentSize + 1));
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CEngineLog::Instance().setSink(nullptr);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->read());
    EXPECT_EQ(0u, file->asked);
    EXPECT_EQ((std::vector<std::string>{"2|XML file too large|huge.xml"}), lines);
}

// Large documents (a store of many players) live in buffers of their own;
// the last node of one still reads whole.
TEST(CXMLReader, ALargeDocumentReadsToItsLastNode)
{
    // Runs once without a mark, where bytes are taken as characters, and once with the UTF-8 mark
    // and a last name that needs decoding.
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        std::string bytes = marked ? "\xEF\xBB\xBF<root>" : "<root>";
        const std::string item = "<item Name=\"x\" />\n";
        u32 written = 0;
        // An item is 18 bytes long, so it takes about half a million of them to reach 9 MiB. The
        // number written is kept for comparison with the number read.
        for (; bytes.size() < (size_t(9) << 20); ++written)
            bytes += item;
        bytes += marked ? "<last Name=\"" + utf8(U"\u00e9\U0001F600") + "\" /></root>" : "<last Name=\"end\" /></root>";
        CSharedRef<IXMLReader> reader = readerOver(bytes);
        ASSERT_TRUE(reader);
        u32 items = 0;
        core::stringw lastName;
        while (reader->read()) {
            if (reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == L"item")
                ++items;
            if (reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == L"last")
                lastName = reader->getAttributeValue(L"Name");
        }
        EXPECT_EQ(written, items);
        EXPECT_EQ(marked ? std::u32string(U"\u00e9\U0001F600") : std::u32string(U"end"), codePoints(lastName));
    }
}

TEST(CXMLReader, EmptyOrZeroFileReadsNothing)
{
    // Covers no bytes at all, zero bytes, and marks with no text behind them. The last string
    // needs its length spelled out because it starts with zeros.
    for (const std::string& bytes : {std::string(), std::string(3, '\0'), std::string("\xEF\xBB\xBF"),
                                     std::string("\xFF\xFE"), std::string("\x00\x00\xFE\xFF", 4)}) {
        SCOPED_TRACE(bytes.size());
        CSharedRef<IXMLReader> reader = readerOver(bytes);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->read());
        EXPECT_EQ(EXN_NONE, reader->getNodeType());
        // Asking again after the end must give the same answer.
        EXPECT_FALSE(reader->read());
    }
}

// The reader takes the whole file from its start, whatever its position, and
// keeps no reference to it.
TEST(CXMLReader, ReadsWholeFileAndKeepsNoReference)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("whole.xml", 4));
    const std::string bytes = "<a x=\"1\"/>";
    file->write(bytes.data(), static_cast<u32>(bytes.size()));
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    // The count is back at 1 once the reader exists. Clearing the reference then destroys the
    // file, so the read below can only succeed on text the reader holds itself.
    EXPECT_EQ(1, file->getReferenceCount());
    file = nullptr;
    ASSERT_TRUE(reader->read());
    EXPECT_EQ("<a x=1/>", describe(*reader));
}

// The same document in every encoding the reader detects. Without a mark
// every byte is one character, also where the bytes are well-formed UTF-8:
// "Grün" gives five characters.
TEST(CXMLReader, EncodingTable)
{
    const std::u32string wide = U"Gr\u00FCn \u20AC \U0001F600";
    const std::u32string western = U"Gr\u00FCn";
    std::u32string bytewise;
    // Going through unsigned char keeps bytes from 0x80 up positive. The two UTF-8 bytes of
    // U+00FC, C3 and BC, become the characters U+00C3 and U+00BC.
    for (unsigned char byte : utf8(wide))
        bytewise += static_cast<char32_t>(byte);
    // The word stands in an attribute and in the text, so both ways of fetching a string are
    // checked. The line break after the declaration must not show up as a node.
    auto document = [](const std::u32string& word) {
        return U"<?xml version=\"1.0\"?>\n<doc word=\"" + word + U"\">" + word + U"</doc>";
    };
    const struct {
        const char* name;
        std::string bytes;
        std::u32string word;
    } cases[] = {
        {"UTF-8 without mark", utf8(document(wide)), bytewise},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8(document(wide)), wide},
        {"UTF-16 LE", utf16(document(wide), false), wide},
        {"UTF-16 BE", utf16(document(wide), true), wide},
        {"UTF-32 LE", utf32(document(wide), false), wide},
        {"UTF-32 BE", utf32(document(wide), true), wide},
        {"Latin-1", latin1(document(western)), western},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedRef<IXMLReader> reader = readerOver(c.bytes);
        ASSERT_TRUE(reader->read());
        EXPECT_EQ(EXN_UNKNOWN, reader->getNodeType());
        // An instruction's name is its whole content without the surrounding "<?" and "?>".
        EXPECT_EQ("xml version=\"1.0\"", narrow(reader->getNodeName()));
        ASSERT_TRUE(reader->read());
        EXPECT_EQ(EXN_ELEMENT, reader->getNodeType());
        EXPECT_EQ(c.word, codePoints(reader->getAttributeValue(L"word")));
        ASSERT_TRUE(reader->read());
        EXPECT_EQ(EXN_TEXT, reader->getNodeType());
        EXPECT_EQ(c.word, codePoints(reader->getNodeData()));
        ASSERT_TRUE(reader->read());
        EXPECT_EQ("</doc>", describe(*reader));
        EXPECT_FALSE(reader->read());
    }
}

// Broken sequences: after a mark each becomes '?'; without a mark there are
// none, each byte being a character.
TEST(CXMLReader, BrokenSequences)
{
    const struct {
        const char* name;
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {"UTF-8 mark, stray byte", "\xEF\xBB\xBF<a>\xC3\xBC\xFC</a>", U"\u00FC?"},
        {"UTF-8 mark, cut sequence", "\xEF\xBB\xBF<a>x\xE2\x82</a>", U"x??"},
        {"no mark, well-formed", "<a>Gr\xC3\xBCn</a>", U"Gr\u00C3\u00BCn"},
        {"no mark, one broken byte", "<a>\xC3\xBC\xFC</a>", U"\u00C3\u00BC\u00FC"},
        {"no mark, overlong form", "<a>\xC0\xAF</a>", U"\u00C0\u00AF"},
        {"no mark, encoded surrogate", "<a>\xED\xA0\x80</a>", U"\u00ED\u00A0\u0080"},
        {"UTF-16 lone high surrogate", utf16(U"<a>", false) + std::string("\x00\xD8", 2) + utf16(U"x</a>", false).substr(2),
         U"?x"},
        {"UTF-16 lone low surrogate", utf16(U"<a>", true) + std::string("\xDC\x00", 2) + utf16(U"</a>", true).substr(2),
         U"?"},
        {"UTF-32 beyond U+10FFFF", utf32(U"<a>", false) + std::string("\x00\x00\x11\x00", 4) +
                                       utf32(U"</a>", false).substr(4),
         U"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedRef<IXMLReader> reader = readerOver(c.bytes);
        ASSERT_TRUE(reader->read());
        ASSERT_TRUE(reader->read());
        EXPECT_EQ(EXN_TEXT, reader->getNodeType());
        EXPECT_EQ(c.text, codePoints(reader->getNodeData()));
    }
}

// UTF-8 is parsed in its own bytes: every node matches that of the same text
// decoded first (here written as UTF-32), a broken byte standing as '?' also
// where a '?' is markup (after '<', before the '>' of an instruction).
TEST(CXMLReader, Utf8ReadsAsItsDecodedText)
{
    const struct {
        const char* name;
        std::string bytes; // after the mark
        std::u32string text;
    } cases[] = {
        {"broken byte after '<'", "<a/><\x80pi x>", U"<a/><?pi x>"},
        {"broken byte before an instruction's end", "<?pi \xC3><b/>", U"<?pi ?><b/>"},
        {"character before an instruction's end", "<?pi \xC3\xA9><b/>", U"<?pi \u00E9><b/>"},
        {"cut sequence before an instruction's end", "<?pi \xE2\x82?><b/>", U"<?pi ?\?\?><b/>"},
        {"attributes", "<e a=\"\xE2\x82\" b='&amp;\xC3' \xC3\xA9=\xF0\x9F\x98\x80 />",
         U"<e a=\"??\" b='&amp;?' \u00E9=\U0001F600 />"},
        {"references between broken bytes", "<t>\xC3&amp;\xA9|\xC3\xA9&lt;</t>", U"<t>?&amp;?|\u00E9&lt;</t>"},
        {"names, comments, CDATA", "<\xC3\xA9l><!-- \xFF --><![CDATA[\xC3]]><!\xC3 x></\xC3\xA9l >",
         U"<\u00E9l><!-- ? --><![CDATA[?]]><!? x></\u00E9l >"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Nodes decoded = walk(utf32(c.text, false));
        // Without this check two empty lists would count as a match.
        EXPECT_FALSE(decoded.empty());
        EXPECT_EQ(decoded, walk("\xEF\xBB\xBF" + c.bytes));
    }
    // Spells one result out, since the loop only compares two walks: byte 0x80 after '<' opens an
    // instruction. Its end has no '?', and the last character 'x' is kept.
    EXPECT_EQ((Nodes{"<a/>", "?:pi x"}), walk("\xEF\xBB\xBF<a/><\x80pi x>"));
}

// UTF-16 and UTF-32 are made UTF-8 before they are parsed: a character that
// stands as '?' is markup too, characters of every UTF-8 length come back
// whole, and both read as the same text in UTF-8.
TEST(CXMLReader, WideEncodingsReadAsTheirTextInUtf8)
{
    // The text stops right after a '<', so that the broken unit appended next must act as the '?'
    // of an instruction. The characters take two, three and four bytes in UTF-8, with U+07FF and
    // U+0800 on either side of the step from two to three.
    const std::u32string text = U"<a x='\u00E9\u0800\uFFFD\U0001F600'>\u07FF</a><";
    const std::string loneHigh("\x00\xD8", 2);
    const std::string tail = utf16(U"pi x><b/>", false).substr(2);
    const Nodes expected = walk("\xEF\xBB\xBF" + utf8(text) + "?pi x><b/>");
    // The five nodes are the start tag, its text, the end tag, the instruction and the last
    // element.
    ASSERT_EQ(5u, expected.size());
    EXPECT_EQ(expected, walk(utf16(text, false) + loneHigh + tail));
    const std::string beyond("\x00\x00\x11\x00", 4);
    EXPECT_EQ(expected, walk(utf32(text, false) + beyond + utf32(U"pi x><b/>", false).substr(4)));
    // Here the open '<' is completed to "<b/>", and both byte orders must give the same nodes as
    // the marked UTF-8 form.
    for (bool bigEndian : {false, true}) {
        EXPECT_EQ(walk(utf8(U"\uFEFF") + utf8(text + U"b/>")), walk(utf16(text + U"b/>", bigEndian)));
        EXPECT_EQ(walk(utf8(U"\uFEFF") + utf8(text + U"b/>")), walk(utf32(text + U"b/>", bigEndian)));
    }
}

TEST(CXMLReader, ZeroCharacterEndsTheText)
{
    // The lengths are passed explicitly because a string built from a bare literal would stop at
    // its first zero and never contain the second element.
    EXPECT_EQ((Nodes{"<a/>"}), walk(std::string("<a/>\0<b/>", 9)));
    EXPECT_EQ((Nodes{"<a/>"}), walk(utf16(U"<a/>", false) + std::string("\0\0<\0b\0/\0>\0", 10)));
}

TEST(CXMLReader, EntitiesAndMixedQuotes)
{
    // A value ends at the kind of quote that opened it, so the other kind may stand inside. The
    // five named entities and the two hexadecimal references are replaced; the decimal reference,
    // the upper-case name, the unknown name and the one without a semicolon stay as written.
    CSharedRef<IXMLReader> reader = readerOver(
        "<a b='say \"hi\"' c=\"1 &amp; 2 &lt;&gt;&quot;&apos;&#xD;&#xA;|&#13;|&AMP;|&unknown;|&amp\"/><next/>");
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(EXN_ELEMENT, reader->getNodeType());
    EXPECT_EQ("a", narrow(reader->getNodeName()));
    EXPECT_TRUE(reader->isEmptyElement());
    ASSERT_EQ(2u, reader->getAttributeCount());
    EXPECT_EQ("b", narrow(reader->getAttributeName(0)));
    EXPECT_EQ("say \"hi\"", narrow(reader->getAttributeValue(0)));
    EXPECT_EQ("c", narrow(reader->getAttributeName(1)));
    EXPECT_EQ("1 & 2 <>\"'\r\n|&#13;|&AMP;|&unknown;|&amp", narrow(reader->getAttributeValue(1)));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ("<next/>", describe(*reader));
    EXPECT_FALSE(reader->read());
}

// A self-closing element has no end node, and does not take its siblings.
TEST(CXMLReader, SelfClosingElementAmongSiblings)
{
    // The odd spacing is deliberate: a blank between '/' and '>' still leaves the element
    // self-closing, and a blank before the '>' of an end tag does not become part of the name.
    EXPECT_EQ((Nodes{"<Properties>", "<int Name=A Value=1/>", "<Properties Name=Inner/>", "<b/>", "<c>", "</c>",
                     "<d x=1/>", "</Properties>"}),
              walk("<Properties><int Name=\"A\" Value=\"1\" /><Properties Name=\"Inner\"/><b/><c></c>"
                   "<d x='1'/ ></Properties >"));
}

TEST(CXMLReader, WhitespaceTextRules)
{
    // Runs of one or two whitespace characters between tags are dropped ("\n", "\n\t"), while runs
    // of three are reported ("\n\t\t", "\t \r"). Text with any other character counts even when
    // short, as " x" does, and keeps its leading blank.
    EXPECT_EQ((Nodes{"<r>", "<a/>", "<b/>", "T:\n\t\t", "<c/>", "T: x", "C:", "T:\t \r", "<d/>", "T:a &", "</r>"}),
              walk("<r>\n<a/>\n\t<b/>\n\t\t<c/> x<!---->\t \r<d/>a &amp;</r>"));
}

TEST(CXMLReader, CommentsCDataAndDeclarations)
{
    // A declaration is reported as a comment, and the inner "<...>" of the DOCTYPE must not end it
    // early. CDATA keeps "&amp;" undecoded. Of the four brackets before its '>' the last two
    // belong to the terminator, so the first two are content.
    EXPECT_EQ((Nodes{"?:xml version='1.0'", "C:DOCTYPE r [<!ELEMENT r ANY>]", "<r>", "C: a > b <c> -- d ",
                     "D:<x>&amp;]]", "C:", "</r>"}),
              walk("<?xml version='1.0'?><!DOCTYPE r [<!ELEMENT r ANY>]><r><!-- a > b <c> -- d -->"
                   "<![CDATA[<x>&amp;]]]]><!----></r>"));
}

// Text after the last tag is not reported, nor does it repeat the last node.
TEST(CXMLReader, TrailingTextEndsTheDocument)
{
    for (const char* tail : {"\n", "\r\n\r\n", "trailing words", "&amp;"}) {
        SCOPED_TRACE(tail);
        CSharedRef<IXMLReader> reader = readerOver(std::string("<a>x</a>") + tail);
        std::vector<std::string> nodes;
        while (reader->read())
            nodes.push_back(describe(*reader));
        EXPECT_EQ((Nodes{"<a>", "T:x", "</a>"}), nodes);
        // The getters keep describing the last node after read has returned false.
        EXPECT_EQ("</a>", describe(*reader));
        EXPECT_FALSE(reader->read());
    }
}

// A construct without its end stops the document there, leaves the last good
// node in place and never reads past the text (the sanitizer build checks that).
TEST(CXMLReader, MalformedEndings)
{
    // The endings stop inside each kind of construct: attribute values, tags, comments, CDATA, an
    // instruction and a declaration. In the second one the double quote does not close a value
    // opened by a single quote, so the value runs to the end of the text.
    const char* endings[] = {
        "<a b=\"never closed",
        "<a b='mixed\"/>",
        "<a b=\"1\"",
        "<a b=\"1\" /",
        "<a b=",
        "<a",
        "<",
        "</r",
        "<!-- never closed -",
        "<!-- never closed --",
        "<!-",
        "<!",
        "<![CDATA[ never closed ]]",
        "<![CDATA[ never closed ]",
        "<![CDA",
        "<?xml version=\"1.0\"",
        "<!DOCTYPE r [<!ELEMENT r ANY>]",
    };
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        // The good start tag in front supplies the node that must still be described after the
        // failed read.
        CSharedRef<IXMLReader> reader = readerOver(std::string("<r x=\"1\">") + ending);
        ASSERT_TRUE(reader->read());
        EXPECT_FALSE(reader->read());
        EXPECT_EQ("<r x=1>", describe(*reader));
        EXPECT_FALSE(reader->read());
    }
}

// Every cut of a document, in 8-bit and 16-bit form, reads to a clean end:
// no node is repeated forever and nothing past the text is touched.
TEST(CXMLReader, EveryTruncationEndsCleanly)
{
    const std::u32string full =
        U"<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]><r a='1' b=\"x &amp; y\">\n\t\ttext &lt;"
        U"<!-- c > d --><![CDATA[<raw>]]><e/><f g=h/></r>\n";
    // One form each without a mark, as little-endian UTF-16 and as big-endian UTF-32. Cutting at
    // every byte also splits marks and characters, not only markup.
    const std::string forms[] = {utf8(full), utf16(full, false), utf32(full, true)};
    for (const std::string& form : forms) {
        for (size_t length = 0; length <= form.size(); ++length) {
            SCOPED_TRACE(::testing::Message() << form.size() << " cut at " << length);
            CSharedRef<IXMLReader> reader = readerOver(form.substr(0, length));
            int nodes = 0;
            while (reader->read() && nodes < 100)
                ++nodes;
            // The uncut document has nine nodes. The limit of 100 in the loop only stops a reader
            // that repeats itself, so this bound is what reports it.
            EXPECT_LT(nodes, 13);
            EXPECT_FALSE(reader->read());
        }
    }
}

// Loose forms a broken document may hold still parse without surprises.
TEST(CXMLReader, LooseMarkup)
{
    // An attribute without '=' gets an empty value, and an unquoted value ends before "/>". In
    // "<=\"v\">" the quotes survive in the output, which means that the whole of it was taken as
    // the element's name rather than as an attribute.
    EXPECT_EQ((Nodes{"<a b= c=x/>", "<d e=f>", "<e =v>", "<=\"v\">", "</d>"}),
              walk("<a b c=x/><d e=f><e =\"v\"><=\"v\"></d >"));
}

TEST(CXMLReader, GettersWithDefaults)
{
    CSharedRef<IXMLReader> reader = readerOver("<a f=\"12.7\" n=\"-3.9\" big=\"16777217\" huge=\"1e20\" tiny=\"-1e20\" "
                                                "word=\"abc\" exp=\"1.5e2\" neg=\"-2147483648\" over=\"99999999999\" "
                                                "=\"unnamed\" minus=\"-\" twice=\"--5\" sign=\"+5\" tail=\"42px\"/>");
    ASSERT_TRUE(reader->read());
    // Whole numbers are cut towards zero (12.7 gives 12, -3.9 gives -3) and held to the s32 range.
    // 16777217 must come back exactly, which a detour through f32 would round to 16777216. The
    // default is for names not found, and "F" shows that case matters; an attribute that exists
    // but does not start with a number gives 0 instead. The smallest s32 is written as a
    // subtraction because 2147483648 does not fit an int.
    const struct {
        const wchar_t* name;
        s32 asInt;
        f32 asFloat;
    } cases[] = {
        {L"f", 12, 12.7f},           {L"n", -3, -3.9f},        {L"big", 16777217, 16777216.f},
        {L"huge", 2147483647, 1e20f}, {L"tiny", -2147483647 - 1, -1e20f}, {L"word", 0, 0.f},
        {L"exp", 150, 150.f},         {L"neg", -2147483647 - 1, -2147483648.f}, {L"over", 2147483647, 99999999999.f},
        {L"minus", 0, 0.f},           {L"twice", 0, 0.f},        {L"sign", 0, 0.f},
        {L"tail", 42, 42.f},
        {L"missing", 7, 2.5f},        {L"F", 7, 2.5f},           {L"", 7, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(core::stringw(c.name)));
        EXPECT_EQ(c.asInt, reader->getAttributeValueAsInt(core::stringw(c.name), 7));
        EXPECT_FLOAT_EQ(c.asFloat, reader->getAttributeValueAsFloat(core::stringw(c.name), 2.5f));
    }
    EXPECT_EQ(12, reader->getAttributeValueAsInt(0, 7));
    EXPECT_FLOAT_EQ(-3.9f, reader->getAttributeValueAsFloat(1, 2.5f));
    // The element has 14 attributes, so 13 is the last valid index; anything outside gives the
    // default or an empty string.
    for (s32 index : {-1, 14, 15}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(7, reader->getAttributeValueAsInt(index, 7));
        EXPECT_FLOAT_EQ(2.5f, reader->getAttributeValueAsFloat(index, 2.5f));
        EXPECT_TRUE(reader->getAttributeName(index).empty());
        EXPECT_TRUE(reader->getAttributeValue(index).empty());
    }
    // The attribute at index 9 has an empty name, yet a lookup by the empty name finds nothing;
    // only its index reaches it.
    EXPECT_TRUE(reader->getAttributeValue(L"").empty());
    EXPECT_EQ("unnamed", narrow(reader->getAttributeValue(9)));
    // Compares addresses: name and data are the same string object, so either getter serves for
    // any node type.
    EXPECT_EQ(&reader->getNodeName(), &reader->getNodeData());
}

// Attributes belong to their element only; later nodes report none.
TEST(CXMLReader, AttributesDoNotCarryOver)
{
    CSharedRef<IXMLReader> reader = readerOver("<a x=\"1\" y=\"2\">text<b z=\"3\"/></a>");
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(2u, reader->getAttributeCount());
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(0u, reader->getAttributeCount());
    EXPECT_TRUE(reader->getAttributeValue(L"x").empty());
    ASSERT_TRUE(reader->read());
    // Only z is left, so index 1, which was valid on the first element, is now out of range.
    EXPECT_EQ(1u, reader->getAttributeCount());
    EXPECT_TRUE(reader->getAttributeValue(L"y").empty());
    EXPECT_TRUE(reader->getAttributeValue(1).empty());
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(0u, reader->getAttributeCount());
    // The element before this end tag was self-closing, and that flag must not carry over either.
    EXPECT_FALSE(reader->isEmptyElement());
}
