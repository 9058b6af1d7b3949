#pragma once
// How the content-reference property values reach loaded content without
// knowing the content classes: the content manager implements it (tests use a
// fake). Not counted: it must outlive the loads, names and interpolations that
// go through it, but not the content it handed out, which values keep and
// release through the content's own count (getContentCount), so values, bags
// and nodes may go after their resolver. Main thread only.
#include "engine/core/Types.h"

namespace corvado {

// Counted content classes, opaque to the property values. Every pointer to one
// that a value holds came from, or was handed in with, the resolver that knows it.
class AtlasTexture;
class BaseFont;
class BaseNode;
class ISound;
class IReferenceCounted;

class IContentResolver {
public:
    virtual ~IContentResolver() = default;

    // Content of type "atex", "font" or "isnd" under path; relative resolves the
    // path against the document being loaded. The caller gets one reference
    // (released through dropContent), or null when the path is empty or nothing
    // is found.
    virtual AtlasTexture* getAtlasTexture(const core::stringc& path, bool relative) = 0;
    virtual BaseFont* getFont(const core::stringc& path, bool relative) = 0;
    virtual ISound* getSound(const core::stringc& path, bool relative) = 0;

    // The root of the scene document under path (type "snod"), as
    // getAtlasTexture: the caller gets one reference, or null. Resolvers that
    // load no documents answer null.
    virtual BaseNode* getSceneNode(const core::stringc& path, bool relative) { return nullptr; }

    // path made relative to the folder of the document being loaded or saved.
    virtual core::stringc makeRelativePath(const core::stringc& path) const = 0;

    // The reference count and the content name of content this resolver knows.
    virtual void grabContent(AtlasTexture* content) = 0;
    virtual void grabContent(BaseFont* content) = 0;
    virtual void grabContent(ISound* content) = 0;
    virtual void dropContent(AtlasTexture* content) = 0;
    virtual void dropContent(BaseFont* content) = 0;
    virtual void dropContent(ISound* content) = 0;
    virtual core::stringc getContentName(const AtlasTexture* content) const = 0;
    virtual core::stringc getContentName(const BaseFont* content) const = 0;
    virtual core::stringc getContentName(const ISound* content) const = 0;

    // The reference count of content this resolver knows (the content's own
    // count, which outlives the resolver); null for null content. Holders
    // grab and drop it directly, so releasing content needs no live resolver.
    virtual const IReferenceCounted* getContentCount(const AtlasTexture* content) const = 0;
    virtual const IReferenceCounted* getContentCount(const BaseFont* content) const = 0;
    virtual const IReferenceCounted* getContentCount(const ISound* content) const = 0;
};

} // namespace corvado
