/*
 * These tests pin down how a dictionary of keyed strings is loaded from XML, looked up and
 * expanded. Each test gets a fresh fixture, writes small documents into a temporary folder, loads
 * them through a real file system and compares the resulting wide strings. Loading is checked for
 * merging and for failure without side effects. The later tests cover the two kinds of expansion,
 * percent references and positional #p markers, which stay independent of each other.
 */
#include "engine/platform/content/CDictionary.h"

#include "engine/core/IXMLWriter.h"
#include "engine/platform/files/CWriteFile.h"
#include "engine/platform/files/IFileSystem.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

class CDictionaryTest : public ::testing::Test {
protected:
    CDictionaryTest() : files(createFileSystem()), dictionary(new CDictionary(files.get())) {}

    // Writes a document and loads it.
    bool loadText(const std::string& name, const std::string& body)
    {
        temp.write(name, body);
        return dictionary->load(temp.at(name));
    }

    // Being a void function, a failed ASSERT_TRUE here returns only to the calling test, which
    // then carries on with an empty dictionary.
    void loadDefaults()
    {
        // The text of "echo" is itself a reference to "name", so a second round of expansion would
        // show up as Anna instead of %name%.
        ASSERT_TRUE(loadText("Dictionary.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<Dictionary>\n"
                                               "\t<s n=\"name\">Anna</s>\n"
                                               "\t<s n=\"count\">3</s>\n"
                                               "\t<s n=\"echo\">%name%</s>\n"
                                               "\t<s n=\"greeting\">Hi #p, #p coins</s>\n"
                                               "\t<s n=\"five\">#p#p#p#p#p</s>\n"
                                               "</Dictionary>\n"));
    }

    // Declaration order matters: files must be built before dictionary, whose constructor receives
    // its raw pointer, and members are destroyed in reverse, so the dictionary reference goes
    // first.
    CTempFolder temp;
    CSharedRef<IFileSystem> files;
    CSharedRef<CDictionary> dictionary;
};

} // namespace

TEST_F(CDictionaryTest, LoadReadsEntriesAndIgnoresTheRest)
{
    // UTF-8 with its mark, as the game's dictionary is written.
    ASSERT_TRUE(loadText("Dictionary.xml", "\xEF\xBB\xBF<Dictionary>\n"
                                           "\t<s n=\"plain\">Hello &amp; &lt;welcome&gt;</s>\n"
                                           "\t<s n=\"umlaut\">Gr\xC3\xBC\xC3\x9F" "e</s>\n"
                                           "\t<s n=\"empty\"></s>\n"
                                           "\t<s n=\"closed\"/>\n"
                                           "\t<s n=\"after\">next</s>\n"
                                           "\t<s>no key</s>\n"
                                           "\t<s n=\"\">empty key</s>\n"
                                           "\t<other n=\"other\">ignored</other>\n"
                                           "</Dictionary>\n"));
    // The five are plain, umlaut, empty, closed and after; an entry with a missing or empty key
    // does not count, nor does an element other than s.
    EXPECT_EQ(5u, dictionary->getCount());
    EXPECT_EQ(core::stringw(L"Hello & <welcome>"), dictionary->lookup("plain"));
    // The literal is split after \x9F because the following e is a hex digit and would otherwise
    // be taken into the escape.
    EXPECT_EQ(core::stringw(L"Gr\u00fc\u00dfe"), dictionary->lookup("umlaut"));
    EXPECT_EQ(core::stringw(), dictionary->lookup("empty"));
    // A self-closing entry does not take the indentation that follows it.
    EXPECT_EQ(core::stringw(), dictionary->lookup("closed"));
    EXPECT_EQ(core::stringw(L"next"), dictionary->lookup("after"));
    // An unknown key comes back wrapped in percent signs, which sets it apart from a known key
    // with empty text.
    EXPECT_EQ(core::stringw(L"%other%"), dictionary->lookup("other"));
    EXPECT_EQ(core::stringw(L"%Plain%"), dictionary->lookup("Plain")); // keys are case-sensitive
}

TEST_F(CDictionaryTest, LaterEntriesWinAcrossFilesAndClearEmpties)
{
    ASSERT_TRUE(loadText("a.xml", "<Dictionary><s n=\"k\">first</s><s n=\"k\">second</s><s n=\"a\">A</s></Dictionary>"));
    EXPECT_EQ(core::stringw(L"second"), dictionary->lookup("k"));
    ASSERT_TRUE(loadText("b.xml", "<Dictionary><s n=\"k\">third</s><s n=\"b\">B</s></Dictionary>"));
    EXPECT_EQ(core::stringw(L"third"), dictionary->lookup("k"));
    EXPECT_EQ(core::stringw(L"A"), dictionary->lookup("a"));
    // Three distinct keys remain, k, a and b: a repeated key replaces its text without adding an
    // entry, and a second load merges with the first.
    EXPECT_EQ(3u, dictionary->getCount());
    dictionary->clear();
    EXPECT_EQ(0u, dictionary->getCount());
    EXPECT_EQ(core::stringw(L"%k%"), dictionary->lookup("k"));
}

TEST_F(CDictionaryTest, MissingOrTruncatedFileLeavesTheDictionaryAsItWas)
{
    loadDefaults();
    const u32 before = dictionary->getCount();
    CLogCapture log;
    EXPECT_FALSE(dictionary->load(temp.at("missing.xml")));
    // The entry for "name" is complete before the cut, so this shows that entries read ahead of
    // the error are not applied either.
    EXPECT_FALSE(loadText("cut.xml", "<Dictionary><s n=\"name\">Bert</s><s n=\"new\">x"));
    // One error for the missing file and one for the truncated one.
    EXPECT_EQ(2u, log.errors());
    EXPECT_EQ(before, dictionary->getCount());
    EXPECT_EQ(core::stringw(L"Anna"), dictionary->lookup("name"));

    // The path names the file loadDefaults wrote, so the load fails for want of a file system, not
    // of a file.
    CDictionary withoutFiles(nullptr);
    EXPECT_FALSE(withoutFiles.load(temp.at("Dictionary.xml")));
}

TEST_F(CDictionaryTest, ReadsWhatTheXmlWriterWrites)
{
    const core::stringc path = temp.at("written.xml");
    {
        CSharedRef<CWriteFile> file(files->createAndWriteFile(path));
        ASSERT_TRUE(file);
        CSharedRef<IXMLWriter> writer(files->createXMLWriter(file.get()));
        writer->writeXMLHeader();
        writer->writeElement(L"Dictionary");
        writer->writeLineBreak();
        writer->writeElement(L"s", false, L"n", L"quote");
        // Quotes, an ampersand and a line break must survive the round trip, while the percent
        // sign stays plain text because lookup does not expand it.
        writer->writeText(L"\"50% & more\"\nnext line");
        writer->writeClosingTag(L"s");
        writer->writeLineBreak();
        writer->writeElement(L"s", true, L"n", L"blank");
        writer->writeLineBreak();
        writer->writeClosingTag(L"Dictionary");
        writer->writeLineBreak();
        ASSERT_TRUE(writer->isOk());
        // The writer works on the file, so it is released before the file is closed; the load
        // comes after the scope has dropped the file too.
        writer.reset();
        ASSERT_TRUE(file->close());
    }
    ASSERT_TRUE(dictionary->load(path));
    EXPECT_EQ(core::stringw(L"\"50% & more\"\nnext line"), dictionary->lookup("quote"));
    EXPECT_EQ(core::stringw(), dictionary->lookup("blank"));
}

TEST_F(CDictionaryTest, SubstituteReplacesReferences)
{
    loadDefaults();
    // Text is read from left to right. In %name%%count% the middle signs close one reference and
    // open the next, giving Anna3, whereas in %%name%% each pair collapses to a single sign and
    // name stays literal.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"%name% has %count% coins", L"Anna has 3 coins"},
        {L"%name%%count%", L"Anna3"},
        {L"100%%", L"100%"},
        {L"%%name%%", L"%name%"},
        {L"Hi %nobody%!", L"Hi %nobody%!"},
        // The replacement is not searched again.
        {L"%echo%", L"%name%"},
        // A '%' that opens no complete reference is ordinary text.
        {L"50% off for %name", L"50% off for %name"},
        {L"%name% and 50% off", L"Anna and 50% off"},
        {L"ends in %", L"ends in %"},
        {L"%", L"%"},
        {L"no references", L"no references"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        // Names the failing input, since all cases share one expectation.
        SCOPED_TRACE(core::stringc(c.in).c_str());
        EXPECT_EQ(core::stringw(c.out), dictionary->substitute(core::stringw(c.in)));
    }
}

TEST_F(CDictionaryTest, FormatFillsTheFirstFourMarkers)
{
    loadDefaults();
    const core::stringw a(L"A"), b(L"B"), c(L"C"), d(L"D"), none;
    EXPECT_EQ(core::stringw(L"Hi A, B coins"), dictionary->format("greeting", a, b, none, none));
    // Five markers meet four arguments, so the fifth marker stays in the text.
    EXPECT_EQ(core::stringw(L"ABCD#p"), dictionary->format("five", a, b, c, d));
    // An inserted #p is not taken for a marker: the second argument, empty here, goes to the
    // original second marker and leaves two spaces.
    EXPECT_EQ(core::stringw(L"Hi #p,  coins"), dictionary->format("greeting", core::stringw(L"#p"), none, none, none));
    EXPECT_EQ(core::stringw(L"3"), dictionary->format("count", a, b, c, d));
    // References stay as they are.
    EXPECT_EQ(core::stringw(L"%name%"), dictionary->format("echo", a, b, c, d));
    // A missing key yields the same text as lookup, with no arguments added.
    EXPECT_EQ(core::stringw(L"%absent%"), dictionary->format("absent", a, b, c, d));
}
