#pragma once
// The content slot of the content-reference property values: one counted piece
// of opaque content and the resolver that knows it (the manager of the content's
// key). Counting goes through that resolver. Owned by its value; main thread only.
#include "engine/core/IContentResolver.h"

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
    explicit CContentHolder(IContentResolver* initialManager = nullptr) : content(nullptr), manager(initialManager) {}
    ~CContentHolder() { set(nullptr, nullptr); }
    CContentHolder(const CContentHolder&) = delete;
    CContentHolder& operator=(const CContentHolder&) = delete;

    T* get() const { return content; }
    IContentResolver* getManager() const { return manager; }

    // Keeps newContent (grabbed through owner) and makes owner the manager; a
    // null content keeps the manager. Holding newContent already changes nothing.
    void set(T* newContent, IContentResolver* owner)
    {
        if (newContent == content)
            return;
        assert(!newContent || owner);
        if (newContent && !owner)
            return; // content nobody can count is never kept
        if (newContent)
            owner->grabContent(newContent);
        T* old = content;
        IContentResolver* oldManager = manager;
        content = newContent;
        if (newContent)
            manager = owner;
        if (old)
            oldManager->dropContent(old);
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

    // The content's name relative to its manager's folder; empty without content.
    core::stringc getName() const
    {
        if (!content)
            return core::stringc();
        return manager->makeRelativePath(manager->getContentName(content));
    }

private:
    T* content;
    IContentResolver* manager; // not counted; knows content whenever it is set
};

} // namespace corvado
