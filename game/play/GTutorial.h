#pragma once
// The tutorial that runs one script of hints over its host screen (the map,
// the shop or the play screen): a window with the hint's text, the guide and
// a skip button, arrows at the screen, and the hints' actions, which see the
// host's messages in front of it and end each hint. Counted; the host holds
// it, and the device's receiver list while it runs. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/play/GTutorialAction.h"
#include "game/screens/ITutorial.h"

namespace corvado {
class BaseNode;
class CContentManager;
class ControlNode;
class IDevice;
class TemplateCollectionNode;
class TextNode;
} // namespace corvado

namespace quorvane {

class GTutorialHint;
class GTutorialHintList;

class GTutorial : public ITutorial {
public:
    // owner carries the window and the arrows (lent; it outlives the
    // tutorial's run); templates give "TutorialWindow" and "TutorialArrow".
    // Without the window template the tutorial stays inert.
    GTutorial(corvado::BaseNode* owner, corvado::TemplateCollectionNode* templates,
              corvado::CContentManager* content);
    ~GTutorial() override;

    // Reads the script (dropping the one held); the request target is kept in
    // any case. False without a window or for a script cut short.
    bool load(corvado::IXMLReader* reader, corvado::IEventHandler* requestTarget) override;
    // Hint 0 shows and the tutorial joins the device's receivers (priority 0).
    void start() override;
    // Ends the current hint when one of its actions is done or its message
    // box was confirmed. Before start nothing changes; once ended the window
    // and the arrows are let go and the answer is false.
    bool update(corvado::u32 periodMs) override;
    // Leaves the device's receivers and ends the script: the window and the
    // arrow layer leave the owner at once and are let go on the next update
    // (a click being delivered may still point into the window).
    void finish() override;
    // True: consumed. Before start and once ended nothing is consumed. A
    // click that no action of the hint shown counted or swallowed, which
    // the host therefore had, is kept for the hints that come (showHint).
    bool handleMessage(corvado::CEvent* msg) override;

    // Shows the current hint (start and update call it). A hint that waits
    // for a click counts the one the player already made: the kept clicks,
    // from the latest ones that, in order, are what this hint and the next
    // ones wait for, one each, up to a hint that waits for none; this hint
    // counts the first of them, the next hints the others. When no such
    // clicks are kept, it waits and the kept ones are let go.
    void showHint();

    // The most clicks kept; older ones go first.
    static constexpr corvado::u32 maxEarlierClicks = 16;
    corvado::u32 getEarlierClickCount() const { return earlierClicks.size(); }

    // The hint showing; the hint count once ended.
    corvado::u32 getCurrentHintIndex() const { return currentHint; }
    corvado::u32 getHintCount() const;
    GTutorialHint* getHint(corvado::u32 index) const;
    bool isStarted() const { return started; }

    // Lent; null before construction found them and once let go.
    corvado::BaseNode* getWindow() const { return window.get(); }
    corvado::BaseNode* getArrowLayer() const { return arrowLayer.get(); }
    corvado::IEventHandler* getRequestTarget() const { return requestTarget; }

private:
    bool hasCurrentHint() const;
    void endHint(GTutorialHint* hint);
    void detachNodes();
    void confirm();
    void keepClick(corvado::CEvent* msg, bool counted);
    void countEarlierClicks(GTutorialHint& hint);
    bool earlierClicksFit(corvado::u32 from) const;

    corvado::CSharedRef<corvado::CContentManager> contentManager;
    corvado::IEventHandler* requestTarget;
    corvado::CSharedRef<GTutorialHintList> hintList;
    corvado::u32 currentHint;
    corvado::BaseNode* owner;
    corvado::CSharedRef<corvado::BaseNode> arrowLayer;
    corvado::CSharedRef<corvado::BaseNode> arrowTemplate;
    corvado::CSharedRef<corvado::BaseNode> window;
    corvado::CSharedRef<corvado::TextNode> textNode;
    corvado::CSharedRef<corvado::ControlNode> skipButton;
    corvado::CSharedRef<corvado::BaseNode> skipHighlight;
    bool confirmed;
    bool started;
    corvado::core::array<GTutorialClick> earlierClicks;
    // The last click seen: it reaches the tutorial once for each watched
    // node it passes.
    corvado::CSharedRef<corvado::CEvent> lastClick;
    // The device whose receivers it joined (it outlives every tutorial).
    corvado::IDevice* device;
};

} // namespace quorvane
