#pragma once
// Builds one type of content from an open file and writes it back. The
// CContentProcessorsManager owns the processors (one reference each); the
// content manager finds one by type code and calls load, save and onBroadcast.
// A processor that follows a driver keeps it current through the device's
// driver messages. Main thread only.
#include "engine/core/IContent.h"

#include <map>

namespace corvado {

class CContentManager;
class CEventAudioDriverCreated;
class CEventVideoDriverCreated;
class CEventVideoDriverDestroyed;
class CMessageMap;
class IReadFile;
class IWriteFile;

// The content manager's cache of one type: content name id to the cached
// object, on which the cache holds one reference. A processor that removes
// entries in onBroadcast erases each entry before dropping its object.
using ContentCache = std::map<s32, IContent*>;

class IContentProcessor : public IEventHandler {
public:
    // Routes the driver messages (EET_VIDEO_DRIVER_DESTROYED and _CREATED,
    // EET_AUDIO_DRIVER_DESTROYED and _CREATED) to the handlers of their names.
    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override;

    // The order of onBroadcast calls among processors: lower first.
    virtual s32 getPriority() const { return 0; }
    // Whether a file whose first count bytes are these may be of this kind;
    // asked before a large archive entry is inflated whole. Here always.
    virtual bool acceptsHead(const u8* bytes, u32 count) const { return true; }
    virtual u32 getContentType() const = 0;

    // New content read from file and made with key, with one reference for
    // the caller, or null. A processor logs its own failures (the manager
    // adds nothing). While it reads a document it pushes the file's name on
    // manager's folder stack (pushFolder/popFolder), so that names inside the
    // document resolve against the document's folder. file stays the caller's.
    virtual IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) = 0;
    // After a load that made nothing: whether the file was at fault. A
    // processor that could not have made anything of any file (sound without
    // a working audio driver) says no, and the file is not called damaged.
    virtual bool lastFailureWasTheFiles() const { return true; }
    // Writes content to file; true when the whole of it was written. A
    // processor that cannot save answers false without writing: the manager
    // then keeps the existing file.
    virtual bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) = 0;

    // A device message the content manager passes on (its sendToChildren),
    // with the manager's cache of this processor's type. Nothing by default.
    virtual void onBroadcast(CEvent* msg, ContentCache& cache);

    // A processor that holds a driver releases it (destroyed) or takes the
    // message's driver with a grab (created). All answer false: the message
    // goes on to the other receivers.
    virtual bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg);
    virtual bool onVideoDriverCreated(CEventVideoDriverCreated* msg);
    // EET_AUDIO_DRIVER_DESTROYED has no message class.
    virtual bool onAudioDriverDestroyed(CEvent* msg);
    virtual bool onAudioDriverCreated(CEventAudioDriverCreated* msg);
};

} // namespace corvado
