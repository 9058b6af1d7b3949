// The building menu's information card: a building type's name and price,
// figures, description, after-upgrade or broken notes, picture and stars.
#include "engine/platform/content/CContentManager.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

// Fills a building information card from a type and, where there is one, a building of the level.
// With no building the card describes the type alone, as a preview; with one, it adds income,
// served guests and the notes on upgrading or damage. fillInfoCard looks up its parts on every
// call, hides the optional ones and shows again those that have something to say. cardPriceText
// supplies the price with the label that fits the situation.
constexpr const char* iconsFolder = "scenes/images/GameMenu/Icons/";
constexpr const char* filledStarPath = "levels/common/Stars/FilledStar.png";
constexpr const char* emptyStarPath = "levels/common/Stars/EmptyStar.png";
constexpr s32 winterSetting = 4;

core::stringw guestsSign(s32 count)
{
    return formatText("GuestsSign", formatScore(count));
}

} // namespace

// The order of the tests matters: the preview case comes before the building is looked at, and
// ownership before the offer, so an offer price is shown only for the player's own building. A
// null type gives an empty text.
core::stringw GGamePlayScene::cardPriceText(const GBuildingType* type, const GBuildingNode* building,
                                            bool fullDescription)
{
    if (!type)
        return core::stringw();
    // A build tab's card previews a build: what the build takes.
    if (!fullDescription)
        return formatText("GamePlay_CardBuildPrice", dollarText(rounded(static_cast<f64>(type->cost))));
    if (!building)
        return formatText("GamePlay_CardSaleValue", dollarText(rounded(static_cast<f64>(type->sellPrice))));
    // Another owner's building: what buying it takes; a buyer's offer: what
    // accepting it pays; the player's own: what it is put up for sale at.
    if (!building->isOwnedByThePlayer())
        return formatText("GamePlay_CardBuyPrice", dollarText(rounded(building->getPrice(type))));
    // Being for sale is not enough; without a waiting buyer there is no offer to quote, and the
    // sale value below is shown.
    if (building->isForSale() && building->isBuyerWaiting())
        return formatText("GamePlay_CardOffer", dollarText(building->getOfferPrice()));
    return formatText("GamePlay_CardSaleValue", dollarText(rounded(building->getPrice(type))));
}

void GGamePlayScene::fillInfoCard(BaseNode* card, const GBuildingType* type, GBuildingNode* building,
                                  bool fullDescription)
{
    if (!card || !type)
        return;
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;

    if (TextNode* name = bindChild<TextNode>(card, "NameText").get()) {
        core::stringw shown = lookupText(type->displayName.c_str());
        shown.make_upper();
        const core::stringw price = cardPriceText(type, building, fullDescription);
        name->setText(shown + L": " + price);
        // Whether name and price fit on one line is known only after the text is set, so it is
        // tried first and the price moved to a second line if it wraps.
        if (name->getLineCount() > 1)
            name->setText(shown + L":\n" + price);
    }
    TextNode* stats = bindChild<TextNode>(card, "StatsText").get();
    BaseNode* afterUpgrade = bindChild(card, "AfterUpgradeNode").get();
    BaseNode* broken = bindChild(card, "BrokenNode").get();
    BaseNode* description = bindChild(card, "DescriptionNode").get();
    // The card is reused for different buildings, so parts that do not apply this time must not
    // remain from the last fill.
    for (BaseNode* part : {static_cast<BaseNode*>(stats), afterUpgrade, broken, description})
        showNode(part, false);

    core::stringw lines;
    if (building && type->level > 0) {
        const s32 income = rounded(building->getIncome(type));
        const s32 boosted = rounded(building->getBoostedIncome());
        if (income != 0 || boosted != 0) {
            core::stringw value = dollarText(income);
            // Income and boost are kept apart: 50 with a boost of 10 reads as 50 + 10, not 60. The
            // line is left out when both round to zero.
            if (boosted > 0)
                value += core::stringw(L" + ") + dollarText(boosted);
            lines += formatText("GamePlay_CardIncome", value) + L"\n";
        }
    }
    const s32 guests = type->getGuestsCount(nullptr);
    // Asking with the level's configuration may change the count. A type with 10 guests that has
    // 13 in this level shows 10 and an added 3.
    const s32 levelGuests = type->getGuestsCount(configuration);
    if (guests > 0) {
        core::stringw value = guestsSign(guests);
        if (levelGuests != guests)
            value += core::stringw(L" + ") + guestsSign(levelGuests - guests);
        lines += formatText("GamePlay_Guests", value) + L"\n";
    }
    if (building && type->serveIncome > 0.f) {
        // One served count: the bonus guests of a second reading are not modelled.
        const s32 served = building->getServedGuests(type);
        lines += formatText("GamePlay_ServedGuests", guestsSign(served)) + L"\n";
    }
    // With no lines gathered, the statistics stay hidden from the loop above.
    if (stats && !lines.empty()) {
        stats->setText(lines);
        stats->setVisible(true);
    }

    // The short description decides whether the part appears at all, even when the full text is
    // the one displayed.
    if (!type->description.empty() && description) {
        core::stringw text = fullDescription ? type->fullDescription : type->description;
        // A hovered feature replaces the description with its own text. The sign is tested before
        // the cast, because a negative index would turn into a huge unsigned one; an index past
        // this type's features falls back to the description.
        if (hoveredFeature >= 0 && static_cast<u32>(hoveredFeature) < type->activeFeatures.size())
            text = type->activeFeatures[static_cast<u32>(hoveredFeature)].infoText;
        setNodeText(bindChild<TextNode>(description, "Text").get(), text);
        description->setVisible(true);
    }

    if (building && building->isOwnedByThePlayer()) {
        if (building->isOperational()) {
            const GBuildingsConfiguration* catalogue = level ? level->getBuildingsConfiguration() : nullptr;
            // A preview of the next level needs a hotel that names one and a catalogue that knows
            // it; if any of these is missing, next is null and the note stays hidden.
            const GBuildingType* next =
                catalogue && type->type == EBK_HOTEL && !type->nextLevelName.isEmpty() ? catalogue->findType(type->nextLevelName)
                                                                               : nullptr;
            if (next && afterUpgrade) {
                // Income is asked of the present building but for the next type, so the figure is
                // what this building would earn after the upgrade.
                setNodeText(bindChild<TextNode>(bindChild(afterUpgrade, "IncomeNode").get(), "Text").get(),
                            formatText("GamePlay_CardIncome", dollarText(rounded(building->getIncome(next)))));
                setNodeText(bindChild<TextNode>(bindChild(afterUpgrade, "GuestsNode").get(), "Text").get(),
                            formatText("GamePlay_Guests", formatScore(next->getGuestsCount(configuration))));
                afterUpgrade->setVisible(true);
            }
        } else if (building->getCondition() == EBC_BROKEN) {
            showNode(broken, true);
        }
    }

    SpriteNode* preview = bindChild<SpriteNode>(card, "Preview").get();
    if (!preview)
        return;
    CContentManager* content = findContentManager();
    const bool winter = configuration && configuration->settingIndex == winterSetting;
    // The picture's file is named after the type: Abc uses Abc.png, or Abc_snow.png when the level
    // has the winter setting.
    preview->setAtlasTexture(
        picture(content, core::stringc(iconsFolder) + type->name.getString() + (winter ? "_snow" : "") + ".png").get());
    const bool starred = type->type == EBK_HOTEL && type->level > 0;
    // Loaded once before the loop and held by reference, so the raw pointers given to the stars
    // stay valid while it runs.
    const CSharedRef<AtlasTexture> filled = starred ? picture(content, filledStarPath) : CSharedRef<AtlasTexture>();
    const CSharedRef<AtlasTexture> empty = starred ? picture(content, emptyStarPath) : CSharedRef<AtlasTexture>();
    s32 index = 0;
    for (u32 i = 0; i < preview->getChildCount(); ++i) {
        SpriteNode* star = nodeCast<SpriteNode>(preview->getChild(i));
        if (!star)
            continue;
        // One star fewer than the level is filled: level 1 fills none and level 3 fills the first
        // two. Types without stars get a null texture, which replaces any star set by an earlier
        // fill.
        star->setAtlasTexture(!starred ? nullptr : index + 1 < type->level ? filled.get() : empty.get());
        // Counts sprites only, so a child of another kind does not shift the stars.
        ++index;
    }
}

} // namespace quorvane
