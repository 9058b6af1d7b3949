// The building node's price and sale: the prices, the for-sale sign, the buyers'
// requests and the countdown dials.
#include "game/model/GBuildingNode.h"

#include "engine/core/CKeepAlive.h"
#include "engine/core/CRandom.h"
#include "engine/core/State.h"
#include "game/model/GBuildingNodeDetail.h"
#include "game/model/GCue.h"
#include "game/model/GNumbers.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GEllipseSectorNode.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace buildingnodedetail;

namespace {

const video::SColor dialGreen(0xFF00FF00);
const video::SColor dialYellow(0xFFFFFF00);
const video::SColor dialRed(0xFFFF0000);

// Each channel target x weight + start x (1 - weight), truncated.
video::SColor blend(video::SColor start, video::SColor target, f32 weight)
{
    // Clamping comes before the cast because a negative float has no defined conversion to
    // unsigned. Halfway from 0 to 255 is 127.5, which is cut to 127.
    const auto channel = [weight](u32 from, u32 to) {
        const f32 mixed = static_cast<f32>(to) * weight + static_cast<f32>(from) * (1.f - weight);
        return static_cast<u32>(std::max(0.f, std::min(255.f, mixed)));
    };
    return video::SColor(channel(start.getAlpha(), target.getAlpha()), channel(start.getRed(), target.getRed()),
                         channel(start.getGreen(), target.getGreen()), channel(start.getBlue(), target.getBlue()));
}

} // namespace

// Null means the building's current type. An owned building at 20000 with a bonus of 10 costs
// 22000; another owner's, with a discount of 10 and a not-for-sale bonus of 50, gets a net 40
// percent and costs 28000.
f32 GBuildingNode::getPrice(const GBuildingType* type) const
{
    if (!type)
        type = buildingType.get();
    const f32 price = type->sellPrice;
    // The level's modifiers apply only to the type the building has now; any other type is quoted
    // at its plain sell price.
    if (type != buildingType.get() || !levelConfiguration)
        return price;
    const GLevelModifierValues& modifiers = levelConfiguration->modifierValues;
    f32 percent = 0.f;
    if (ownedByThePlayer) {
        percent = modifiers.ownedBuildingPriceBonus;
    } else {
        percent = -modifiers.buyBuildingPriceDiscount;
        if (!forSale && modifiers.buyNotForSaleBuildingPriceBonus > 0.f)
            percent += modifiers.buyNotForSaleBuildingPriceBonus;
    }
    return price * (percent * 0.01f + 1.f);
}

// Rounds the buyer's offer to the nearest thousand: 12400 times 1.25 is 15500, which becomes
// 16000. It depends on priceMultiplier, which updateSale draws when a buyer appears.
s32 GBuildingNode::getOfferPrice() const
{
    const f64 offered = static_cast<f64>(getPrice(nullptr) * priceMultiplier);
    return truncatedToS32(std::floor(std::floor(offered / 1000. + 0.5) * 1000. + 0.5));
}

s32 GBuildingNode::getShownPrice() const
{
    return truncatedToS32(std::floor(static_cast<f64>(getPrice(nullptr)) + 0.5));
}

void GBuildingNode::setPriceText(s32 amount)
{
    if (priceText)
        priceText->setText(formatMoneyText(amount));
}

// Picks a random time between X and Y, in the same milliseconds that updateSale counts. Without a
// configuration it gives 0.
s32 GBuildingNode::drawSaleTime(const core::vector2df& range) const
{
    if (!levelConfiguration)
        return 0;
    return truncatedToS32(CRandom::Instance().nextFloatRange(range.X, range.Y));
}

void GBuildingNode::setForSale(bool on)
{
    // Must be set before the sign is refreshed: both the visibility and the price read it, as
    // another owner's building can cost more when it is not for sale.
    forSale = on;
    showSaleSign();
    // Taking a building off sale stops here and leaves the timers and the waiting buyer as they
    // are; resetBuyRequestTimer clears those.
    if (!on || !levelConfiguration)
        return;
    playModelCue(soundCueName::forSale);
    saleElapsedMs = 0;
    // The same countdown has two meanings: for an owned building it is the wait for a buyer, for
    // another owner's it is how long the offer lasts.
    if (ownedByThePlayer) {
        saleCountdownMs = drawSaleTime(levelConfiguration->buyRequestTime);
    } else {
        saleCountdownMs = drawSaleTime(levelConfiguration->sellTime);
        if (BaseNode* progress = forSaleNode ? forSaleNode->findChild(names().progress, 1) : nullptr) {
            // showSaleSign drew the dial from the previous countdown, so it is set back to the
            // start for the new one.
            updateTimerDial(progress, 0.f);
            progress->setVisible(true);
            progress->setState(names().normal, nullptr);
        }
        if (BaseNode* background = forSaleNode ? forSaleNode->findChild(names().bg, 1) : nullptr)
            background->setVisible(true);
    }
    setBuyRequest(false);
}

// Redraws the sign from the present state without changing the timers, so it can be repeated
// during a running sale.
void GBuildingNode::showSaleSign()
{
    if (!forSaleNode)
        return;
    forSaleNode->setVisible(forSale);
    setPriceText(getShownPrice());
    BaseNode* progress = forSaleNode->findChild(names().progress, 1);
    BaseNode* background = forSaleNode->findChild(names().bg, 1);
    // Another owner's running offer keeps its dial.
    const bool dialShown = forSale && !ownedByThePlayer && saleCountdownMs > 0;
    if (progress) {
        progress->setVisible(dialShown);
        if (dialShown)
            updateTimerDial(progress, static_cast<f32>(saleElapsedMs) / static_cast<f32>(saleCountdownMs));
    }
    if (background)
        background->setVisible(dialShown);
}

void GBuildingNode::setBuyRequest(bool on)
{
    buyerWaiting = on;
    showBuyRequest(true);
}

// With starting set, the dial returns to zero and a waiting buyer is announced by sound. Without
// it, the icon is only redrawn and the dial picks up the elapsed share of the countdown.
void GBuildingNode::showBuyRequest(bool starting)
{
    if (!phoneIcon)
        return;
    phoneIcon->setVisible(buyerWaiting);
    phoneIcon->setTintColor(opaqueWhite);
    if (starting && buyerWaiting) {
        playModelCue(soundCueName::buyRequest);
        phoneIcon->setState(names().active, nullptr);
    }
    BaseNode* progress = phoneIcon->findChild(names().progress, 1);
    if (!progress)
        return;
    if (starting) {
        updateTimerDial(progress, 0.f);
        progress->setVisible(true);
        // Takes the dial's parts out of the alert state, so that updateTimerDial can sound its cue
        // again in the next countdown.
        progress->setChildrenState(names().normal, nullptr);
    } else if (buyerWaiting && saleCountdownMs > 0) {
        updateTimerDial(progress, static_cast<f32>(saleElapsedMs) / static_cast<f32>(saleCountdownMs));
    }
}

// Runs one shared timer for the whole sale. An owned building alternates between waiting for a
// buyer and holding an offer; another owner's building goes off sale when its time is up. When not
// for sale, the timer merely wraps to zero.
void GBuildingNode::updateSale(s32 elapsedMs)
{
    // Added in f64, so a large elapsed time cannot overflow the integer sum.
    saleElapsedMs = truncatedToS32(static_cast<f64>(saleElapsedMs) + elapsedMs);
    // Zero means that no price was chosen and the text stays as it is.
    s32 shown = 0;
    if (saleElapsedMs <= saleCountdownMs) {
        if (forSale) {
            BaseNode* dial = nullptr;
            // An owned building without a buyer has no dial to move. Once a buyer waits, the
            // phone's dial runs and the text shows the offer instead of the regular price.
            if (ownedByThePlayer && !buyerWaiting) {
                shown = getShownPrice();
            } else if (ownedByThePlayer) {
                dial = phoneIcon ? phoneIcon->findChild(names().progress, 1) : nullptr;
                shown = getOfferPrice();
            } else {
                dial = forSaleNode ? forSaleNode->findChild(names().progress, 1) : nullptr;
                shown = getShownPrice();
            }
            if (dial && saleCountdownMs > 0)
                updateTimerDial(dial, static_cast<f32>(saleElapsedMs) / static_cast<f32>(saleCountdownMs));
        }
    } else {
        saleElapsedMs = 0;
        if (forSale) {
            const CKeepAlive self(this);
            if (ownedByThePlayer) {
                if (levelConfiguration) {
                    // The buyer gave up: the regular price returns and a new wait for the next
                    // buyer begins.
                    if (buyerWaiting) {
                        shown = getShownPrice();
                        saleCountdownMs = drawSaleTime(levelConfiguration->buyRequestTime);
                        setBuyRequest(false);
                    } else {
                        // The multiplier has to be drawn before getOfferPrice, which uses it. It
                        // then stays fixed, so the offer does not jump while the buyer waits.
                        priceMultiplier = CRandom::Instance().nextFloatRange(
                            levelConfiguration->buyRequestPriceMultiplier.X,
                            levelConfiguration->buyRequestPriceMultiplier.Y);
                        shown = getOfferPrice();
                        saleCountdownMs = drawSaleTime(levelConfiguration->buyRequestWaiting);
                        setBuyRequest(true);
                    }
                    announceSelection();
                }
            } else {
                // The price text is refreshed inside setForSale, so shown stays 0 here.
                setForSale(false);
                announceSelection();
            }
        }
    }
    if (shown >= 1)
        setPriceText(shown);
}

// Begins a fresh wait for a buyer and replaces an offer in the text with the regular price. It
// does not change forSale; without a configuration the countdown is 0.
void GBuildingNode::resetBuyRequestTimer()
{
    saleCountdownMs = levelConfiguration ? drawSaleTime(levelConfiguration->buyRequestTime) : 0;
    saleElapsedMs = 0;
    setBuyRequest(false);
    setPriceText(getShownPrice());
    announceSelection();
}

// The sale flag goes first, so that the reset shows the price of a building no longer for sale.
void GBuildingNode::cancelSale()
{
    const CKeepAlive self(this);
    setForSale(false);
    resetBuyRequestTimer();
    setCondition(EBC_NONE);
    // Repeated because the announcement in resetBuyRequestTimer went out before the condition was
    // cleared.
    announceSelection();
}

// Turns a share of the countdown into degrees: 0.25 gives 90. Child 1 is the coloured sector and
// child 2 the hand, which is returned; a null or incomplete dial gives null.
BaseNode* GBuildingNode::updateTimerDial(BaseNode* dial, f32 progress)
{
    if (!dial || dial->getChildCount() < 3)
        return nullptr;
    const s32 angle = truncatedToS32(std::floor(static_cast<f64>(progress) * 360. + 0.5));
    if (GEllipseSectorNode* sector = nodeCast<GEllipseSectorNode>(dial->getChild(1))) {
        sector->setAngle2(angle);
        // Each half of the circle has its own blend with a weight from 0 to 1. At 0.25 the colour
        // is midway between green and yellow, at 0.5 it is yellow, and at 0.75 midway between
        // yellow and red.
        sector->setFillColor(angle <= 180 ? blend(dialGreen, dialYellow, 2.f * progress)
                                          : blend(dialYellow, dialRed, 2.f * (progress - 0.5f)));
        const State* current = sector->getCurrentState();
        // The alert state doubles as a memory that the cue was played, so it sounds once per
        // countdown although this runs on every update.
        if (progress > 0.75f && (!current || current->getName() != names().alert)) {
            playModelCue(soundCueName::timedActionEnd);
            sector->setState(names().alert, nullptr);
        }
    }
    BaseNode* hand = dial->getChild(2);
    hand->setRotation(core::vector3df(0.f, 0.f, static_cast<f32>(angle)));
    return hand;
}

} // namespace quorvane
