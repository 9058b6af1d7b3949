/*
 * Checks the content manager's cache, folder stack, loading, saving and event handling, mostly
 * against fake processors whose files hold small commands such as flags, load, fail or nopop. Each
 * test gets a new temporary folder, file system, processors manager and content manager. A request
 * goes through get(), which may load and hands out a reference, while cached() looks without
 * loading; comparing the two shows what was shared, cloned or kept out. The counters live and
 * loads and the captured log tell how many objects exist, how often a file was read and what was
 * reported. The last tests use the engine's own processors and an Irrlicht null driver.
 */
#include "engine/platform/content/CContentManager.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/BitmapFont.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/platform/sound/CNullAudioDriver.h"
#include "engine/platform/sound/ISound.h"
#include "tests/engine/platform/content/FakeContentProcessor.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/files/ZipTestWriter.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>

using namespace corvado;
using corvado::fakes::FakeContent;
using corvado::fakes::FakeProcessor;
using corvado::fakes::FakeSystemEvent;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

constexpr u32 documentType = makeContentType("fdoc");
constexpr u32 itemType = makeContentType("fitm");

class CContentManagerTest : public ::testing::Test {
protected:
    // The two priorities differ so that the broadcast test can see an order: items at -5 come
    // before documents at 0.
    void SetUp() override
    {
        documents = addProcessor(documentType, 0);
        items = addProcessor(itemType, -5);
    }

    // Returns a plain pointer for setting up and inspecting the fake. The local reference ends
    // here, so the pointer is good for as long as the processors manager lives.
    FakeProcessor* addProcessor(u32 type, s32 priority)
    {
        CSharedRef<FakeProcessor> made(new FakeProcessor(type, priority, &live));
        processors->addProcessor(made.get());
        return made.get(); // the processors manager keeps it
    }

    // A file under the temporary folder; its absolute name.
    std::string write(const std::string& relative, const std::string& text)
    {
        folder.write(relative, text);
        return at(relative);
    }
    std::string at(const std::string& relative) const { return folder.at(relative).c_str(); }

    // Takes over the reference that the manager returns without adding one, so a clone held just
    // by the result counts 1. An ignored result is dropped at once.
    CSharedRef<IContent> get(u32 type, const std::string& path, bool relative = false)
    {
        return CSharedRef<IContent>(manager->getContentByPath(type, path.c_str(), relative));
    }
    // Looks the entry up under the same key a request would use. It neither loads nor adds a
    // reference, so the counts checked in the tests are not disturbed.
    IContent* cached(u32 type, const std::string& path)
    {
        return manager->findInCache(type, CContentKey(manager.get(), path.c_str()));
    }

    // The order of these members matters: each is built from those above it, and they are
    // destroyed from the bottom up. The manager goes first and drops its content while the
    // counter, the log and the file system still exist.
    CTempFolder folder;
    CLogCapture log;
    // Number of fake content objects in existence; the fakes get its address and keep it up to
    // date.
    int live = 0;
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentProcessorsManager> processors{
        new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr)};
    CSharedRef<CContentManager> manager{new CContentManager(nullptr, files.get(), processors.get())};
    FakeProcessor* documents = nullptr;
    FakeProcessor* items = nullptr;
};

TEST_F(CContentManagerTest, HandOutFollowsTheContentFlags)
{
    // The three ways to hand content out. Shared content is one object for all; without flags the
    // cache keeps a prototype and gives each caller a clone; uncacheable content is loaded for
    // each request and goes straight to the caller.
    const struct {
        const char* name;
        u32 flags;
        int loads;
        bool sameObject;
        bool cachedAfter;
        s32 firstCount; // the first hand-out's count after the second request
        int liveObjects;
    } cases[] = {
        {"shared", ECF_SHARED, 1, true, true, 3, 1},         // cache and two callers
        {"prototype", 0, 1, false, true, 1, 3},              // prototype and two clones
        {"uncacheable", ECF_NOT_CACHEABLE, 2, false, false, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Content from the row before is still in the cache and was counted, so both counters
        // start again for each row.
        live = 0;
        items->loads = 0;
        // The first line sets the flags of the content and the rest becomes its payload.
        const std::string path = write(std::string(c.name) + ".fitm", "flags " + std::to_string(c.flags) + "\nbody");
        CSharedRef<IContent> first = get(itemType, path);
        CSharedRef<IContent> second = get(itemType, path);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(c.loads, items->loads);
        EXPECT_EQ(c.sameObject, first == second);
        EXPECT_EQ(c.cachedAfter, cached(itemType, path) != nullptr);
        EXPECT_EQ(c.firstCount, first->getReferenceCount());
        EXPECT_EQ(c.liveObjects, live);
        // Checked on the second hand-out, since for a prototype that one is a clone and must carry
        // the payload, the name and the manager along.
        EXPECT_EQ("body", static_cast<FakeContent*>(second.get())->payload);
        EXPECT_EQ(path, second->getContentKey().getName().c_str());
        EXPECT_EQ(manager.get(), second->getContentKey().manager);
        if (IContent* prototype = cached(itemType, path)) {
            // Shared: the cache, first and second. Prototype: the cache alone, as both callers
            // hold clones.
            EXPECT_EQ(c.sameObject ? 3 : 1, prototype->getReferenceCount());
        }
    }
    EXPECT_EQ(0u, log.lines.size());
}

TEST_F(CContentManagerTest, ClonedDocumentsShareTheSharedContentTheyLoaded)
{
    const std::string templates = write("ui/Templates.fitm", "flags 1");
    // The document names the item relative to itself, so it is found as ui/Templates.fitm.
    const std::string scene = write("ui/Menu.fdoc", "load fitm Templates.fitm");

    CSharedRef<IContent> first = get(documentType, scene);
    CSharedRef<IContent> second = get(documentType, scene);

    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The second request clones the cached document, and the clone takes over the reference to the
    // item; neither file is read again.
    EXPECT_EQ(1, documents->loads);
    EXPECT_EQ(1, items->loads);
    IContent* shared = cached(itemType, templates);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(shared, static_cast<FakeContent*>(first.get())->held.at(0).get());
    EXPECT_EQ(shared, static_cast<FakeContent*>(second.get())->held.at(0).get());
    // The cache, the cached prototype and the two clones.
    EXPECT_EQ(4, shared->getReferenceCount());
}

TEST_F(CContentManagerTest, RelativeNamesResolveAgainstTheDocumentBeingLoaded)
{
    write("scenes/menu/button.fitm", "");
    write("scenes/menu/sub/icon.fitm", "");
    write("scenes/common/back.fitm", "");
    const std::string panel = write("scenes/menu/sub/Panel.fdoc", "load fitm icon.fitm");
    // Three kinds of relative name: in the same folder, in a folder below, and in a neighbour
    // folder reached through the parent.
    const std::string main =
        write("scenes/menu/Main.fdoc", "load fitm button.fitm\nload fdoc sub/Panel.fdoc\nload fitm ../common/back.fitm");

    ASSERT_TRUE(get(documentType, main));

    // The fake notes a request when it returns. Panel's own request for icon.fitm therefore stands
    // before Main's request for Panel, although it began later.
    const struct {
        std::string folder;
        std::string resolved;
    } expected[] = {
        {main, at("scenes/menu/button.fitm")},
        {panel, at("scenes/menu/sub/icon.fitm")}, // asked while Panel loads, inside Main's load
        {main, at("scenes/menu/sub/Panel.fdoc")},
        {main, at("scenes/common/back.fitm")},
    };
    ASSERT_EQ(4u, documents->requests.size());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].resolved);
        EXPECT_EQ(expected[i].folder, documents->requests[i].folder);
        EXPECT_EQ(expected[i].resolved, documents->requests[i].resolved);
        EXPECT_TRUE(documents->requests[i].found);
        // The third entry is the nested document; the others are items.
        EXPECT_NE(nullptr, cached(i == 2 ? documentType : itemType, expected[i].resolved));
    }

    // Outside any load the same name is taken as it stands.
    EXPECT_EQ(1u, manager->getFolderDepth());
    EXPECT_EQ("", std::string(manager->getCurrentFolder().c_str()));
    EXPECT_EQ("button.fitm", std::string(manager->makePath("button.fitm").c_str()));
    // With nothing on the stack the relative name leads to no file, although
    // scenes/menu/button.fitm was loaded a moment ago.
    EXPECT_FALSE(get(itemType, "button.fitm", true));
}

TEST_F(CContentManagerTest, FolderStackKeepsItsBottomEntry)
{
    // A pop with just the bottom entry left does nothing, so an extra pop cannot empty the stack.
    manager->popFolder();
    EXPECT_EQ(1u, manager->getFolderDepth());
    EXPECT_EQ("a/b.png", std::string(manager->makePath("a/b.png").c_str()));
    EXPECT_EQ("a/b.png", std::string(manager->makeRelativePath("a/b.png").c_str()));

    // The stack takes the name of a document, and names resolve against the folder it lies in,
    // here scenes/menu.
    manager->pushFolder("scenes/menu/Main.qscn");
    EXPECT_EQ("scenes/menu/b.png", std::string(manager->makePath("b.png").c_str()));
    EXPECT_EQ("scenes/b.png", std::string(manager->makePath("../b.png").c_str()));
    EXPECT_EQ("b.png", std::string(manager->makeRelativePath("scenes/menu/b.png").c_str()));
    // makeRelativePath is the way back from makePath: leaving scenes/menu for scenes/other takes
    // one step up.
    EXPECT_EQ("../other/c.png", std::string(manager->makeRelativePath("scenes/other/c.png").c_str()));
    // Two pops for one push; the second meets the bottom entry and changes nothing.
    manager->popFolder();
    manager->popFolder();
    EXPECT_EQ(1u, manager->getFolderDepth());
    EXPECT_EQ("b.png", std::string(manager->makePath("b.png").c_str()));
}

TEST_F(CContentManagerTest, AProcessorThatLeavesItsDocumentPushedDoesNotMoveLaterNames)
{
    write("deep/leaf.fitm", "");
    // This command makes the fake return without taking its document off the folder stack.
    write("deep/Faulty.fdoc", "nopop");
    const std::string outer = write("Outer.fdoc", "load fdoc deep/Faulty.fdoc\nload fitm deep/leaf.fitm");

    ASSERT_TRUE(get(documentType, outer));

    ASSERT_EQ(2u, documents->requests.size());
    // The manager puts the stack back to its depth before the nested load. Otherwise the next name
    // would resolve against deep/Faulty.fdoc and become deep/deep/leaf.fitm.
    EXPECT_EQ(outer, documents->requests[1].folder);
    EXPECT_EQ(at("deep/leaf.fitm"), documents->requests[1].resolved);
    EXPECT_EQ(1u, manager->getFolderDepth());
}

// A missing file is the caller's to report (many are optional): the manager
// logs nothing for it.
TEST_F(CContentManagerTest, FailuresGiveNullWithAtMostOneLogLine)
{
    const std::string failing = write("broken.fitm", "fail");
    const std::string unknown = write("thing.fxyz", "");
    const u32 unknownType = makeContentType("fxyz");
    // Who reports depends on the failure: a missing file gives no line, a failing processor writes
    // its own at level 2, and a type without a processor gets one from the manager at level 1.
    const struct {
        const char* name;
        u32 type;
        std::string path;
        size_t lines;
        s32 level;
        std::string text;
        std::string hint;
    } cases[] = {
        {"missing file", itemType, at("missing.fitm"), 0, 0, "", ""},
        {"failing processor", itemType, failing, 1, 2, "FakeProcessor could not read", failing},
        {"no processor", unknownType, unknown, 1, 1, "CContentManager",
         "IContentProcessor for the content " + unknown + " and type fxyz not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        EXPECT_FALSE(get(c.type, c.path));
        // A failed load leaves no entry behind, so a later request tries again.
        EXPECT_EQ(nullptr, cached(c.type, c.path));
        ASSERT_EQ(c.lines, log.lines.size());
        if (c.lines == 0)
            continue;
        EXPECT_EQ(c.level, log.lines[0].level);
        EXPECT_EQ(c.text, log.lines[0].text);
        EXPECT_EQ(c.hint, log.lines[0].hint);
    }

    log.lines.clear();
    // An empty name is treated as nothing asked for: null and no log line.
    EXPECT_FALSE(get(itemType, ""));
    EXPECT_EQ(0u, log.lines.size());
    // The failing processor's half-made content, if it made one, must be gone as well.
    EXPECT_EQ(0, live);
}

// A file missing where a typed request needs it is named, once per path
// until the cache is cleared; the general request, which callers use to look
// for optional files, names nothing.
TEST_F(CContentManagerTest, AMissingFileOfATypedRequestIsNamedOncePerPath)
{
    const u32 fontType = makeContentType("font");
    // Gives the font type a processor, so that the missing file is the one reason for the failures
    // below.
    addProcessor(fontType, 0);
    log.lines.clear();
    // Both kinds of request alternate. Of the six failures just the first typed one is logged; the
    // repeats and the optional name stay silent.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(CSharedRef<BaseFont>(manager->getFont(at("missing.qfnt").c_str(), false)));
        EXPECT_FALSE(get(fontType, at("optional.qfnt")));
    }
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("Missing content", log.lines[0].text);
    EXPECT_EQ(at("missing.qfnt"), log.lines[0].hint);

    // Clearing the cache also forgets which paths were named, so the same file is reported a
    // second time.
    manager->clearCache();
    EXPECT_FALSE(CSharedRef<BaseFont>(manager->getFont(at("missing.qfnt").c_str(), false)));
    EXPECT_EQ(2u, log.count("Missing content"));
}

// A file of an archive that does not load may mean a damaged archive: said
// once per path beside the reader's own line; a file of a plain folder or on
// disk is the reader's alone.
TEST_F(CContentManagerTest, AnArchiveFileThatDoesNotLoadNamesItsArchiveOnce)
{
    // The archive holds one file that fails and one that loads, so it can be opened and read while
    // one of its files is refused.
    write("zipped.zip", corvado::testing::makeZip({{"broken.fitm", "fail"}, {"good.fitm", "item"}}).bytes);
    write("folder/plain.fitm", "fail");
    // The folder is mounted as an archive too. Its failing file must still not bring up the line
    // about a damaged archive.
    ASSERT_TRUE(files->addFileArchive(at("folder").c_str(), false, false));
    ASSERT_TRUE(files->addFileArchive(at("zipped.zip").c_str(), false, false));
    const std::string damaged = "A file of the archive did not load; the archive may be damaged";
    log.lines.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(get(itemType, "broken.fitm"));
        EXPECT_FALSE(get(itemType, "plain.fitm"));
    }
    EXPECT_TRUE(get(itemType, "good.fitm"));
    // Two files fail in each of two rounds, and the reader reports each time; the note about the
    // archive comes once.
    EXPECT_EQ(4u, log.count("FakeProcessor could not read"));
    ASSERT_EQ(1u, log.count(damaged));
    for (const auto& line : log.lines) {
        // The hint names the archive and then the file inside it.
        if (line.text == damaged)
            EXPECT_EQ(at("zipped.zip") + ": broken.fitm", line.hint);
    }
}

TEST_F(CContentManagerTest, ADocumentThatLoadsItselfIsRefused)
{
    const std::string self = write("Self.fdoc", "load fdoc Self.fdoc");
    // A loads B and B loads A again, so the cycle closes at the second step and not in the first
    // document.
    const std::string first = write("A.fdoc", "load fdoc B.fdoc");
    write("B.fdoc", "load fdoc A.fdoc");

    const struct {
        std::string path;
        int loads; // each document of the cycle once
    } cases[] = {{self, 1}, {first, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.lines.clear();
        // Requests and loads are counted for each row alone.
        documents->requests.clear();
        documents->loads = 0;
        EXPECT_TRUE(get(documentType, c.path)); // the outer load still ends
        // The refused request never reaches the processor. Self.fdoc is read once; for the pair, A
        // and B are read once each and the second request for A is turned down.
        EXPECT_EQ(c.loads, documents->loads);
        ASSERT_FALSE(documents->requests.empty());
        EXPECT_FALSE(documents->requests.front().found); // the innermost request is the refused one
        // One error for the refused request; the outer documents finish without a further one, and
        // the folder stack is back at its bottom.
        EXPECT_EQ(1u, log.errors());
        EXPECT_EQ(1u, manager->getFolderDepth());
    }
}

TEST_F(CContentManagerTest, LoadsNestedWithoutEndThroughNewSpellingsStop)
{
    // The path sub/../Loop.fdoc goes through sub, so the folder has to exist for the file to be
    // opened.
    std::filesystem::create_directories(folder.path() + "/sub");
    // Every spelling is a new name for the same file.
    const std::string loop = write("Loop.fdoc", "load fdoc sub/../Loop.fdoc");

    EXPECT_TRUE(get(documentType, loop));

    // Each nested name gains another sub/../, so the check for a document that loads itself sees
    // no repeat. The depth limit ends the chain, and the one request beyond it gives the single
    // error.
    EXPECT_EQ(static_cast<int>(CContentManager::maxLoadDepth), documents->loads);
    EXPECT_EQ(1u, log.errors());
    EXPECT_EQ(1u, manager->getFolderDepth());
}

TEST_F(CContentManagerTest, SweepFreesWhatOnlyTheCacheHolds)
{
    const std::string kept = write("kept.fitm", "flags 1");
    const std::string unused = write("unused.fitm", "flags 1");
    CSharedRef<IContent> held = get(itemType, kept);
    get(itemType, unused);
    ASSERT_EQ(2, live);

    // Content counts as unused when the cache's reference is the last one. The item asked for
    // without keeping the result is in that state, while the one in held has a second reference.
    manager->sweepCache();

    EXPECT_EQ(1, live);
    EXPECT_EQ(held.get(), cached(itemType, kept));
    EXPECT_EQ(nullptr, cached(itemType, unused));
    EXPECT_EQ(2, held->getReferenceCount());
}

TEST_F(CContentManagerTest, SweepFollowsTypeAndNameOrderForContentFreedByOthers)
{
    // The sweep goes through the cache by type first, and the two halves of this test rely on
    // documents coming before items.
    ASSERT_LT(documentType, itemType);
    // A document that holds an item: the item is freed by the same sweep.
    write("later.fitm", "flags 1");
    get(documentType, write("Holder.fdoc", "flags 1\nload fitm later.fitm"));
    // An item that holds a document: the document comes first and is still
    // held then, so it goes only at the next sweep.
    write("Earlier.fdoc", "flags 1");
    get(itemType, write("holder.fitm", "flags 1\nload fdoc Earlier.fdoc"));
    // Two holders and the two contents they hold, all of them in the cache and none held by the
    // test.
    ASSERT_EQ(4, live);

    manager->sweepCache();
    // Holder.fdoc goes first and releases later.fitm, which the sweep reaches afterwards and
    // frees. Earlier.fdoc was passed while holder.fitm still held it, and holder.fitm went later
    // in the same sweep, so one object is left.
    EXPECT_EQ(1, live);
    EXPECT_NE(nullptr, cached(documentType, at("Earlier.fdoc")));

    // Nothing holds Earlier.fdoc any more, so the second sweep takes it.
    manager->sweepCache();
    EXPECT_EQ(0, live);
}

TEST_F(CContentManagerTest, ContentIsOutOfTheCacheBeforeItIsDestroyed)
{
    // Both ways of emptying the cache go through the same check.
    for (void (CContentManager::*empty)() : {&CContentManager::sweepCache, &CContentManager::clearCache}) {
        FakeContent* made = new FakeContent(CContentKey(manager.get(), "self-removing"), itemType, ECF_SHARED, &live);
        // Starts as true, so the test also fails if the destructor never runs and never writes to
        // it.
        bool foundWhileDying = true;
        // Makes the dying content look itself up in the manager and ask to be removed, as content
        // that cleans up after itself would.
        made->removeFromOnDestroy = manager.get();
        made->foundWhileDying = &foundWhileDying;
        ASSERT_TRUE(manager->addToCache(made));
        // Leaves the cache as the sole holder, so the sweep destroys the object just as the clear
        // does.
        made->drop();

        (manager.get()->*empty)();

        EXPECT_EQ(0, live);
        // The entry has to be gone before the last reference is dropped. Otherwise a lookup from
        // the destructor would find an object that is half destroyed, and its removal would drop
        // it a second time.
        EXPECT_FALSE(foundWhileDying);
        EXPECT_EQ(nullptr, cached(itemType, "self-removing"));
    }
}

TEST_F(CContentManagerTest, AfterClearCacheSharedContentIsLoadedAgain)
{
    const std::string path = write("image.fitm", "flags 1");
    CSharedRef<IContent> before = get(itemType, path);

    manager->clearCache();
    // Clearing drops the cache's reference and no more; the caller's object lives on.
    EXPECT_EQ(1, before->getReferenceCount());
    CSharedRef<IContent> after = get(itemType, path);

    // The old object is still held, so its address cannot be used again and the comparison is
    // reliable.
    EXPECT_NE(before, after);
    EXPECT_EQ(2, items->loads);
    EXPECT_EQ(after.get(), cached(itemType, path));
}

TEST_F(CContentManagerTest, WithCachingOffNewContentIsReturnedAsMade)
{
    const std::string old = write("old.fitm", "flags 1");
    const std::string fresh = write("fresh.fitm", "flags 1");
    CSharedRef<IContent> cachedBefore = get(itemType, old);

    // Switching caching off keeps what is already in the cache; it just stops new content from
    // going in.
    manager->setCachingEnabled(false);
    CSharedRef<IContent> first = get(itemType, fresh);
    CSharedRef<IContent> second = get(itemType, fresh);

    EXPECT_NE(first, second);
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_EQ(nullptr, cached(itemType, fresh));
    // The content cached before is still served without a load, so the total stays at 3: one for
    // old.fitm and two for fresh.fitm.
    EXPECT_EQ(cachedBefore, get(itemType, old));
    EXPECT_EQ(3, items->loads);
}

TEST_F(CContentManagerTest, TheCacheTakesOneObjectPerTypeAndName)
{
    // Both have the same type and name, so they compete for one entry. The next object differs
    // from them in its type alone.
    CSharedRef<FakeContent> first(new FakeContent(CContentKey(manager.get(), "name"), itemType, 0, &live));
    CSharedRef<FakeContent> second(new FakeContent(CContentKey(manager.get(), "name"), itemType, 0, &live));
    CSharedRef<FakeContent> otherType(new FakeContent(CContentKey(manager.get(), "name"), documentType, 0, &live));
    CSharedRef<FakeContent> uncacheable(
        new FakeContent(CContentKey(manager.get(), "loose"), itemType, ECF_NOT_CACHEABLE, &live));

    EXPECT_TRUE(manager->addToCache(first.get()));
    // The first object stays; a second one under the same type and name is turned away and not
    // swapped in.
    EXPECT_FALSE(manager->addToCache(second.get()));
    EXPECT_TRUE(manager->addToCache(otherType.get()));
    EXPECT_FALSE(manager->addToCache(uncacheable.get()));
    EXPECT_FALSE(manager->addToCache(nullptr));
    // The entry goes under the given key while the object keeps its own name, so an object refused
    // under one name can still be cached under another.
    EXPECT_TRUE(manager->addToCacheAs(CContentKey(manager.get(), "alias"), second.get()));
    EXPECT_EQ(first.get(), cached(itemType, "name"));
    EXPECT_EQ(second.get(), cached(itemType, "alias"));
    // An accepted object gets one reference from the cache; a refused one, checked next, gets
    // none.
    EXPECT_EQ(2, first->getReferenceCount());
    EXPECT_EQ(1, uncacheable->getReferenceCount());

    // Removal goes by the object's type and own name: second's name finds first.
    manager->removeFromCache(second.get());
    EXPECT_EQ(nullptr, cached(itemType, "name"));
    EXPECT_EQ(1, first->getReferenceCount());
    // The alias entry still holds the second object, because removal looked under "name" and not
    // under "alias".
    EXPECT_EQ(2, second->getReferenceCount());
}

TEST_F(CContentManagerTest, GetContentKeysByTheFileNameAndLeavesTheFileToTheCaller)
{
    const std::string path = write("opened.fitm", "flags 1");
    CSharedRef<IReadFile> file(files->createAndOpenFile(path.c_str()));
    ASSERT_TRUE(file);

    CSharedRef<IContent> first(manager->getContent(itemType, file.get()));
    // The file has already been read by the first call. The second is answered from the cache by
    // the file's name, so the read position does not matter.
    CSharedRef<IContent> again(manager->getContent(itemType, file.get()));

    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, items->loads);
    EXPECT_EQ(path, first->getContentKey().getName().c_str());
    // The manager keeps no reference to the file, so closing it stays with the caller.
    EXPECT_EQ(1, file->getReferenceCount());
    // A request by path meets the same entry, as both ways build the key from the same name.
    EXPECT_EQ(first, get(itemType, path));
}

TEST_F(CContentManagerTest, SaveContentWritesThroughTheProcessor)
{
    CSharedRef<IContent> content = get(itemType, write("source.fitm", "flags 1\nsaved text"));
    // The fake then leaves the saved document on the folder stack, which the depth check at the
    // end would show.
    items->popAfterSave = false; // the manager puts the folder stack back

    EXPECT_TRUE(manager->saveContent(itemType, content.get(), folder.at("saved.fitm"), 0));

    EXPECT_EQ("saved text", folder.read("saved.fitm"));
    EXPECT_EQ(1, items->saves);
    EXPECT_EQ(1u, manager->getFolderDepth());
}

TEST_F(CContentManagerTest, AnUnsuccessfulSaveKeepsTheExistingFile)
{
    CSharedRef<IContent> content = get(itemType, write("source.fitm", "flags 1\nnew text"));
    const u32 unknownType = makeContentType("fxyz");
    // Three ways for a save to fail: the processor says no, it says yes but writes nothing, or
    // there is no processor for the type. The first has no line from the manager, the other two
    // have one each.
    const struct {
        const char* name;
        bool refuse;
        bool writeNothing;
        u32 type;
        s32 level; // of the manager's line; -1 for none
        std::string hint;
    } cases[] = {
        {"refused", true, false, itemType, -1, ""},
        {"empty", false, true, itemType, 1,
         "Nothing was written for the content " + at("target.fitm") + "; the file is kept"},
        {"no processor", false, false, unknownType, 1,
         "IContentProcessor for saving the content " + at("target.fitm") + " of type fxyz not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, so that damage done by one row cannot hide in the next.
        write("target.fitm", "old text");
        items->refuseSave = c.refuse;
        items->writeNothing = c.writeNothing;
        log.lines.clear();

        EXPECT_FALSE(manager->saveContent(c.type, content.get(), folder.at("target.fitm"), 0));

        EXPECT_EQ("old text", folder.read("target.fitm"));
        size_t entries = 0;
        // Counts what lies in the folder apart from the source. The target alone makes 1; a
        // leftover from an unfinished save would make it 2.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            entries += entry.path().filename() != "source.fitm";
        EXPECT_EQ(1u, entries) << "a temporary file was left behind";
        if (c.level < 0) {
            EXPECT_EQ(0u, log.lines.size());
        } else {
            ASSERT_EQ(1u, log.lines.size());
            EXPECT_EQ(c.level, log.lines[0].level);
            EXPECT_EQ("CContentManager", log.lines[0].text);
            EXPECT_EQ(c.hint, log.lines[0].hint);
        }
    }
}

TEST_F(CContentManagerTest, BroadcastReachesTheProcessorsOfCachedTypesByPriority)
{
    // Its priority would put it first in line, so it would show up at the front of the order if
    // the broadcast reached it.
    FakeProcessor* idle = addProcessor(makeContentType("fidl"), -10);
    std::vector<s32> order;
    // All three fakes write their priority into one list, which records the order across
    // processors.
    documents->order = items->order = idle->order = &order;
    get(documentType, write("One.fdoc", "flags 1"));
    get(documentType, write("Two.fdoc", "flags 1"));
    CSharedRef<IContent> kept = get(itemType, write("one.fitm", "flags 1"));
    CSharedRef<CEvent> destroyed(new CEventVideoDriverDestroyed());

    // As the device delivers it: the manager's own handler, then the broadcast.
    EXPECT_FALSE(manager->dispatch(EDM_SELF_THEN_CHILDREN, destroyed.get()));

    // Each processor is told once per event and not once per cached object: two documents are
    // cached, but 0 appears a single time.
    EXPECT_EQ((std::vector<s32>{-5, 0}), order);
    ASSERT_EQ(1u, documents->broadcasts.size());
    EXPECT_EQ(EET_VIDEO_DRIVER_DESTROYED, documents->broadcasts[0].messageType);
    // The broadcast hands over the cached contents of the processor's own type, here the two
    // documents.
    EXPECT_EQ(2u, documents->broadcasts[0].cacheSize);
    EXPECT_EQ(1u, items->broadcasts.size());
    EXPECT_TRUE(idle->broadcasts.empty()); // nothing of its type is cached

    // A processor that lets its cached content go (a driver that went away):
    // what others hold survives and the next request loads anew.
    items->releaseOnBroadcast = true;
    CSharedRef<CEvent> audioGone(new FakeSystemEvent(EET_AUDIO_DRIVER_DESTROYED));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, audioGone.get());
    EXPECT_EQ(nullptr, cached(itemType, at("one.fitm")));
    EXPECT_EQ(1, kept->getReferenceCount());
    // The held object and the newly loaded one exist side by side; holders of the old one do not
    // change over by themselves.
    EXPECT_NE(kept, get(itemType, at("one.fitm")));
    EXPECT_EQ(2, items->loads);
}

// Irrlicht's log stays out of the test output.
class CQuietReceiver : public irr::IEventReceiver {
public:
    // Returning true tells Irrlicht that the event is dealt with, so the text is not printed.
    // Other events are passed on.
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

TEST_F(CContentManagerTest, FollowsTheVideoDriverMessages)
{
    // Declared before the device because the device calls it until it is dropped.
    CQuietReceiver quiet;
    irr::SIrrlichtCreationParameters parameters;
    // The null driver needs no window or graphics card, yet it is a real counted object.
    parameters.DriverType = video::EDT_NULL;
    parameters.EventReceiver = &quiet;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    ASSERT_NE(nullptr, device);
    video::IVideoDriver* driver = device->getVideoDriver();
    // The device holds references of its own, so the checks below count relative to this number.
    const s32 base = driver->getReferenceCount();
    {
        // The inner block ends the manager's life before the last count, which must be back at the
        // start value.
        CSharedRef<CContentManager> following(new CContentManager(driver, files.get(), processors.get()));
        EXPECT_EQ(base + 1, driver->getReferenceCount());

        CSharedRef<CEvent> destroyed(new CEventVideoDriverDestroyed());
        EXPECT_FALSE(following->dispatch(EDM_SELF_THEN_CHILDREN, destroyed.get()));
        EXPECT_EQ(nullptr, following->getVideoDriver());
        // The manager gives its reference back on this message; keeping it would hold the old
        // driver alive after the device let go of it.
        EXPECT_EQ(base, driver->getReferenceCount());

        CSharedRef<CEvent> created(new CEventVideoDriverCreated(driver));
        EXPECT_FALSE(following->dispatch(EDM_SELF_THEN_CHILDREN, created.get()));
        EXPECT_EQ(driver, following->getVideoDriver());
        // A second "created" without "destroyed" between them does not leak.
        following->dispatch(EDM_SELF_THEN_CHILDREN, created.get());
        // Taking the same driver again must release the earlier reference, so the count stays one
        // above the start and not two.
        EXPECT_EQ(base + 1, driver->getReferenceCount());
    }
    EXPECT_EQ(base, driver->getReferenceCount());
    device->drop();
}

TEST_F(CContentManagerTest, CachedContentThatOutlivesItsManagerNoLongerPointsAtIt)
{
    CSharedRef<IContent> survivor = get(itemType, write("survivor.fitm", "flags 1"));
    get(itemType, write("dropped.fitm", "flags 1"));
    ASSERT_EQ(manager.get(), survivor->getContentKey().manager);

    // Ends the manager while one of its two cached contents is still held by the test. The other
    // one goes with the cache and causes no log line.
    manager.reset();

    EXPECT_EQ(1, live);
    EXPECT_EQ(1, survivor->getReferenceCount());
    // The key loses its pointer to the manager but keeps the name, so the survivor can still be
    // identified without reaching into a destroyed object.
    EXPECT_EQ(nullptr, survivor->getContentKey().manager);
    EXPECT_EQ(at("survivor.fitm"), survivor->getContentKey().getName().c_str());
    // A single warning, for the survivor; it names the content by its path.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(1, log.lines[0].level);
    EXPECT_EQ("The content " + at("survivor.fitm") + " outlives its content manager", log.lines[0].hint);
}

// A static sound as the audio driver would make it: cloned per request.
class FakeSound : public ISound {
public:
    explicit FakeSound(const CContentKey& key) : ISound(key) {}
    // The copy gets the same key, so a cloned sound still knows the name it was loaded under.
    ISound* clone() override { return new FakeSound(getContentKey()); }
    s32 getState() override { return 0; }
    bool play() override { return false; }
    void stop() override {}
    void setPaused(bool) override {}
    f32 getVolume() const override { return 1.f; }
    void setVolume(f32) override {}
    bool isLooping() const override { return false; }
    void setLooping(bool) override {}
    void setPosition(const core::vector3df&) override {}
    core::vector3df getPosition() const override { return core::vector3df(); }
    s64 getPlayPosition() override { return 0; }
};

// The driver the engine's sound processor makes its sounds with.
class FakeAudioDriver : public CNullAudioDriver {
public:
    FakeAudioDriver() : CNullAudioDriver(nullptr) {}
    // Makes a sound from the key alone, so an empty file will do. The using line keeps the base
    // class's createSound overloads visible, which this override would otherwise hide.
    ISound* createSound(IReadFile*, const CContentKey& key) override { return new FakeSound(key); }
    using CNullAudioDriver::createSound;
};

TEST_F(CContentManagerTest, ServesTheContentReferenceValuesAsTheirResolver)
{
    CSharedRef<IAudioDriver> driver(new FakeAudioDriver());
    CSharedRef<CEvent> created(new CEventAudioDriverCreated(driver.get()));
    // Sent to the processors and not to the content manager: the engine's sound processor needs
    // the driver before it can make a sound.
    processors->dispatch(EDM_SELF_THEN_CHILDREN, created.get());
    const std::string beep = write("sounds/beep.isnd", "");
    // The calls go through the interface that content reference values use, so the manager's part
    // as a resolver is tested and not its own methods.
    IContentResolver* resolver = manager.get();

    // The pushed document does not exist on disk; its name alone sets the folder for beep.isnd.
    manager->pushFolder(folder.at("sounds/Pack.sndp"));
    ISound* sound = resolver->getSound("beep.isnd", true);
    // The way back: the absolute name of the sound becomes the short one relative to the pushed
    // document.
    EXPECT_EQ("beep.isnd", std::string(resolver->makeRelativePath(core::stringc(beep.c_str())).c_str()));
    manager->popFolder();

    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(beep, resolver->getContentName(sound).c_str());
    resolver->grabContent(sound);
    // The resolver hands the sound over with one reference for the caller, and grabbing makes two.
    // Two drops must follow, the second of which ends it, so the pointer is not used after that.
    EXPECT_EQ(2, sound->getReferenceCount());
    resolver->dropContent(sound);
    resolver->dropContent(sound);
    // An empty name means no reference is set and gives null.
    EXPECT_EQ(nullptr, resolver->getSound("", true));

    // Missing content leaves the reference empty and is named.
    log.lines.clear();
    // Once relative and once as it stands, so both ways of naming reach the report.
    EXPECT_EQ(nullptr, resolver->getAtlasTexture("frame.png", true));
    EXPECT_EQ(nullptr, resolver->getFont("font.qfnt", false));
    EXPECT_EQ(2u, log.count("Missing content"));
    EXPECT_EQ(2u, log.lines.size());
}

TEST_F(CContentManagerTest, GetSceneNodeGivesANewTreeOfTheDocumentPerRequest)
{
    // The engine's scene document processor reads it.
    const std::string path = write("scenes/Menu.qscn", "<SceneNode Type=\"BaseNode\"/>");

    // The result belongs to the caller, and the shared reference takes it over.
    CSharedRef<BaseNode> first(manager->getSceneNode(path.c_str(), false));
    CSharedRef<BaseNode> second(manager->getSceneNode(path.c_str(), false));

    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // A clone keeps the path of the document it was made from, although the cache holds another
    // object under that name.
    EXPECT_EQ(path, first->getContentKey().getName().c_str());
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_NE(nullptr, cached(sceneNodeContentType, path));
}

// A scene document whose states keep an atlas texture, a font and a sound that
// its values loaded through the manager, and a tree made from it: the tree may
// go before or after the manager. The content the tree still holds when the
// manager goes outlives it (with a warning); content only the cached document
// held goes with the manager without one.
TEST_F(CContentManagerTest, NodesHoldingLoadedContentMayGoBeforeOrAfterTheManager)
{
    // The three values name their content relative to the document, so under scenes/ they become
    // scenes/images/frame.png and so on.
    const std::string state = "<States><State Name=\"Look\"><Animator Type=\"SetProps\">"
                              "<atlasTexture Name=\"Image\" Value=\"images/frame.png\"/>"
                              "<font Name=\"Font\" Value=\"fonts/small.qfnt\"/>"
                              "<sound Name=\"Sound\" Value=\"sounds/beep.isnd\"/>"
                              "</Animator></State></States>";
    // The root and its child carry the same state, so each tree holds every one of the three
    // contents twice.
    const std::string path = write("scenes/Menu.qscn", "<SceneNode Type=\"BaseNode\">" + state +
                                                           "<SceneNode Type=\"BaseNode\">" + state +
                                                           "</SceneNode></SceneNode>");
    for (const bool managerFirst : {true, false}) {
        SCOPED_TRACE(managerFirst ? "manager first" : "nodes first");
        // A new manager for each round starts with an empty cache, so no document or content from
        // the round before has an effect on the counts.
        manager = CSharedRef<CContentManager>(new CContentManager(nullptr, files.get(), processors.get()));
        CContentManager* owner = manager.get();
        {
            CSharedRef<TextureContent> sheet(
                new TextureContent(CContentKey(owner, at("scenes/images/sheet.png").c_str()), "sheet.png", nullptr,
                                   core::dimension2du(64, 64)));
            CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(owner, at("scenes/images/frame.png").c_str()),
                                                            sheet.get(), core::rectf(0.f, 0.f, 1.f, 1.f), {0, 0},
                                                            {0, 0}));
            CSharedRef<BitmapFont> font(new BitmapFont(CContentKey(owner, at("scenes/fonts/small.qfnt").c_str())));
            CSharedRef<FakeSound> sound(new FakeSound(CContentKey(owner, at("scenes/sounds/beep.isnd").c_str())));
            // Cached under the very paths the values resolve to, so loading the document finds
            // these objects and needs no files for them. The sheet is not cached, as the frame
            // refers to it directly.
            ASSERT_TRUE(manager->addToCache(frame.get()));
            ASSERT_TRUE(manager->addToCache(font.get()));
            ASSERT_TRUE(manager->addToCache(sound.get()));

            // Reads the document into the cache and clones it, which gives two trees that both
            // refer to the contents.
            CSharedRef<BaseNode> tree(manager->getSceneNode(path.c_str(), false));
            ASSERT_TRUE(tree);
            ASSERT_EQ(1u, tree->getChildren().size());
            // Here, in the cache, and in the values of both documents: the
            // cached one and the tree.
            EXPECT_EQ(6, frame->getReferenceCount());
            EXPECT_EQ(6, font->getReferenceCount());
            // Lines from loading are dropped, so the checks below see just what happens on the way
            // out.
            log.lines.clear();
            if (managerFirst) {
                // The local references go first, so that whatever outlives the manager does so
                // because of the tree alone.
                frame.reset();
                font.reset();
                sound.reset();
                sheet.reset();
                // Takes the cached document along and with it two references each on the frame and
                // the font. The two from the tree remain, so both contents live on and are
                // reported.
                manager.reset();
                size_t outlived = 0;
                for (const auto& line : log.lines)
                    outlived += line.hint.find("outlives its content manager") != std::string::npos;
                // The sound is not among them: sounds are cloned per request, so the tree has
                // copies of its own and the cached one goes with the manager.
                EXPECT_EQ(2u, outlived) << "the atlas texture and the font the tree holds";
                // The tree now drops contents whose manager is gone, which must work without
                // reaching back to it.
                tree.reset();
            } else {
                // The other order: once the tree and the local references are gone, the cached
                // contents have no holder outside the manager and nothing can outlive it.
                tree.reset();
                frame.reset();
                font.reset();
                sound.reset();
                sheet.reset();
                manager.reset();
                // The streamed text is evaluated on failure alone, so front() is not called on the
                // empty list.
                EXPECT_TRUE(log.lines.empty()) << log.lines.front().hint;
            }
        }
    }
}

} // namespace
