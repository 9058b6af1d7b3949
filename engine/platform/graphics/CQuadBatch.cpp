#include "engine/platform/graphics/CQuadBatch.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/graphics/C2DMeshBuffer.h"
#include "engine/platform/graphics/CGLDrawBuffers.h"

#include <irrlicht/IVideoDriver.h>

#include <cstring>

namespace corvado {

namespace {

const u32 quadTableQuads = CQuadBatch::maxIndices / 6;
// The user clip planes a clip rectangle takes: left, right, top, bottom.
const u32 clipPlanes = 4;

// Lists can be joined into one draw; strips, fans and loops cannot (the join
// would add primitives between the two pieces).
bool isList(irr::scene::E_PRIMITIVE_TYPE type)
{
    switch (type) {
    case irr::scene::EPT_POINTS:
    case irr::scene::EPT_POINT_SPRITES:
    case irr::scene::EPT_LINES:
    case irr::scene::EPT_TRIANGLES:
    case irr::scene::EPT_QUADS:
        return true;
    default:
        return false;
    }
}

} // namespace

CQuadBatch::CQuadBatch(video::IVideoDriver* videoDriver)
    : driver(videoDriver), material(C2DMaterials::alphaBlended()), primitiveType(irr::scene::EPT_TRIANGLES),
      quadMode(true), primitiveCount(0), vertices(new video::S3DVertex[maxVertices]), vertexCount(0),
      indices(new u16[maxIndices]), indexCount(0), quadIndices(new u16[maxIndices]), clipped(false)
{
    for (u32 q = 0; q < quadTableQuads; ++q) {
        const u16 base = static_cast<u16>(4 * q);
        u16* entry = quadIndices + 6 * q;
        entry[0] = base;
        entry[1] = static_cast<u16>(base + 1);
        entry[2] = static_cast<u16>(base + 2);
        entry[3] = base;
        entry[4] = static_cast<u16>(base + 2);
        entry[5] = static_cast<u16>(base + 3);
    }
    // The driver's context is current while its batch is made.
    if (driver && driver->getDriverType() == video::EDT_OPENGL && CGLDrawBuffers::isSupported())
        glBuffers.reset(new CGLDrawBuffers(quadIndices, maxIndices));
}

CQuadBatch::~CQuadBatch()
{
    glBuffers.reset();
    delete[] vertices;
    delete[] indices;
    delete[] quadIndices;
}

void CQuadBatch::begin()
{
    setScreenTransforms(driver);
    empty();
}

void CQuadBatch::startFrame()
{
    if (glBuffers)
        glBuffers->startFrame();
}

void CQuadBatch::end()
{
    flush();
}

void CQuadBatch::flush()
{
    if (primitiveCount != 0)
        draw(material, vertices, vertexCount, quadMode ? nullptr : indices, indexCount, primitiveCount, primitiveType);
    empty();
}

void CQuadBatch::addQuad(const SQuad& quad)
{
    if (quad.material)
        std::memcpy(static_cast<void*>(nextQuad(*quad.material)), quad.vertices, sizeof quad.vertices);
}

void CQuadBatch::addQuad(const video::SMaterial* quadMaterial, const core::vector2df& p0, const core::vector2df& p1,
                         const core::vector2df& p2, const core::vector2df& p3, const core::vector2df& t0,
                         const core::vector2df& t1, const core::vector2df& t2, const core::vector2df& t3, f32 z,
                         video::SColor colour)
{
    if (!quadMaterial)
        return;
    const core::vector2df* corners[4] = {&p0, &p1, &p2, &p3};
    const core::vector2df* coordinates[4] = {&t0, &t1, &t2, &t3};
    video::S3DVertex* built = nextQuad(*quadMaterial);
    for (u32 i = 0; i < 4; ++i) {
        built[i].Pos.set(corners[i]->X, corners[i]->Y, z);
        built[i].Normal.set(0.f, 0.f, -1.f);
        built[i].Color = colour;
        built[i].TCoords = *coordinates[i];
    }
}

video::S3DVertex* CQuadBatch::nextQuad(const video::SMaterial& quadMaterial)
{
    if (!quadMode || C2DMaterials::differ(material, quadMaterial)) {
        flush();
        material = quadMaterial;
        quadMode = true;
        primitiveType = irr::scene::EPT_TRIANGLES;
    }
    if (vertexCount + 4 >= maxVertices)
        flush();
    video::S3DVertex* corners = vertices + vertexCount;
    vertexCount += 4;
    indexCount += 6;
    primitiveCount += 2;
    return corners;
}

void CQuadBatch::addMeshBuffer(const C2DMeshBuffer* buffer)
{
    if (!buffer || buffer->getPrimitiveCount() == 0)
        return;
    if (buffer->getPrimitiveCount() >= driver->getMaximalPrimitiveCount())
        return;
    if (!buffer->isDrawable()) {
        CEngineLog::Instance().log("Mesh buffer indices do not fit its vertices or primitives", "", ELS_ERROR);
        return;
    }
    const irr::scene::E_PRIMITIVE_TYPE type = buffer->getPrimitiveType();
    const u32 addedVertices = buffer->getVertexCount();
    const u32 addedIndices = buffer->getUsedIndexCount();
    const u16* source = buffer->getIndices().const_pointer();

    if (!isList(type) || addedVertices >= maxVertices || addedIndices >= maxIndices) {
        // Cannot share a draw, or would not fit even an empty batch.
        flush();
        draw(buffer->getMaterial(), buffer->getVertices().const_pointer(), addedVertices, source, addedIndices,
             buffer->getPrimitiveCount(), type);
        return;
    }
    if (quadMode || primitiveType != type || C2DMaterials::differ(material, buffer->getMaterial())) {
        flush();
        material = buffer->getMaterial();
        primitiveType = type;
        quadMode = false;
    }
    if (vertexCount + addedVertices >= maxVertices || indexCount + addedIndices >= maxIndices)
        flush();

    std::memcpy(static_cast<void*>(vertices + vertexCount), buffer->getVertices().const_pointer(),
                addedVertices * sizeof(video::S3DVertex));
    const u16 base = static_cast<u16>(vertexCount);
    if (base == 0) {
        std::memcpy(indices + indexCount, source, addedIndices * sizeof(u16));
    } else {
        for (u32 i = 0; i < addedIndices; ++i)
            indices[indexCount + i] = static_cast<u16>(source[i] + base);
    }
    vertexCount += addedVertices;
    indexCount += addedIndices;
    primitiveCount += buffer->getPrimitiveCount();
}

void CQuadBatch::draw(const video::SMaterial& drawMaterial, const video::S3DVertex* drawVertices, u32 drawVertexCount,
                      const u16* drawIndices, u32 drawIndexCount, u32 drawPrimitives,
                      irr::scene::E_PRIMITIVE_TYPE type)
{
    if (glBuffers) {
        // Null pointers make the driver read the bound buffers.
        glBuffers->bind(drawVertices, drawVertexCount, drawIndices, drawIndexCount);
        drawVertices = nullptr;
        drawIndices = nullptr;
    } else if (!drawIndices) {
        drawIndices = quadIndices;
    }
    driver->setMaterial(drawMaterial);
    if (C2DMaterials::drawsIn2D(drawMaterial)) {
        driver->draw2DVertexPrimitiveList(drawVertices, drawVertexCount, drawIndices, drawPrimitives,
                                          video::EVT_STANDARD, type, video::EIT_16BIT);
    } else {
        // Irrlicht's 2D drawing knows one blend function only; this material
        // needs its own, which the 3D path applies.
        setScreenTransforms(driver);
        driver->drawVertexPrimitiveList(drawVertices, drawVertexCount, drawIndices, drawPrimitives,
                                        video::EVT_STANDARD, type, video::EIT_16BIT);
    }
    if (glBuffers)
        CGLDrawBuffers::unbind();
    ++statistics.drawCalls;
    statistics.primitives += drawPrimitives;
    const video::ITexture* texture = drawMaterial.getTexture(0);
    if (!drewBefore || texture != lastTexture)
        ++statistics.textureSwitches;
    lastTexture = texture;
    drewBefore = true;
}

void CQuadBatch::setClip(const core::recti* clip)
{
    flush();
    clipped = clip != nullptr;
    if (clip)
        clipRect = *clip;
    applyClip();
}

bool CQuadBatch::getClip(core::recti& clip) const
{
    if (clipped)
        clip = clipRect;
    return clipped;
}

void CQuadBatch::applyClip()
{
    // A plane is taken up only when it is switched on: each is switched off
    // first, so that a new rectangle replaces the old one.
    for (u32 plane = 0; plane < clipPlanes; ++plane)
        driver->enableClipPlane(plane, false);
    if (!clipped)
        return;
    // The driver keeps a plane in the space of the view in force when it is
    // set: the screen's, in which every vertex of the batch lies.
    setScreenTransforms(driver);
    const f32 left = static_cast<f32>(clipRect.UpperLeftCorner.X);
    const f32 top = static_cast<f32>(clipRect.UpperLeftCorner.Y);
    const f32 right = static_cast<f32>(clipRect.LowerRightCorner.X);
    const f32 bottom = static_cast<f32>(clipRect.LowerRightCorner.Y);
    // Each keeps the points where normal . p + d >= 0.
    driver->setClipPlane(0, core::plane3df(core::vector3df(1.f, 0.f, 0.f), -left), true);
    driver->setClipPlane(1, core::plane3df(core::vector3df(-1.f, 0.f, 0.f), right), true);
    driver->setClipPlane(2, core::plane3df(core::vector3df(0.f, 1.f, 0.f), -top), true);
    driver->setClipPlane(3, core::plane3df(core::vector3df(0.f, -1.f, 0.f), bottom), true);
}

void CQuadBatch::setScreenTransforms(video::IVideoDriver* videoDriver)
{
    if (!videoDriver)
        return;
    const core::dimension2d<u32>& size = videoDriver->getCurrentRenderTargetSize();
    const f32 width = size.Width ? f32(size.Width) : 1.f;
    const f32 height = size.Height ? f32(size.Height) : 1.f;
    // The same projection as Irrlicht's own 2D drawing, so that both paths put
    // a vertex on the same pixel: y down, depth -1 to 1.
    core::matrix4 projection(core::matrix4::EM4CONST_NOTHING);
    projection.buildProjectionMatrixOrthoLH(width, -height, -1.f, 1.f);
    projection.setTranslation(core::vector3df(-1.f, 1.f, 0.f));
    // Irrlicht's OpenGL 2D drawing shifts by 0.375 pixels to hit pixel centres.
    core::matrix4 view;
    view.setTranslation(core::vector3df(0.375f, 0.375f, 0.f));
    videoDriver->setTransform(video::ETS_PROJECTION, projection);
    videoDriver->setTransform(video::ETS_VIEW, view);
    videoDriver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
}

void CQuadBatch::empty()
{
    vertexCount = 0;
    indexCount = 0;
    primitiveCount = 0;
}

} // namespace corvado
