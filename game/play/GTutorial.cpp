#include "game/play/GTutorial.h"

#include "engine/platform/content/CContentManager.h"

namespace quorvane {

using namespace corvado;

GTutorial::GTutorial(BaseNode* ownerNode, TemplateCollectionNode* templateCollection, CContentManager* content)
    : owner(ownerNode), templates(templateCollection), contentManager(CSharedRef<CContentManager>::share(content)),
      requestTarget(nullptr)
{
    setEventMask(EEC_KEYBOARD | EEC_MOUSE | EEC_NODE);
}

GTutorial::~GTutorial() = default;

bool GTutorial::load(IXMLReader* reader, IEventHandler* target)
{
    requestTarget = target;
    return reader != nullptr;
}

void GTutorial::start()
{
}

bool GTutorial::update(u32 periodMs)
{
    return true;
}

void GTutorial::finish()
{
}

bool GTutorial::handleMessage(CEvent* msg)
{
    return false;
}

} // namespace quorvane
