/*
 * Connects the option controls to two profiles: the active player's for sound, the common one for
 * screen mode and cursor. Entering the scene copies the stored values into the controls. After
 * that the look of a switch is its state: a click reads the look through isOn, turns it round, and
 * writes the result to the profile and to the running game. Sliders take the same path through
 * onValueChanged. The screen mode differs in that the device is reset first, and the look and
 * profile follow only when that succeeds.
 */
#include "game/screens/GOptionsScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/SliderNode.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

namespace {

void applySoundSettings()
{
    if (IGameServices* services = IGameServices::getInstance())
        services->applySoundSettings();
}

// A key that is missing or holds something other than a float reads as 0, which puts the slider at
// 0.
f32 readFloat(const CProperties& bag, const c8* key)
{
    const CPropertyRef value = bag.get(key);
    if (const CPropertyDataFloat* number = propertyCast<CPropertyDataFloat>(value))
        return number->getValue();
    return 0.f;
}

// The test for a bound button matters when the click carries no control: null would otherwise
// equal the null pointer of a missing button and trigger its switch.
bool isSwitch(const BaseNode* control, const CSharedRef<ButtonNode>& button)
{
    return button && control == button.get();
}

} // namespace

GOptionsScene::GOptionsScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

GOptionsScene::~GOptionsScene() = default;

void GOptionsScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findSceneRoot();
    soundSlider = CSharedRef<SliderNode>::share(childOfKind<SliderNode>(scene, "SoundSlider"));
    musicSlider = CSharedRef<SliderNode>::share(childOfKind<SliderNode>(scene, "MusicSlider"));
    fullscreenButton = CSharedRef<ButtonNode>::share(childOfKind<ButtonNode>(scene, "FullscreenButton"));
    cursorButton = CSharedRef<ButtonNode>::share(childOfKind<ButtonNode>(scene, "CursorButton"));
    muteSoundButton = CSharedRef<ButtonNode>::share(childOfKind<ButtonNode>(scene, "MuteSoundButton"));
    muteMusicButton = CSharedRef<ButtonNode>::share(childOfKind<ButtonNode>(scene, "MuteMusicButton"));
}

void GOptionsScene::setOnOffLook(ButtonNode* button, bool on)
{
    // The look set here is also what isOn reads back, so changing the template by another way
    // would change the state of the switch.
    if (!button)
        return;
    button->setTemplateName(CStringId(on ? onTemplate : offTemplate));
    button->setText(on ? L"%Options_On%" : L"%Options_Off%");
}

bool GOptionsScene::isOn(const ButtonNode* button)
{
    return button && button->getTemplateName() == CStringId(onTemplate);
}

void GOptionsScene::applyCursor(bool windowsCursor)
{
    IDevice* device = findDevice();
    ICursorControl* cursor = device ? device->getCursorControl() : nullptr;
    // Without a device or cursor control there is nothing to set, and the image is not loaded.
    if (!cursor)
        return;
    if (windowsCursor) {
        cursor->setCursorImage(nullptr, 0, 0);
        return;
    }
    CContentManager* content = findContentManager();
    CSharedRef<IContent> image(content ? content->getContentByPath(imageContentType, cursorImagePath, false)
                                       : nullptr);
    // The cast below is valid only for image content, so the type is checked first. When the image
    // is missing or of another type, the present cursor stays.
    if (image && image->getContentType() == imageContentType)
        cursor->setCursorImage(static_cast<ImageContent*>(image.get())->getImage(), 2, 2);
}

bool GOptionsScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    // The base result is dropped here: whether the event is consumed depends only on this scene
    // being the one entered.
    GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return false;
    showStoredValues();
    return true;
}

void GOptionsScene::showStoredValues()
{
    CProfileManager& profiles = CProfileManager::Instance();
    // With no common profile, or no active player further down, the controls concerned keep the
    // look they already have.
    if (const CProfileProperties* common = profiles.commonProfile.get()) {
        setOnOffLook(fullscreenButton.get(), common->getBool("FullScreen"));
        setOnOffLook(cursorButton.get(), common->getBool("WindowsCursor"));
    }
    if (const CProfileProperties* player = profiles.activeProfile) {
        if (soundSlider)
            soundSlider->setValue(readFloat(*player, "SoundVolume"));
        if (musicSlider)
            musicSlider->setValue(readFloat(*player, "MusicVolume"));
        // Despite their names, the mute buttons show whether sound is on: a stored "SoundOn" of
        // true gives the green look, and a click then stores false.
        setOnOffLook(muteSoundButton.get(), player->getBool("SoundOn"));
        setOnOffLook(muteMusicButton.get(), player->getBool("MusicOn"));
    }
}

bool GOptionsScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    const BaseNode* control = msg->control;
    if (isSwitch(control, muteSoundButton))
        switchPlayerSound(muteSoundButton.get(), "SoundOn", true);
    else if (isSwitch(control, muteMusicButton))
        switchPlayerSound(muteMusicButton.get(), "MusicOn", false);
    else if (isSwitch(control, fullscreenButton))
        switchFullScreen();
    else if (isSwitch(control, cursorButton))
        switchCursor();
    else if (control && control->getName() == CStringId("BackButton")) {
        goBackToOpener();
        return true;
    }
    return false;
}

void GOptionsScene::switchPlayerSound(ButtonNode* button, const char* key, bool clickWhenOn)
{
    CProfileProperties* player = CProfileManager::Instance().activeProfile;
    // The check comes before the look changes, so without an active player the switch does not
    // turn.
    if (!player)
        return;
    // The new state comes from the look, not from the profile, which is why showStoredValues must
    // have brought the two together first.
    const bool on = !isOn(button);
    setOnOffLook(button, on);
    player->setBool(key, on);
    player->onChanged();
    // The call passes no values along, so the new one is put in the profile first. The click cue
    // below comes after it, when the effects have been switched on.
    applySoundSettings();
    // The switch that turns the effects on is heard.
    if (clickWhenOn && on)
        playCue(soundCueName::buttonClick);
}

void GOptionsScene::switchFullScreen()
{
    IGameServices* services = IGameServices::getInstance();
    SCreationParameters* parameters = services ? services->getDeviceParameters() : nullptr;
    IDevice* device = findDevice();
    CProfileProperties* common = CProfileManager::Instance().commonProfile.get();
    // Nothing has been changed at this point, so leaving here keeps the look, the parameters and
    // the profile in agreement.
    if (!parameters || !device)
        return;
    const bool on = !isOn(fullscreenButton.get());
    // resetDevice takes the whole parameter block, so the mode is changed inside the shared block
    // and the old value is kept for the way back.
    const bool before = parameters->fullscreen;
    parameters->fullscreen = on;
    if (!device->resetDevice(*parameters)) {
        // Keep the mode that worked: neither the look nor the saved value
        // changes, so the next start still gets a driver.
        CEngineLog::Instance().log("The device could not be reset for the new screen mode; the old mode is kept",
                                   on ? "full screen" : "window", ELS_ERROR);
        parameters->fullscreen = before;
        if (!device->resetDevice(*parameters))
            CEngineLog::Instance().log("The device could not be reset to the old screen mode either", "", ELS_ERROR);
        // The failed path has reset the device as well, or tried to, so the letterbox is worked
        // out again here just as after a success.
        services->updateLetterbox();
        return;
    }
    services->updateLetterbox();
    setOnOffLook(fullscreenButton.get(), on);
    // Without a common profile the new mode still holds for this run, but it is not stored.
    if (common) {
        common->setBool("FullScreen", on);
        common->onChanged();
        // Going back to a window applies the stored cursor choice again; going to full screen
        // leaves the cursor alone.
        if (!on)
            applyCursor(common->getBool("WindowsCursor"));
    }
}

void GOptionsScene::switchCursor()
{
    const bool on = !isOn(cursorButton.get());
    setOnOffLook(cursorButton.get(), on);
    // The cursor changes before the profile is looked up, so the choice works for this run even
    // when there is no common profile to keep it.
    applyCursor(on);
    if (CProfileProperties* common = CProfileManager::Instance().commonProfile.get()) {
        common->setBool("WindowsCursor", on);
        common->onChanged();
    }
}

bool GOptionsScene::onValueChanged(CEventValueChanged* msg)
{
    GBaseSceneNode::onValueChanged(msg);
    CProfileProperties* player = CProfileManager::Instance().activeProfile;
    // Slider values belong to a player, so without an active one the change is neither stored nor
    // applied.
    if (!player || !msg->sender)
        return false;
    if (soundSlider && msg->sender == soundSlider.get()) {
        // The volume is stored and applied before the sample plays, otherwise the player would
        // hear the previous volume.
        player->setFloat("SoundVolume", soundSlider->getValue());
        player->onChanged();
        applySoundSettings();
        // One sample at a time, at the new volume.
        if (CSoundManager* sounds = findSoundManager())
            sounds->playCue(CStringId(soundCueName::soundVolumeChange), true, 0);
    } else if (musicSlider && msg->sender == musicSlider.get()) {
        player->setFloat("MusicVolume", musicSlider->getValue());
        player->onChanged();
        applySoundSettings();
    }
    return false;
}

bool GOptionsScene::onKeyUp(CEventKeyUp* msg)
{
    // The base handling goes first, and a key it consumes does not also close the options.
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key != keyEscape && msg->key != keyEnter)
        return false;
    goBackToOpener();
    return true;
}

void GOptionsScene::goBackToOpener()
{
    const SceneNode* previous = getPreviousScene();
    // The main menu is returned to with the slide states. For another opener, or when no previous
    // scene is known, the standard back states are used.
    if (previous && previous->getType() == EGT_MAIN_MENU_SCENE)
        goBack(0, CStringId("NavBackFromSlide"), CStringId("NavBackToSlide"));
    else
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
}

} // namespace quorvane
