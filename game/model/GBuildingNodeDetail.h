/*
 * Gives the building node's sources one shared set of interned ids and the white that takes a tint
 * off again. A source calls names() and compares or looks up children by id, so no string is
 * spelled or interned again where it is used. The set is built at the first call and does not
 * change afterwards. The sound cue ids take their text from the cue name header; the others are
 * spelled here.
 */
#pragma once
// The names and the colour that more than one of the building node's source files use.
// Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CStringId.h"
#include "game/model/GSoundCueNames.h"

#include <irrlicht/SColor.h>

namespace quorvane {
namespace buildingnodedetail {

// The alpha counts as much as the white: setPictureTint reaches the template root's children only
// while the root's tint has alpha 255.
const corvado::video::SColor opaqueWhite(0xFFFFFFFF);

// The child and state names the building works with, interned once.
struct SNames {
    corvado::CStringId selector{"Selector"};
    corvado::CStringId repairIcon{"RepairIcon"};
    corvado::CStringId dirtyIcon{"DirtyIcon"};
    corvado::CStringId unfinishedIcon{"UnfinishedIcon"};
    corvado::CStringId phoneIcon{"PhoneIcon"};
    corvado::CStringId forSaleNode{"ForSaleNode"};
    corvado::CStringId priceText{"PriceText"};
    corvado::CStringId serveArea{"ServeArea"};
    corvado::CStringId smileIcon{"SmileIcon"};
    corvado::CStringId starIcons{"StarIcons"};
    corvado::CStringId workersText{"WorkersText"};
    corvado::CStringId feature1Icon{"Feature1Icon"};
    corvado::CStringId feature2Icon{"Feature2Icon"};
    corvado::CStringId moneyBurst{"MoneyBurst"};
    corvado::CStringId moneyLetter{"MoneyLetter"};
    corvado::CStringId active{"Active"};
    corvado::CStringId disappear{"Disappear"};
    corvado::CStringId disappearHit{"DisappearHit"};
    corvado::CStringId done{"Done"};
    corvado::CStringId owned{"Owned"};
    corvado::CStringId notOwned{"NotOwned"};
    corvado::CStringId truckStation{"TruckStation"};
    corvado::CStringId reAgency{"REAgency"};
    corvado::CStringId prAgency{"PRAgency"};
    // The cue ids use the shared constants, since a second spelling here could drift away from the
    // cue's name.
    corvado::CStringId featureFactory{soundCueName::featureFactory};
    corvado::CStringId featureREAgency{soundCueName::featureREAgency};
    corvado::CStringId featurePRAgency{soundCueName::featurePRAgency};
    corvado::CStringId upgrading{soundCueName::upgrading};
    corvado::CStringId building{soundCueName::building};
    corvado::CStringId destroying{soundCueName::destroying};
    corvado::CStringId cleaningDecoration{soundCueName::cleaningDecoration};
    corvado::CStringId selfServingRect{"SelfServingRect"};
    corvado::CStringId boostServeArea{"BoostServeArea"};
    corvado::CStringId boostIncome{"BoostIncome"};
    corvado::CStringId blue{"Blue"};
    corvado::CStringId green{"Green"};
    corvado::CStringId progress{"Progress"};
    corvado::CStringId bg{"Bg"};
    corvado::CStringId normal{"Normal"};
    corvado::CStringId alert{"Alert"};
    corvado::CStringId ready{"Ready"};
    corvado::CStringId recharging{"Recharging"};
};

// The static of an inline function is one object for the whole program, built at the first call.
inline const SNames& names()
{
    static const SNames made;
    return made;
}

} // namespace buildingnodedetail
} // namespace quorvane
