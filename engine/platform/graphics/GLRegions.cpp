#include "engine/platform/graphics/GLRegions.h"

#include <GL/gl.h>

#include <cstring>
#include <initializer_list>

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

} // namespace corvado
