/*
 * Reads a collection document into emitters and writes them back, keeping a map from name to
 * emitter that holds one reference to each. Reading takes two passes: emitters are first built
 * into a local list, and only when the root's end has been confirmed are the named ones entered in
 * the content cache and in the map. A failure before that point leaves the map empty and drops
 * whatever was built. Adding grabs and clearing drops, so the map's references stay balanced as
 * long as it changes through those two.
 */
#include "engine/platform/particles/ParticleCollection.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CXmlChildWalk.h"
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
    // Cleared ahead of the checks, so a call that fails for want of a manager or reader also
    // leaves the collection empty.
    clear();
    CContentManager* manager = CContentManager::fromKey(getContentKey());
    if (!manager || !reader)
        return false;

    if (!moveToRootElement(reader, collectionElement)) {
        logMalformed("Not a particle collection document");
        return false;
    }

    // Emitters read so far; entered only once the whole document has been read.
    std::vector<CSharedRef<BaseEmitter>> made;
    CXmlChildWalk children(reader, 1);
    while (children.next()) {
        // Other elements and emitters of unknown kinds are passed over.
        if (reader->getNodeName() != emitterElement)
            continue;
        // The emitter's name is known only after it has read its own element, so it is made under
        // a key with an empty name.
        const CContentKey emitterKey(manager, core::stringc());
        CSharedRef<BaseEmitter> emitter(
            EmitterFactory::Instance().createEmitter(reader->getAttributeValue(L"Type"), emitterKey));
        if (!emitter)
            continue;
        if (!emitter->readXml(reader, children.getChildDepth())) {
            logMalformed("Malformed emitter in particle collection");
            return false;
        }
        made.push_back(emitter);
    }
    if (children.isTooDeep()) {
        logMalformed("Particle collection nested too deeply");
        return false;
    }
    if (!children.isComplete()) {
        logMalformed("Particle collection ends before its end tag");
        return false;
    }
    // On the root's end, or on the root itself when it closes itself.
    if (reader->getNodeName() != collectionElement) {
        logMalformed("Mismatched end tag in particle collection");
        return false;
    }

    for (const CSharedRef<BaseEmitter>& emitter : made) {
        // Unnamed emitters go with their creation reference below.
        if (emitter->getName().empty())
            continue;
        // The result of addEmitter is ignored on purpose of the first-wins rule: of two emitters
        // named "Smoke", the second is refused by the map and loses its creation reference when
        // the local list goes. The cache and the map decide separately, so they can hold different
        // emitters for one name.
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
    // The first emitter that fails ends the writing at once, with the root's closing tag still
    // unwritten.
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
    // emplace leaves an existing entry alone, and the grab comes only after it succeeds, so a
    // refused emitter's count is unchanged.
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
    // Gives back the reference addEmitter took; an emitter that someone else still holds lives on.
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
    CEngineLog::Instance().log(what, getContentKey().getName().c_str(), ELS_ERROR);
}

} // namespace corvado
