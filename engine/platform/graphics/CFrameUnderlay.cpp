#include "engine/platform/graphics/CFrameUnderlay.h"

#include "engine/core/CEngineLog.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace corvado {

namespace {

bool hasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(name);
    for (const char* at = extensions; at && (at = std::strstr(at, name)) != nullptr; at += length) {
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

// Frame buffer objects and blits are core from OpenGL 3.0, the clip origin
// from 4.5.
bool hasWhatTheCopyNeeds()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version)
        return false;
    const int major = std::atoi(version);
    const char* dot = std::strchr(version, '.');
    const int minor = dot ? std::atoi(dot + 1) : 0;
    return major >= 3 && (major > 4 || (major == 4 && minor >= 5) || hasExtension("GL_ARB_clip_control"));
}

} // namespace

CFrameUnderlay::CFrameUnderlay(video::IVideoDriver* videoDriver)
    : driver(videoDriver), frameBuffer(0), colour(0),
      failed(!videoDriver || videoDriver->getDriverType() != video::EDT_OPENGL || !hasWhatTheCopyNeeds())
{
}

CFrameUnderlay::~CFrameUnderlay()
{
    release();
}

bool CFrameUnderlay::isSupported() const
{
    return !failed;
}

void CFrameUnderlay::release()
{
    if (frameBuffer) {
        const GLuint fbo = frameBuffer;
        glDeleteFramebuffers(1, &fbo);
    }
    if (colour) {
        const GLuint texture = colour;
        glDeleteTextures(1, &texture);
    }
    frameBuffer = 0;
    colour = 0;
    size = core::dimension2du();
}

bool CFrameUnderlay::bind(const core::dimension2du& targetSize)
{
    if (!isSupported() || targetSize.Width == 0 || targetSize.Height == 0)
        return false;
    if (frameBuffer && size != targetSize)
        release();
    if (!frameBuffer) {
        // Errors the driver left are not this copy's.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The driver keeps the texture it has bound: it is bound again after.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Unsized, with the window's byte order: the driver stores it as the
        // window's buffer is stored.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(targetSize.Width), GLsizei(targetSize.Height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        colour = texture;
        frameBuffer = fbo;
        size = targetSize;
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        const GLenum error = glGetError();
        if (status != GL_FRAMEBUFFER_COMPLETE || error != GL_NO_ERROR) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            release();
            // Once: frames are then drawn without it.
            CEngineLog::Instance().log("Could not make the frame's underlay", "", ELS_WARNING);
            failed = true;
            return false;
        }
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    }
    // Drawn with the window's origin, the copy's rows lie in memory as the
    // window's do, and are rasterised as the window's are.
    glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    setRegion(nullptr);
    return true;
}

void CFrameUnderlay::unbind()
{
    setRegion(nullptr);
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CFrameUnderlay::setRegion(const core::recti* region)
{
    if (!region) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Rows from the top, as the copy lies.
    glEnable(GL_SCISSOR_TEST);
    glScissor(region->UpperLeftCorner.X, region->UpperLeftCorner.Y, std::max(0, region->getWidth()),
              std::max(0, region->getHeight()));
}

void CFrameUnderlay::clear()
{
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void CFrameUnderlay::restore(const std::vector<core::recti>& rects)
{
    if (!frameBuffer || rects.empty())
        return;
    const s32 w = s32(size.Width);
    const s32 h = s32(size.Height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (const core::recti& r : rects) {
        const s32 x0 = std::max(0, r.UpperLeftCorner.X);
        const s32 x1 = std::min(w, r.LowerRightCorner.X);
        const s32 y0 = std::max(0, r.UpperLeftCorner.Y);
        const s32 y1 = std::min(h, r.LowerRightCorner.Y);
        if (x1 <= x0 || y1 <= y0)
            continue;
        // The copy's rows run from the top, the window's (to OpenGL) from
        // the bottom: turned over, the rows go across as they lie in memory.
        glBlitFramebuffer(x0, y0, x1, y1, x0, h - y0, x1, h - y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CFrameUnderlay::copyInto(CFrameUnderlay& target, const std::vector<core::recti>& rects) const
{
    if (!frameBuffer || !target.frameBuffer || target.size != size || rects.empty())
        return;
    const s32 w = s32(size.Width);
    const s32 h = s32(size.Height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.frameBuffer);
    for (const core::recti& r : rects) {
        const s32 x0 = std::max(0, r.UpperLeftCorner.X);
        const s32 x1 = std::min(w, r.LowerRightCorner.X);
        const s32 y0 = std::max(0, r.UpperLeftCorner.Y);
        const s32 y1 = std::min(h, r.LowerRightCorner.Y);
        // Both copies' rows run from the top.
        if (x1 > x0 && y1 > y0)
            glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace corvado
