#pragma once
// A content manager stand-in for the property-value tests: a cache of named
// atlas textures, fonts and sounds that counts every reference it hands out,
// so a test can see loads, leaks and double drops. The content pointers are
// the fake's own records seen as the opaque content types: property values
// never look inside them. Each record's count is a counted object of its own,
// which, like real content, outlives the fake while something holds it.
#include "engine/core/IContentResolver.h"
#include "engine/core/IReferenceCounted.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace corvado {
namespace fakes {

enum class EFakeKind { Atlas, Font, Sound };

class FakeContentResolver : public IContentResolver {
public:
    struct SItem {
        EFakeKind kind;
        std::string name;
        // Its count holds one guard reference besides the others, so that a
        // drop too many is reported rather than freeing it.
        IReferenceCounted* count;
        // The fake's own cache reference is one of them.
        int references() const { return count->getReferenceCount() - 1; }
    };
    struct SRequest {
        EFakeKind kind;
        std::string path;
        bool relative;
    };

    ~FakeContentResolver() override
    {
        for (const SItem& item : items) {
            EXPECT_EQ(1, item.references()) << item.name << " still held or dropped too often";
            // The fake's and the guard's references; a holder still keeping
            // the record releases it later.
            const int drops = item.count->getReferenceCount() < 2 ? item.count->getReferenceCount() : 2;
            for (int i = 0; i < drops; ++i)
                item.count->drop();
        }
    }

    // Names asked for with relative = true are taken from this folder.
    std::string folder;
    std::vector<SRequest> requests;

    // Content under name, held by the fake's cache (one reference).
    SItem* add(EFakeKind kind, const std::string& name)
    {
        IReferenceCounted* count = new IReferenceCounted;
        count->grab(); // the guard
        items.push_back(SItem{kind, name, count});
        return &items.back();
    }
    AtlasTexture* addAtlas(const std::string& name) { return asAtlas(add(EFakeKind::Atlas, name)); }
    BaseFont* addFont(const std::string& name) { return asFont(add(EFakeKind::Font, name)); }
    ISound* addSound(const std::string& name) { return asSound(add(EFakeKind::Sound, name)); }

    // References held outside the fake's cache.
    int heldOutside(const void* content) const { return item(content) ? item(content)->references() - 1 : -1; }
    int totalHeldOutside() const
    {
        int total = 0;
        for (const SItem& entry : items)
            total += entry.references() - 1;
        return total;
    }
    std::string nameOf(const void* content) const { return item(content) ? item(content)->name : std::string(); }

    static AtlasTexture* asAtlas(SItem* entry) { return reinterpret_cast<AtlasTexture*>(entry); }
    static BaseFont* asFont(SItem* entry) { return reinterpret_cast<BaseFont*>(entry); }
    static ISound* asSound(SItem* entry) { return reinterpret_cast<ISound*>(entry); }

    AtlasTexture* getAtlasTexture(const core::stringc& path, bool relative) override
    {
        return asAtlas(fetch(EFakeKind::Atlas, path, relative));
    }
    BaseFont* getFont(const core::stringc& path, bool relative) override
    {
        return asFont(fetch(EFakeKind::Font, path, relative));
    }
    ISound* getSound(const core::stringc& path, bool relative) override
    {
        return asSound(fetch(EFakeKind::Sound, path, relative));
    }

    core::stringc makeRelativePath(const core::stringc& path) const override
    {
        const std::string full(path.c_str());
        if (!folder.empty() && full.compare(0, folder.size() + 1, folder + "/") == 0)
            return core::stringc(full.substr(folder.size() + 1).c_str());
        return path;
    }

    void grabContent(AtlasTexture* content) override { change(content, EFakeKind::Atlas, +1); }
    void grabContent(BaseFont* content) override { change(content, EFakeKind::Font, +1); }
    void grabContent(ISound* content) override { change(content, EFakeKind::Sound, +1); }
    void dropContent(AtlasTexture* content) override { change(content, EFakeKind::Atlas, -1); }
    void dropContent(BaseFont* content) override { change(content, EFakeKind::Font, -1); }
    void dropContent(ISound* content) override { change(content, EFakeKind::Sound, -1); }
    core::stringc getContentName(const AtlasTexture* content) const override { return name(content); }
    core::stringc getContentName(const BaseFont* content) const override { return name(content); }
    core::stringc getContentName(const ISound* content) const override { return name(content); }
    const IReferenceCounted* getContentCount(const AtlasTexture* content) const override
    {
        return countOf(content, EFakeKind::Atlas);
    }
    const IReferenceCounted* getContentCount(const BaseFont* content) const override
    {
        return countOf(content, EFakeKind::Font);
    }
    const IReferenceCounted* getContentCount(const ISound* content) const override
    {
        return countOf(content, EFakeKind::Sound);
    }

private:
    const SItem* item(const void* content) const
    {
        for (const SItem& entry : items)
            if (&entry == content)
                return &entry;
        return nullptr;
    }

    SItem* fetch(EFakeKind kind, const core::stringc& path, bool relative)
    {
        requests.push_back(SRequest{kind, path.c_str(), relative});
        if (path.empty())
            return nullptr;
        std::string full(path.c_str());
        if (relative && !folder.empty())
            full = folder + "/" + full;
        for (SItem& entry : items) {
            if (entry.kind == kind && entry.name == full) {
                entry.count->grab();
                return &entry;
            }
        }
        return nullptr;
    }

    void change(const void* content, EFakeKind kind, int delta)
    {
        SItem* entry = const_cast<SItem*>(item(content));
        if (!entry || entry->kind != kind) {
            ADD_FAILURE() << "content this fake does not know";
            return;
        }
        if (delta > 0) {
            entry->count->grab();
        } else if (entry->references() <= 1) {
            ADD_FAILURE() << entry->name << " dropped more often than grabbed";
        } else {
            entry->count->drop();
        }
    }

    const IReferenceCounted* countOf(const void* content, EFakeKind kind) const
    {
        if (!content)
            return nullptr;
        const SItem* entry = item(content);
        if (!entry || entry->kind != kind) {
            ADD_FAILURE() << "count of content this fake does not know";
            return nullptr;
        }
        return entry->count;
    }

    core::stringc name(const void* content) const
    {
        const SItem* entry = item(content);
        if (!entry) {
            ADD_FAILURE() << "name of content this fake does not know";
            return core::stringc();
        }
        return core::stringc(entry->name.c_str());
    }

    std::deque<SItem> items; // stable addresses: they are the content pointers
};

} // namespace fakes
} // namespace corvado
