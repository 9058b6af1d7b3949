/*
 * Holds one process-wide provider function and calls it again for each request; the answer is not
 * cached here.
 */
#include "engine/core/ISceneServices.h"

namespace corvado {

namespace {

ISceneServices::Provider processProvider = nullptr;

} // namespace

void ISceneServices::setProcessProvider(Provider provider)
{
    processProvider = provider;
}

ISceneServices* ISceneServices::getProcessServices()
{
    return processProvider ? processProvider() : nullptr;
}

} // namespace corvado
