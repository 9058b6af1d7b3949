/*
 * Exercises CFileSystem against real files: opening by path, mounting archives and folders, name
 * matching, temporary names, XML documents, and refusal of special files and outside names. The
 * fixture gives a test its own folder and makes it the working folder, so a relative name can
 * match either a disk file or an archive entry. Tests write files through temp, then act on
 * fileSystem and compare contents, null results and counted log lines. A log capture sees only
 * what happens during its lifetime, so where it is declared decides which calls its counts cover.
 */
#include "engine/platform/files/CFileSystem.h"

#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/files/CWriteFile.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IReadFile.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/files/ZipTestWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;
using corvado::testing::makeZip;

namespace {

// Reads the whole file in one call into a string sized from getSize(). A short read is reported as
// a non-fatal failure, so the caller still gets a string of full length. An empty file skips the
// read and gives "".
std::string readAll(IReadFile* file)
{
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    if (!bytes.empty()) {
        EXPECT_EQ(static_cast<s32>(bytes.size()), file->read(&bytes[0], static_cast<u32>(bytes.size())));
    }
    return bytes;
}

// The file system works inside a fresh folder, which is the working folder
// while the test runs: disk paths and archive names then look alike.
class CFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileSystem = CSharedRef<CFileSystem>(new CFileSystem);
        // The old folder must be read before the change below, since TearDown returns to it. The
        // working folder belongs to the whole process, so leaving it changed would affect later
        // tests.
        previous = fileSystem->getWorkingDirectory();
        ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(temp.path().c_str()));
    }
    void TearDown() override { fileSystem->changeWorkingDirectoryTo(previous); }

    std::string open(const char* path)
    {
        CSharedRef<IReadFile> file(fileSystem->createAndOpenFile(path));
        // A null result becomes "<missing>", which keeps a file that did not open apart from an
        // empty one, which gives "".
        return file ? readAll(file.get()) : std::string("<missing>");
    }

    // Declared before fileSystem and therefore destroyed after it. TearDown has already left the
    // folder by then.
    CTempFolder temp;
    CSharedRef<CFileSystem> fileSystem;
    core::stringc previous;
};

} // namespace

TEST_F(CFileSystemTest, DiskFileOverridesArchiveAndArchivesAnswerInMountOrder)
{
    temp.write("first.zip", makeZip({{"data/item.txt", "first", 8}, {"data/only-first.txt", "1", 0}}).bytes);
    temp.write("second.zip", makeZip({{"data/item.txt", "second", 0}, {"data/only-second.txt", "2", 8}}).bytes);
    ASSERT_NE(nullptr, fileSystem->addFileArchive("first.zip", false, false));
    ASSERT_NE(nullptr, fileSystem->addFileArchive("second.zip", false, false));
    EXPECT_EQ(2u, fileSystem->getFileArchiveCount());

    // Both archives hold data/item.txt. The one mounted first answers, so "second" is not returned
    // here, while names found only in second.zip still reach it.
    EXPECT_EQ("first", open("data/item.txt"));
    EXPECT_EQ("first", open("data\\item.txt"));
    EXPECT_EQ("2", open("data/only-second.txt"));
    // The second argument decides whether archives are consulted. The name exists only inside
    // second.zip, so the same question gives true and then false.
    EXPECT_TRUE(fileSystem->existFile("data/only-second.txt", true));
    EXPECT_FALSE(fileSystem->existFile("data/only-second.txt", false));

    // Written after both archives were mounted: the disk copy takes over at the next open, with no
    // remount.
    temp.write("data/item.txt", "disk");
    EXPECT_EQ("disk", open("data/item.txt"));
    EXPECT_EQ("disk", open("data\\item.txt"));
    EXPECT_TRUE(fileSystem->existFile("data/item.txt", false));
    EXPECT_EQ("<missing>", open("data/none.txt"));
}

// A large compressed entry is looked at before it is inflated whole: one
// whose start the head check refuses is not opened; small entries and
// entries it accepts open as before.
TEST_F(CFileSystemTest, ALargeEntryWhoseStartIsRefusedIsNotInflated)
{
    const std::string large(2 * 1024 * 1024, 'x');
    temp.write("sounds.zip", makeZip({{"noise.ogg", large, 8},
                                      {"song.ogg", "OggS" + large, 8},
                                      {"small.ogg", "not a sound", 8}}).bytes);
    ASSERT_NE(nullptr, fileSystem->addFileArchive("sounds.zip", false, false));
    std::vector<u32> seen;
    // The check receives the first bytes of an entry and their count, and returning false refuses
    // the entry. The count is tested first so that four bytes are compared only when they are
    // there. The lambda holds seen by reference, so it must not be called once this test body has
    // ended.
    fileSystem->setHeadCheck([&](const u8* bytes, u32 count) {
        seen.push_back(count);
        return count >= 4 && std::string(reinterpret_cast<const char*>(bytes), 4) == "OggS";
    });
    CLogCapture log;
    EXPECT_EQ("<missing>", open("noise.ogg"));
    EXPECT_EQ(1u, log.count("Archive entry is not of the kind asked for, not inflated"));
    // 2 * 1024 * 1024 bytes of 'x' plus the four of "OggS" make 2097156, so the accepted entry
    // arrives whole and not just its head.
    EXPECT_EQ(large.size() + 4, open("song.ogg").size());
    EXPECT_EQ("not a sound", open("small.ogg"));
    // Three opens but two calls: noise.ogg and song.ogg were each shown headCheckBytes bytes,
    // while small.ogg opened without being shown to the check.
    EXPECT_EQ((std::vector<u32>{IFileSystem::headCheckBytes, IFileSystem::headCheckBytes}), seen);

    // A null check turns the test off. The entry refused above now opens in full, so a refusal is
    // not remembered.
    fileSystem->setHeadCheck(nullptr);
    EXPECT_EQ(large, open("noise.ogg"));
}

TEST_F(CFileSystemTest, DiskOpenMatchesLetterCaseOnlyWhenTheExactNameIsMissing)
{
    temp.write("images/Logo.png", "logo");
    temp.write("images/sub/deep.TXT", "deep");
    temp.write("Both/a.txt", "upper");
    temp.write("both/a.txt", "lower");
    CLogCapture log;

    // Asked for twice on purpose: the count at the end expects one log line for this spelling.
    EXPECT_EQ("logo", open("IMAGES\\logo.PNG"));
    EXPECT_EQ("logo", open("IMAGES\\logo.PNG"));
    EXPECT_EQ("deep", open("Images/SUB/Deep.txt"));
    // Both/ and both/ exist side by side, so this needs a disk that tells letter case apart. An
    // exact match wins over the other folder, also when written with a backslash.
    EXPECT_EQ("lower", open("both/a.txt"));
    EXPECT_EQ("upper", open("Both\\a.txt"));
    // Neither folder is spelled BOTH, so both are candidates. 'B' is 0x42 and 'b' is 0x62, which
    // puts Both/ first and gives "upper".
    EXPECT_EQ("upper", open("BOTH/A.txt")); // of two candidates, the first in byte order
    EXPECT_EQ("<missing>", open("images/logo.jpg"));
    EXPECT_TRUE(fileSystem->existFile("images/LOGO.png", false));

    // Once per name asked for, not once per open.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        // Lines are picked by the name asked for, because the other opens above may log lines with
        // the same text.
        for (const auto& line : log.lines)
            n += line.hint == "IMAGES\\logo.PNG";
        return n;
    }());
    EXPECT_EQ(0u, log.errors());
}

// A dangling link under the very name asked for is missing, not a name of
// another letter case; a file beside it of another case still is one.
TEST_F(CFileSystemTest, ADanglingLinkIsMissingWithoutALetterCaseWarning)
{
    // Creates the sounds folder, which symlink needs to be there before it can place a link in it.
    temp.write("sounds/x", "");
    // The target is relative to sounds/, where no nowhere.ogg exists, so the link has a directory
    // entry but leads to no file.
    ASSERT_EQ(0, symlink("nowhere.ogg", temp.at("sounds/Music.ogg").c_str()));
    ASSERT_EQ(0, symlink("nowhere.ogg", temp.at("sounds/Other.ogg").c_str()));
    temp.write("sounds/other.OGG", "other");
    CLogCapture log;
    EXPECT_EQ("<missing>", open("sounds/Music.ogg"));
    EXPECT_FALSE(fileSystem->existFile("sounds/Music.ogg", false));
    EXPECT_EQ(0u, log.count("File found under a name that differs in letter case"));
    // The link Other.ogg leads nowhere, so the search goes on to other.OGG. This open accounts for
    // the single warning counted below.
    EXPECT_EQ("other", open("sounds/Other.ogg"));
    EXPECT_EQ(1u, log.count("File found under a name that differs in letter case"));
}

TEST_F(CFileSystemTest, BackslashesAndParentFoldersReachTheDisk)
{
    // This file makes the folder a/b exist, so a/b/../c is valid whether the path is folded as
    // text or walked by the system.
    temp.write("a/b/keep.txt", "");
    temp.write("a/c", "c");
    EXPECT_EQ("c", open("a\\b/../c"));
    const core::stringc absolute = fileSystem->getAbsolutePath("a\\b/../c");
    EXPECT_EQ(temp.at("a/c"), absolute);
    EXPECT_EQ("c", open(absolute.c_str()));
}

TEST_F(CFileSystemTest, MountingFailuresAreLoggedAndRepeatsMountTwice)
{
    CLogCapture log;
    EXPECT_EQ(nullptr, fileSystem->addFileArchive("missing", false, false));
    EXPECT_EQ(nullptr, fileSystem->addFileArchive("missing.zip", false, false));
    temp.write("plain.txt", "not an archive");
    EXPECT_EQ(nullptr, fileSystem->addFileArchive("plain.txt", false, false));
    // One line for each of the three failures: a missing name without an extension, a missing
    // .zip, and an existing file that is no archive.
    EXPECT_EQ(3u, log.count("Could not create archive for"));
    EXPECT_EQ(0u, fileSystem->getFileArchiveCount());

    temp.write("pack.zip", makeZip({{"x", "x", 8}}).bytes);
    IFileArchive* first = fileSystem->addFileArchive("pack.zip", false, false);
    IFileArchive* second = fileSystem->addFileArchive("pack.zip", false, false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, fileSystem->getFileArchiveCount());
    // Two archives are mounted at indexes 0 and 1, so 2 is just past the end and must give null.
    EXPECT_EQ(nullptr, fileSystem->getFileArchive(2));

    // A ZIP under another extension is still found by its content.
    temp.write("pack.dat", makeZip({{"y", "y", 0}}).bytes);
    IFileArchive* byContent = fileSystem->addFileArchive("pack.dat", false, false);
    ASSERT_NE(nullptr, byContent);
    EXPECT_STREQ("zip", byContent->getTypeName());

    // Of the three mounts, removal by pointer takes out one, although second was mounted from the
    // same path. The rest move down: second goes from index 1 to 0.
    fileSystem->removeFileArchive(first);
    EXPECT_EQ(2u, fileSystem->getFileArchiveCount());
    EXPECT_EQ(second, fileSystem->getFileArchive(0));
}

TEST_F(CFileSystemTest, TemporaryNamesAvoidExistingFiles)
{
    for (int i = 0; i < 20; ++i) {
        const core::stringc name = fileSystem->getTemporaryFileName(temp.path().c_str(), "shot");
        // Four letters of "shot" and six digits make 10, so the name comes back without its
        // folder. The assertion is fatal because the loop below indexes up to 9.
        ASSERT_EQ(10u, name.size());
        EXPECT_EQ(core::stringc("shot"), name.subString(0, 4));
        for (u32 d = 4; d < 10; ++d)
            EXPECT_TRUE(name[d] >= '0' && name[d] <= '9') << name.c_str();
        EXPECT_FALSE(fileSystem->existFile(temp.at(name.c_str()), false));
        // Taking the name on disk makes each later round choose among names of which some are in
        // use.
        temp.write(name.c_str(), "taken");
    }
}

TEST_F(CFileSystemTest, XmlDocumentsByPath)
{
    EXPECT_EQ(nullptr, fileSystem->createXMLReader("missing.xml"));
    {
        // The inner block gives up the writer before the reader opens the same path.
        CSharedRef<IXMLWriter> writer(fileSystem->createXMLWriter("doc.xml"));
        ASSERT_TRUE(writer);
        writer->writeXMLHeader();
        // Quotes and angle brackets have a meaning in XML, so the value must be escaped on writing
        // and restored on reading to compare equal below.
        writer->writeElement(L"root", true, L"name", L"a \"quoted\" <value>");
        EXPECT_TRUE(writer->isOk());
    }
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader("doc.xml"));
    ASSERT_TRUE(reader);
    // Without this flag, a document with no root element would pass, since the comparison inside
    // the loop would not run.
    bool sawRoot = false;
    while (reader->read())
        if (reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == L"root") {
            sawRoot = true;
            EXPECT_EQ(core::stringw(L"a \"quoted\" <value>"), reader->getAttributeValue(L"name"));
        }
    EXPECT_TRUE(sawRoot);
}

TEST_F(CFileSystemTest, FilesAndFoldersOnDisk)
{
    temp.write("list/b.txt", "b");
    temp.write("list/a/inner.txt", "i");
    // The files were written in the order b.txt, a/inner.txt, but the list is expected as a,
    // b.txt. It covers one level: inner.txt is not in it.
    core::array<SFileListEntry> entries;
    ASSERT_TRUE(fileSystem->getFileList("list", entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(core::stringc("a"), entries[0].name);
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(core::stringc("b.txt"), entries[1].name);
    EXPECT_FALSE(entries[1].isFolder);

    EXPECT_TRUE(fileSystem->renameFile("list\\b.txt", "list/c.txt"));
    EXPECT_EQ("b", open("list/c.txt"));
    EXPECT_TRUE(fileSystem->removeFile("list/c.txt"));
    // The file is already gone, so a second removal reports false.
    EXPECT_FALSE(fileSystem->removeFile("list/c.txt"));
    EXPECT_FALSE(fileSystem->existFile("list", false)); // the base answers by opening: folders do not open
    EXPECT_EQ(nullptr, fileSystem->createAndOpenFile("list"));

    CSharedRef<CWriteFile> out(fileSystem->createAndWriteFile("list/new.txt"));
    ASSERT_TRUE(out);
    EXPECT_EQ(3, out->write("new", 3));
    // Closed before the file is opened again for reading, so that the three bytes can be expected
    // on disk.
    EXPECT_TRUE(out->close());
    EXPECT_EQ("new", open("list/new.txt"));
}

// A FIFO without a writer would make a blocking open wait for ever; a device
// or a folder is no file either. Each is refused at once, with a log line.
TEST_F(CFileSystemTest, SpecialFilesAreRefusedWithoutWaiting)
{
    const std::string fifo = temp.path() + "/profile.dat";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    temp.write("folder/inside.txt", "i");
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"profile.dat", "Not a regular file, not read"},
        {"/dev/zero", "Not a regular file, not read"},
        {"folder", "A folder is not read as a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CLogCapture log;
        // The open runs on another thread so that a blocking one can be noticed after five seconds
        // instead of hanging the test.
        std::future<bool> opened = std::async(std::launch::async, [&] {
            CSharedRef<IReadFile> file(fileSystem->createAndOpenFile(c.path));
            return !file.isNull();
        });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the waiting open go, so that the test can end.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // A non-blocking open for writing succeeds on a FIFO only while a reader has it open
            // or is waiting to. That releases the stuck reader; in the other cases it returns -1
            // and there is nothing to close.
            if (writer >= 0)
                ::close(writer);
            // The future of std::async waits in its destructor, so the worker has to finish before
            // FAIL leaves the function.
            opened.wait();
            FAIL() << "the open waited";
        }
        EXPECT_FALSE(opened.get());
        EXPECT_EQ(1u, log.count(c.line));
    }
    EXPECT_FALSE(fileSystem->existFile("profile.dat", false));
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader("profile.dat"));
    EXPECT_FALSE(reader);
}

TEST_F(CFileSystemTest, ConfinedAssetNamesStayInsideAndEachRefusalIsLoggedOnce)
{
    temp.write("assets/inside.xml", "<a/>");
    temp.write("secret.xml", "<secret/>");
    ASSERT_TRUE(fileSystem->addFileArchive("assets", false, false));
    const std::string absolute = temp.at("secret.xml").c_str();
    // An absolute path, a step to the parent, a path whose second ".." climbs above its start, a
    // backslash form and a drive prefix. The array holds only pointers, so absolute must outlive
    // it.
    const char* outside[] = {absolute.c_str(), "../secret.xml", "a/../../secret.xml", "..\\secret.xml", "C:secret.xml"};

    // Unconfined (the engine's default), a name is opened where it stands.
    CSharedRef<IReadFile> plain(fileSystem->openAssetFile(absolute.c_str()));
    EXPECT_TRUE(plain);

    fileSystem->setAssetNamesConfined(true);
    for (const char* name : outside) {
        SCOPED_TRACE(name);
        CLogCapture log;
        EXPECT_FALSE(fileSystem->acceptsAssetName(name));
        EXPECT_EQ(nullptr, fileSystem->openAssetFile(name));
        EXPECT_EQ(nullptr, fileSystem->createXMLReader(name));
        // Three calls were made with this name, yet one line is expected: the refusal is logged
        // once per name, not once per call.
        EXPECT_EQ(1u, log.count("Refused a file name outside the assets"));
    }
    CLogCapture log;
    CSharedRef<IReadFile> inside(fileSystem->openAssetFile("inside.xml"));
    EXPECT_TRUE(inside);
    // No folder x exists. The name is folded to inside.xml first, stays within the assets and is
    // found in the mounted folder.
    CSharedRef<IXMLReader> folded(fileSystem->createXMLReader("x/../inside.xml"));
    EXPECT_TRUE(folded);
    // The game's own files open by createAndOpenFile as before.
    CSharedRef<IReadFile> own(fileSystem->createAndOpenFile(absolute.c_str()));
    EXPECT_TRUE(own);
    EXPECT_EQ(0u, log.errors());
}

TEST_F(CFileSystemTest, AZipInTheAssetArchivesPlaceMountsWithoutALineAndGarbageGetsOne)
{
    temp.write("assets.qca", makeZip({{"data/item.txt", "zipped", 8}}).bytes);
    temp.write("garbage.qca", std::string(64, 'x'));
    CLogCapture log;
    IFileArchive* zip = fileSystem->addFileArchive("assets.qca", false, false);
    ASSERT_NE(nullptr, zip);
    EXPECT_STREQ("zip", zip->getTypeName());
    EXPECT_EQ("zipped", open("data/item.txt"));
    // Checked before the garbage file is mounted, so the single error counted below can only come
    // from that second mount.
    EXPECT_EQ(0u, log.errors());
    EXPECT_EQ(nullptr, fileSystem->addFileArchive("garbage.qca", false, false));
    EXPECT_EQ(1u, log.errors());
    EXPECT_EQ(1u, log.count("Could not create archive for"));
}
