#pragma once
// A tiny content class and a processor that builds it from a text file, for
// the content manager and processors manager tests. The file's lines steer
// the load:
//   flags N             the content's flags (ECF_SHARED, ECF_NOT_CACHEABLE)
//   load CODE NAME      while loading, ask the manager for CODE content under
//                       NAME, relative to this document (the result is kept)
//   fail                log one error and make nothing
//   nopop               leave this document on the folder stack (a faulty processor)
// any other line is the payload, which save writes back.
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/IContentProcessor.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/IWriteFile.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace corvado {
namespace fakes {

class FakeContent : public IContent {
public:
    FakeContent(const CContentKey& key, u32 contentType, u32 flags, int* liveCounter)
        : IContent(key), type(contentType), live(liveCounter)
    {
        contentFlags = flags;
        if (live)
            ++*live;
    }
    ~FakeContent() override
    {
        if (live)
            --*live;
        // A content that looks at the cache from its own destructor: the
        // manager must have erased its entry before dropping it, or the cache
        // still hands out an object being destroyed.
        if (removeFromOnDestroy) {
            if (foundWhileDying)
                *foundWhileDying = removeFromOnDestroy->findInCache(type, getContentKey()) != nullptr;
            removeFromOnDestroy->removeFromCache(this);
        }
    }

    IContent* clone() override
    {
        if (!cloneable)
            return nullptr;
        FakeContent* copy = new FakeContent(getContentKey(), type, contentFlags, live);
        copy->payload = payload;
        copy->held = held;
        return copy;
    }
    u32 getContentType() const override { return type; }

    u32 type;
    int* live;
    std::string payload;
    bool cloneable = true;
    std::vector<CSharedRef<IContent>> held; // content this one keeps alive
    CContentManager* removeFromOnDestroy = nullptr;
    bool* foundWhileDying = nullptr;
};

class FakeProcessor : public IContentProcessor {
public:
    struct SRequest {
        std::string folder;   // the top of the folder stack while asking
        std::string resolved; // the name as the manager resolves it
        bool found;
    };
    struct SBroadcast {
        s32 messageType;
        size_t cacheSize;
    };

    FakeProcessor(u32 contentType, s32 broadcastPriority, int* liveCounter)
        : type(contentType), priority(broadcastPriority), live(liveCounter)
    {
    }

    s32 getPriority() const override { return priority; }
    u32 getContentType() const override { return type; }

    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override
    {
        ++loads;
        std::string text(static_cast<size_t>(file->getSize()), '\0');
        if (!text.empty() && file->read(&text[0], static_cast<u32>(text.size())) != static_cast<s32>(text.size()))
            return nullptr;
        manager->pushFolder(file->getFileName());
        bool pop = true;
        CSharedRef<FakeContent> made(new FakeContent(key, type, 0, live));
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            if (word == "fail") {
                CEngineLog::Instance().log("FakeProcessor could not read", file->getFileName().c_str(), ELS_ERROR);
                manager->popFolder();
                return nullptr;
            } else if (word == "flags") {
                u32 flags = 0;
                words >> flags;
                made->setContentFlags(flags);
            } else if (word == "load") {
                std::string code, name;
                words >> code >> name;
                code.resize(4);
                const char codeText[5] = {code[0], code[1], code[2], code[3], '\0'};
                const u32 asked = makeContentType(codeText);
                const std::string resolved = manager->makePath(name.c_str()).c_str();
                CSharedRef<IContent> found(manager->getContentByPath(asked, name.c_str(), true));
                requests.push_back(SRequest{manager->getCurrentFolder().c_str(), resolved, !found.isNull()});
                if (found)
                    made->held.push_back(found);
            } else if (word == "nopop") {
                pop = false;
            } else if (!line.empty()) {
                made->payload += line;
            }
        }
        if (pop)
            manager->popFolder();
        return made.release();
    }

    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32) override
    {
        ++saves;
        if (refuseSave)
            return false;
        if (writeNothing)
            return true;
        manager->pushFolder(file->getFileName());
        const std::string& payload = static_cast<FakeContent*>(content)->payload;
        const bool ok = file->write(payload.data(), static_cast<u32>(payload.size())) == static_cast<s32>(payload.size());
        if (!popAfterSave)
            return ok;
        manager->popFolder();
        return ok;
    }

    void onBroadcast(CEvent* msg, ContentCache& cache) override
    {
        broadcasts.push_back(SBroadcast{msg->getType(), cache.size()});
        if (order)
            order->push_back(priority);
        if (!releaseOnBroadcast)
            return;
        // As a processor whose driver went away: every cached object goes.
        while (!cache.empty()) {
            IContent* gone = cache.begin()->second;
            cache.erase(cache.begin());
            gone->drop();
        }
    }

    bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg) override
    {
        noteDriverMessage(msg);
        return false;
    }
    bool onVideoDriverCreated(CEventVideoDriverCreated* msg) override
    {
        noteDriverMessage(msg);
        return false;
    }
    bool onAudioDriverDestroyed(CEvent* msg) override
    {
        noteDriverMessage(msg);
        return false;
    }
    bool onAudioDriverCreated(CEventAudioDriverCreated* msg) override
    {
        noteDriverMessage(msg);
        return false;
    }

    void noteDriverMessage(CEvent* msg)
    {
        driverMessages.push_back(msg->getType());
        if (onDriverMessage)
            onDriverMessage(msg->getType());
    }

    u32 type;
    s32 priority;
    int* live;
    int loads = 0;
    int saves = 0;
    bool refuseSave = false;
    bool writeNothing = false;
    bool popAfterSave = true;
    bool releaseOnBroadcast = false;
    std::vector<SRequest> requests;
    std::vector<SBroadcast> broadcasts;
    std::vector<s32> driverMessages;
    std::vector<s32>* order = nullptr; // shared by processors to see the broadcast order
    std::function<void(s32 id)> onDriverMessage;
};

// A message of any id in the system category, for ids without a class.
class FakeSystemEvent : public CEvent {
public:
    explicit FakeSystemEvent(s32 messageId) : id(messageId) { category = EEC_SYSTEM; }
    s32 getType() const override { return id; }

private:
    s32 id;
};

} // namespace fakes
} // namespace corvado
