/*
 * Runs the player list and the screen that enters a new player's name, both working on the shared
 * profile store. The list rebuilds its rows on entry and remembers the profile count when left;
 * coming back with a different count tells it to select the last row. Deleting goes through a
 * message box whose answer arrives later, so a flag and a key handler are kept until then. The
 * name screen filters key presses, checks the trimmed name on each change, and checks again on
 * accepting before the profile is added and saved.
 */
#include "game/screens/GSelectPlayerScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/EditNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/MessageBoxNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GAchievements.h"
#include "game/screens/IGameServices.h"

#include <algorithm>
#include <cstdio>

namespace quorvane {

using namespace corvado;

namespace {

CProfileManager& profiles()
{
    return CProfileManager::Instance();
}

// The typed name without the spaces around it: a name of spaces only is
// empty.
core::stringw typedName(const EditNode* edit)
{
    core::stringw name = edit ? edit->getText() : core::stringw();
    name.trim();
    return name;
}

void enable(ControlNode* control, bool on)
{
    if (control)
        control->setEnabled(on);
}

// The list marks the row it selects on every refill but leaves a row
// selected before as it was: every other shown row goes back to its plain
// look.
void showSelectionAlone(ListNode* list)
{
    // Slots count the shown rows while the selection is an item index, so the index has to be
    // turned into a slot before the two can be compared.
    const s32 selectedSlot = list->getElementSlot(list->getSelectedItem());
    for (u32 slot = 0; slot < list->getElementCount(); ++slot) {
        BaseNode* element = list->getElement(slot);
        const ControlNode* control = nodeCast<ControlNode>(element);
        // Skipped are empty slots, the selected row, hidden rows and a row that has the focus,
        // whose look must not be reset.
        if (!element || static_cast<s32>(slot) == selectedSlot || !element->isVisible() ||
            (control && control->isFocused()))
            continue;
        // A disabled row goes back to the disabled look. An element that is not a ControlNode has
        // no such state and gets the normal one.
        element->setChildrenState(control && !control->isEnabled() ? ControlNode::stateNormalDisable()
                                                                    : ControlNode::stateNormal(),
                                  nullptr);
    }
}

// Finds the active profile by pointer, so equal names would not matter; -1 when it matches no
// entry of the store.
s32 activeIndex()
{
    CProfileManager& store = profiles();
    for (u32 i = 0; i < store.getProfileCount(); ++i) {
        if (store.getProfile(i) == store.activeProfile)
            return static_cast<s32>(i);
    }
    return -1;
}

// Answers the delete question by key while it is open: Enter is its first
// button ("%Yes%"), Escape its second ("%No%"), as a click on them. A
// pre-handler of the box; the list takes it off when the answer comes or the
// list goes.
class CDeleteQuestionKeys : public IEventHandler {
public:
    explicit CDeleteQuestionKeys(MessageBoxNode* question) : box(question) {}

    bool handleMessage(CEvent* msg) override
    {
        // The type check is what makes the cast to CEventKeyUp below valid. Other events pass on
        // to the box untouched.
        if (!msg || msg->getType() != EET_KEY_UP)
            return false;
        const u32 key = static_cast<CEventKeyUp*>(msg)->key;
        ButtonNode* button = key == keyEnter ? box->getButton(0) : key == keyEscape ? box->getButton(1) : nullptr;
        if (!button)
            return false;
        // The key is turned into the click event the box handles for its buttons, so key and mouse
        // answers take the same path. The reference holds the event for the length of the call.
        CSharedRef<CEventControlClickedNotify> click(new CEventControlClickedNotify(button));
        return box->onControlClicked(click.get());
    }

private:
    MessageBoxNode* box; // held by the list while this handler watches it
};

} // namespace

// ---- Player list -------------------------------------------------------------------

GSelectPlayerScene::GSelectPlayerScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), playerCountOnLeave(0)
{
}

GSelectPlayerScene::~GSelectPlayerScene()
{
    // The key handler keeps a plain pointer to the box, so it is taken off before this scene gives
    // up its reference to the box.
    releaseDeleteQuestion();
}

void GSelectPlayerScene::releaseDeleteQuestion()
{
    // Removal needs both objects, so it comes before either reference is dropped. With no question
    // open this does nothing, which lets callers use it without asking first.
    if (deleteQuestion && deleteKeys)
        deleteQuestion->removePreHandler(deleteKeys.get());
    deleteQuestion.reset();
    deleteKeys.reset();
}

void GSelectPlayerScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findSceneRoot();
    playersList = CSharedRef<ListNode>::share(childOfKind<ListNode>(scene, "PlayersList"));
    okButton = CSharedRef<ControlNode>::share(childOfKind<ControlNode>(scene, "OkButton"));
    newPlayerButton = CSharedRef<ControlNode>::share(childOfKind<ControlNode>(scene, "NewPlayerButton"));
    deletePlayerButton = CSharedRef<ControlNode>::share(childOfKind<ControlNode>(scene, "DeletePlayerButton"));
}

bool GSelectPlayerScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    const u32 count = profiles().getProfileCount();
    if (msg->to == this) {
        // Entered forward, the list starts on the active player. Entered by going back, it keeps
        // its selection unless the number of profiles has changed.
        if (msg->forward) {
            fillList(true);
            playerCountOnLeave = count;
        } else {
            fillList(false);
            if (playersList) {
                if (count != playerCountOnLeave && count != 0) {
                    // Left with 3 profiles and entered again with 4, the list selects row 3, the
                    // last one, where it expects the player just added.
                    playersList->setSelectedItem(static_cast<s32>(count) - 1, true);
                    // The refresh marks the new row but leaves the old mark standing, so
                    // showSelectionAlone has to come after it.
                    playersList->refreshElements();
                    showSelectionAlone(playersList.get());
                }
                playersList->setFocused(true);
            }
        }
        updateButtons();
        return true;
    }
    if (msg->from == this) {
        // Stored on leaving so that the next return can tell whether a player was added in
        // between.
        playerCountOnLeave = count;
        return true;
    }
    return false;
}

bool GSelectPlayerScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (isNamed(msg->control, "OkButton")) {
        acceptPlayer();
    } else if (isNamed(msg->control, "NewPlayerButton")) {
        openScreen<GSelectPlayerInputNameScene>(inputNamePath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    } else if (isNamed(msg->control, "DeletePlayerButton")) {
        // The order of the buttons is relied on elsewhere: index 0 is "%Yes%" for the result test
        // in onMessageBoxResult and for Enter in CDeleteQuestionKeys.
        core::array<core::stringw> buttons;
        buttons.push_back(L"%Yes%");
        buttons.push_back(L"%No%");
        // Lets go of an earlier question first, so its handler does not stay on a box that is no
        // longer tracked.
        releaseDeleteQuestion();
        SceneNode* question =
            showMessageBox(CStringId("MessageBox2Buttons"), buttons, core::stringw(), L"%SelectPlayer_WantDelete%");
        // The flag is set for whatever node was shown, even one that is not a MessageBoxNode. Such
        // a question just gets no key handler.
        deleteAsked = question != nullptr;
        if (MessageBoxNode* box = nodeCast<MessageBoxNode>(question)) {
            deleteQuestion = CSharedRef<SceneNode>::share(box);
            deleteKeys = CSharedRef<IEventHandler>(new CDeleteQuestionKeys(box));
            box->addPreHandler(deleteKeys.get());
        }
    } else {
        return false;
    }
    return true;
}

bool GSelectPlayerScene::onMessageBoxResult(CEventMessageBoxResult* msg)
{
    GBaseSceneNode::onMessageBoxResult(msg);
    const bool asked = deleteAsked;
    // Cleared before acting, so that the result of a box other than the delete question cannot
    // remove a player. The copy above keeps the answer for this call.
    deleteAsked = false;
    releaseDeleteQuestion();
    if (asked && msg->result == 0)
        deleteSelectedPlayer();
    return true;
}

bool GSelectPlayerScene::onKeyUp(CEventKeyUp* msg)
{
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key != keyEscape && msg->key != keyEnter)
        return false;
    // Escape accepts the selected player just as Enter does; this screen has no way to leave
    // without choosing.
    acceptPlayer();
    return true;
}

void GSelectPlayerScene::fillList(bool selectActive)
{
    if (!playersList)
        return;
    CProfileManager& store = profiles();
    playersList->setItemCount(static_cast<s32>(store.getProfileCount()));
    for (u32 i = 0; i < store.getProfileCount(); ++i)
        playersList->setItemText(i, 0, store.getProfile(i)->getName());
    // When selectActive is false the choice of row is left to the caller, which sets it after this
    // call and refreshes again.
    if (selectActive && store.activeProfile)
        playersList->setSelectedItem(activeIndex(), true);
    playersList->refreshElements();
}

void GSelectPlayerScene::acceptPlayer()
{
    CProfileManager& store = profiles();
    // A missing list stands for the first profile. A selection of -1 becomes the profile count,
    // which is one past the last valid index.
    const s32 index = playersList ? playersList->getSelectedItem() : 0;
    // An index outside the list makes no player active.
    store.setActiveProfile(index < 0 ? store.getProfileCount() : static_cast<u32>(index));
    CProfileProperties* player = store.activeProfile;
    // With no valid selection the scene stays open, and nothing is saved or applied.
    if (!player)
        return;
    store.save();
    if (IGameServices* services = IGameServices::getInstance()) {
        // Sound settings and achievements belong to the player, so both are taken over from the
        // newly active profile before the scene is left.
        services->applySoundSettings();
        if (GAchievements* achievements = services->getAchievements())
            achievements->load(player->getString(GAchievements::profileKey));
    }
    static const CStringId slideIn("NavBackToSlide");
    // The leaving side uses the standard back state; the slide applies to the scene that comes in.
    goBack(0, SceneManager::stateNavBackFrom(), slideIn);
}

void GSelectPlayerScene::deleteSelectedPlayer()
{
    if (!playersList)
        return;
    CProfileManager& store = profiles();
    const s32 index = playersList->getSelectedItem();
    // The index is checked against the store, not the list, since it is the store that the removal
    // works on.
    if (index < 0 || static_cast<u32>(index) >= store.getProfileCount())
        return;
    store.removeProfile(static_cast<u32>(index));
    store.save();
    fillList(false);
    const u32 count = store.getProfileCount();
    if (count > 0) {
        // The index now points at the player who followed the deleted one. After deleting index 2
        // of 3, two are left and min(2, 1) selects row 1.
        playersList->setSelectedItem(std::min(index, static_cast<s32>(count) - 1), true);
        playersList->refreshElements();
        showSelectionAlone(playersList.get());
    } else {
        // With no player left there is nothing to accept. In the other branch the button needs no
        // change.
        enable(okButton.get(), false);
    }
    // A deletion from a full store frees a place, so creating a player becomes possible again.
    enable(newPlayerButton.get(), count < maxPlayers);
    enable(deletePlayerButton.get(), count > 0);
}

void GSelectPlayerScene::updateButtons()
{
    const u32 count = profiles().getProfileCount();
    enable(okButton.get(), count > 0);
    enable(newPlayerButton.get(), count < maxPlayers);
    enable(deletePlayerButton.get(), count > 0);
}

// ---- Name entry ----------------------------------------------------------------------

namespace {

// Takes the name field's key presses before the field sees them: Enter (it
// accepts the name here), and every character the field would not take, each
// refused with a line: one its mask refuses, and one the field's font has no
// glyph for (the list, in the same font, could not show it), also when a
// modifier is held (the field takes characters whatever the modifiers).
class CNameKeyFilter : public IEventHandler {
public:
    explicit CNameKeyFilter(const EditNode* field) : edit(field) {}

    bool handleMessage(CEvent* msg) override
    {
        if (!msg || msg->getType() != EET_KEY_DOWN)
            return false;
        const CEventKeyDown* press = static_cast<CEventKeyDown*>(msg);
        // Enter is swallowed on the press; the scene accepts the name on the release, in onKeyUp.
        if (press->key == keyEnter)
            return true;
        // Control characters and keys that carry no character go on to the field, which needs them
        // for editing, as with backspace (0x08).
        if (press->character < 0x20 || press->character == 0x7f)
            return false;
        const wchar_t character = static_cast<wchar_t>(press->character);
        const TextNode* text = edit->getTextPart();
        // When the field has no text part or font, the glyph test falls away and the mask alone
        // decides.
        const BaseFont* font = text ? text->getFont() : nullptr;
        const c8* refusal = nullptr;
        if (!edit->acceptsChar(character))
            refusal = "The name field does not take this character; it is not taken";
        else if (font && !font->hasGlyph(character))
            refusal = "The name field's font has no glyph for this character; it is not taken";
        if (!refusal)
            return false;
        c8 hint[16];
        // Two characters, at most eight hex digits and the terminator need 11 bytes, so the buffer
        // is large enough. An e with an acute accent is logged as "U+00E9".
        std::snprintf(hint, sizeof hint, "U+%04X", static_cast<unsigned>(press->character));
        CEngineLog::Instance().log(refusal, hint, ELS_WARNING);
        return true;
    }

private:
    const EditNode* edit; // the scene holds the field and takes this filter off it first
};

} // namespace

GSelectPlayerInputNameScene::GSelectPlayerInputNameScene(const CContentKey& key, BaseNode* parentNode,
                                                         SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

GSelectPlayerInputNameScene::~GSelectPlayerInputNameScene()
{
    // The filter points at the field without owning it, so it has to come off before the scene's
    // references go.
    if (nameEdit && enterFilter)
        nameEdit->removePreHandler(enterFilter.get());
}

void GSelectPlayerInputNameScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findSceneRoot();
    // On a repeated load the old filter leaves the old field here, before both references are
    // overwritten and the pair can no longer be reached.
    if (nameEdit && enterFilter)
        nameEdit->removePreHandler(enterFilter.get());
    nameEdit = CSharedRef<EditNode>::share(childOfKind<EditNode>(scene, "NameEdit"));
    okButton = CSharedRef<ControlNode>::share(childOfKind<ControlNode>(scene, "OkButton"));
    reasonText = CSharedRef<TextNode>::share(childOfKind<TextNode>(scene, "ReasonText"));
    if (nameEdit) {
        enterFilter = CSharedRef<IEventHandler>(new CNameKeyFilter(nameEdit.get()));
        nameEdit->addPreHandler(enterFilter.get());
        // No longer than a stored name may be.
        const s32 bound = static_cast<s32>(CProfileManager::maxNameLength);
        // A limit of 0 or less is treated as no limit and replaced by the bound. A shorter limit
        // from the document is kept.
        if (nameEdit->getMaxTextLength() <= 0 || nameEdit->getMaxTextLength() > bound)
            nameEdit->setMaxTextLength(bound);
    }
}

bool GSelectPlayerInputNameScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return false;
    if (nameEdit) {
        nameEdit->setText(core::stringw());
        // Typing goes to the field from the first key: the scene, focused
        // when its entrance ends, keeps a focused child.
        nameEdit->setFocused(true);
    }
    // The field starts empty, and an empty name cannot be accepted; validateName enables the
    // button once the text is valid.
    enable(okButton.get(), false);
    if (reasonText)
        reasonText->setText(core::stringw());
    return true;
}

bool GSelectPlayerInputNameScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (isNamed(msg->control, "OkButton"))
        acceptName();
    else if (isNamed(msg->control, "CancelButton"))
        cancel();
    else
        return false;
    return true;
}

bool GSelectPlayerInputNameScene::onValueChanged(CEventValueChanged* msg)
{
    GBaseSceneNode::onValueChanged(msg);
    // Runs on each change of the field, which keeps the button and the reason in step with the
    // text. The event is left unconsumed.
    if (nameEdit && msg->sender == nameEdit.get())
        validateName();
    return false;
}

bool GSelectPlayerInputNameScene::onKeyUp(CEventKeyUp* msg)
{
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key == keyEscape) {
        cancel();
        return true;
    }
    if (msg->key == keyEnter) {
        // Enter follows the button's state, so it cannot accept a name that validateName refused.
        // It is consumed either way.
        if (okButton && okButton->isEnabled())
            acceptName();
        return true;
    }
    return false;
}

void GSelectPlayerInputNameScene::validateName()
{
    if (!okButton)
        return;
    const core::stringw name = typedName(nameEdit.get());
    CProfileManager& store = profiles();
    // An empty name is not looked up; it is refused by the button test without counting as taken.
    const bool taken = !name.empty() && store.find(name);
    const bool full = store.getProfileCount() >= GSelectPlayerScene::maxPlayers;
    okButton->setEnabled(!name.empty() && !taken && !full);
    // An empty field gives no reason, even when the store is full. A full store outranks a taken
    // name, since another name would not help.
    if (reasonText)
        reasonText->setText(name.empty() ? core::stringw()
                            : full       ? core::stringw(L"%SelectPlayer_NoPlaceLeft%")
                            : taken      ? core::stringw(L"%SelectPlayer_NameTaken%")
                                         : core::stringw());
}

void GSelectPlayerInputNameScene::acceptName()
{
    CProfileManager& store = profiles();
    const core::stringw name = typedName(nameEdit.get());
    // The limits are tested again at the moment of adding, whatever state the button had. When the
    // store is full, addProfile is not called at all.
    if (store.getProfileCount() >= GSelectPlayerScene::maxPlayers || !store.addProfile(name)) {
        CEngineLog::Instance().log("The new player was refused: the name is empty or taken, or no place is left",
                                   core::stringc(name).c_str(), ELS_ERROR);
        enable(okButton.get(), false);
        return;
    }
    // The profile is saved before going back. The list, entered backward, then finds a changed
    // count and selects its last row.
    store.save();
    goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
}

void GSelectPlayerInputNameScene::cancel()
{
    // The store is left as it was, so the list finds the count it remembered and keeps its
    // selection.
    goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
}

} // namespace quorvane
