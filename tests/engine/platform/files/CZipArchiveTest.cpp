/*
 * Builds small zip files in memory, damages some of them at known offsets, and checks what the
 * archive lists, reads, refuses and logs. makeZip returns the bytes together with the positions of
 * the entry data and the central directory, which the tests use to patch single fields. zipOver
 * opens the result and readZipEntry fetches whole entries by name. A CLogCapture has to exist
 * before the call whose messages it is to count.
 */
#include "engine/platform/files/CZipArchive.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/files/ZipTestWriter.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::makeZip;
using corvado::testing::SZipBytes;
using corvado::testing::SZipInput;

namespace {

// Returns null when the archive is refused; otherwise the caller owns the reference. The local
// reference to the file ends on return, so the archive lives on its own.
CZipArchive* zipOver(const std::string& bytes, bool ignoreCase = false, bool ignorePaths = false)
{
    // The memory file keeps its own copy alive for the archive's lifetime.
    u8* copy = new u8[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    CSharedRef<IReadFile> file(new CMemoryReadFile(copy, static_cast<long>(bytes.size()), "test.zip", true));
    return CZipArchive::create(file.get(), ignoreCase, ignorePaths);
}

// Failures come back as the marker strings "<null>" and "<short>", so a failed open or read cannot
// be mistaken for an empty entry, which gives "".
std::string readZipEntry(IFileArchive& archive, const char* name)
{
    CSharedRef<IReadFile> file(archive.openFile(name));
    if (!file)
        return "<null>";
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    if (!bytes.empty() && file->read(&bytes[0], static_cast<u32>(bytes.size())) != static_cast<s32>(bytes.size()))
        return "<short>";
    return bytes;
}

// Gives the same text on every run, with line numbers that jump (0, 919, 838), so that it is
// compressible without being uniform. The last line is cut to hit the size exactly.
std::string pattern(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the test text\n";
    text.resize(size);
    return text;
}

} // namespace

TEST(CZipArchive, ReadsStoredDeflatedAndDescribedEntries)
{
    const std::string big = pattern(300000);
    // The number after the data is the zip method, 0 for stored and 8 for deflate. Six records
    // give five files, as the folder record is not counted.
    const SZipBytes zip = makeZip({
        {"zeta.txt", "stored bytes", 0},
        {"scenes/Menu.xml", big, 8},
        {"a/", "", 0},                   // a folder record
        {"empty.txt", "", 8},
        {"later/desc.bin", pattern(5000), 8, true}, // sizes after the data
        {"alpha.txt", "a", 8},
    });
    CSharedRef<CZipArchive> archive(zipOver(zip.bytes));
    ASSERT_TRUE(archive);
    EXPECT_STREQ("zip", archive->getTypeName());
    EXPECT_EQ(core::stringc("test.zip"), archive->getArchiveName());
    EXPECT_EQ(5u, archive->getFileCount());
    // Sorted for bisection, whatever the order in the file.
    for (u32 i = 1; i < archive->getFileCount(); ++i)
        EXPECT_TRUE(archive->getFileEntry(i - 1)->name < archive->getFileEntry(i)->name);

    EXPECT_EQ("stored bytes", readZipEntry(*archive, "zeta.txt"));
    EXPECT_EQ(big, readZipEntry(*archive, "scenes/Menu.xml"));
    // A backslash in the requested name finds the entry stored with a slash.
    EXPECT_EQ(big, readZipEntry(*archive, "scenes\\Menu.xml"));
    EXPECT_EQ("", readZipEntry(*archive, "empty.txt"));
    EXPECT_EQ(pattern(5000), readZipEntry(*archive, "later/desc.bin"));
    EXPECT_EQ("a", readZipEntry(*archive, "alpha.txt"));
    // Case counts here because zipOver was called without ignoreCase.
    EXPECT_EQ(-1, archive->findFile("scenes/menu.xml"));
    EXPECT_EQ(-1, archive->findFile("a/"));
    EXPECT_EQ(nullptr, archive->openFile(99));
    EXPECT_EQ(nullptr, archive->getFileEntry(99));

    CSharedRef<IReadFile> stored(archive->openFile("zeta.txt"));
    EXPECT_EQ(core::stringc("zeta.txt"), stored->getFileName());
    // Skipping the 7 bytes of "stored " leaves 5. The read asks for 16 and must report 5; the
    // zeroed buffer then ends the string for the comparison.
    EXPECT_TRUE(stored->seek(7));
    char tail[16] = {};
    EXPECT_EQ(5, stored->read(tail, sizeof(tail)));
    EXPECT_STREQ("bytes", tail);
}

TEST(CZipArchive, IgnoreCaseAndPathsShapeTheLookup)
{
    const std::string bytes = makeZip({{"Data/Item.TXT", "x", 8}}).bytes;
    CSharedRef<CZipArchive> lowered(zipOver(bytes, true, false));
    EXPECT_EQ("x", readZipEntry(*lowered, "DATA/item.txt"));
    CSharedRef<CZipArchive> flat(zipOver(bytes, false, true));
    // With paths ignored only the last part of the name is compared, so a wrong folder still
    // matches. Case still counts, which makes "Data/item.txt" fail below.
    EXPECT_EQ("x", readZipEntry(*flat, "elsewhere/Item.TXT"));
    EXPECT_EQ(-1, flat->findFile("Data/item.txt"));
}

TEST(CZipArchive, DamagedDeflateStreamsAreErrors)
{
    const std::string text = pattern(20000);
    // The damage functions patch either the deflate data or the first central directory record,
    // where the checksum is at 16 and the unpacked size at 24, lowest byte first. The size 20000
    // is 0x4E20, so adding or taking 1 in the low byte gives 20001 or 19999. Setting byte 26 to
    // 0xF0 gives 0xF04E20, or 15748640. Bit 0 of the first data byte is deflate's last-block flag.
    struct SZipCase {
        const char* what;
        void (*damage)(std::string& bytes, const SZipBytes& zip);
    } cases[] = {
        {"bytes flipped", [](std::string& b, const SZipBytes& z) { for (size_t i = 0; i < 40; ++i) b[z.dataOffsets[0] + 10 + i] ^= 0x5a; }},
        {"stream cut short", [](std::string& b, const SZipBytes& z) { b[z.dataOffsets[0]] ^= 0x01; }},
        {"stated size too large", [](std::string& b, const SZipBytes& z) { b[z.directoryOffset + 24] += 1; }},
        {"stated size too small", [](std::string& b, const SZipBytes& z) { b[z.directoryOffset + 24] -= 1; }},
        {"checksum wrong", [](std::string& b, const SZipBytes& z) { b[z.directoryOffset + 16] ^= 0x01; }},
        // About 16 MB, below the entry limit but far beyond what deflate makes of the stream.
        {"size far beyond deflate", [](std::string& b, const SZipBytes& z) { b[z.directoryOffset + 26] = static_cast<char>(0xf0); }},
    };
    for (const SZipCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SZipBytes zip = makeZip({{"doc.xml", text, 8}, {"other.txt", "fine", 8}});
        std::string bytes = zip.bytes;
        c.damage(bytes, zip);
        CSharedRef<CZipArchive> archive(zipOver(bytes));
        // The archive itself still opens; the damage shows only when the entry is unpacked.
        ASSERT_TRUE(archive);
        CLogCapture log;
        EXPECT_EQ(nullptr, archive->openFile("doc.xml"));
        EXPECT_EQ(1u, log.count("Error decompressing"));
        // An undamaged neighbour must stay readable after the failure.
        EXPECT_EQ("fine", readZipEntry(*archive, "other.txt"));
    }
}

TEST(CZipArchive, TruncatedOrCorruptedFilesAreRefusedWithoutACrash)
{
    const SZipBytes zip = makeZip({{"a.txt", pattern(3000), 8}, {"b/c.txt", "stored", 0}, {"d.txt", pattern(100), 8}});
    // A zip is found through the end record at its end, so every shorter prefix, the empty one
    // included, lacks part of what is needed and must be refused.
    for (size_t length = 0; length < zip.bytes.size(); ++length) {
        CLogCapture log;
        CSharedRef<CZipArchive> archive(zipOver(zip.bytes.substr(0, length)));
        EXPECT_FALSE(archive) << "length " << length;
        EXPECT_GE(log.errors(), 1u) << "length " << length;
    }
    // Any single damaged byte: refused, or every entry reads or fails cleanly.
    for (size_t at = 0; at < zip.bytes.size(); ++at) {
        std::string bytes = zip.bytes;
        // Flips all eight bits, so the byte is sure to change.
        bytes[at] ^= 0xff;
        CLogCapture log;
        CSharedRef<CZipArchive> archive(zipOver(bytes));
        if (!archive) {
            EXPECT_GE(log.errors(), 1u) << "byte " << at;
            continue;
        }
        for (u32 i = 0; i < archive->getFileCount(); ++i) {
            CSharedRef<IReadFile> file(archive->openFile(static_cast<s32>(i)));
            if (file) {
                // The content is not compared, since a changed byte may lie in a name or a header;
                // what counts is that opening and reading return.
                std::string data(static_cast<size_t>(file->getSize()), '\0');
                if (!data.empty())
                    file->read(&data[0], static_cast<u32>(data.size()));
            }
        }
    }
    CLogCapture log;
    // Begins with the signature of a local file header but has no directory, so the first bytes
    // alone must not be enough.
    EXPECT_FALSE(zipOver("PK\x03\x04 plainly not a zip file at all"));
    EXPECT_EQ(1u, log.errors());
}

TEST(CZipArchive, UnsafeAndUnsupportedEntriesAreLeftOut)
{
    SZipBytes zip = makeZip({{"../evil.txt", "e", 8}, {"/etc/passwd", "p", 0}, {"ok/../../x", "x", 0},
                             {"good.txt", "g", 8}, {"odd.bin", "m", 0}});
    // Claim method 12 (bzip2) for odd.bin in the central directory.
    size_t at = zip.directoryOffset;
    // Steps over four directory records to reach odd.bin. Each is 46 fixed bytes plus the name,
    // whose length is at 28 and 29, low byte first: "../evil.txt" has 11 characters, so its record
    // takes 57 bytes. Extra fields and comments are not added, so this relies on makeZip writing
    // none.
    for (int i = 0; i < 4; ++i)
        at += 46 + static_cast<unsigned char>(zip.bytes[at + 28]) + (static_cast<unsigned char>(zip.bytes[at + 29]) << 8);
    zip.bytes[at + 10] = 12;
    CLogCapture log;
    CSharedRef<CZipArchive> archive(zipOver(zip.bytes));
    ASSERT_TRUE(archive);
    EXPECT_EQ(3u, log.count("Unsafe name in archive left out"));
    // good.txt and odd.bin remain. An entry with an unknown method stays listed, but opening it
    // gives null.
    EXPECT_EQ(2u, archive->getFileCount());
    EXPECT_EQ("g", readZipEntry(*archive, "good.txt"));
    EXPECT_EQ(-1, archive->findFile("../evil.txt"));
    EXPECT_EQ("<null>", readZipEntry(*archive, "odd.bin"));
    EXPECT_EQ(1u, log.count("File has unsupported compression method"));
}

// Deflate expands at most about 1032 to 1, so a stated size above the limit
// needs only a fraction of it in the file: such an entry is never inflated.
TEST(CZipArchive, EntriesLargerThanTheLimitAreLeftOut)
{
    // The smallest size that is over the limit.
    const long stated = maxArchiveEntrySize + 1;
    // Data of a thousandth of the stated size keeps the claimed ratio near 1000 to 1, which
    // deflate could reach. The entry is therefore left out for its size and not for an impossible
    // ratio.
    SZipBytes zip = makeZip({{"Logos.xml", std::string(static_cast<size_t>(stated / 1000), '\x55'), 0},
                             {"small.txt", "s", 8}});
    // Claim deflate and the huge size for the first entry.
    const size_t at = zip.directoryOffset;
    zip.bytes[at + 10] = 8;
    // Writes the size into the directory record, lowest byte first, as zip stores its numbers.
    for (int i = 0; i < 4; ++i)
        zip.bytes[at + 24 + i] = static_cast<char>((static_cast<unsigned long>(stated) >> (8 * i)) & 0xff);
    CLogCapture log;
    CSharedRef<CZipArchive> archive(zipOver(zip.bytes));
    ASSERT_TRUE(archive);
    EXPECT_EQ(1u, log.count("ZIP entry too large, left out"));
    EXPECT_EQ(-1, archive->findFile("Logos.xml"));
    EXPECT_EQ("s", readZipEntry(*archive, "small.txt"));
}

// The owner is asked between pieces of the output; true stops the inflation.
TEST(CZipArchive, AnInterruptedInflationStopsAndGivesNull)
{
    const std::string text(9 * 1024 * 1024, ' ');
    const SZipBytes zip = makeZip({{"big.xml", text, 8}});
    u8* copy = new u8[zip.bytes.size()];
    std::copy(zip.bytes.begin(), zip.bytes.end(), copy);
    // Set up by hand instead of through zipOver, because the archive needs the file system that
    // carries the interrupt check.
    CSharedRef<IReadFile> file(new CMemoryReadFile(copy, static_cast<long>(zip.bytes.size()), "test.zip", true));
    CSharedRef<IFileSystem> files(createFileSystem());
    CSharedRef<CZipArchive> archive(CZipArchive::create(file.get(), false, false, files.get()));
    ASSERT_TRUE(archive);
    // Without a check installed the same entry unpacks completely, so the null below comes from
    // the interruption.
    EXPECT_EQ(text, readZipEntry(*archive, "big.xml"));

    u32 asked = 0;
    // Answers false the first time and true the second. A final count of 2 shows that the
    // inflation went on after the first answer and did not ask again after the second.
    files->setInterruptCheck([&asked] { return ++asked == 2; });
    CLogCapture log;
    EXPECT_EQ(nullptr, archive->openFile("big.xml"));
    EXPECT_EQ(2u, asked);
    EXPECT_EQ(1u, log.count("Inflating stopped: the window is closing"));
}

TEST(CZipArchive, EntryNamesWithControlBytesReachTheLogEscaped)
{
    const SZipBytes zip = makeZip({{"evil\x1b]0;owned\x07.xml", "e", 0}, {"good.txt", "g", 0}});
    CLogCapture log;
    CSharedRef<CZipArchive> archive(zipOver(zip.bytes));
    ASSERT_TRUE(archive);
    // Must stop the test on failure, since lines[0] is read below and needs at least one line.
    ASSERT_EQ(1u, log.count("Unsafe name in archive left out"));
    for (const corvado::testing::SLogLine& line : log.lines) {
        EXPECT_EQ(std::string::npos, line.hint.find('\x1b')) << line.hint;
        EXPECT_EQ(std::string::npos, line.hint.find('\x07')) << line.hint;
    }
    // The escape and bell bytes appear as the visible text \x1b and \x07, so a name cannot control
    // a terminal that shows the log.
    EXPECT_NE(std::string::npos, log.lines[0].hint.find("evil\\x1b]0;owned\\x07.xml")) << log.lines[0].hint;
}
