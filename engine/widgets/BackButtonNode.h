#pragma once
// A button that sends the current scene back to the scene before it once its
// click has finished playing ("Press" ended, EET_CONTROL_CLICKED_NOTIFY). Owned
// by its parent; main thread only.
#include "engine/widgets/ButtonNode.h"

namespace corvado {

class CEventControlClickedNotify;

class BackButtonNode : public TNodeClass<BackButtonNode, ButtonNode, ENT_BACK_BUTTON_NODE> {
public:
    static const wchar_t* staticClassName() { return L"BackButtonNode"; }

    BackButtonNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);

    static const CMessageMap& getMessageMap();
    // The ids this class adds go through its own map; every other message
    // through the control's handling, which keeps the template root current.
    bool handleMessage(CEvent* msg) override;

    // The current scene goes back to the previous one ("NavBackFrom",
    // "NavBackTo"); nothing without a SceneManager, a current scene or a
    // previous one. Never consumed, so the scene still hears of the click.
    virtual bool onClicked(CEventControlClickedNotify* msg);
};

} // namespace corvado
