/*
 * Answers questions about the X screen: its mode list, its gamma ramps and two GLX extensions.
 * Modes, gamma and swap control use a connection of this object's own, opened by the first call
 * that needs it; the ramp size and swap control are then remembered, even when the answer was no.
 * The copy functions work on the GLX context current in the calling thread instead. Gamma passes
 * through ramps of a fixed length that are resampled to and from the server's size.
 */
#include "engine/platform/os/x11/CX11Screen.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/os/GammaRamp.h"

#include <GL/glx.h>
#include <X11/extensions/xf86vmode.h>

#include <cstring>
#include <vector>

namespace corvado {

namespace {

// Whether word stands in the space-separated list.
bool hasWord(const char* list, const char* word)
{
    if (!list)
        return false;
    const size_t length = std::strlen(word);
    // A hit inside a longer name does not count. Looking for GLX_EXT_swap_control in
    // "GLX_EXT_swap_control_tear GLX_EXT_swap_control", the first hit is followed by '_' and is
    // passed over, the second ends the list and matches.
    for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == 0 || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

bool hasVidModeExtension(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    return XF86VidModeQueryExtension(display, &eventBase, &errorBase) != False;
}

} // namespace

CX11Screen::CX11Screen()
    : display(new CX11Display), gammaChecked(false), rampSize(0), swapControl(-1), copyFunction(nullptr),
      copyDisplay(nullptr)
{
}

bool CX11Screen::offersSwapControl()
{
    if (swapControl >= 0)
        return swapControl == 1;
    // Stored first, so that the early returns below also count as the answer.
    swapControl = 0;
    if (!display->connect())
        return false;
    Display* x = display->get();
    int errorBase = 0;
    int eventBase = 0;
    if (!glXQueryExtension(x, &errorBase, &eventBase))
        return false;
    // A software driver under GLX has no swap interval: asked anyway, the
    // request goes to the server for a context it does not know (a
    // GLXBadContextTag error).
    const char* extensions = glXQueryExtensionsString(x, display->screen());
    swapControl = hasWord(extensions, "GLX_SGI_swap_control") ? 1 : 0;
    return swapControl == 1;
}

namespace {

// The current context's copy function; null without the extension.
CX11Screen::CopySubBufferFunction currentCopySubBuffer()
{
    Display* x = glXGetCurrentDisplay();
    if (!x || !glXGetCurrentContext())
        return nullptr;
    // glXGetProcAddressARB may return a pointer for functions the driver lacks, so the extension
    // list decides.
    if (!hasWord(glXQueryExtensionsString(x, DefaultScreen(x)), "GLX_MESA_copy_sub_buffer"))
        return nullptr;
    return reinterpret_cast<CX11Screen::CopySubBufferFunction>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
}

} // namespace

bool CX11Screen::offersCopySubBuffer()
{
    copyFunction = currentCopySubBuffer();
    // Set together: copyDisplay is non-null just when copyFunction is, which copySubBuffer relies
    // on.
    copyDisplay = copyFunction ? glXGetCurrentDisplay() : nullptr;
    return copyFunction != nullptr;
}

bool CX11Screen::copySubBuffer(s32 x, s32 y, s32 width, s32 height)
{
    Display* current = glXGetCurrentDisplay();
    if (!current || !glXGetCurrentContext())
        return false;
    // The extension list is searched once per connection, not per copy.
    if (current != copyDisplay && !offersCopySubBuffer())
        return false;
    // Here copyFunction is set: either the connection matched the one it was found on or it has
    // just been found. y counts from the window's lower edge, as in OpenGL.
    copyFunction(current, glXGetCurrentDrawable(), x, y, width, height);
    return true;
}

bool CX11Screen::getVideoModes(core::array<SOsVideoMode>& modes, SOsVideoMode& desktop)
{
    if (!display->connect())
        return false;
    Display* x = display->get();
    SOsVideoMode current;
    current.width = display->screenWidth();
    current.height = display->screenHeight();
    current.depth = display->screenDepth();

    core::array<SOsVideoMode> found;
    if (hasVidModeExtension(x)) {
        int count = 0;
        XF86VidModeModeInfo** lines = nullptr;
        if (XF86VidModeGetAllModeLines(x, display->screen(), &count, &lines) && lines) {
            for (int i = 0; i < count; ++i) {
                SOsVideoMode mode;
                mode.width = lines[i]->hdisplay;
                mode.height = lines[i]->vdisplay;
                // Mode lines carry no colour depth, so the desktop's is used.
                mode.depth = current.depth;
                // Lines that differ in refresh rate alone, such as 1920x1080 at 60 and 144 Hz,
                // become one entry.
                if (found.linear_search(mode) < 0)
                    found.push_back(mode);
            }
            XFree(lines);
        }
    }
    // Keeps the desktop mode in the list, also without the extension.
    if (found.linear_search(current) < 0)
        found.push_back(current);
    modes = found;
    desktop = current;
    return true;
}

u32 CX11Screen::gammaRampSize()
{
    if (gammaChecked)
        return rampSize;
    // Set first, so that after a failed connection or a missing extension later calls return the 0
    // in rampSize without asking again.
    gammaChecked = true;
    if (!display->connect())
        return 0;
    Display* x = display->get();
    int size = 0;
    if (hasVidModeExtension(x) && XF86VidModeGetGammaRampSize(x, display->screen(), &size) && size > 0)
        rampSize = static_cast<u32>(size);
    else
        CEngineLog::Instance().log("The display offers no gamma ramps", XDisplayString(x), ELS_WARNING);
    return rampSize;
}

bool CX11Screen::setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast)
{
    const u32 size = gammaRampSize();
    if (size == 0)
        return false;
    u16 ramps[3][gammaRampEntries];
    buildGammaRamp(red, brightness, contrast, ramps[0]);
    buildGammaRamp(green, brightness, contrast, ramps[1]);
    buildGammaRamp(blue, brightness, contrast, ramps[2]);
    // The server takes ramps of exactly its own size, so the fixed-length ones are stretched or
    // shrunk to it.
    std::vector<unsigned short> scaled[3];
    for (int c = 0; c < 3; ++c) {
        scaled[c].resize(size);
        resampleGammaRamp(ramps[c], gammaRampEntries, scaled[c].data(), size);
    }
    return XF86VidModeSetGammaRamp(display->get(), display->screen(), static_cast<int>(size),
               scaled[0].data(), scaled[1].data(), scaled[2].data()) != False;
}

bool CX11Screen::getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast)
{
    const u32 size = gammaRampSize();
    if (size == 0)
        return false;
    std::vector<unsigned short> read[3];
    for (auto& ramp : read)
        ramp.resize(size);
    if (!XF86VidModeGetGammaRamp(display->get(), display->screen(), static_cast<int>(size),
            read[0].data(), read[1].data(), read[2].data()))
        return false;
    f32 gamma[3];
    for (int c = 0; c < 3; ++c) {
        u16 ramp[gammaRampEntries];
        // The way back, to the fixed length that estimateGamma is given.
        resampleGammaRamp(read[c].data(), size, ramp, gammaRampEntries);
        gamma[c] = estimateGamma(ramp);
    }
    red = gamma[0];
    green = gamma[1];
    blue = gamma[2];
    // Just one gamma per channel is worked out of the ramps; the share of brightness or contrast
    // is not separated, so both are reported as 0.
    brightness = 0.f;
    contrast = 0.f;
    return true;
}

} // namespace corvado
