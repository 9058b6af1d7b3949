// The building node's serving, bonus and income: serve areas, servers, served
// guests, the income bonus and the income.
#include "game/model/GBuildingNode.h"

#include "engine/core/State.h"
#include "engine/core/TextUtils.h"
#include "game/model/GBuildingNodeDetail.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GNumbers.h"

#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace buildingnodedetail;

namespace {

// A serve area is centred this far from the building's position.
constexpr f64 serveAreaOffsetX = 70.;
constexpr f64 serveAreaOffsetY = 28.;
// The shown serve area's grid.
constexpr f32 serveAreaGrid = 40.f;

// Only a size of zero in both directions counts as having no area.
bool hasNoServeArea(const GBuildingType& type)
{
    return type.serveArea.X == 0.f && type.serveArea.Y == 0.f;
}

// Strict: rectangles that only touch do not overlap.
bool overlaps(const core::recti& a, const core::recti& b)
{
    return a.UpperLeftCorner.Y < b.LowerRightCorner.Y && b.UpperLeftCorner.Y < a.LowerRightCorner.Y &&
           a.UpperLeftCorner.X < b.LowerRightCorner.X && b.UpperLeftCorner.X < a.LowerRightCorner.X;
}

// The highlight of a serve area that gives a bonus, or of one that serves.
u32 serveAreaTint(const GBuildingType& type)
{
    return type.serveAreaIncomeBonus > 0.f ? 0xFF000030u : 0xFF003000u;
}

} // namespace

// Null means the current type. At position (100, 200) a size of 200 by 100 is centred on (170,
// 228) and spans (70, 178) to (270, 278).
core::recti GBuildingNode::getServeAreaRect(const GBuildingType* type) const
{
    if (!type)
        type = buildingType.get();
    core::vector2df size = type->serveArea;
    for (u32 i = 0; i < type->activeFeatures.size() && i < featureStates.size(); ++i) {
        // The states belong to this building even when another type is passed, and are matched to
        // that type's features by index.
        if (featureStates[i].state == EFS_ACTIVE &&
            type->activeFeatures[i].featureTypes.linear_search(names().boostServeArea) >= 0)
            size = type->boostedServeArea;
    }
    const f64 centreX = static_cast<f64>(getPosition().X) + serveAreaOffsetX;
    const f64 centreY = static_cast<f64>(getPosition().Y) + serveAreaOffsetY;
    const f64 halfWidth = size.X / 2.;
    const f64 halfHeight = size.Y / 2.;
    return core::recti(truncatedToS32(centreX - halfWidth), truncatedToS32(centreY - halfHeight),
                       truncatedToS32(centreX + halfWidth), truncatedToS32(centreY + halfHeight));
}

core::recti GBuildingNode::getOwnRect() const
{
    core::vector3df from = getPosition();
    core::vector3df size = getBounds();
    // A child with this name replaces the full bounds. Its position is relative to the building,
    // hence the addition.
    if (const BaseNode* own = findChild(names().selfServingRect, 1)) {
        from += own->getPosition();
        size = own->getBounds();
    }
    return core::recti(truncatedToS32(from.X), truncatedToS32(from.Y), truncatedToS32(from.X + size.X),
                       truncatedToS32(from.Y + size.Y));
}

// Returns all overlapping buildings except this one, whatever their owner, condition or server;
// callers do that filtering. The result is empty without a level or a serve area.
core::array<GBuildingNode*> GBuildingNode::getBuildingsInServeArea(const GBuildingType* type) const
{
    core::array<GBuildingNode*> found;
    if (!type)
        type = buildingType.get();
    if (!level || hasNoServeArea(*type))
        return found;
    const core::recti area = getServeAreaRect(type);
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* other = level->getBuilding(i);
        if (other && other != this && overlaps(other->getOwnRect(), area))
            found.push_back(other);
    }
    return found;
}

// Uses find so that asking does not add an entry. A stored null and a missing entry both mean that
// no server is set.
GBuildingNode* GBuildingNode::getServer(CStringId typeName) const
{
    const auto found = servers.find(typeName);
    return found != servers.end() ? found->second : nullptr;
}

void GBuildingNode::setServer(CStringId typeName, GBuildingNode* server)
{
    servers[typeName] = server;
}

// A building has at most one server per type name, and the first to claim it keeps it. That stops
// two servers of the same type from both earning from the same guests.
void GBuildingNode::claimServedBuildings()
{
    const GBuildingType& type = *buildingType;
    if (hasNoServeArea(type) || type.serveIncome < 1.f)
        return;
    const core::array<GBuildingNode*> served = getBuildingsInServeArea(&type);
    for (u32 i = 0; i < served.size(); ++i)
        if (!served[i]->getServer(type.name))
            served[i]->setServer(type.name, this);
}

// Counts guests only in buildings with no operation or condition that are unclaimed or claimed by
// this one. Of three neighbours with 10, 20 and 30 guests, where the second belongs to another
// server of the type, 40 are counted.
s32 GBuildingNode::getServedGuests(const GBuildingType* type) const
{
    if (!type)
        type = buildingType.get();
    if (hasNoServeArea(*type) || type->serveIncome < 1.f)
        return 0;
    s64 guests = 0;
    const core::array<GBuildingNode*> served = getBuildingsInServeArea(type);
    for (u32 i = 0; i < served.size(); ++i) {
        const GBuildingNode* other = served[i];
        const GBuildingNode* server = other->getServer(type->name);
        if (other->operationState == EBO_NONE && other->condition == EBC_NONE && (!server || server == this))
            guests += other->buildingType->getGuestsCount(levelConfiguration.get());
    }
    return truncatedToS32(static_cast<f64>(guests));
}

void GBuildingNode::updateBonuses()
{
    // Cleared before the early return, so a building without a level keeps no old bonus or
    // sources.
    incomeBonusPercent = 0.f;
    bonusSources.clear();
    if (!level || !levelConfiguration) {
        updateSmile();
        return;
    }
    f32 bonus = 0.f;
    const core::recti own = getOwnRect();
    // Looks the other way from getBuildingsInServeArea: here each source's area is tested against
    // this building's own rectangle.
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* source = level->getBuilding(i);
        if (!source)
            continue;
        const GBuildingType& type = *source->buildingType;
        const f32 given = type.getServeAreaIncomeBonus(source);
        if (hasNoServeArea(type) || std::fabs(given) <= 1e-6f)
            continue;
        if (!overlaps(source->getServeAreaRect(&type), own))
            continue;
        // Each type name counts once, and the first source in level order wins. Two sources of one
        // type giving 10 each and one of another type giving 5 add up to 15.
        bool typeCounted = false;
        for (u32 j = 0; j < bonusSources.size() && !typeCounted; ++j)
            typeCounted = bonusSources[j]->buildingType->name == type.name;
        if (typeCounted)
            continue;
        bonus += given;
        bonusSources.push_back(source);
    }

    const GLevelConfiguration& configuration = *levelConfiguration;
    const GLevelModifierValues& modifiers = configuration.modifierValues;
    const CStringId typeName = buildingType->name;
    // The pyramid places are matched by this node's name, while the station lists below are
    // matched by its type name.
    if (std::fabs(modifiers.pyramidIncomeBonus) > 1e-6f && configuration.pyramidPlaces.linear_search(getName()) >= 0)
        bonus += modifiers.pyramidIncomeBonus;
    const f32 station1 = modifiers.stationIncomeBonus1 + configuration.stationBonus1;
    if (std::fabs(station1) > 1e-6f && configuration.stationTypes1.linear_search(typeName) >= 0)
        bonus += station1;
    const f32 station2 = modifiers.stationIncomeBonus2 + configuration.stationBonus2;
    if (std::fabs(station2) > 1e-6f && configuration.stationTypes2.linear_search(typeName) >= 0)
        bonus += station2;
    if (buildingType->type != EBK_HEADQUARTERS)
        bonus += modifiers.aquaParkIncomeBonus;
    bonus += modifiers.prIncomeBonus;
    // Only -1 and 1 change the bonus; any other value adds nothing.
    if (luckinessType == -1)
        bonus += configuration.incomeBonus2;
    else if (luckinessType == 1)
        bonus += configuration.incomeBonus1;
    // The parts are percentage points that are added, not compounded: 15 and 10 make 25, which
    // getIncome applies as a factor of 1.25.
    incomeBonusPercent = bonus;
    updateSmile();
}

// The bonus raises only the type's own income, not what serving brings in. With 30 guests at 2
// each, an income of 400 and a bonus of 25, the result is 60 + 500 = 560.
f32 GBuildingNode::getIncome(const GBuildingType* type) const
{
    if (!type) {
        type = buildingType.get();
        // During an operation a hotel earns by its previous type; if there is none, the income is
        // 0. An explicitly passed type skips this.
        if (operationState != EBO_NONE && buildingType->type == EBK_HOTEL)
            type = previousType.get();
    }
    if (!type || type->level <= 0)
        return 0.f;
    return static_cast<f32>(getServedGuests(type)) * type->serveIncome +
           (incomeBonusPercent * 0.01f + 1.f) * type->income;
}

// Gives the full boosted income of each boosting run, not the quarter that getBoostAmount pays at
// a time: 20 guests at 8 give 160. Each run is rounded before it is added.
f32 GBuildingNode::getBoostedIncome() const
{
    s64 sum = 0;
    for (u32 i = 0; i < featureStates.size(); ++i) {
        if (featureStates[i].state == EFS_ACTIVE && featureStates[i].boosting) {
            const f32 boost = static_cast<f32>(getServedGuests(buildingType.get())) * buildingType->serveBoostedIncome;
            sum += truncatedToS32(std::floor(static_cast<f64>(boost) + 0.5));
        }
    }
    return static_cast<f32>(truncatedToS32(static_cast<f64>(sum)));
}

core::stringw& GBuildingNode::formatIncomeText(core::stringw& out, const GBuildingType* type) const
{
    // The boost is that of the current type, even when the income is asked for another one. The
    // sum is rounded once, so 1234.5 is written as 1,235.
    const f64 total = static_cast<f64>(getIncome(type)) + static_cast<f64>(getBoostedIncome());
    out = formatIntWithSeparator(truncatedToS32(std::floor(total + 0.5)), L',');
    return out;
}

// Null only hides the area node and leaves picture tints alone. Otherwise the buildings that would
// be served are tinted and the area is drawn around them.
void GBuildingNode::showServeArea(const GBuildingType* type)
{
    if (!type) {
        if (serveAreaNode)
            serveAreaNode->setVisible(false);
        return;
    }
    // For these kinds, once built, the view is reversed: the buildings that serve this one or give
    // it a bonus are tinted, and no area is drawn.
    if (type->level > 0 && (type->type == EBK_HOTEL || type->type == EBK_OBSERVATION_TOWER || type->type == EBK_HEADQUARTERS)) {
        for (const auto& entry : servers) {
            GBuildingNode* server = entry.second;
            if (server && !hasNoServeArea(*server->buildingType))
                server->setPictureTint(serveAreaTint(*server->buildingType));
        }
        for (u32 i = 0; i < bonusSources.size(); ++i)
            bonusSources[i]->setPictureTint(serveAreaTint(*bonusSources[i]->buildingType));
        return;
    }
    core::recti area = getServeAreaRect(type);
    if (level)
        area.clipAgainst(level->levelArea);
    // Nothing is left after clipping to the level, so an area shown earlier is hidden.
    if (area.getWidth() == 0 && area.getHeight() == 0) {
        if (serveAreaNode)
            serveAreaNode->setVisible(false);
        return;
    }
    const core::array<GBuildingNode*> inside = getBuildingsInServeArea(type);
    const core::vector3df at = getPosition();
    // Starts as a point at this building and grows around each building found, so the drawn area
    // follows the buildings and not the exact serve rectangle.
    core::rectf box(at.X, at.Y, at.X, at.Y);
    for (u32 i = 0; i < inside.size(); ++i) {
        const core::vector3df from = inside[i]->getPosition();
        const core::vector3df to = from + inside[i]->getBounds();
        box.addInternalPoint(from.X, from.Y);
        box.addInternalPoint(to.X, to.Y);
    }
    if (serveAreaNode) {
        // Sizes snap to the 40-unit grid, with one extra row in height. A box of 190 by 130 gives
        // 5 columns and 3 rows, so it is drawn 200 by 160.
        const f32 columns = std::floor(box.getWidth() / serveAreaGrid + 0.5f);
        const f32 rows = std::floor(box.getHeight() / serveAreaGrid + 0.5f);
        const core::vector3df bounds(columns * serveAreaGrid, (rows + 1.f) * serveAreaGrid, 0.f);
        const core::vector2df centre = box.getCenter();
        serveAreaNode->setVisible(true);
        serveAreaNode->setBounds(bounds);
        serveAreaNode->setPivotPoint(core::vector2df(bounds.X * 0.5f, bounds.Y * 0.5f));
        // The building's position is subtracted because the node is placed relative to it; this
        // also keeps the depth at -500 whatever the building's own Z.
        serveAreaNode->setPosition(core::vector3df(centre.X - at.X, centre.Y - at.Y, -500.f - at.Z));
        const CStringId look = type->serveAreaIncomeBonus > 0.f ? names().blue : names().green;
        // The state is set only when it differs, so repeated calls do not restart it.
        const State* current = serveAreaNode->getCurrentState();
        if (!current || current->getName() != look)
            serveAreaNode->setState(look, nullptr);
    }
    const u32 tint = serveAreaTint(*type);
    for (u32 i = 0; i < inside.size(); ++i) {
        GBuildingNode* other = inside[i];
        const GBuildingNode* server = other->getServer(type->name);
        const GBuildingType& otherType = *other->buildingType;
        // The same test as in getServedGuests, so the tint marks the buildings that would count.
        // Buildings without guests are left out, except those of level 0, which are still marked.
        if (other->operationState == EBO_NONE && other->condition == EBC_NONE &&
            (otherType.getGuestsCount(levelConfiguration.get()) != 0 || otherType.level == 0) &&
            (!server || server == this))
            other->setPictureTint(tint);
    }
}

} // namespace quorvane
