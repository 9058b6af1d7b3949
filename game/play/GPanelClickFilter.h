#pragma once
// Watches the play screen's panels: a press that no button took (a switched-
// off button, the space between buttons) lands on the plain control under it
// (a tab, a button group, the goal list), which then reports a click. Such a
// click means nothing; the filter consumes it before anything (the tutorial
// among them) counts it. A pre-handler of the nodes it is attached to, which
// its owner detaches before the nodes go. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CEventNode.h"
#include "engine/core/ControlNode.h"
#include "engine/core/IEventHandler.h"

#include <vector>

namespace quorvane {

class GPanelClickFilter : public corvado::IEventHandler {
public:
    // A plain control's click; every other message goes on.
    bool handleMessage(corvado::CEvent* msg) override
    {
        if (!msg || msg->getType() != corvado::EET_CONTROL_CLICKED_NOTIFY)
            return false;
        const corvado::ControlNode* control = static_cast<corvado::CEventControlClicked*>(msg)->control;
        return control && control->getType() == corvado::ENT_CONTROL_NODE;
    }

    // First among the node's pre-handlers when attached before any other.
    void attach(corvado::BaseNode* node)
    {
        if (!node)
            return;
        node->addPreHandler(this);
        watched.push_back(node);
    }
    // The owner calls it while the watched nodes still exist.
    void detach()
    {
        for (corvado::BaseNode* node : watched)
            node->removePreHandler(this);
        watched.clear();
    }

private:
    // Lent: the screen that owns the filter holds them.
    std::vector<corvado::BaseNode*> watched;
};

} // namespace quorvane
