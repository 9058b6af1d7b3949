/*
 * Loads content by type and name, hands it out and keeps it cached for the next request. fetch
 * looks in the cache, opens the file if none was given and has load run the type's processor and
 * cache the result; handOut then gives the caller a reference to shared content or a clone of
 * other content. The cache holds one reference on each entry, so a count of 1 marks content nobody
 * else holds. The folder stack gives relative paths their base, and the loading stack catches
 * content that asks for itself. Saving runs through a processor too, into a file that replaces the
 * old one only on success.
 */
#include "engine/platform/content/CContentManager.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/CWriteFile.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/BaseFont.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/sound/ISound.h"

#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cassert>

namespace corvado {

namespace {

// getAtlasTexture finds its processor by this value, so the atlas processor has to be registered
// under the same one.
constexpr u32 atlasTextureType = makeContentType("atex");

// Passes over the cache at destruction; content whose destruction keeps
// caching new content cannot hold the manager's end up forever.
constexpr u32 maxReleasePasses = 64;

void logManager(const core::stringc& hint, ELogSeverity severity)
{
    CEngineLog::Instance().log("CContentManager", hint.c_str(), severity);
}

// Lets saveContent see whether a processor that reported success wrote
// anything at all.
class CCountingWriteFile : public IWriteFile {
public:
    // Takes a reference of its own, so the wrapped file lives at least as long as the wrapper.
    explicit CCountingWriteFile(IWriteFile* target) : file(CSharedRef<IWriteFile>::share(target)), written(0) {}

    s32 write(const void* buffer, u32 sizeToWrite) override
    {
        // Only positive results count. A seek back takes nothing off, so rewritten bytes count
        // twice; saveContent only asks whether the total is zero.
        const s32 done = file->write(buffer, sizeToWrite);
        if (done > 0)
            written += static_cast<u32>(done);
        return done;
    }
    bool seek(long finalPos, bool relativeMovement) override { return file->seek(finalPos, relativeMovement); }
    long getPos() const override { return file->getPos(); }
    const core::stringc& getFileName() const override { return file->getFileName(); }

    u64 bytesWritten() const { return written; }

private:
    CSharedRef<IWriteFile> file;
    u64 written;
};

// Puts the folder stack back as it was when a processor returns: one that
// failed half-way may not have popped the document it pushed.
class CFolderStackGuard {
public:
    // Copies the whole stack up front, so the guard has to be constructed before the processor is
    // called. Surplus pushes and surplus pops are both undone.
    explicit CFolderStackGuard(std::vector<core::stringc>& stack) : folders(stack), saved(stack) {}
    ~CFolderStackGuard()
    {
        if (folders != saved)
            folders = saved;
    }
    CFolderStackGuard(const CFolderStackGuard&) = delete;
    CFolderStackGuard& operator=(const CFolderStackGuard&) = delete;

private:
    std::vector<core::stringc>& folders;
    std::vector<core::stringc> saved;
};

} // namespace

// folderStack starts with one empty path, so back() is valid from the beginning. videoDriver
// starts as null because setVideoDriver drops whatever driver it finds there.
CContentManager::CContentManager(video::IVideoDriver* newVideoDriver, IFileSystem* newFileSystem,
                                 CContentProcessorsManager* newProcessorsManager)
    : videoDriver(nullptr),
      fileSystem(CSharedRef<IFileSystem>::share(newFileSystem)),
      processorsManager(CSharedRef<CContentProcessorsManager>::share(newProcessorsManager)),
      cachingEnabled(true),
      folderStack(1)
{
    setVideoDriver(newVideoDriver);
    mask = EEC_SYSTEM;
}

CContentManager::~CContentManager()
{
    // What only the cache holds goes first, pass after pass: a document
    // dropped releases the textures, fonts and sounds it held, which the next
    // pass finds unused. Only what others still hold after that outlives the
    // manager and is detached from it.
    for (u32 pass = 0; pass < maxReleasePasses && dropUnused(); ++pass) {
    }
    dropCached(true);
    cache.clear();
    // Released last, so the driver is still held while the content above is destroyed.
    setVideoDriver(nullptr);
}

const CMessageMap& CContentManager::getMessageMap()
{
    // Built once, at the first call, on top of the base handler's map. A handler method for a
    // further event takes effect only when it is added to this chain.
    static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                        .on<&CContentManager::onVideoDriverDestroyed>()
                                        .on<&CContentManager::onVideoDriverCreated>();
    return map;
}

bool CContentManager::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

// Passes the event to the processor of each type that has cached content, lowest priority value
// first; equal priorities keep the cache's order. The targets are gathered beforehand, each with a
// reference, so a processor stays alive until its turn whatever an earlier one does.
bool CContentManager::sendToChildren(s32, CEvent* msg)
{
    if (!msg || !processorsManager)
        return false;
    struct STarget {
        CSharedRef<IContentProcessor> processor;
        ContentCache* items;
        s32 priority;
    };
    std::vector<STarget> targets;
    for (auto& entry : cache) {
        if (entry.second.empty())
            continue;
        if (IContentProcessor* processor = processorsManager->getProcessor(entry.first))
            targets.push_back(
                STarget{CSharedRef<IContentProcessor>::share(processor), &entry.second, processor->getPriority()});
    }
    std::stable_sort(targets.begin(), targets.end(),
                     [](const STarget& a, const STarget& b) { return a.priority < b.priority; });
    // The type maps stay in place until destruction, so items stays valid
    // whatever an earlier processor did to the cache.
    for (const STarget& target : targets)
        target.processor->onBroadcast(msg, *target.items);
    return false;
}

// Governs additions only: with caching off, findInCache still serves what is stored, and newly
// loaded content belongs to its caller alone.
void CContentManager::setCachingEnabled(bool enabled)
{
    cachingEnabled = enabled;
}

bool CContentManager::isCachingEnabled() const
{
    return cachingEnabled;
}

// A relative path is resolved against the folder on top of the stack at the time of the call, so
// the same text can name different content from within different documents. The caller owns one
// reference to the result.
IContent* CContentManager::getContentByPath(u32 type, const core::stringc& path, bool relative)
{
    if (path.empty())
        return nullptr;
    return fetch(type, CContentKey(this, relative ? makePath(path) : path), nullptr);
}

// The file's own name becomes the key, so content already cached under that name is handed out
// without reading the file.
IContent* CContentManager::getContent(u32 type, IReadFile* file)
{
    if (!file)
        return nullptr;
    return fetch(type, CContentKey(this, file->getFileName()), file);
}

// key picks the cache entry and file supplies the bytes; a null file means open it by the key's
// name. opened holds only a file opened here, so one passed in by the caller is not dropped.
IContent* CContentManager::fetch(u32 type, const CContentKey& key, IReadFile* file)
{
    if (IContent* found = findInCache(type, key))
        return handOut(found);
    CSharedRef<IReadFile> opened;
    if (!file) {
        if (fileSystem) {
            // An archive may look at a large entry's start before it
            // inflates it whole: the type's processor says whether it can be
            // of its kind.
            IContentProcessor* processor = processorsManager ? processorsManager->getProcessor(type) : nullptr;
            if (processor)
                fileSystem->setHeadCheck([processor](const u8* bytes, u32 count) {
                    return processor->acceptsHead(bytes, count);
                });
            opened = CSharedRef<IReadFile>(fileSystem->openAssetFile(key.getName()));
            // Taken away at once: the check holds a plain pointer to this type's processor, and
            // the next file opened may be meant for another type.
            fileSystem->setHeadCheck(nullptr);
        }
        // Not logged: whether a missing file is a fault is the caller's call.
        if (!opened)
            return nullptr;
        file = opened.get();
    }
    bool cached = false;
    IContent* made = load(type, file, key, cached);
    if (!made) {
        IContentProcessor* processor = processorsManager ? processorsManager->getProcessor(type) : nullptr;
        // An archive comes under suspicion only for a file opened here, and not when the processor
        // puts the failure down to something other than the file.
        if (opened && (!processor || processor->lastFailureWasTheFiles()))
            reportFailedArchiveFile(key);
        return nullptr;
    }
    // Content in the cache belongs to the cache, so the caller needs a reference or clone of its
    // own. Uncached content already carries the caller's reference; one more grab would keep it
    // alive for good.
    return cached ? handOut(made) : made;
}

// getContentOfType calls this for every null result. A file that exists failed for some other
// reason and is not reported as missing.
void CContentManager::reportMissing(const core::stringc& path)
{
    // A name outside the assets was refused when it was asked for.
    if (path.empty() || !fileSystem || !fileSystem->acceptsAssetName(path) || fileSystem->existFile(path))
        return;
    const CContentKey key(this, path);
    // insert tells whether the name id is new, so a missing name is logged once until clearCache
    // empties the set.
    if (reportedMissing.insert(key.nameId).second)
        CEngineLog::Instance().log("Missing content", path.c_str(), ELS_WARNING);
}

void CContentManager::reportFailedArchiveFile(const CContentKey& key)
{
    const core::stringc& name = key.getName();
    if (!fileSystem || fileSystem->existFile(name, false) || reportedArchiveFiles.count(key.nameId))
        return;
    // The first archive that holds the name is the one the file came from.
    for (u32 i = 0; i < fileSystem->getFileArchiveCount(); ++i) {
        IFileArchive* archive = fileSystem->getFileArchive(i);
        if (!archive || archive->findFile(name) < 0)
            continue;
        // An archive of type "mount" is passed over in silence and the name is not recorded. The
        // return after this block ends the search at the first holder in either case.
        if (core::stringc(archive->getTypeName()) != "mount") {
            reportedArchiveFiles.insert(key.nameId);
            CEngineLog::Instance().log("A file of the archive did not load; the archive may be damaged",
                                       (archive->getArchiveName() + ": " + name).c_str(), ELS_ERROR);
        }
        return;
    }
}

// Runs the processor and tries to cache what it made. cached tells fetch who owns the result: the
// cache when true, the caller when false.
IContent* CContentManager::load(u32 type, IReadFile* file, const CContentKey& key, bool& cached)
{
    cached = false;
    IContentProcessor* processor = processorsManager ? processorsManager->getProcessor(type) : nullptr;
    if (!processor) {
        logNoProcessor("IContentProcessor for the content ", file->getFileName(), " and type ", type);
        return nullptr;
    }
    // The content is cached only once its load has ended: a document that
    // asks for itself, directly or through others, would load without end.
    if (isLoading(type, key.nameId)) {
        // When A loads B and B asks for A again, the inner request ends here with null, and the
        // loads of B and A carry on without it.
        logManager(core::stringc("Refused the content ") + key.getName() + " of type " + contentTypeText(type) +
                       ": it is part of its own load",
                   ELS_ERROR);
        return nullptr;
    }
    if (loading.size() >= maxLoadDepth) {
        // Stops long chains of different documents, which isLoading cannot catch; every level adds
        // its processor's calls to the thread's stack.
        logManager(core::stringc("Refused the content ") + key.getName() + " of type " + contentTypeText(type) +
                       ": loads nested too deep",
                   ELS_ERROR);
        return nullptr;
    }
    IContent* made = nullptr;
    {
        CFolderStackGuard folders(folderStack);
        // The entry covers just the processor's call, so requests made from inside it find it.
        // Nested loads have removed theirs by the time it returns, so pop_back takes off this one.
        loading.push_back(SLoading{type, key.nameId});
        made = processor->load(this, file, key);
        loading.pop_back();
    }
    if (!made)
        return nullptr;
    // Refused when caching is off, when the content is flagged ECF_NOT_CACHEABLE, or when the name
    // was filed during the load; the new object then stays with the caller.
    cached = addToCache(made);
    if (cached)
        made->drop(); // the cache holds the only reference now
    return made;
}

// Content without ECF_SHARED is cloned, so that a caller's changes do not reach the cached
// original. A failed clone gives the caller null and leaves the entry in place.
IContent* CContentManager::handOut(IContent* cached)
{
    if (cached->getContentFlags() & ECF_SHARED) {
        cached->grab();
        return cached;
    }
    IContent* copy = cached->clone();
    if (!copy)
        logManager(core::stringc("Could not clone the content ") + cached->getContentKey().getName(), ELS_ERROR);
    return copy;
}

// Type and name both have to match: a file may be loaded as a second type while its load as the
// first is still running.
bool CContentManager::isLoading(u32 type, s32 nameId) const
{
    for (const SLoading& entry : loading)
        if (entry.type == type && entry.nameId == nameId)
            return true;
    return false;
}

void CContentManager::logNoProcessor(const c8* what, const core::stringc& name, const c8* link, u32 type) const
{
    core::stringc hint(what);
    hint += name;
    hint += link;
    hint += contentTypeText(type);
    hint += " not found";
    logManager(hint, ELS_WARNING);
}

// Adds no reference, so the pointer is good only while the entry stays; fetch passes it straight
// to handOut.
IContent* CContentManager::findInCache(u32 type, const CContentKey& key) const
{
    const auto typeEntry = cache.find(type);
    if (typeEntry == cache.end())
        return nullptr;
    const auto item = typeEntry->second.find(key.nameId);
    return item == typeEntry->second.end() ? nullptr : item->second;
}

// An existing file survives each failure: a processor that fails or writes nothing leads to
// discard. Only close puts the new file in place, and its result decides the return value.
bool CContentManager::saveContent(u32 type, IContent* content, const core::stringc& path, u32 flags)
{
    IContentProcessor* processor = processorsManager ? processorsManager->getProcessor(type) : nullptr;
    if (!processor) {
        logNoProcessor("IContentProcessor for saving the content ", path, " of type ", type);
        return false;
    }
    if (!content || path.empty() || !fileSystem)
        return false;
    // The file system writes beside the target and renames over it only at
    // close: discarding keeps the old file.
    CSharedRef<CWriteFile> target(fileSystem->createAndWriteFile(path, false));
    if (!target) {
        logManager(core::stringc("Could not create the file ") + path, ELS_ERROR);
        return false;
    }
    CSharedRef<CCountingWriteFile> counted(new CCountingWriteFile(target.get()));
    // Keeps the processor alive until save returns, even if the call makes its manager let go of
    // it.
    CSharedRef<IContentProcessor> held = CSharedRef<IContentProcessor>::share(processor);
    bool ok = false;
    {
        CFolderStackGuard folders(folderStack);
        ok = processor->save(this, content, counted.get(), flags);
    }
    // A success with zero bytes would otherwise replace a good file with an empty one.
    if (ok && counted->bytesWritten() == 0) {
        logManager(core::stringc("Nothing was written for the content ") + path + "; the file is kept", ELS_WARNING);
        ok = false;
    }
    if (!ok) {
        target->discard();
        return false;
    }
    return target->close();
}

// The name comes from key, which may differ from the content's own, while the type comes from the
// content. A taken name keeps its earlier entry, so the reference is added only once emplace has
// succeeded; grabbing before that would leave a count nobody drops.
bool CContentManager::addToCacheAs(const CContentKey& key, IContent* content)
{
    if (!content || !cachingEnabled || (content->getContentFlags() & ECF_NOT_CACHEABLE))
        return false;
    ContentCache& items = cache[content->getContentType()];
    if (!items.emplace(key.nameId, content).second)
        return false;
    content->grab();
    return true;
}

bool CContentManager::addToCache(IContent* content)
{
    return content && addToCacheAs(content->getContentKey(), content);
}

// Matches by type and name id, not by address: another object with the same key removes the entry
// as well.
void CContentManager::removeFromCache(IContent* content)
{
    if (!content)
        return;
    const auto typeEntry = cache.find(content->getContentType());
    if (typeEntry == cache.end())
        return;
    const auto item = typeEntry->second.find(content->getContentKey().nameId);
    if (item == typeEntry->second.end())
        return;
    IContent* cached = item->second;
    // Erased before the drop, so a destructor that comes back here finds no entry and the
    // reference is not dropped twice.
    typeEntry->second.erase(item);
    cached->drop(); // may be content itself: not touched again
}

void CContentManager::sweepCache() { dropUnused(); }

// Makes one pass and tells whether it dropped anything. True means another pass may find more,
// since the dropped content may have held the last outside reference to an entry already passed;
// the destructor repeats on that, sweepCache does not.
bool CContentManager::dropUnused()
{
    bool dropped = false;
    // A destructor run by a drop may reach the cache (remove itself, load or
    // cache other content): the entry is gone before the drop, and the walk
    // goes on from the next name id rather than from an iterator.
    for (auto& typeEntry : cache) {
        ContentCache& items = typeEntry.second;
        auto item = items.begin();
        while (item != items.end()) {
            // A count of 1 is the cache's own reference; anything higher means the content is in
            // use elsewhere and stays.
            if (item->second->getReferenceCount() != 1) {
                ++item;
                continue;
            }
            const s32 nameId = item->first;
            IContent* unused = item->second;
            items.erase(item);
            unused->drop();
            dropped = true;
            // With ids 3, 7 and 9 and 7 just dropped, the walk goes on at 9, or at 8 if the drop
            // cached one there. A new entry below 7 waits for the next pass.
            item = items.upper_bound(nameId);
        }
    }
    return dropped;
}

void CContentManager::clearCache()
{
    // Content still held elsewhere lives on with its key unchanged, but the next request for its
    // name loads it anew.
    dropCached(false);
    // Files may have changed since: each is reported anew.
    reportedMissing.clear();
    reportedArchiveFiles.clear();
}

void CContentManager::dropCached(bool detach)
{
    // A drop may cache new content in a type already emptied: the walk is
    // repeated until the cache stays empty.
    for (u32 pass = 0; pass < maxReleasePasses && hasCached(); ++pass)
        dropCachedOnce(detach);
}

// The type maps stay in the cache after they are emptied, so each has to be looked at;
// cache.empty() would not tell.
bool CContentManager::hasCached() const
{
    for (const auto& typeEntry : cache)
        if (!typeEntry.second.empty())
            return true;
    return false;
}

void CContentManager::dropCachedOnce(bool detach)
{
    for (auto& typeEntry : cache) {
        ContentCache taken;
        // Emptied by the swap before the first drop: a destructor that removes or caches content
        // then works on the type's own map and not on the one being walked.
        taken.swap(typeEntry.second);
        for (const auto& item : taken) {
            IContent* content = item.second;
            // A count above 1 means the content survives the drop below, and its key would go on
            // pointing at a manager that is gone. The key is changed in a copy and set back; one
            // that names another manager is left alone.
            if (detach && content->getReferenceCount() > 1) {
                CContentKey key = content->getContentKey();
                if (key.manager == this) {
                    key.manager = nullptr;
                    content->setContentKey(key);
                }
                logManager(core::stringc("The content ") + key.getName() + " outlives its content manager", ELS_WARNING);
            }
            content->drop();
        }
    }
}

// The pushed folder becomes the base for relative paths until it is popped. Around a processor's
// load or save, CFolderStackGuard restores the stack in any case.
void CContentManager::pushFolder(const core::stringc& path)
{
    folderStack.push_back(path);
}

void CContentManager::popFolder()
{
    // The bottom entry is never removed, because makePath and makeRelativePath read back() without
    // a test.
    if (folderStack.size() > 1)
        folderStack.pop_back();
}

core::stringc CContentManager::makePath(const core::stringc& relative) const
{
    return resolvePath(folderStack.back(), relative);
}

core::stringc CContentManager::makeRelativePath(const core::stringc& path) const
{
    return getRelativePath(path, folderStack.back());
}

// The typed getters below cast the result without a check of their own, so the type test here is
// what makes their static_cast valid.
IContent* CContentManager::getContentOfType(u32 type, const core::stringc& path, bool relative)
{
    IContent* content = getContentByPath(type, path, relative);
    if (!content) {
        // Resolved again the way getContentByPath did it; load has put the folder stack back by
        // now, so the name reported is the one that was looked for.
        reportMissing(relative ? makePath(path) : path);
        return nullptr;
    }
    if (content && content->getContentType() != type) {
        // Reached when a processor returns content of another type than it was asked for. The
        // message reads the content's key, so it has to come before the drop, which may destroy
        // the content.
        logManager(core::stringc("The content ") + content->getContentKey().getName() + " is not of type " +
                       contentTypeText(type),
                   ELS_ERROR);
        content->drop();
        return nullptr;
    }
    return content;
}

bool CContentManager::saveImage(ImageContent* image, const core::stringc& path, u32 flags)
{
    return saveContent(imageContentType, image, path, flags);
}

BaseNode* CContentManager::getSceneNode(const core::stringc& path, bool relative)
{
    return static_cast<BaseNode*>(getContentOfType(sceneNodeContentType, path, relative));
}

AtlasTexture* CContentManager::getAtlasTexture(const core::stringc& path, bool relative)
{
    return static_cast<AtlasTexture*>(getContentOfType(atlasTextureType, path, relative));
}

BaseFont* CContentManager::getFont(const core::stringc& path, bool relative)
{
    return static_cast<BaseFont*>(getContentOfType(fontContentType, path, relative));
}

ISound* CContentManager::getSound(const core::stringc& path, bool relative)
{
    return static_cast<ISound*>(getContentOfType(soundContentType, path, relative));
}

// The grab, drop, count and name helpers from here on all accept null: the first two then do
// nothing, the others return null and an empty name.
void CContentManager::grabContent(AtlasTexture* content)
{
    if (content)
        content->grab();
}

void CContentManager::grabContent(BaseFont* content)
{
    if (content)
        content->grab();
}

void CContentManager::grabContent(ISound* content)
{
    if (content)
        content->grab();
}

void CContentManager::dropContent(AtlasTexture* content)
{
    if (content)
        content->drop();
}

void CContentManager::dropContent(BaseFont* content)
{
    if (content)
        content->drop();
}

void CContentManager::dropContent(ISound* content)
{
    if (content)
        content->drop();
}

// The conversion to the reference-counted base needs the full class, which the includes at the top
// bring in.
const IReferenceCounted* CContentManager::getContentCount(const AtlasTexture* content) const { return content; }

const IReferenceCounted* CContentManager::getContentCount(const BaseFont* content) const { return content; }

const IReferenceCounted* CContentManager::getContentCount(const ISound* content) const { return content; }

core::stringc CContentManager::getContentName(const AtlasTexture* content) const
{
    return content ? content->getContentKey().getName() : core::stringc();
}

core::stringc CContentManager::getContentName(const BaseFont* content) const
{
    return content ? content->getContentKey().getName() : core::stringc();
}

core::stringc CContentManager::getContentName(const ISound* content) const
{
    return content ? content->getContentKey().getName() : core::stringc();
}

// Keeps one reference on the driver held; null only lets go of the old one. The constructor, the
// destructor and both event handlers go through here, which keeps grabs and drops paired.
void CContentManager::setVideoDriver(video::IVideoDriver* driver)
{
    // Grab first: the new driver may be the one held.
    if (driver)
        driver->grab();
    if (videoDriver)
        videoDriver->drop();
    videoDriver = driver;
}

// Gives up the manager's reference, which would otherwise keep the driver object alive;
// videoDriver then stays null until a driver is set again.
bool CContentManager::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    setVideoDriver(nullptr);
    return false;
}

bool CContentManager::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    // An old driver is released too, in case no EET_VIDEO_DRIVER_DESTROYED came
    // before.
    setVideoDriver(msg->driver);
    return false;
}

} // namespace corvado
