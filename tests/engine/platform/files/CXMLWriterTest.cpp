/*
 * Runs the XML writer on in-memory files and compares the exact bytes it leaves, or hands the same
 * file to the XML reader and checks that the text comes back. A writer is made by createXMLWriter
 * over a CVirtualFile, fed with elements, texts and comments in document order, and asked through
 * isOk whether its writes succeeded. CShortFile stands in for a file that runs full, and
 * LogCapture records what the engine log receives meanwhile.
 */
#include "engine/platform/files/CXMLWriter.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;

namespace {

// Returns the whole file as bytes. The seek is needed because writing leaves the position behind
// the last byte; the call moves the position to the end again.
std::string contentOf(CVirtualFile& file)
{
    std::string bytes(static_cast<size_t>(file.getSize()), '\0');
    file.seek(0);
    file.read(&bytes[0], static_cast<u32>(bytes.size()));
    return bytes;
}

// A file that takes only the first `capacity` bytes.
class CShortFile : public IWriteFile {
public:
    explicit CShortFile(u32 bytes) : capacity(bytes), name("short.xml") {}
    s32 write(const void* buffer, u32 sizeToWrite) override
    {
        // Counts calls, not bytes, so that a call taking nothing still shows up.
        ++writes;
        // The subtraction cannot wrap, since used grows only by what still fits. With capacity 20
        // and 9 bytes used, a write of 30 takes 11 and returns 11, which the caller must notice as
        // short.
        const u32 taken = sizeToWrite < capacity - used ? sizeToWrite : capacity - used;
        content.append(static_cast<const char*>(buffer), taken);
        used += taken;
        return static_cast<s32>(taken);
    }
    bool seek(long, bool) override { return false; }
    long getPos() const override { return used; }
    const core::stringc& getFileName() const override { return name; }

    u32 capacity;
    u32 used = 0;
    u32 writes = 0;
    std::string content;
    core::stringc name;
};

// Flattens each log line to "level|text|hint", so that a test can compare the whole log with a
// list of strings.
class LogCapture {
public:
    LogCapture()
    {
        CEngineLog::Instance().setSink(
            [this](s32 level, const c8* text, const c8* hint) { lines.push_back(std::to_string(level) + "|" + text + "|" + hint); });
    }
    // The sink holds this object's address, so it must be taken out before lines is destroyed.
    ~LogCapture() { CEngineLog::Instance().setSink(nullptr); }
    std::vector<std::string> lines;
};

} // namespace

TEST(CXMLWriter, NoFileGivesNoWriter) { EXPECT_EQ(nullptr, createXMLWriter(nullptr)); }

TEST(CXMLWriter, HoldsItsFile)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("held.xml"));
    IXMLWriter* writer = createXMLWriter(file.get());
    // One reference belongs to the CSharedRef, which takes over the one from new, and one to the
    // writer, which gives it back when it is dropped.
    EXPECT_EQ(2, file->getReferenceCount());
    writer->drop();
    EXPECT_EQ(1, file->getReferenceCount());
}

// Indentation follows the depth of open elements and appears only after a line break. The inner
// closing tag is already back at one tab, the depth of its opening tag.
TEST(CXMLWriter, DocumentLayout)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("layout.xml"));
    CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
    writer->writeXMLHeader();
    writer->writeElement(L"Properties");
    writer->writeLineBreak();
    writer->writeElement(L"float", true, L"Name", L"FontSize", L"Value", L"14.000000");
    writer->writeLineBreak();
    writer->writeElement(L"Properties", false, L"Name", L"Inner");
    writer->writeLineBreak();
    // XML forbids "--" inside a comment and a hyphen right before its end, so a space goes in
    // after each such hyphen: "a--b-" becomes "a- -b- ".
    writer->writeComment(L"a--b-");
    writer->writeLineBreak();
    writer->writeClosingTag(L"Properties");
    writer->writeLineBreak();
    // No line break is written between these three calls, so text and closing tag follow directly
    // and no tabs get into the content.
    writer->writeElement(L"stringw", false, L"Name", L"T");
    writer->writeText(L"x");
    writer->writeClosingTag(L"stringw");
    writer->writeLineBreak();
    // Two names but one value: "b" has no partner and is left out, which gives a="1" alone.
    core::array<core::stringw> names, values;
    names.push_back(L"a");
    names.push_back(L"b");
    values.push_back(L"1");
    writer->writeElement(L"pair", true, names, values);
    writer->writeLineBreak();
    writer->writeClosingTag(L"Properties");
    writer->writeLineBreak();
    EXPECT_TRUE(writer->isOk());
    EXPECT_EQ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Properties>\n"
              "\t<float Name=\"FontSize\" Value=\"14.000000\" />\n"
              "\t<Properties Name=\"Inner\">\n"
              "\t\t<!--a- -b- -->\n"
              "\t</Properties>\n"
              "\t<stringw Name=\"T\">x</stringw>\n"
              "\t<pair a=\"1\" />\n"
              "</Properties>\n",
              contentOf(*file));
}

TEST(CXMLWriter, EscapesAndEncoding)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("escapes.xml"));
    CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
    const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
    // Carriage return and line feed become references, while the tab is written as it is.
    // Characters beyond ASCII go out as UTF-8, two bytes for U+00FC and four for U+1F600.
    writer->writeElement(L"e", true, L"v", L"&<>\"'\r\n\t\u00FC\U0001F600", L"w", broken);
    writer->writeText(L"1 < 2 & \"q\"\n");
    // A name cannot carry escapes, so the space and each of the five characters / > = " & turn
    // into '_'.
    writer->writeElement(L"bad name/>=\"&", true);
    EXPECT_EQ("<e v=\"&amp;&lt;&gt;&quot;&apos;&#xD;&#xA;\t\xC3\xBC\xF0\x9F\x98\x80\" w=\"a??\" />"
              "1 &lt; 2 &amp; &quot;q&quot;&#xA;"
              "<bad_name_____ />",
              contentOf(*file));
}

// XML 1.0 cannot hold the other control characters, not even as
// references: values, texts and comments drop them, names turn them into '_'.
TEST(CXMLWriter, ControlCharactersAreDroppedSoTheDocumentStaysWellFormed)
{
    // Comments have a column of their own because references are not recognised in them: a line
    // feed is written as &#xA; in values and texts but raw in a comment. The split literals keep a
    // following letter from being read as part of the hex escape.
    const struct {
        std::wstring value;
        const char* written;
        const char* comment;
    } cases[] = {
        {std::wstring(L"a\x01" L"b"), "ab", "ab"},
        {std::wstring(L"\x1F\x7F" L"c", 3), "\x7F" "c", "\x7F" "c"},
        {std::wstring(L"\x0B\x0C\x1B[31m"), "[31m", "[31m"},
        {std::wstring(L"t\tn\nr\r"), "t\t" "n&#xA;r&#xD;", "t\tn\nr\r"},
        {std::wstring(L"\uFFFE\uFFFF" L"z"), "z", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        CSharedRef<CVirtualFile> file(new CVirtualFile("controls.xml"));
        CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
        writer->writeElement(L"e", true, L"v", c.value.c_str());
        writer->writeText(c.value.c_str());
        writer->writeComment(c.value.c_str());
        // All three places are checked in one string; the first case gives <e v="ab"
        // />ab<!--ab-->.
        EXPECT_EQ(std::string("<e v=\"") + c.written + "\" />" + c.written + "<!--" + c.comment + "-->",
                  contentOf(*file));
    }
    CSharedRef<CVirtualFile> file(new CVirtualFile("names.xml"));
    CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
    writer->writeElement(L"a\x01" L"b", true);
    EXPECT_EQ("<a_b />", contentOf(*file));
}

// Whatever the writer writes, the reader gives back.
TEST(CXMLWriter, ReaderReadsBackWhatWasWritten)
{
    // Each text is used both as an attribute value and as element content, so it has to survive
    // both ways of reading.
    const wchar_t* texts[] = {
        L"plain",
        L"quotes \" and ' mixed",
        L"line\nbreaks\r\nand\rreturns",
        L"\n",
        L"entities &amp; &lt; typed literally, & < > alone",
        L"Gr\u00FCn \u20AC \U0001F600 \U0010FFFF",
        L"  leading and trailing  ",
        L"tab\tinside",
        L"]]> --> ?> />",
        L"",
    };
    CSharedRef<CVirtualFile> file(new CVirtualFile("roundtrip.xml", 32));
    {
        // The inner block drops the writer before the reader is made; the outer reference keeps
        // the file and its content.
        CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
        writer->writeXMLHeader();
        writer->writeElement(L"root");
        writer->writeLineBreak();
        for (const wchar_t* text : texts) {
            writer->writeElement(L"v", false, L"Name", L"N\u00E4me", L"Value", text);
            writer->writeText(text);
            writer->writeClosingTag(L"v");
            writer->writeLineBreak();
        }
        writer->writeClosingTag(L"root");
        ASSERT_TRUE(writer->isOk());
    }
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    // The XML header arrives first, as a node of type EXN_UNKNOWN.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(EXN_UNKNOWN, reader->getNodeType());
    // The raw line break after the header is not reported as a node, so root comes next. The same
    // holds for the breaks between the v elements below.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(core::stringw(L"root"), reader->getNodeName());
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(::testing::Message() << core::stringc(text).c_str());
        ASSERT_TRUE(reader->read());
        ASSERT_EQ(EXN_ELEMENT, reader->getNodeType());
        EXPECT_EQ(core::stringw(L"N\u00E4me"), reader->getAttributeValue(L"Name"));
        EXPECT_EQ(core::stringw(text), reader->getAttributeValue(L"Value"));
        ASSERT_TRUE(reader->read());
        // An empty text leaves nothing between the tags, so the reader is already at the end tag.
        // The text "\n" does give a node, because it was written as &#xA; and not as a raw break.
        if (*text) {
            ASSERT_EQ(EXN_TEXT, reader->getNodeType());
            EXPECT_EQ(core::stringw(text), reader->getNodeData());
            ASSERT_TRUE(reader->read());
        }
        EXPECT_EQ(EXN_ELEMENT_END, reader->getNodeType());
    }
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(EXN_ELEMENT_END, reader->getNodeType());
    EXPECT_EQ(core::stringw(L"root"), reader->getNodeName());
    EXPECT_FALSE(reader->read());
}

TEST(CXMLWriter, CommentsReadBackWithoutEndingEarly)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("comment.xml"));
    {
        CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
        writer->writeComment(L"a --> b -");
        writer->writeElement(L"after", true);
    }
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(EXN_COMMENT, reader->getNodeType());
    // The reader returns the spaced text, not the one passed in. An unbroken "-->" would have
    // closed the comment after "a " and turned the rest into content.
    EXPECT_EQ(core::stringw(L"a - -> b - "), reader->getNodeData());
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(core::stringw(L"after"), reader->getNodeName());
}

TEST(CXMLWriter, ShortWriteTurnsNotOkAndStopsWriting)
{
    LogCapture capture;
    CShortFile* file = new CShortFile(20);
    CSharedRef<IXMLWriter> writer(createXMLWriter(file));
    // From here the writer holds the only reference. The raw pointer stays usable below just
    // because the writer lives until the end of the test.
    file->drop();
    // <first /> takes 9 of the 20 bytes. The next element needs 38, so it runs over.
    writer->writeElement(L"first", true);
    EXPECT_TRUE(writer->isOk());
    writer->writeElement(L"second", true, L"a", L"long enough to overflow");
    EXPECT_FALSE(writer->isOk());
    // After the failure this number must stand still: the later calls may not reach the file at
    // all. The log must hold one line as well, not one per call.
    const u32 writes = file->writes;
    writer->writeElement(L"third", true);
    writer->writeLineBreak();
    EXPECT_FALSE(writer->isOk());
    EXPECT_EQ(writes, file->writes);
    EXPECT_EQ((std::vector<std::string>{"2|Could not write XML file|short.xml"}), capture.lines);
}
