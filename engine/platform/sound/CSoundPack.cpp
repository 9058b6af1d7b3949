/*
 * Reads the cues of a pack out of its XML document and hands them on to a sound manager. load
 * walks the children of the root element and lets each cue read its own element from the same
 * reader; registerCues and getCue then work on the list that load has filled.
 */
#include "engine/platform/sound/CSoundPack.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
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
    if (moveToRootElement(reader, L"SoundPack")) {
        CXmlChildWalk children(reader, 1, L"SoundPack");
        bool whole = true;
        while (whole && children.next()) {
            if (reader->getNodeName() != L"SoundCue")
                continue;
            const CStringId name(toUtf8(reader->getAttributeValue(core::stringw(L"Name"))));
            CSharedRef<SoundCue> cue(new SoundCue(name));
            // A cue returns false when the document ends inside it, which also ends this walk. It
            // is still added below, with the sounds it had read by then.
            whole = cue->load(reader, contentManager, children.getChildDepth());
            cues.push_back(cue);
        }
        complete = whole && children.isComplete();
    }
    if (!complete)
        CEngineLog::Instance().log("The sound pack ends before its end tag", getContentKey().getName().c_str(), ELS_WARNING);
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
