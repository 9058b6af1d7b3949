/*
 * Handles the closing input and the text bindings that results screens have in common. A click or
 * key goes through the base class first and then ends in close, which the derived screen defines.
 */
#include "game/screens/GResultsScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

namespace quorvane {

using namespace corvado;

GResultsScene::GResultsScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : GBaseSceneNode(key, parentNode, manager)
{
}

GResultsScene::~GResultsScene() = default;

bool GResultsScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    // A click without a control is turned away before its name is read.
    if (!msg->control || msg->control->getName() != CStringId("OkButton"))
        return false;
    close();
    return true;
}

bool GResultsScene::onKeyUp(CEventKeyUp* msg)
{
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key != keyEscape && msg->key != keyEnter)
        return false;
    close();
    return true;
}

void GResultsScene::writeDoneText()
{
    setNodeText(doneText.get(), formatText("LevelCompleted_Done", activePlayerName()));
}

void GResultsScene::bindLine(
    const BaseNode* scene, const char* name, CSharedRef<BaseNode>& line, CSharedRef<TextNode>& text)
{
    line = bindChild(scene, name);
    // A missing line node is passed on as null, which bindChild accepts, so the text reference
    // ends up null too and setNodeText skips it.
    text = bindChild<TextNode>(line.get(), "Text");
}

} // namespace quorvane
