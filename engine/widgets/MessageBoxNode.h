#pragma once
// A small scene shown over another: a title, a body and the template's "Button"
// children; pressing one closes the box (going back), after which the
// SceneManager posts EET_MESSAGE_BOX_RESULT with the pressed button's index to
// the scene underneath. Made by the SceneManager through CMessageBoxBuilder and
// held by the tree; holds one reference to each bound part. Main thread only.
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"

namespace corvado {

class ButtonNode;
class CEventControlClickedNotify;
class TextNode;

class MessageBoxNode : public TNodeClass<MessageBoxNode, SceneNode, ENT_MESSAGE_BOX_NODE> {
public:
    static const wchar_t* staticClassName() { return L"MessageBoxNode"; }

    MessageBoxNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~MessageBoxNode() override;

    // Each stores its text and shows it in the bound part; unbound, the text
    // is shown once the template is instantiated.
    void setTitle(const core::stringw& text);
    void setBody(const core::stringw& text);
    // Button i shows texts[i], or the empty text when there is no entry i.
    void setButtonTexts(const core::array<core::stringw>& texts);
    const core::stringw& getTitle() const { return title; }
    const core::stringw& getBody() const { return body; }
    const core::array<core::stringw>& getButtonTexts() const { return buttonTexts; }

    // The index of the button that closed the box; 0 until one is pressed.
    u32 getResult() const { return result; }

    // The bound parts, lent; null (or none) while unbound.
    TextNode* getTitleText() const { return titleText; }
    TextNode* getBodyText() const { return bodyText; }
    u32 getButtonCount() const { return buttons.size(); }
    ButtonNode* getButton(u32 index) const { return index < buttons.size() ? buttons[index] : nullptr; }

    // Builds the template, then binds "TitleText", "BodyText" and every
    // ButtonNode named "Button" among the template root's direct children,
    // in child order, and shows the texts. A template without buttons gives
    // a box no click can close: logged as an error.
    void instantiateTemplate() override;

    static const CMessageMap& getMessageMap();
    // The ids this class adds go through its own map; every other message
    // through the control's handling, which keeps the template root current.
    bool handleMessage(CEvent* msg) override;
    // The control's delivery, then each button in order until one takes it.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // A bound button's click has finished: the result is its index and the
    // box goes back; consumed. Other controls' clicks are left to others.
    virtual bool onControlClicked(CEventControlClickedNotify* msg);

private:
    void releaseParts();
    void showTexts();

    u32 result;
    core::stringw title;
    core::stringw body;
    core::array<core::stringw> buttonTexts;
    TextNode* titleText;            // one reference
    TextNode* bodyText;             // one reference
    core::array<ButtonNode*> buttons; // one reference each
};

// The SceneManager's maker of MessageBoxNodes: a box of the template's
// bounds with the template name and the texts, and its result when it closes.
// Refuses (logged) a template without "Button" children, whose box could
// never be closed. Counted; the SceneManager holds it.
class CMessageBoxBuilder : public IMessageBoxBuilder {
public:
    SceneNode* createMessageBox(SceneManager* manager, const CStringId& templateName, const BaseNode* templateNode,
                                const core::array<core::stringw>& buttonTexts, const core::stringw& title,
                                const core::stringw& body) override;
    u32 getMessageBoxResult(const SceneNode* box) const override;
};

} // namespace corvado
