#pragma once
// The collections the intro loads for every screen (atlases and particle
// collections), which later screens find their pictures and emitters in
// through the content cache. A screen that empties the cache reads them again
// at once and holds them. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"

#include <vector>

namespace corvado {
class CContentManager;
}

namespace quorvane {

// Empties content's cache (nothing without one), then reads again every
// shared collection whose file exists into held (emptied first); a missing
// one stays missing without a word, as in the intro.
void emptyContentCache(corvado::CContentManager* content, std::vector<corvado::CSharedRef<corvado::IContent>>& held);

} // namespace quorvane
