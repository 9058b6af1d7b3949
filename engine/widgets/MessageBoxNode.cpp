/*
 * Shows a title, a body and button captions in parts bound from a template, and turns a finished
 * button click into a result and a step back. The texts are stored apart from the parts, so they
 * can be set before the template exists and survive a rebuild, after which they are shown again. A
 * button's position in the bound array links its caption, its click and the result, so that order
 * must stay the same for all three. The builder checks the template first, then creates a box that
 * holds only stored texts until it is instantiated.
 */
#include "engine/widgets/MessageBoxNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/TextNode.h"

namespace corvado {

namespace {

CStringId titleTextName()
{
    static const CStringId name("TitleText");
    return name;
}

CStringId bodyTextName()
{
    static const CStringId name("BodyText");
    return name;
}

CStringId buttonName()
{
    static const CStringId name("Button");
    return name;
}

// The direct child of root named partName when it is a TextNode, grabbed.
TextNode* bindText(BaseNode* root, CStringId partName)
{
    TextNode* part = nodeCast<TextNode>(root->findChild(partName, 1));
    if (part)
        part->grab();
    return part;
}

// Both the builder's check and the binding use this test, so they agree on what counts as a
// button. The kind check also makes the static_cast in instantiateTemplate valid.
bool isBoxButton(const BaseNode* node)
{
    return node && node->getName() == buttonName() && node->isKindOf(ENT_BUTTON_NODE);
}

bool hasBoxButton(const BaseNode* root)
{
    const core::array<BaseNode*>& children = root->getChildren();
    for (u32 i = 0; i < children.size(); ++i) {
        if (isBoxButton(children[i]))
            return true;
    }
    return false;
}

} // namespace

MessageBoxNode::MessageBoxNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), result(0), titleText(nullptr), bodyText(nullptr)
{
}

MessageBoxNode::~MessageBoxNode()
{
    releaseParts();
}

// Drops every reference taken while binding. The pointers and the array are cleared, so a second
// call, or the destructor after a rebind, drops nothing twice.
void MessageBoxNode::releaseParts()
{
    if (titleText)
        titleText->drop();
    if (bodyText)
        bodyText->drop();
    titleText = nullptr;
    bodyText = nullptr;
    for (u32 i = 0; i < buttons.size(); ++i)
        buttons[i]->drop();
    buttons.clear();
}

void MessageBoxNode::setTitle(const core::stringw& text)
{
    title = text;
    if (titleText)
        titleText->setText(title);
}

void MessageBoxNode::setBody(const core::stringw& text)
{
    body = text;
    if (bodyText)
        bodyText->setText(body);
}

void MessageBoxNode::setButtonTexts(const core::array<core::stringw>& texts)
{
    buttonTexts = texts;
    // Buttons beyond the given texts are blanked rather than left with an old caption: with two
    // texts and three buttons, the third becomes empty.
    for (u32 i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(i < buttonTexts.size() ? buttonTexts[i] : core::stringw());
}

void MessageBoxNode::showTexts()
{
    setTitle(title);
    setBody(body);
    // Passes a copy because setButtonTexts assigns its argument to buttonTexts, which would
    // otherwise be assigned to itself.
    setButtonTexts(core::array<core::stringw>(buttonTexts));
}

void MessageBoxNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    // The base call comes first because the parts are looked up under the root it builds. The old
    // parts stay referenced until it returns, and are then released before the new ones are bound.
    ControlNode::instantiateTemplate();
    releaseParts();
    if (BaseNode* root = getTemplateRoot()) {
        titleText = bindText(root, titleTextName());
        bodyText = bindText(root, bodyTextName());
        const core::array<BaseNode*>& children = root->getChildren();
        // Other children do not use up an index: for the children TitleText, Button, Button the
        // buttons get 0 and 1.
        for (u32 i = 0; i < children.size(); ++i) {
            if (!isBoxButton(children[i]))
                continue;
            ButtonNode* button = static_cast<ButtonNode*>(children[i]);
            button->grab();
            buttons.push_back(button);
        }
        if (buttons.empty())
            CEngineLog::Instance().log("Message box template has no Button children: the box cannot be closed",
                                       getTemplateName().getString().c_str(), ELS_ERROR);
    }
    showTexts();
}

const CMessageMap& MessageBoxNode::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(SceneNode::getMessageMap())
                                        .on<&MessageBoxNode::onControlClicked>();
    return map;
}

bool MessageBoxNode::handleMessage(CEvent* msg)
{
    // A message type whose lookup here differs from ControlNode's map is handled through this
    // class's map. Where both lookups agree, the base handling runs, so its own work for those
    // messages is not bypassed.
    if (msg && getMessageMap().find(msg->getType()) != ControlNode::getMessageMap().find(msg->getType()))
        return handleWithMap(getMessageMap(), msg);
    return SceneNode::handleMessage(msg);
}

bool MessageBoxNode::sendToChildren(s32 mode, CEvent* msg)
{
    // The normal delivery has first claim; the buttons see only what it left untaken.
    if (ControlNode::sendToChildren(mode, msg))
        return true;
    // The buttons sit under the internal template root, which the tree walk
    // does not list; handlers may rebind them meanwhile.
    const CRefSnapshot<ButtonNode> held(buttons);
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->dispatch(mode, msg))
            return true;
    }
    return false;
}

bool MessageBoxNode::onControlClicked(CEventControlClickedNotify* msg)
{
    if (!msg || !msg->control)
        return false;
    for (u32 i = 0; i < buttons.size(); ++i) {
        if (buttons[i] != msg->control)
            continue;
        // The result is stored before going back, so it is in place whenever the closing box is
        // asked for it. Clicking the second bound button gives 1. The loop ends right after goBack
        // and does not touch the buttons again.
        result = i;
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    return false;
}

// ---- Builder -------------------------------------------------------------------

SceneNode* CMessageBoxBuilder::createMessageBox(SceneManager* manager, const CStringId& templateName,
                                                const BaseNode* templateNode,
                                                const core::array<core::stringw>& buttonTexts,
                                                const core::stringw& title, const core::stringw& body)
{
    if (!manager || !templateNode)
        return nullptr;
    // Checked before anything is allocated, so a refusal leaves nothing to release.
    if (!hasBoxButton(templateNode)) {
        CEngineLog::Instance().log("Message box template has no Button children: the box cannot be closed",
                                   templateName.getString().c_str(), ELS_ERROR);
        return nullptr;
    }
    // The box starts without a parent and with no parts bound, so the setters below only store
    // their values. No reference is dropped here; the one from creation passes to the caller.
    MessageBoxNode* box = new MessageBoxNode(CContentKey(nullptr, ""), nullptr, manager);
    box->setBounds(templateNode->getBounds());
    box->setTemplateName(templateName);
    box->setButtonTexts(buttonTexts);
    box->setTitle(title);
    box->setBody(body);
    return box;
}

// A node of another kind gives 0, the same value as the first button or a box where nothing was
// pressed.
u32 CMessageBoxBuilder::getMessageBoxResult(const SceneNode* box) const
{
    const MessageBoxNode* messageBox = nodeCast<MessageBoxNode>(box);
    return messageBox ? messageBox->getResult() : 0;
}

} // namespace corvado
