#pragma once
// Reads single pixels of the OpenGL frame being drawn, before the buffers are swapped.
#include <GL/gl.h>
#include <gtest/gtest.h>

namespace corvado {
namespace test {

// Expects the pixel at x, y (top-left origin, a frame height pixels high) to
// hold red, green and blue within 3.
inline void expectFramebufferPixel(int x, int y, int height, unsigned red, unsigned green, unsigned blue)
{
    unsigned char rgba[4] = {};
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " is " << unsigned(rgba[0]) << ","
                                      << unsigned(rgba[1]) << "," << unsigned(rgba[2]));
    EXPECT_NEAR(int(red), int(rgba[0]), 3);
    EXPECT_NEAR(int(green), int(rgba[1]), 3);
    EXPECT_NEAR(int(blue), int(rgba[2]), 3);
}

} // namespace test
} // namespace corvado
