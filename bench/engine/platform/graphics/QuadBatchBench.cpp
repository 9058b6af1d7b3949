// Draws 10,000 sprites of one texture a frame with OpenGL on a private Xvfb in
// three ways: through the quad batch, with one Irrlicht draw2DImage call per
// sprite, and with Irrlicht's draw2DImageBatch. It first checks that the three
// draw the same picture, byte for byte. Each side is warmed up, then the sides
// take turns until each has drawn its frames, so that a change in the
// machine's load falls on all of them; a turn is two frames of which the
// second is timed, so that a timed frame follows one of its own side, as in a
// game (a frame drawn right after draw2DImage per sprite finds the heap that
// side left and gets its allocations cheaper). Prints, per side, the frames a
// second (from the median frame), the median time in endScene, the main
// thread's CPU time and page faults a frame, the CPU time of the process's
// other threads a frame, and the ratios; for the batch also its draw calls a
// frame against ceil(sprites / 1023). Under llvmpipe the other threads are
// Mesa's rasterizer, which starts on a frame when the frame is swapped: the
// endScene time is what a frame waits for it. Then each side once more alone,
// in a process of its own, as a game pays it: sharing a process, one side's
// heap use hides another's (draw2DImageBatch's per-frame allocations cost page
// faults and heap trimming only when it runs alone).
#include "engine/core/CSharedRef.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/XvfbServer.h"

#include <irrlicht/irrlicht.h>

#include <GL/gl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace corvado;

namespace {

constexpr u32 spriteCount = 10000;
constexpr u32 imageSide = 16;
constexpr u32 frameWidth = 1024;
constexpr u32 frameHeight = 768;
constexpr u32 warmUpFrames = 5;
constexpr u32 defaultFrames = 30;
// The third argument that makes a run of one side print only its figures.
const char* const aloneArgument = "--alone";

class QuietReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

struct SScene {
    irr::IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    video::ITexture* texture = nullptr;
    CSharedRef<CQuadBatch> batch;
    video::SMaterial material;
    std::vector<core::vector2df> positions;
    core::array<core::position2di> imagePositions;
    core::array<core::recti> sourceRects;
};

bool makeScene(SScene& scene, QuietReceiver& quiet)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(frameWidth, frameHeight);
    parameters.Bits = 24;
    parameters.Vsync = false;
    parameters.EventReceiver = &quiet;
    scene.device = irr::createDeviceEx(parameters);
    if (!scene.device)
        return false;
    scene.device->run();
    scene.driver = scene.device->getVideoDriver();
    video::IImage* image = scene.driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(imageSide, imageSide));
    for (u32 y = 0; y < imageSide; ++y)
        for (u32 x = 0; x < imageSide; ++x)
            image->setPixel(x, y, video::SColor((x + y) % 4 ? 255 : 128, 40 + 13 * x, 200 - 9 * y, 90));
    scene.texture = scene.driver->addTexture("sprite", image);
    image->drop();
    if (!scene.texture)
        return false;
    scene.batch = CSharedRef<CQuadBatch>(new CQuadBatch(scene.driver));
    scene.material = C2DMaterials::make(E2DMT_ALPHA_BLENDED, scene.texture);
    // A fixed scatter over the window, at whole pixels so that every side
    // draws the same picture.
    u32 seed = 12345;
    for (u32 i = 0; i < spriteCount; ++i) {
        seed = seed * 1103515245u + 12345u;
        const s32 x = s32((seed >> 8) % (frameWidth - imageSide));
        seed = seed * 1103515245u + 12345u;
        const s32 y = s32((seed >> 8) % (frameHeight - imageSide));
        scene.positions.push_back(core::vector2df(f32(x), f32(y)));
        scene.imagePositions.push_back(core::position2di(x, y));
        scene.sourceRects.push_back(core::recti(0, 0, s32(imageSide), s32(imageSide)));
    }
    return true;
}

void drawBatched(SScene& scene)
{
    CQuadBatch& batch = *scene.batch;
    const f32 side = f32(imageSide);
    const video::SColor white(255, 255, 255, 255);
    batch.startFrame();
    batch.resetStatistics();
    batch.begin();
    for (const core::vector2df& p : scene.positions)
        batch.addQuad(&scene.material, p, {p.X + side, p.Y}, {p.X + side, p.Y + side}, {p.X, p.Y + side}, {0, 0},
                      {1, 0}, {1, 1}, {0, 1}, 0.f, white);
    batch.end();
}

void drawOneByOne(SScene& scene)
{
    const core::recti source(0, 0, s32(imageSide), s32(imageSide));
    for (u32 i = 0; i < scene.imagePositions.size(); ++i)
        scene.driver->draw2DImage(scene.texture, scene.imagePositions[i], source, nullptr, video::SColor(255, 255, 255, 255), true);
}

void drawImageBatch(SScene& scene)
{
    scene.driver->draw2DImageBatch(scene.texture, scene.imagePositions, scene.sourceRects, nullptr,
                                   video::SColor(255, 255, 255, 255), true);
}

double seconds(clockid_t clock)
{
    timespec now;
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long threadPageFaults()
{
    rusage usage;
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct SSide {
    const char* name;
    void (*draw)(SScene&);
    std::vector<double> wall;
    // Time in endScene, which under llvmpipe waits for the rasterizer threads
    // to finish the frame before the picture is copied to the X server.
    std::vector<double> swap;
    double cpu = 0;
    double otherThreadsCpu = 0;
    long faults = 0;

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double medianSeconds() const { return median(wall); }
    double fps() const { return medianSeconds() > 0 ? 1.0 / medianSeconds() : 0; }
    double medianSwapSeconds() const { return median(swap); }
    double slowestSeconds() const { return wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()); }
    double fastestSeconds() const { return wall.empty() ? 0 : *std::min_element(wall.begin(), wall.end()); }
};

// One whole frame: cleared, drawn, swapped (on Xvfb the swap waits for the
// picture).
void frame(SScene& scene, SSide& side, bool timed)
{
    const double wall0 = seconds(CLOCK_MONOTONIC);
    const double cpu0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double processCpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const long faults0 = threadPageFaults();
    scene.driver->beginScene(true, false, video::SColor(255, 0, 0, 0));
    side.draw(scene);
    const double drawn = seconds(CLOCK_MONOTONIC);
    scene.driver->endScene();
    if (!timed)
        return;
    const double wall1 = seconds(CLOCK_MONOTONIC);
    side.wall.push_back(wall1 - wall0);
    side.swap.push_back(wall1 - drawn);
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    side.cpu += cpu;
    side.otherThreadsCpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu0 - cpu;
    side.faults += threadPageFaults() - faults0;
}

// The pixels of one frame of the side, read from the back buffer before the
// swap.
std::vector<u8> picture(SScene& scene, SSide& side)
{
    std::vector<u8> pixels(frameWidth * frameHeight * 3);
    scene.driver->beginScene(true, false, video::SColor(255, 0, 0, 0));
    side.draw(scene);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(frameWidth), GLsizei(frameHeight), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    scene.driver->endScene();
    return pixels;
}

// Bytes in which two pictures of the same size differ.
size_t differingBytes(const std::vector<u8>& a, const std::vector<u8>& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

struct SAlone {
    double fps = 0;
    double cpuMs = 0;
    double faults = 0;
    double otherThreadsCpuMs = 0;
};

// This program started again for one side alone; zeros when it fails.
SAlone runAlone(u32 frames, int side)
{
    SAlone alone;
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return alone;
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' " + std::to_string(frames) + " " +
                                std::to_string(side) + " " + aloneArgument;
    FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return alone;
    if (std::fscanf(child, "alone %lf %lf %lf %lf", &alone.fps, &alone.cpuMs, &alone.faults, &alone.otherThreadsCpuMs) !=
        4)
        alone = SAlone();
    ::pclose(child);
    return alone;
}

} // namespace

int main(int argc, char** argv)
{
    // The frames each side draws after its warm-up: the first argument, else
    // 30. A second argument, 0 to 2, runs that side alone (for a profiler); a
    // third, --alone, then prints its figures only.
    const u32 frames = argc > 1 ? u32(std::max(1, std::atoi(argv[1]))) : defaultFrames;
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    const bool alone = argc > 3 && std::string(argv[3]) == aloneArgument && only >= 0;
    if (!test::XvfbServer::isInstalled()) {
        std::printf("Quad batch benchmark skipped: Xvfb is not installed\n");
        return 0;
    }
    test::XvfbServer server;
    if (!server.start()) {
        std::printf("Quad batch benchmark skipped: %s\n", server.error().c_str());
        return 0;
    }
    QuietReceiver quiet;
    SScene scene;
    if (!makeScene(scene, quiet)) {
        std::printf("Quad batch benchmark skipped: no OpenGL device on %s\n", server.displayName().c_str());
        return 0;
    }

    SSide sides[] = {{"quad batch", drawBatched, {}, {}},
                     {"draw2DImage per sprite", drawOneByOne, {}, {}},
                     {"draw2DImageBatch", drawImageBatch, {}, {}}};
    const auto chosen = [only, &sides](const SSide& side) { return only < 0 || &side == &sides[only % 3]; };
    for (SSide& side : sides)
        for (u32 i = 0; i < warmUpFrames && chosen(side); ++i)
            frame(scene, side, false);
    if (only < 0) {
        const std::vector<u8> batched = picture(scene, sides[0]);
        const size_t oneByOne = differingBytes(batched, picture(scene, sides[1]));
        const size_t imageBatch = differingBytes(batched, picture(scene, sides[2]));
        const size_t blank = differingBytes(batched, std::vector<u8>(batched.size(), 0));
        if (oneByOne != 0 || imageBatch != 0 || blank == 0)
            std::printf("Quad batch benchmark: the sides draw different pictures or none (%zu and %zu of %zu bytes "
                        "differ from the batch's, %zu not black)\n",
                        oneByOne, imageBatch, batched.size(), blank);
        else
            std::printf("The three sides draw the same picture, byte for byte (%ux%u).\n", frameWidth, frameHeight);
    }
    for (u32 i = 0; i < frames; ++i)
        for (SSide& side : sides)
            if (chosen(side)) {
                frame(scene, side, false);
                frame(scene, side, true);
            }

    if (alone) {
        const SSide& side = sides[only % 3];
        std::printf("alone %f %f %f %f\n", side.fps(), 1e3 * side.cpu / frames, double(side.faults) / frames,
                    1e3 * side.otherThreadsCpu / frames);
        scene.batch.reset();
        scene.device->drop();
        server.stop();
        return 0;
    }
    const u32 drawCalls = scene.batch->getStatistics().drawCalls;
    const u32 quadsPerDraw = CQuadBatch::maxVertices / 4 - 1;
    std::printf("Quad batch, %u sprites of one %ux%u texture a frame, OpenGL on Xvfb, %u warm frames a side, "
                "interleaved (batch from %s):\n",
                spriteCount, imageSide, imageSide, frames,
                scene.batch->drawsFromBufferObjects() ? "OpenGL buffer objects" : "client arrays");
    for (const SSide& side : sides)
        if (chosen(side))
            std::printf("  %-24s %7.1f fps (median %6.2f ms, fastest %6.2f, slowest %6.2f, in endScene %6.2f), main "
                        "thread %6.2f ms CPU and %.1f page faults, other threads %6.2f ms CPU a frame\n",
                        side.name, side.fps(), 1e3 * side.medianSeconds(), 1e3 * side.fastestSeconds(),
                        1e3 * side.slowestSeconds(), 1e3 * side.medianSwapSeconds(), 1e3 * side.cpu / frames,
                        double(side.faults) / frames, 1e3 * side.otherThreadsCpu / frames);
    const double batched = sides[0].fps();
    std::printf("  batch / draw2DImage %.2f, batch / draw2DImageBatch %.2f; batch draw calls a frame %u "
                "(ceil(%u / %u) = %u)\n",
                sides[1].fps() > 0 ? batched / sides[1].fps() : 0.0,
                sides[2].fps() > 0 ? batched / sides[2].fps() : 0.0, drawCalls, spriteCount, quadsPerDraw,
                (spriteCount + quadsPerDraw - 1) / quadsPerDraw);

    scene.batch.reset();
    scene.device->drop();
    server.stop();
    if (only >= 0)
        return 0;

    SAlone apart[3];
    for (int i = 0; i < 3; ++i)
        apart[i] = runAlone(frames, i);
    std::printf("Each side alone in a process of its own, %u warm frames:\n", frames);
    for (int i = 0; i < 3; ++i)
        std::printf("  %-24s %7.1f fps, main thread %6.2f ms CPU and %.1f page faults, other threads %6.2f ms CPU a "
                    "frame\n",
                    sides[i].name, apart[i].fps, apart[i].cpuMs, apart[i].faults, apart[i].otherThreadsCpuMs);
    std::printf("  batch / draw2DImage %.2f, batch / draw2DImageBatch %.2f\n",
                apart[1].fps > 0 ? apart[0].fps / apart[1].fps : 0.0,
                apart[2].fps > 0 ? apart[0].fps / apart[2].fps : 0.0);
    return 0;
}
