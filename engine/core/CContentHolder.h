#pragma once
// The content slot of the content-reference property values: one counted piece
// of opaque content and the resolver that knows it (the manager of the content's
// key). The content is kept through its own count, which the resolver names
// when the content is set, so the holder may release it after the resolver is
// gone. Owned by its value; main thread only.
#include "engine/core/IContentResolver.h"
#include "engine/core/IReferenceCounted.h"

#include <cassert>

namespace corvado {

template <class T>
struct SContentLoader;

template <>
struct SContentLoader<AtlasTexture> {
    static AtlasTexture* load(IContentResolver& manager, const core::stringc& path, bool relative)
    {
        return manager.getAtlasTexture(path, relative);
    }
};

template <>
struct SContentLoader<BaseFont> {
    static BaseFont* load(IContentResolver& manager, const core::stringc& path, bool relative)
    {
        return manager.getFont(path, relative);
    }
};

template <>
struct SContentLoader<ISound> {
    static ISound* load(IContentResolver& manager, const core::stringc& path, bool relative)
    {
        return manager.getSound(path, relative);
    }
};

template <class T>
class CContentHolder {
public:
    explicit CContentHolder(IContentResolver* initialManager = nullptr)
        : content(nullptr), count(nullptr), manager(initialManager)
    {
    }
    ~CContentHolder() { set(nullptr, nullptr); }
    CContentHolder(const CContentHolder&) = delete;
    CContentHolder& operator=(const CContentHolder&) = delete;

    T* get() const { return content; }
    IContentResolver* getManager() const { return manager; }

    // Keeps newContent (grabbed through the count owner names) and makes owner
    // the manager; a null content keeps the manager. Holding newContent
    // already changes nothing.
    void set(T* newContent, IContentResolver* owner)
    {
        if (newContent == content)
            return;
        assert(!newContent || owner);
        if (newContent && !owner)
            return; // content nobody can count is never kept
        const IReferenceCounted* newCount = newContent ? owner->getContentCount(newContent) : nullptr;
        if (newContent && !newCount)
            return;
        if (newCount)
            newCount->grab();
        // Dropped last: the old content may own the new one.
        const IReferenceCounted* oldCount = count;
        content = newContent;
        count = newCount;
        if (newContent)
            manager = owner;
        if (oldCount)
            oldCount->drop();
    }

    // Stores content that came with one reference for the caller (a load) and
    // releases that reference: the holder ends up with exactly one.
    void adopt(T* loaded, IContentResolver* owner)
    {
        set(loaded, owner);
        if (loaded)
            owner->dropContent(loaded);
    }

    // Content under path through the manager, relative to the document being
    // loaded; null without a manager or when nothing is found.
    void load(const core::stringc& path)
    {
        if (!manager)
            return;
        IContentResolver* source = manager;
        adopt(SContentLoader<T>::load(*source, path, true), source);
    }

    // The content's name relative to its manager's folder; empty without
    // content. Needs the manager alive, as loads do.
    core::stringc getName() const
    {
        if (!content)
            return core::stringc();
        return manager->makeRelativePath(manager->getContentName(content));
    }

private:
    T* content;
    const IReferenceCounted* count; // content's own count, one reference; null without content
    IContentResolver* manager;      // not counted; knows content whenever it is set
};

} // namespace corvado
