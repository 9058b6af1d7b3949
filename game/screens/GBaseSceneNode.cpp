/*
 * Gives screens their common behaviour: logging and sounds for controls, a clock of focused time,
 * closing by key, and opening other screens. The message map leads to virtual handlers whose
 * versions here return false, so a derived screen can call them first and then decide whether to
 * consume the message. The focus timer joins the scene's clock when a transition into the scene
 * ends and leaves it when one out of it starts. Screens are opened by loading a document, checking
 * the class of its root and only then switching. Content and device come from the installed game
 * services first, with engine fallbacks.
 */
#include "game/screens/GBaseSceneNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IContentResolver.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/ListNode.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/IGameServices.h"

#include <string>

namespace quorvane {

using namespace corvado;

namespace {

// A null node gives an empty hint, so handlers can log messages that carry no control.
core::stringc nameOf(const BaseNode* node)
{
    return node ? node->getName().getString() : core::stringc();
}

void logEvent(const c8* text, const core::stringc& hint)
{
    CEngineLog::Instance().log(text, hint.c_str(), ELS_INFORMATION);
}

// Check boxes are built on ButtonNode here but are no buttons to the ear:
// only plain buttons (and back buttons) sound.
bool isButton(const BaseNode* node)
{
    return node && node->isKindOf(ENT_BUTTON_NODE) && !node->isKindOf(ENT_CHECK_BOX_NODE);
}

} // namespace

GBaseSceneNode::GBaseSceneNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), focusedTimeMs(0), closeOnEscape(false),
      closeBackToState(SceneManager::stateNavBackTo())
{
    // Sets only the period; onTransitionEnd is what puts the timer into the scene's clock.
    setPeriodMs(focusTimerPeriodMs);
}

GBaseSceneNode::~GBaseSceneNode()
{
    // This manager is the timer's clock, as in onTransitionEnd, not the SceneManager passed to the
    // constructor. Leaving it keeps the clock from ticking an object that is being destroyed.
    setManager(nullptr);
}

// closeOnEscape and closeBackToState are not taken over either: a copy keeps what its own
// constructor set.
void GBaseSceneNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    SceneNode::copyFrom(source, manager);
}

const CMessageMap& GBaseSceneNode::getMessageMap()
{
    // The chain runs once, on the first call, and later calls return the same map. It names
    // handlers, not scenes, so instances can share it.
    static const CMessageMap& map = CMessageMap::derive(SceneNode::getMessageMap())
                                        .on<&GBaseSceneNode::onWindowDestroyed>()
                                        .on<&GBaseSceneNode::onWindowFocus>()
                                        .on<&GBaseSceneNode::onMessageBoxResult>()
                                        .on<&GBaseSceneNode::onTransitionStart>()
                                        .on<&GBaseSceneNode::onTransitionEnd>()
                                        .on<&GBaseSceneNode::onTabSwitchStart>()
                                        .on<&GBaseSceneNode::onTabSwitchEnd>()
                                        // The controls post the notifying forms of their messages.
                                        .on<&GBaseSceneNode::onControlClick>(EET_CONTROL_CLICK_NOTIFY)
                                        .on<&GBaseSceneNode::onControlClicked>(EET_CONTROL_CLICKED_NOTIFY)
                                        .on<&GBaseSceneNode::onControlHoverOn>(EET_CONTROL_HOVER_ON_NOTIFY)
                                        .on<&GBaseSceneNode::onControlHoverOff>(EET_CONTROL_HOVER_OFF_NOTIFY)
                                        .on<&GBaseSceneNode::onControlFocusOn>(EET_CONTROL_FOCUS_ON_NOTIFY)
                                        .on<&GBaseSceneNode::onControlFocusOff>(EET_CONTROL_FOCUS_OFF_NOTIFY)
                                        .on<&GBaseSceneNode::onValueChanged>()
                                        .on<&GBaseSceneNode::onListItemPressed>()
                                        .on<&GBaseSceneNode::onListItemHovered>();
    return map;
}

bool GBaseSceneNode::onWindowDestroyed(CEventWindowDestroyed* msg)
{
    CEngineLog::Instance().log("Application Close, scene cleanup", core::stringc(getClassName()).c_str(), ELS_INFORMATION);
    return false;
}

bool GBaseSceneNode::onWindowFocus(CEventWindowFocus* msg)
{
    return false;
}

bool GBaseSceneNode::onMessageBoxResult(CEventMessageBoxResult* msg)
{
    logEvent("Message box result", core::stringc(std::to_string(msg->result).c_str()));
    return false;
}

bool GBaseSceneNode::onTransitionStart(CEventSceneTransitionStart* msg)
{
    // Leaving at the start of the transition stops the count at once, so the time the closing
    // animation takes is not added.
    if (msg->from == this)
        setManager(nullptr);
    return false;
}

bool GBaseSceneNode::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    // Reset at the end of the transition, not its start, so focusedTimeMs leaves out the time
    // spent sliding in.
    if (msg->to == this) {
        focusedTimeMs = 0;
        // setManager leaves the old clock and joins the new one (none: only leaves).
        setManager(getTimersManager());
    }
    return false;
}

bool GBaseSceneNode::onTabSwitchStart(CEventTabSwitchStart* msg)
{
    return false;
}

bool GBaseSceneNode::onTabSwitchEnd(CEventTabSwitchEnd* msg)
{
    return false;
}

bool GBaseSceneNode::onControlClick(CEventControlClick* msg)
{
    // The click sound belongs to this earlier message; onControlClicked only logs, so one press
    // does not sound twice.
    logEvent("Node was pressed (preview)", nameOf(msg->control));
    if (isButton(msg->control))
        playCue(soundCueName::buttonClick);
    return false;
}

bool GBaseSceneNode::onControlClicked(CEventControlClicked* msg)
{
    logEvent("Node was pressed", nameOf(msg->control));
    return false;
}

bool GBaseSceneNode::onControlHoverOn(CEventControlHoverOn* msg)
{
    // The hover and focus messages name the node gained in "to" and the node lost in "from"; only
    // gaining the hover makes a sound.
    logEvent("Node was hovered", nameOf(msg->to));
    if (isButton(msg->to))
        playCue(soundCueName::buttonOver);
    return false;
}

bool GBaseSceneNode::onControlHoverOff(CEventControlHoverOff* msg)
{
    logEvent("Node was unhovered", nameOf(msg->from));
    return false;
}

bool GBaseSceneNode::onControlFocusOn(CEventControlFocusOn* msg)
{
    logEvent("Node was focused", nameOf(msg->to));
    return false;
}

bool GBaseSceneNode::onControlFocusOff(CEventControlFocusOff* msg)
{
    logEvent("Node was unfocused", nameOf(msg->from));
    return false;
}

bool GBaseSceneNode::onValueChanged(CEventValueChanged* msg)
{
    logEvent("Value was changed", nameOf(msg->sender));
    return false;
}

bool GBaseSceneNode::onListItemPressed(CEventListItemPressed* msg)
{
    logEvent("List item was pressed", nameOf(msg->list));
    // No isButton test here: the message names the list, not a button, and a press on an item
    // sounds regardless.
    playCue(soundCueName::buttonClick);
    return false;
}

bool GBaseSceneNode::onListItemHovered(CEventListItemHovered* msg)
{
    logEvent("List item was hovered", nameOf(msg->list));
    playCue(soundCueName::buttonOver);
    return false;
}

bool GBaseSceneNode::onKeyUp(CEventKeyUp* msg)
{
    // The scene's own key handling has precedence: a key it consumes does not also close the
    // screen.
    if (SceneNode::onKeyUp(msg))
        return true;
    // Without the flag Escape is passed on unconsumed, which lets a derived screen such as
    // GComicsScene give it its own meaning.
    if (!closeOnEscape)
        return false;
    if (msg->key != keyEscape && msg->key != keyEnter)
        return false;
    closeToPrevious();
    return true;
}

// Loads through the content manager that loaded the calling scene. An empty path or a missing
// manager counts as a failed load and ends in the same error line.
CSharedRef<SceneNode> GBaseSceneNode::loadScreenOfClass(const SceneNode& from, const core::stringc& path, s32 typeId,
                                                        const wchar_t* className)
{
    IContentResolver* content = from.getContentKey().manager;
    CSharedRef<BaseNode> root(content && !path.empty() ? content->getSceneNode(path, true) : nullptr);
    // Both kinds are checked because casts rely on them: the one below to SceneNode, and those of
    // openScreen and loadScreen to the concrete screen class.
    if (!root || !root->isKindOf(typeId) || !root->isKindOf(ENT_SCENE_NODE)) {
        // Names the file and the class wanted, for example "scenes/AchievementsScene.qscn as
        // GAchievementsScene".
        const core::stringc hint = path + " as " + core::stringc(className);
        CEngineLog::Instance().log(root ? "The screen's document holds another class; the screen stays"
                                        : "The screen's document did not load; the screen stays",
                                   hint.c_str(), ELS_ERROR);
        return CSharedRef<SceneNode>();
    }
    return CSharedRef<SceneNode>::share(static_cast<SceneNode*>(root.get()));
}

// Null has two causes: the load failed, which is already logged, or switchTo refused, which adds
// no line here. The reference in target keeps the scene alive until the switch has taken place.
SceneNode* GBaseSceneNode::openScreenOfClass(SceneNode& from, const core::stringc& path, s32 typeId,
                                             const wchar_t* className, bool keepRunning, CStringId outState,
                                             CStringId inState)
{
    const CSharedRef<SceneNode> target = loadScreenOfClass(from, path, typeId, className);
    // The SceneManager's tree (and the content cache) hold the scene once
    // switched.
    return target && from.switchTo(target.get(), keepRunning, outState, inState) ? target.get() : nullptr;
}

void GBaseSceneNode::closeToPrevious()
{
    // closeBackToState is read at this moment, so the value a derived constructor assigned is the
    // one used.
    goBack(0, SceneManager::stateNavBackFrom(), closeBackToState);
}

bool GBaseSceneNode::onTimer(u32 periodMs)
{
    // Adds the nominal period, not measured time: 100 focused ticks of 30 ms make 3000. Ticks
    // without focus pause the count but do not reset it.
    if (isFocused())
        focusedTimeMs += periodMs;
    return true;
}

// cue stays untouched when the answer is false, so callers must not read it then.
bool GBaseSceneNode::getOwnMusicCue(CStringId& cue) const
{
    return false;
}

void GBaseSceneNode::playCue(const char* cueName, bool onlyIfNotPlaying, s32 fadeInMs)
{
    if (CSoundManager* sounds = findSoundManager())
        sounds->playCue(CStringId(cueName), onlyIfNotPlaying, fadeInMs);
}

CContentManager* GBaseSceneNode::findContentManager() const
{
    // The fallback is also taken when services are installed but have no content manager yet.
    if (IGameServices* services = IGameServices::getInstance()) {
        if (CContentManager* content = services->getContentManager())
            return content;
    }
    return CContentManager::fromKey(getContentKey());
}

core::stringw GBaseSceneNode::formatText(const char* key, const core::stringw& argument)
{
    if (CDictionary* dictionary = findDictionary())
        return dictionary->format(key, argument, core::stringw(), core::stringw(), core::stringw());
    // For "MoneyDollar" this gives "%MoneyDollar%"; the argument is not part of the fallback text.
    return core::stringw("%") + core::stringw(key) + core::stringw("%");
}

IDevice* GBaseSceneNode::findDevice()
{
    IGameServices* services = IGameServices::getInstance();
    // Unlike findContentManager, installed services have the last word: their answer is returned
    // as it is, and the process device is used only without them.
    return services ? services->getDevice() : &IDevice::Instance();
}

bool GBaseSceneNode::isNamed(const BaseNode* node, const char* name)
{
    return node && node->getName() == CStringId(name);
}

BaseNode* GBaseSceneNode::findSceneRoot() const
{
    return findChild(CStringId("Scene"), 1);
}

bool GBaseSceneNode::isSceneControl(const BaseNode* node, const char* name) const
{
    const BaseNode* scene = findSceneRoot();
    // The parent is compared as well as the name, so a control of the same name deeper in the tree
    // or in another scene does not match; isNamed would accept it.
    return node && scene && node->getParent() == scene && node->getName() == CStringId(name);
}

} // namespace quorvane
