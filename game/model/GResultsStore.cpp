/*
 * Starts the play time at zero; loading and closing succeed without any work, and a handed-in
 * result is dropped.
 */
#include "game/model/GResultsStore.h"

namespace quorvane {

using namespace corvado;

GResultsStore::GResultsStore() : playTimeMs(0) {}

GResultsStore::~GResultsStore() = default;

bool GResultsStore::load() { return true; }

bool GResultsStore::close() { return true; }

void GResultsStore::addResult(const core::stringc&, const SLevelResult&) {}

} // namespace quorvane
