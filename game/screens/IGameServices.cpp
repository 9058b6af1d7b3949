#include "game/screens/IGameServices.h"

namespace quorvane {

namespace {

// The application object's place: the one process-wide pointer the screens
// reach the application through.
IGameServices* installedServices = nullptr;

} // namespace

IGameServices* IGameServices::getInstance()
{
    return installedServices;
}

void IGameServices::setInstance(IGameServices* services)
{
    installedServices = services;
}

} // namespace quorvane
