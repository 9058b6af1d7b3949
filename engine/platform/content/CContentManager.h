#pragma once
// Loads content by four-character type code and path through the content
// processors, caches it by (type, content name id) and hands it out shared,
// as a clone or as made, by the content's flags. Made by the device's
// createContentManager; its owner (the game) keeps it for the application's
// life and registers it as a device receiver with priority 1. Main thread.
//
// Lifetimes: the cache holds one reference to each cached object; a clone or
// an uncacheable object belongs to the caller. Content keeps a raw pointer to
// this manager in its CContentKey (and content-reference values keep it as
// their IContentResolver), so the manager should outlive the content it handed
// out: its owner drops it after the scenes and nodes that use its content.
// When it is destroyed anyway, it first drops what only its cache holds (so a
// cached document releases the textures, fonts and sounds it held), and the
// cached content that others still hold then has its key's manager cleared
// (with a warning), so that no key of cached content leads to a dead manager;
// clones and uncacheable objects are not tracked. Content-reference values
// release their content through its own count, never through the manager.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"
#include "engine/core/IContentResolver.h"
#include "engine/platform/content/IContentProcessor.h"

#include <map>
#include <set>
#include <vector>

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class BaseNode;
class CContentProcessorsManager;
class CEventVideoDriverCreated;
class CEventVideoDriverDestroyed;
class CMessageMap;
class IFileSystem;
class IReadFile;
class ImageContent;

class CContentManager : public IEventHandler, public IContentResolver {
public:
    // The manager that key's content came from; null when it came from no
    // content manager (none, or another resolver).
    static CContentManager* fromKey(const CContentKey& key) { return dynamic_cast<CContentManager*>(key.manager); }

    // Loads nested deeper than this (a document loading documents loading
    // documents...) are refused: distinct spellings of one file could
    // otherwise nest without end.
    static constexpr u32 maxLoadDepth = 32;

    // Holds one reference to each that is not null (the video driver through
    // Irrlicht's count). Takes device life-cycle messages (mask EEC_SYSTEM).
    CContentManager(video::IVideoDriver* videoDriver, IFileSystem* fileSystem,
                    CContentProcessorsManager* processorsManager);
    // clearCache, then the services are dropped.
    ~CContentManager() override;

    // EET_VIDEO_DRIVER_DESTROYED: the video driver is dropped;
    // EET_VIDEO_DRIVER_CREATED: the message's driver is taken. Both answer
    // false, so that the device's delivery goes on to sendToChildren.
    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override;
    // The broadcast: every type with cached content and a processor, in
    // ascending processor priority, gets the processor's onBroadcast with the
    // type's cache. False; the mode is not used.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // While off nothing new is cached; what is cached keeps being handed out.
    virtual void setCachingEnabled(bool enabled);
    virtual bool isCachingEnabled() const;

    // The main entry point: content of type under path, with one reference
    // for the caller, or null. relative resolves path against the document
    // being loaded (makePath); outside a load it is used as it stands. Cached
    // content comes from the cache: shared content itself (grabbed), other
    // content as a new clone. Otherwise the file is opened through the file
    // system and built by the type's processor, then cached unless caching
    // is off or the content is not cacheable (then it is returned as made).
    // A type without a processor and a document that loads itself are logged
    // here; a processor logs its own failures; a missing file is not logged
    // (the caller knows whether the file must exist).
    virtual IContent* getContentByPath(u32 type, const core::stringc& path, bool relative);
    // The same for a file the caller has opened, keyed by the file's name;
    // the manager neither opens nor drops the file.
    virtual IContent* getContent(u32 type, IReadFile* file);
    // The cached object of type under key's name id, or null. Lent: no grab.
    virtual IContent* findInCache(u32 type, const CContentKey& key) const;

    // Writes content to path (used unchanged) through the type's processor.
    // The file is replaced only when the processor wrote something and
    // reported success and the file was closed cleanly: a refused, failed or
    // empty save leaves an existing file as it was. True when it was replaced.
    virtual bool saveContent(u32 type, IContent* content, const core::stringc& path, u32 flags);

    // Caches content under key's name id (addToCacheAs) or under its own key
    // (addToCache), with a grab. Refused (false) for null content, while
    // caching is off, for uncacheable content, and when the name is already
    // cached under the content's type (the cached object stays).
    virtual bool addToCacheAs(const CContentKey& key, IContent* content);
    virtual bool addToCache(IContent* content);
    // Erases the entry under content's type and own name id, then drops the
    // object cached there (content or another). Nothing when absent.
    virtual void removeFromCache(IContent* content);
    // Drops every cached object that only the cache holds, in ascending type
    // code and name id; an object freed by one dropped earlier in that order
    // goes in the same pass. Each entry is erased before its object is dropped.
    virtual void sweepCache();
    // Drops every cached object.
    virtual void clearCache();

    // The stack of documents being loaded or saved; its bottom entry, the
    // empty path, is never removed. Processors push a document's file name
    // while they read or write it.
    virtual void pushFolder(const core::stringc& path);
    virtual void popFolder();
    // relative resolved against the top of the folder stack.
    virtual core::stringc makePath(const core::stringc& relative) const;
    // path made relative to the folder of the top of the folder stack.
    core::stringc makeRelativePath(const core::stringc& path) const override;
    // The top of the folder stack: empty outside any load.
    const core::stringc& getCurrentFolder() const { return folderStack.back(); }
    u32 getFolderDepth() const { return static_cast<u32>(folderStack.size()); }

    // getContentByPath ("snod", path, relative) as the root node of the
    // document, or null. The caller drops it.
    BaseNode* getSceneNode(const core::stringc& path, bool relative) override;
    // saveContent ("imag", image, path, flags): written in the format of the
    // path's extension; flags 1 to 100 are the JPEG quality, else the default.
    bool saveImage(ImageContent* image, const core::stringc& path, u32 flags);

    // IContentResolver, for the content-reference property values: each
    // load a getContentByPath of the type's code ("atex", "font", "isnd"),
    // then the counting and naming of the objects handed out.
    AtlasTexture* getAtlasTexture(const core::stringc& path, bool relative) override;
    BaseFont* getFont(const core::stringc& path, bool relative) override;
    ISound* getSound(const core::stringc& path, bool relative) override;
    void grabContent(AtlasTexture* content) override;
    void grabContent(BaseFont* content) override;
    void grabContent(ISound* content) override;
    void dropContent(AtlasTexture* content) override;
    void dropContent(BaseFont* content) override;
    void dropContent(ISound* content) override;
    core::stringc getContentName(const AtlasTexture* content) const override;
    core::stringc getContentName(const BaseFont* content) const override;
    core::stringc getContentName(const ISound* content) const override;
    const IReferenceCounted* getContentCount(const AtlasTexture* content) const override;
    const IReferenceCounted* getContentCount(const BaseFont* content) const override;
    const IReferenceCounted* getContentCount(const ISound* content) const override;

    virtual bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg);
    virtual bool onVideoDriverCreated(CEventVideoDriverCreated* msg);

    // Lent; the video driver may be null.
    video::IVideoDriver* getVideoDriver() const { return videoDriver; }
    IFileSystem* getFileSystem() const { return fileSystem.get(); }
    CContentProcessorsManager* getProcessorsManager() const { return processorsManager.get(); }

private:
    struct SLoading {
        u32 type;
        s32 nameId;
    };

    // Steps 3 to 5 of getContentByPath, for a key and, when file is null, the
    // file under the key's name.
    IContent* fetch(u32 type, const CContentKey& key, IReadFile* file);
    // "Missing content" for path when no file of that name is found, once
    // per path until the cache is cleared.
    void reportMissing(const core::stringc& path);
    // Builds content of type from file through its processor and caches it;
    // cached tells whether the cache took it (and so the creation reference).
    IContent* load(u32 type, IReadFile* file, const CContentKey& key, bool& cached);
    // Shared content grabbed, other content cloned.
    IContent* handOut(IContent* cached);
    bool isLoading(u32 type, s32 nameId) const;
    // getContentByPath, refused (null, an error logged) when the content made
    // is not of type, so that the typed entry points may cast it; a missing
    // file is logged ("Missing content", once per path): the typed entry
    // points serve content that documents and callers need.
    IContent* getContentOfType(u32 type, const core::stringc& path, bool relative);
    void logNoProcessor(const c8* what, const core::stringc& name, const c8* link, u32 type) const;
    // A file that did not load came from an archive (not a plain folder):
    // logged once per path, the archive may be damaged.
    void reportFailedArchiveFile(const CContentKey& key);
    void setVideoDriver(video::IVideoDriver* driver);
    // Drops every cached object; with detach, those that others still hold
    // stop pointing at this manager first.
    void dropCached(bool detach);
    void dropCachedOnce(bool detach);
    bool hasCached() const;
    // sweepCache's pass: whether it dropped anything.
    bool dropUnused();

    video::IVideoDriver* videoDriver; // one Irrlicht reference
    CSharedRef<IFileSystem> fileSystem;
    CSharedRef<CContentProcessorsManager> processorsManager;
    bool cachingEnabled;
    std::vector<core::stringc> folderStack;
    std::vector<SLoading> loading; // the loads under way, outermost first
    // Type code to that type's cache. A type's map, once made, stays until
    // destruction, so a cache handed to a processor stays valid even when a
    // processor's call clears or sweeps the cache.
    std::map<u32, ContentCache> cache;
    // Names of archive files already reported by reportFailedArchiveFile.
    std::set<s32> reportedArchiveFiles;
    // Names of the missing files already logged.
    std::set<s32> reportedMissing;
};

} // namespace corvado
