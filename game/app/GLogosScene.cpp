/*
 * Runs the start-up logos as a countdown driven by the timer. The end of the transition into the
 * scene shows the first logo; after that each tick takes its period off remainingMs, and a value
 * below zero brings the next logo, then a closing pause, then the intro. A click only shortens the
 * countdown, so the change itself still happens in a tick. Logos are erased from the application's
 * shared list as they are shown, and an empty list is what starts the pause.
 */
#include "game/app/GLogosScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosList.h"
#include "game/screens/IGameServices.h"

#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

SpriteNode* findSprite(const BaseNode* parent, const char* name)
{
    return parent ? nodeCast<SpriteNode>(parent->findChild(CStringId(name), 1)) : nullptr;
}

CContentManager* contentManagerFor(const BaseNode* node)
{
    if (IGameServices* services = IGameServices::getInstance()) {
        if (CContentManager* content = services->getContentManager())
            return content;
    }
    // Without the game services or their content manager, the node's own content key decides which
    // manager loads.
    return CContentManager::fromKey(node->getContentKey());
}

} // namespace

GLogosScene::GLogosScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), currentSkippable(false), remainingMs(0), logosDone(false)
{
}

GLogosScene::~GLogosScene() = default;

void GLogosScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findChild(CStringId("Scene"), 1);
    // A missing "Scene" or sprite leaves the reference null; showNextLogo tests both, so the
    // sequence still runs its times without pictures.
    logo1 = CSharedRef<SpriteNode>::share(findSprite(scene, "Logo1"));
    logo2 = CSharedRef<SpriteNode>::share(findSprite(scene, "Logo2"));
}

bool GLogosScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return false;
    if (CDictionary* dictionary = findDictionary())
        dictionary->load(dictionaryPath);
    return true;
}

bool GLogosScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to != this)
        return false;
    showNextLogo();
    return true;
}

bool GLogosScene::skipLogo()
{
    if (currentSkippable) {
        // Zero is not yet expired: the next tick takes it below zero and onTimer moves on.
        // Clearing the flag makes a second click before that tick do nothing.
        remainingMs = 0;
        currentSkippable = false;
    }
    return true;
}

bool GLogosScene::sendToChildren(s32 mode, CEvent* msg)
{
    if (msg && msg->isKindOf(EET_LEFT_BUTTON_DOWN))
        return skipLogo();
    return GBaseSceneNode::sendToChildren(mode, msg);
}

bool GLogosScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    // Held at the bottom of the range: a hugely negative Time cannot wrap.
    const s64 left = static_cast<s64>(remainingMs) - periodMs;
    remainingMs = left < std::numeric_limits<s32>::min() ? std::numeric_limits<s32>::min() : static_cast<s32>(left);
    // Zero still counts as time left: with ticks of 16 ms, a logo of 32 ms reaches 0 on the second
    // tick and gives way on the third.
    if (remainingMs >= 0)
        return true;
    GLogosList* list = findLogos();
    // With the list empty, the first expiry finds logosDone false and lets showNextLogo start the
    // final pause; the second finds it true and goes on to the intro.
    if ((list && !list->logos.empty()) || !logosDone) {
        showNextLogo();
        return true;
    }
    // Stops the ticks before the intro opens. remainingMs stays below zero and logosDone stays
    // set, so another tick would come through here and open the intro again.
    setManager(nullptr);
    openIntro();
    return true;
}

void GLogosScene::openIntro()
{
    // Only the intro leads on to the menus: a document that does not load, or
    // whose root is of another class (a ClassOverride spelt wrong), would
    // leave the player here for good.
    CContentManager* content = contentManagerFor(this);
    CSharedRef<BaseNode> root(content ? content->getSceneNode(introPath, true) : nullptr);
    GIntroScene* intro = nodeCast<GIntroScene>(root.get());
    if (intro && switchTo(intro, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo()))
        return;
    CEngineLog::Instance().log(root ? "The intro document holds no intro scene; the start-up ends"
                                    : "The intro did not load; the start-up ends",
                               introPath, ELS_ERROR);
    if (IGameServices* services = IGameServices::getInstance())
        services->abandonStartup();
}

void GLogosScene::showNextLogo()
{
    GLogosList* list = findLogos();
    if (list && !list->logos.empty()) {
        // A copy, because the erase below destroys the list's front element while image, time and
        // flag are still needed.
        const GLogoEntry entry = list->logos.front();
        list->logos.erase(list->logos.begin());
        CContentManager* content = contentManagerFor(this);
        // Without a content manager the image is null; the entry still uses up its time, with no
        // picture in logo2.
        CSharedRef<AtlasTexture> image(content ? content->getAtlasTexture(entry.image, true) : nullptr);
        remainingMs = entry.timeMs;
        currentSkippable = entry.skippable;
        if (logo2) {
            if (logo1) {
                playOn(logo1.get(), "Swap");
                // logo1 must take over the outgoing picture before logo2 gets the new one. With
                // logos A and B, the second call puts A in logo1 and B in logo2.
                logo1->setAtlasTexture(logo2->getAtlasTexture());
            }
            // The state depends on the picture logo2 still holds, so it is chosen before the
            // texture is replaced: "Swap0" when there was none to swap out, "Swap" otherwise.
            playOn(logo2.get(), logo2->getAtlasTexture() ? "Swap" : "Swap0");
            logo2->setAtlasTexture(image.get());
        }
        return;
    }
    if (logo2) {
        if (logo1) {
            playOn(logo1.get(), "Swap");
            logo1->setAtlasTexture(logo2->getAtlasTexture());
        }
        // The last picture has moved to logo1 to be swapped out there, so logo2 is left empty and
        // nothing comes in.
        logo2->setAtlasTexture(nullptr);
    }
    // Set only here, once the list has run out, so that onTimer can tell the end of this pause
    // from the end of a logo.
    logosDone = true;
    remainingMs = finalPauseMs;
}

GLogosList* GLogosScene::findLogos()
{
    IGameServices* services = IGameServices::getInstance();
    return services ? services->getLogosList() : nullptr;
}

void GLogosScene::playOn(SpriteNode* sprite, const char* state)
{
    sprite->setState(CStringId(state), nullptr);
}

} // namespace quorvane
