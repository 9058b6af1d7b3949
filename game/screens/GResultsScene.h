#pragma once
// What the two results screens share: the count-up of the time and score
// shown, the closing line with the player's name, and closing by "OkButton",
// Escape or Enter, whatever closing means to the screen. The SceneManager's
// tree holds them. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"
#include "game/screens/GResultCount.h"

namespace corvado {
class TextNode;
}

namespace quorvane {

class GResultsScene : public GBaseSceneNode {
public:
    // The base behaviour; "OkButton" closes and is consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The base behaviour; Escape or Enter closes and is consumed.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;

    // Whenever the player likes, counted up or not.
    virtual void close() = 0;

    GResultCount count;
    corvado::CSharedRef<corvado::TextNode> doneText;

protected:
    GResultsScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GResultsScene() override;

    // "LevelCompleted_Done" with the active player's name.
    void writeDoneText();
    // A result line under scene: the node of that name and its "Text" child,
    // kept only when it is a TextNode.
    static void bindLine(const corvado::BaseNode* scene, const char* name, corvado::CSharedRef<corvado::BaseNode>& line,
        corvado::CSharedRef<corvado::TextNode>& text);
};

} // namespace quorvane
