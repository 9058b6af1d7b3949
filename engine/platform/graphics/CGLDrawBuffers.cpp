/*
 * Feeds draws from OpenGL buffer objects instead of client memory. Each bind copies its vertices,
 * and its indices if given, into the next slot of a pool; startFrame goes back to the first slot,
 * so storage is reused from frame to frame. Draws without indices share one static quad index
 * buffer. Every call, the destructor included, needs the OpenGL context current.
 */
#include "engine/platform/graphics/CGLDrawBuffers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace corvado {

namespace {

// A frame's draws beyond this share the buffers again from the first (the
// driver then waits for the earlier draw before overwriting its buffer).
const u32 maxDrawBuffers = 256;
const u32 smallestBufferBytes = 4096;

// Matches whole words of the space-separated list: a plain search for GL_EXT_vertex_array would
// also hit GL_EXT_vertex_array_bgra. Both strings must be non-null, and name not empty, or the
// search would never advance.
bool hasExtension(const char* extensions, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == extensions || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

// Doubles from the smallest size, so slowly growing draws seldom reallocate: 5000 bytes give 8192.
// Doubling stops at 0x80000000, where it would wrap to zero; larger requests are returned exactly.
u32 roundedUp(u32 bytes)
{
    u32 size = smallestBufferBytes;
    while (size < bytes && size < 0x80000000u)
        size *= 2;
    return size < bytes ? bytes : size;
}

// Binds buffer to target holding data, growing its storage (held) to fit.
void upload(GLenum target, GLuint& buffer, u32& held, const void* data, u32 bytes)
{
    if (!buffer)
        glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    if (held < bytes) {
        held = roundedUp(bytes);
        glBufferData(target, held, nullptr, GL_STREAM_DRAW);
    }
    // Only the first bytes are replaced; what lies beyond is left from earlier draws and must not
    // be drawn.
    glBufferSubData(target, 0, bytes, data);
}

} // namespace

bool CGLDrawBuffers::isSupported()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    int major = 0;
    int minor = 0;
    if (!version || !extensions || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    // Buffer objects came with 1.5.
    if (major < 1 || (major == 1 && minor < 5))
        return false;
    // Irrlicht's vertex colours lie in memory as blue, green, red, alpha on little-endian
    // machines, an order OpenGL takes in vertex arrays only with this extension.
    return hasExtension(extensions, "GL_ARB_vertex_array_bgra") || hasExtension(extensions, "GL_EXT_vertex_array_bgra");
}

CGLDrawBuffers::CGLDrawBuffers(const u16* quadIndices, u32 quadIndexCount) : quadIndexBuffer(0), nextSlot(0)
{
    slots.reserve(maxDrawBuffers);
    glGenBuffers(1, &quadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, quadIndexCount * sizeof(u16), quadIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

CGLDrawBuffers::~CGLDrawBuffers()
{
    unbind();
    for (SSlot& slot : slots) {
        // OpenGL ignores the name 0, so a slot that never had its own indices needs no check.
        glDeleteBuffers(1, &slot.vertexBuffer);
        glDeleteBuffers(1, &slot.indexBuffer);
    }
    glDeleteBuffers(1, &quadIndexBuffer);
}

void CGLDrawBuffers::startFrame()
{
    nextSlot = 0;
}

void CGLDrawBuffers::bind(const video::S3DVertex* vertices, u32 vertexCount, const u16* indices, u32 indexCount)
{
    // The pool grows by one slot when a frame needs more than any before. Once it holds 256, the
    // next draw starts over at slot 0.
    if (nextSlot == slots.size() && slots.size() < maxDrawBuffers)
        slots.emplace_back();
    if (nextSlot == slots.size())
        nextSlot = 0;
    SSlot& slot = slots[nextSlot++];
    upload(GL_ARRAY_BUFFER, slot.vertexBuffer, slot.vertexBytes, vertices, vertexCount * sizeof(video::S3DVertex));
    // Null indices mean quads; the draw must then stay within the quad indices given to the
    // constructor.
    if (indices)
        upload(GL_ELEMENT_ARRAY_BUFFER, slot.indexBuffer, slot.indexBytes, indices, indexCount * sizeof(u16));
    else
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
}

void CGLDrawBuffers::unbind()
{
    // With a buffer bound, OpenGL reads array pointers as offsets into it; code drawing from
    // client memory needs both bindings back at zero.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace corvado
