// The readers of a level folder's data over any bytes: the configuration with
// its properties, objectives and random requests, and the paths. The requests
// read are started on a clock and run a while, so their drawn ranges are used
// too; the paths are picked from a while.
#include "FuzzSupport.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/XMLFactory.h"
#include "game/model/GLevelConfiguration.h"
#include "game/nodes/GLevelPaths.h"

using namespace corvado;
using namespace quorvane;

namespace {

// Takes every message, as the level does.
class FuzzReceiver : public IEventHandler {
public:
    bool handleMessage(CEvent*) override { return true; }
};

void readConfiguration(const uint8_t* data, size_t size)
{
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, "LevelConfiguration.xml");
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->load(reader.get());
    configuration->getRatingThreshold(7);

    CSharedRef<FuzzReceiver> receiver(new FuzzReceiver());
    CSharedRef<CTimersManager> timers(new CTimersManager());
    configuration->randomEvents.start(receiver.get(), timers.get());
    // A minute in two catch-up steps: 120 ticks a request.
    timers->update(30000);
    timers->update(30000);
    configuration->randomEvents.stop();
}

void readPaths(const uint8_t* data, size_t size)
{
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, "LevelPaths.xml");
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CSharedRef<GLevelPaths> paths(new GLevelPaths());
    paths->load(reader.get());
    for (int i = 0; i < 8; ++i) {
        const GLevelPath* path = paths->getRandomPedestrianPath();
        if (path)
            paths->getRandomPath(path->id);
    }
    paths->getRandomPath(CStringId("NeutralCar"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    readConfiguration(data, size);
    readPaths(data, size);
    return 0;
}
