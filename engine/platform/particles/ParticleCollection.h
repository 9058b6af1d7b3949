#pragma once
// The content read from a particle collection file ('prtc'): the named emitters
// it lists, each made through the emitter factory and entered in the content
// cache as 'pemt' content under its name, where particle system nodes find
// them. Not cacheable: every request reads the file anew and the caller owns
// the collection; the emitters stay in the cache after it is gone. Main thread.
#include "engine/core/IContent.h"

#include <map>

namespace corvado {

class BaseEmitter;
class IXMLReader;
class IXMLWriter;

// The content type of particle collections.
constexpr u32 particleCollectionContentType = makeContentType("prtc");

class ParticleCollection : public IContent {
public:
    // Empty; content flags 2 (not cacheable), message mask 0. The key's
    // manager is the one the emitters are made with and cached in.
    explicit ParticleCollection(const CContentKey& key);
    // clear.
    ~ParticleCollection() override;

    u32 getContentType() const override { return particleCollectionContentType; }
    // No copies: the base's null.

    // Reads a whole collection document from its start:
    //   <ParticleCollection>
    //     <ParticleEmitter Type="PointEmitter"><Properties>...</Properties></ParticleEmitter>
    //   </ParticleCollection>
    // The collection is cleared first. An emitter whose Type is not
    // registered is skipped (silently, with its children); one without a Name
    // is read and discarded. The others are entered in the content cache
    // (addToCacheAs, under their Name) and here, in document order; a name
    // already cached keeps its first emitter. Only a whole, well-formed
    // document is entered: for a document without the ParticleCollection
    // root, truncated, with a mismatched end tag, nested deeper than 256
    // levels or with an emitter that cannot be read, an error is logged (the
    // collection's name as hint), nothing is cached and the answer is false.
    // False without a reader or without a content manager (nothing logged).
    bool readXml(IXMLReader* reader);
    // Writes the document readXml reads: every emitter, in name order, as
    // BaseEmitter::writeXml writes it. False when the writer failed.
    bool writeXml(IXMLWriter* writer) const;

    // Enters emitter under its Name with a grab; false, and no reference
    // taken, for null or when the name is there already (the first stays).
    bool addEmitter(BaseEmitter* emitter);
    // Drops every emitter and empties the map.
    void clear();

    // Lent; null when no emitter has that name.
    BaseEmitter* getEmitter(const core::stringc& name) const;
    u32 getEmitterCount() const { return static_cast<u32>(emitters.size()); }
    // Name to emitter, ordered by the names' characters; one reference each.
    const std::map<core::stringc, BaseEmitter*>& getEmitters() const { return emitters; }

private:
    void logMalformed(const c8* what) const;

    std::map<core::stringc, BaseEmitter*> emitters;
};

} // namespace corvado
