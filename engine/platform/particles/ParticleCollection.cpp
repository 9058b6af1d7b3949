#include "engine/platform/particles/ParticleCollection.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/particles/BaseEmitter.h"
#include "engine/platform/particles/EmitterFactory.h"

#include <vector>

namespace corvado {

namespace {

const wchar_t* const collectionElement = L"ParticleCollection";
const wchar_t* const emitterElement = L"ParticleEmitter";

// Elements nested inside the root beyond this are refused.
constexpr u32 maxCollectionNesting = 256;

} // namespace

ParticleCollection::ParticleCollection(const CContentKey& key) : IContent(key)
{
    contentFlags = ECF_NOT_CACHEABLE;
    mask = EEC_NONE;
}

ParticleCollection::~ParticleCollection()
{
    clear();
}

bool ParticleCollection::readXml(IXMLReader* reader)
{
    clear();
    CContentManager* manager = CContentManager::fromKey(getContentKey());
    if (!manager || !reader)
        return false;

    bool rooted = false;
    while (!rooted && reader->read())
        rooted = reader->getNodeType() == EXN_ELEMENT;
    if (!rooted || reader->getNodeName() != collectionElement) {
        logMalformed("Not a particle collection document");
        return false;
    }

    // Emitters read so far; entered only once the whole document has been read.
    std::vector<CSharedRef<BaseEmitter>> made;
    // A self-closing root holds nothing and has no end node.
    bool closed = reader->isEmptyElement();
    // Elements open inside the root: only the root's own end closes it.
    u32 depth = 0;
    while (!closed && reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT) {
            if (reader->getNodeName() == emitterElement) {
                const CContentKey emitterKey(manager, core::stringc());
                CSharedRef<BaseEmitter> emitter(
                    EmitterFactory::Instance().createEmitter(reader->getAttributeValue(L"Type"), emitterKey));
                if (emitter) {
                    if (!emitter->readXml(reader)) {
                        logMalformed("Malformed emitter in particle collection");
                        return false;
                    }
                    made.push_back(emitter);
                    continue;
                }
                // An unknown kind: its element and children are skipped below.
            }
            if (!reader->isEmptyElement() && ++depth > maxCollectionNesting) {
                logMalformed("Particle collection nested too deeply");
                return false;
            }
        } else if (type == EXN_ELEMENT_END) {
            if (depth > 0) {
                --depth;
            } else if (reader->getNodeName() == collectionElement) {
                closed = true;
            } else {
                logMalformed("Mismatched end tag in particle collection");
                return false;
            }
        }
    }
    if (!closed) {
        logMalformed("Particle collection ends before its end tag");
        return false;
    }

    for (const CSharedRef<BaseEmitter>& emitter : made) {
        // Unnamed emitters go with their creation reference below.
        if (emitter->getName().empty())
            continue;
        manager->addToCacheAs(CContentKey(manager, emitter->getName()), emitter.get());
        addEmitter(emitter.get());
    }
    return true;
}

bool ParticleCollection::writeXml(IXMLWriter* writer) const
{
    if (!writer)
        return false;
    writer->writeElement(collectionElement);
    writer->writeLineBreak();
    for (const auto& entry : emitters) {
        if (!entry.second->writeXml(writer))
            return false;
    }
    writer->writeClosingTag(collectionElement);
    writer->writeLineBreak();
    return writer->isOk();
}

bool ParticleCollection::addEmitter(BaseEmitter* emitter)
{
    if (!emitter)
        return false;
    if (!emitters.emplace(emitter->getName(), emitter).second)
        return false;
    emitter->grab();
    return true;
}

void ParticleCollection::clear()
{
    // Taken out first: dropping an emitter runs its destructor.
    std::map<core::stringc, BaseEmitter*> held;
    held.swap(emitters);
    for (const auto& entry : held)
        entry.second->drop();
}

BaseEmitter* ParticleCollection::getEmitter(const core::stringc& name) const
{
    const auto found = emitters.find(name);
    return found != emitters.end() ? found->second : nullptr;
}

void ParticleCollection::logMalformed(const c8* what) const
{
    CEngineLog::Instance().log(what, getContentKey().getName().c_str(), 2);
}

} // namespace corvado
