#pragma once
// The tutorial that runs one script of hints over its host screen (the map,
// the shop or the play screen). For now it only has the host's calls: it
// reads nothing, shows nothing, lets every message pass and never ends by
// itself. Counted; the host holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/ITutorial.h"

namespace corvado {
class BaseNode;
class CContentManager;
class TemplateCollectionNode;
} // namespace corvado

namespace quorvane {

class GTutorial : public ITutorial {
public:
    // owner and templates are lent; the content manager is held.
    GTutorial(corvado::BaseNode* owner, corvado::TemplateCollectionNode* templates,
              corvado::CContentManager* content);
    ~GTutorial() override;

    // True for a reader; the script is not read yet.
    bool load(corvado::IXMLReader* reader, corvado::IEventHandler* requestTarget) override;
    void start() override;
    // True: it runs until its host finishes it.
    bool update(corvado::u32 periodMs) override;
    void finish() override;
    // Consumes nothing.
    bool handleMessage(corvado::CEvent* msg) override;

    corvado::BaseNode* getOwner() const { return owner; }
    corvado::TemplateCollectionNode* getTemplates() const { return templates; }
    corvado::IEventHandler* getRequestTarget() const { return requestTarget; }

private:
    corvado::BaseNode* owner;
    corvado::TemplateCollectionNode* templates;
    corvado::CSharedRef<corvado::CContentManager> contentManager;
    corvado::IEventHandler* requestTarget;
};

} // namespace quorvane
