/*
 * Runs a timed game in which the player picks the largest of three values. Entering the scene
 * resets the counters and draws the first turn; after that onTimer moves the clock and ends the
 * game, while onControlClicked judges a pick against correctValue and calls newTurn. newTurn draws
 * the values, records them in zoneValues and hands them to setupZone, which puts the pictures on
 * the zone's sprite. turns selects the range of the next draw, so it has to be up to date before
 * newTurn is called.
 */
#include "game/minigames/GMiniGameAuctionScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CRandom.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SetProps.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/nodes/GTextTrailNode.h"
#include "game/screens/GNodeBinding.h"

#include <algorithm>
#include <string>

namespace quorvane {

using namespace corvado;

namespace {

// The tutorial's miss sound, shared with the auction.
constexpr const char* buttonMissedCue = "ButtonMissed";
constexpr wchar_t thousandsSeparator = L',';

// The star hangs under "Game" and says what the pick earned.
const CStringId& starTemplateName()
{
    static const CStringId id("TextTrailStar");
    return id;
}

void rotateLeft(std::array<s32, GMiniGameAuctionScene::zoneCount>& values)
{
    std::rotate(values.begin(), values.begin() + 1, values.end());
}

// The first main item of the sprite's state, when it is a SetProps.
SetProps* firstSetProps(const SpriteNode& sprite, CStringId stateName)
{
    const State* state = sprite.findState(stateName);
    Base* first = state && state->getAnimatorCount() > 0 ? state->getAnimator(0) : nullptr;
    return first && first->isKindOf(SetProps::typeId) ? static_cast<SetProps*>(first) : nullptr;
}

} // namespace

// The three equal zeros match no drawn turn, whose values are distinct, so the first newTurn keeps
// whatever arrangement it draws.
GMiniGameAuctionScene::GMiniGameAuctionScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), zoneValues{0, 0, 0}, correctValue(0), turns(0)
{
    setPeriodMs(gamePeriodMs);
}

GMiniGameAuctionScene::~GMiniGameAuctionScene() = default;

void GMiniGameAuctionScene::onLoaded()
{
    GMiniGameScene::onLoaded();
    const BaseNode* game = getSceneNode() ? getSceneNode()->findChild(CStringId("Game"), 1) : nullptr;
    for (u32 i = 0; i < zoneCount; ++i) {
        const std::string name = "Zone" + std::to_string(i + 1);
        zones[i] = bindChild<ControlNode>(game, name.c_str());
    }
    const BaseNode* ui = getUiNode();
    timeLeftText = bindChild<TextNode>(ui, "TimeLeft");
    clockHand = bindChild(ui, "LongArrow");
    clockSector = bindChild<GEllipseSectorNode>(ui, "Ellipse");
    scoreText = bindChild<TextNode>(ui, "ScoreText");
}

bool GMiniGameAuctionScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GMiniGameScene::onTransitionStart(msg);
    if (consumed || msg->to != this)
        return consumed;
    playMiniGameMusic();
    resetGame();
    correctValue = 0;
    // newTurn reads turns, so it is cleared first and the game opens with 1, 2 and 3. zoneValues
    // is left alone, which keeps a second game from opening with the arrangement shown last.
    turns = 0;
    showClock(maxLevelTime > 0 ? static_cast<u32>(maxLevelTime) : 0, 0.f);
    showScore();
    newTurn();
    setGameState(EGS_OPENING);
    return true;
}

bool GMiniGameAuctionScene::onTimer(u32 periodMs)
{
    GMiniGameScene::onTimer(periodMs);
    if (state != EGS_PLAYING || finished)
        return true;
    timeMs += periodMs;
    // Without a positive time (none configured, or 0 or less) the hand
    // stands at the end and the game is over on this tick: no division by 0.
    const bool timed = maxLevelTime > 0;
    const u32 limit = timed ? static_cast<u32>(maxLevelTime) : 0;
    const u32 remaining = timeMs < limit ? limit - timeMs : 0;
    // With a limit of 60000, a timeMs of 15000 leaves 45000 and gives 90 degrees. The product is
    // formed in f64, which holds it exactly.
    const f32 angle = timed ? static_cast<f32>(static_cast<f64>(timeMs) * 360.0 / static_cast<f64>(limit)) : 360.f;
    showClock(remaining, angle);
    // The comparison is strict: a tick that lands exactly on the limit shows 0 and 360 degrees,
    // and the next one ends the game.
    if (timeMs > limit)
        finishGame();
    return true;
}

bool GMiniGameAuctionScene::wasPlayed() const
{
    return GMiniGameScene::wasPlayed() && maxLevelTime > 0;
}

// The hand takes the angle as it is, while the sector takes whole degrees, so 90.7 is cut to 90.
// The cap keeps the cast to s32 in range.
void GMiniGameAuctionScene::showClock(u32 remainingMs, f32 angle)
{
    setNodeText(timeLeftText.get(), formatMinutesSeconds(remainingMs));
    if (clockHand)
        clockHand->setRotation(core::vector3df(0.f, 0.f, angle));
    // The clock ends the game within a tick of the limit, so the angle stays
    // within a few turns.
    if (clockSector)
        clockSector->setAngle1(static_cast<s32>(std::min(angle, 3600.f)));
}

void GMiniGameAuctionScene::showScore()
{
    setNodeText(scoreText.get(), formatIntWithSeparator(score, thousandsSeparator));
}

bool GMiniGameAuctionScene::onControlClicked(CEventControlClicked* msg)
{
    if (GMiniGameScene::onControlClicked(msg))
        return true;
    ControlNode* control = msg->control;
    if (!control)
        return false;
    if (isNamed(control, "MenuButton")) {
        // Started from a comic (comic, loading screen, auction) the comic is
        // two back; started from the map the map's opener is.
        const SceneNode* opener = getPreviousScene();
        const SceneNode* twoBack = opener ? opener->getPreviousScene() : nullptr;
        const u32 steps = twoBack && twoBack->isKindOf(EGT_COMICS_SCENE) ? 1 : 2;
        goBack(steps, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    const u32 zone = zoneOf(control);
    // Starting and picking are separate branches, so the click that leaves the instructions is not
    // also a pick, even when it lands on a zone.
    if (state == EGS_INSTRUCTIONS) {
        setGameState(EGS_PLAYING);
    } else if (state == EGS_PLAYING && zone < zoneCount) {
        // The pick has to be judged before newTurn replaces both zoneValues and correctValue.
        // Comparing values is enough, because the three are distinct and only one zone can match.
        if (zoneValues[zone] == correctValue) {
            playCue(soundCueName::objFound);
            sendStar();
            score += pointsPerPick;
            showScore();
        } else {
            playCue(buttonMissedCue);
        }
        // Wrong picks count as turns too, so the draw moves on to the later ranges whatever the
        // score is.
        ++turns;
        newTurn();
    }
    return false;
}

u32 GMiniGameAuctionScene::zoneOf(const BaseNode* control) const
{
    for (u32 i = 0; i < zoneCount; ++i)
        if (zones[i] && zones[i].get() == control)
            return i;
    return zoneCount;
}

// Picks a middle value from a range that depends on turns, sets the other two around it and
// rotates the row by 0 to 2 places. Since the row starts as low, middle, high and is only rotated,
// the largest stands right after the middle one, counting on from the last zone to the first.
void GMiniGameAuctionScene::newTurn()
{
    CRandom& random = CRandom::Instance();
    s32 middle = 2;
    if (turns > 0) {
        if (turns < 3)
            middle = static_cast<s32>(random.nextRange(2, 3));
        else if (turns < 6)
            middle = static_cast<s32>(random.nextRange(3, 5));
        else
            middle = static_cast<s32>(random.nextRange(2, 6));
    }
    s32 low = middle - 1;
    const s32 high = middle + 1;
    // From 5 up the lowest value may drop further: with middle 5 and a draw of 1 the row is 3, 5,
    // 6. low only moves down, so the values stay distinct, and as it starts at 4 or more it stays
    // above 0.
    if (middle >= 5)
        low -= static_cast<s32>(random.nextRange(0, 2));
    std::array<s32, zoneCount> values{low, middle, high};
    for (u32 i = random.nextMT() % 3; i > 0; --i)
        rotateLeft(values);
    correctValue = high;
    // Three distinct values: at most two more turns find another arrangement.
    while (values == zoneValues)
        rotateLeft(values);
    zoneValues = values;
    for (u32 i = 0; i < zoneCount; ++i)
        setupZone(i, values[i]);
}

core::stringc GMiniGameAuctionScene::moneyPicturePath(s32 value, bool over)
{
    return core::stringc(moneyFolder) + core::stringc(value) + (over ? "over.png" : ".png");
}

void GMiniGameAuctionScene::setupZone(u32 zone, s32 value)
{
    ControlNode* control = zone < zoneCount ? zones[zone].get() : nullptr;
    // childOfKind has to give null for a null control, since a found sprite is taken below as
    // proof that control can be used.
    SpriteNode* sprite = childOfKind<SpriteNode>(control, "Obj");
    if (!sprite)
        return;
    CContentManager* content = findContentManager();
    CSharedRef<AtlasTexture> normal(content ? content->getAtlasTexture(moneyPicturePath(value, false), false) : nullptr);
    CSharedRef<AtlasTexture> over(content ? content->getAtlasTexture(moneyPicturePath(value, true), false) : nullptr);

    // One step of the carry pair, as next takes it; its second word's low bit.
    CRandom& random = CRandom::Instance();
    random.next();
    sprite->setFlipX((random.getSecondWord() & 1u) == 0);

    // The zone just clicked can still be under the cursor, so the sprite gets the picture that
    // fits the hover at once.
    sprite->setAtlasTexture(control->isHovered() ? over.get() : normal.get());
    static const CStringId stateNames[] = {CStringId("Normal"), CStringId("NormalHover"), CStringId("Pressed")};
    AtlasTexture* const pictures[] = {normal.get(), over.get(), normal.get()};
    static const core::stringc atlasTexture("AtlasTexture");
    // Each state's SetProps carries its own AtlasTexture, which has to be replaced along with the
    // sprite's; otherwise a later state change could bring back an earlier value's picture.
    for (u32 i = 0; i < 3; ++i) {
        SetProps* item = firstSetProps(*sprite, stateNames[i]);
        CProperties* bag = item ? item->getPropertyBag() : nullptr;
        if (!bag)
            continue;
        bag->set(atlasTexture, CPropertyDataAtlasTexture::create(pictures[i], content));
    }
}

void GMiniGameAuctionScene::sendStar()
{
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    const BaseNode* found = templates ? templates->findTemplate(starTemplateName()) : nullptr;
    BaseNode* game = getSceneNode() ? getSceneNode()->findChild(CStringId("Game"), 1) : nullptr;
    // The template's kind is checked here because the clone is cast without a check. Without a
    // template or "Game" no star flies, but the points still count, as the caller adds them
    // itself.
    if (!nodeCast<GTextTrailNode>(found) || !game)
        return;
    core::vector2d<s32> cursorAt(0, 0);
    IDevice* device = findDevice();
    if (ICursorControl* cursor = device ? device->getCursorControl() : nullptr)
        cursorAt = cursor->getPosition();
    // Into the scene's units; a transformation that cannot be inverted gives
    // the zero matrix.
    core::matrix4 inverse;
    if (!getAbsoluteTransform().getInverse(inverse))
        inverse *= 0.f;
    core::vector3df from(static_cast<f32>(cursorAt.X), static_cast<f32>(cursorAt.Y), 0.f);
    inverse.transformVect(from);

    GTextTrailNode* star = static_cast<GTextTrailNode*>(found->clone(game, manager));
    star->speed = starSpeed;
    star->setVisible(true);
    core::array<core::vector2df> path;
    path.push_back(core::vector2df(from.X, from.Y));
    path.push_back(core::vector2df(starTargetX, starTargetY));
    star->start(path, CStringId(), false, false);
    star->setText(core::stringw(pointsPerPick));
}

void GMiniGameAuctionScene::readConfigurationElement(IXMLReader* reader)
{
    if (reader->getNodeName() == L"Sequence")
        readSequence(reader);
}

// Fills sequence up to the closing "Sequence", or to the end of the input if that comes first. An
// "S" with an M of 3 and no D is kept as {3, 1}.
void GMiniGameAuctionScene::readSequence(IXMLReader* reader)
{
    sequence.clear();
    // An empty element has no closing tag to stop at, so the loop would run on through the
    // elements after it.
    if (reader->isEmptyElement())
        return;
    const core::stringw m(L"M");
    const core::stringw d(L"D");
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT_END && reader->getNodeName() == L"Sequence")
            return;
        if (type == EXN_ELEMENT && reader->getNodeName() == L"S")
            sequence.emplace_back(reader->getAttributeValueAsInt(m, 2), reader->getAttributeValueAsInt(d, 1));
    }
}

} // namespace quorvane
