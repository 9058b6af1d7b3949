/*
 * Asks the current OpenGL context which renderer it has, limits drawing to a rectangle and copies
 * the back buffer out. Both region and picture use rows counted from the top, so each is flipped
 * on its way to or from OpenGL.
 */
#include "engine/platform/graphics/GLRegions.h"

#include <GL/gl.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace corvado {

bool isSoftwareRasteriser()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"}) {
        if (std::strstr(renderer, name))
            return true;
    }
    return false;
}

// The scissor stays in force until the next call. In a target 600 high, a region from row 100 to
// 150 starts at OpenGL row 450.
void setGLScissor(const core::recti* region, u32 targetHeight)
{
    if (!region) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // OpenGL counts rows from the bottom.
    glScissor(region->UpperLeftCorner.X, static_cast<GLint>(targetHeight) - region->LowerRightCorner.Y,
              region->getWidth(), region->getHeight());
    glEnable(GL_SCISSOR_TEST);
}

bool readGLBackBuffer(u32 width, u32 height, u8* rgb)
{
    if (!rgb || width == 0 || height == 0)
        return false;
    // Empties errors left by earlier calls, so that the check after the read sees only this
    // function's own.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint readBuffer = GL_BACK;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glReadBuffer(GL_BACK);
    // Rows must be packed tightly: at an alignment of 4, a 5 pixel row would take 16 bytes instead
    // of 15 and overrun rgb.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE, rgb);
    const bool read = glGetError() == GL_NO_ERROR;
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    if (!read)
        return false;
    // OpenGL counts rows from the bottom.
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<u8> swap(row);
    for (u32 y = 0; y < height / 2; ++y) {
        u8* top = rgb + static_cast<size_t>(y) * row;
        u8* bottom = rgb + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return true;
}

} // namespace corvado
