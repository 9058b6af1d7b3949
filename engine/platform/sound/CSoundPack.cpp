#include "engine/platform/sound/CSoundPack.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"

namespace corvado {

CSoundPack::CSoundPack(const CContentKey& key) : IContent(key)
{
    contentFlags = ECF_SHARED;
}

CSoundPack::~CSoundPack() = default;

bool CSoundPack::load(IXMLReader* reader, CContentManager* contentManager)
{
    if (!reader)
        return false;
    bool complete = false;
    while (!complete && reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT_END && reader->getNodeName() == L"SoundPack") {
            complete = true;
        } else if (type == EXN_ELEMENT && reader->getNodeName() == L"SoundPack" && reader->isEmptyElement()) {
            // <SoundPack/>: no cues and no end tag.
            complete = true;
        } else if (type == EXN_ELEMENT && reader->getNodeName() == L"SoundCue") {
            const CStringId name(toUtf8(reader->getAttributeValue(core::stringw(L"Name"))));
            CSharedRef<SoundCue> cue(new SoundCue(name));
            const bool whole = cue->load(reader, contentManager);
            cues.push_back(cue);
            if (!whole)
                break;
        }
    }
    if (!complete)
        CEngineLog::Instance().log("The sound pack ends before its end tag", getContentKey().getName().c_str(), 1);
    return complete;
}

void CSoundPack::registerCues(CSoundManager* manager) const
{
    if (!manager)
        return;
    for (const CSharedRef<SoundCue>& cue : cues)
        manager->addCue(cue.get());
}

SoundCue* CSoundPack::getCue(u32 index) const
{
    return index < cues.size() ? cues[index].get() : nullptr;
}

} // namespace corvado
