/*
 * Holds the building types of each build menu as constant tables and hands out the table for a
 * menu together with its length. The caller gets a pointer into static data, which stays valid for
 * the whole run and must not be freed. The order of a table is the order of its menu.
 */
#include "game/model/GBuildMenuLists.h"

namespace quorvane {

using namespace corvado;

namespace {

const SBuildMenuEntry hotels[] = {
    {"Camping1", "scenes/images/GameMenu/Buttons/CampingButtonLock.png"},
    {"Hostel1", "scenes/images/GameMenu/Buttons/HostelButtonLock.png"},
    {"GuestHouse1", "scenes/images/GameMenu/Buttons/GuestHouseButtonLock.png"},
    {"BusinessHotel1", "scenes/images/GameMenu/Buttons/BusinessHotelButtonLock.png"},
    {"HotelN51", "scenes/images/GameMenu/Buttons/HotelN5ButtonLock.png"},
    {"HotelN61", "scenes/images/GameMenu/Buttons/HotelN6ButtonLock.png"},
};

const SBuildMenuEntry joys[] = {
    {"Cafe", "scenes/images/GameMenu/Buttons/CafeButtonLock.png"},
    {"CityMall", "scenes/images/GameMenu/Buttons/CityMallButtonLock.png"},
    {"AquaPark", "scenes/images/GameMenu/Buttons/AquaParkButtonLock.png"},
    {"Statue", "scenes/images/GameMenu/Buttons/StatueButtonLock.png"},
    {"Garden", "scenes/images/GameMenu/Buttons/GardenButtonLock.png"},
    {"Memorial", "scenes/images/GameMenu/Buttons/MemorialButtonLock.png"},
};

const SBuildMenuEntry factories[] = {
    {"TruckStation", "scenes/images/GameMenu/Buttons/TruckStationButtonLock.png"},
    {"REAgency", "scenes/images/GameMenu/Buttons/REAgencyButtonLock.png"},
    {"PRAgency", "scenes/images/GameMenu/Buttons/PRAgencyButtonLock.png"},
};

// Takes the array by reference so that the compiler supplies its length: a row added to a table
// raises the count by itself, with no number to keep in step.
template <size_t Count>
const SBuildMenuEntry* entries(const SBuildMenuEntry (&list)[Count], u32& count)
{
    count = static_cast<u32>(Count);
    return list;
}

} // namespace

const SBuildMenuEntry* getBuildMenuEntries(EBuildMenu menu, u32& count)
{
    switch (menu) {
    case EBM_HOTELS:
        return entries(hotels, count);
    case EBM_JOYS:
        return entries(joys, count);
    case EBM_FACTORIES:
        return entries(factories, count);
    // The count is set here too, so a loop over the null list runs no steps.
    default:
        count = 0;
        return nullptr;
    }
}

} // namespace quorvane
