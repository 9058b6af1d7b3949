/*
 * Reads an atlas document into frames and writes the frames back as a document. readXml collects
 * images and frames in local lists, with makeFrame loading each image through the content manager,
 * and commits them only when the whole document was read. atlasTextures and frameSources run in
 * parallel: entry i of one belongs to entry i of the other, and writeXml relies on it. A further
 * successful read adds its frames to the earlier ones but replaces the image list.
 */
#include "engine/platform/graphics/AtlasTextureCollection.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace corvado {

namespace {

const core::stringw rootName(L"AtlasTextureCollection");
const core::stringw imageName(L"a");
const core::stringw frameName(L"t");

// Pixel coordinates beyond this are no picture's: refused before the cast.
constexpr f32 maxCoordinate = 1048576.f;

void logFrame(const c8* text, const core::stringc& name, ELogSeverity severity)
{
    CEngineLog::Instance().log(text, name.c_str(), severity);
}

struct SFrameReadout {
    core::stringc name;
    s32 index;
    f32 rect[4];
    core::vector2df before;
    core::vector2df after;
};

SFrameReadout readFrame(IXMLReader* reader)
{
    SFrameReadout frame;
    frame.name = narrowText(reader->getAttributeValue(core::stringw(L"n")));
    // A frame without an index belongs to the first image.
    frame.index = reader->getAttributeValueAsInt(core::stringw(L"i"), 0);
    parseFloatList(reader->getAttributeValue(core::stringw(L"r")).c_str(), frame.rect, 4);
    frame.before = parseVector2d(reader->getAttributeValue(core::stringw(L"b")));
    frame.after = parseVector2d(reader->getAttributeValue(core::stringw(L"a")));
    return frame;
}

// The frame a "t" element gives on image, or null when the image does not
// load (imageFailed set) or the frame lies outside it; r takes the pixel
// rectangle used. The caller drops the frame.
AtlasTexture* makeFrame(CContentManager* manager, const SFrameReadout& frame, const core::stringc& image, s32 (&r)[4],
                        bool& imageFailed)
{
    // The loaded content comes with a reference, which each way out of this function must drop.
    IContent* loaded = manager->getContentByPath(textureContentType, image, true);
    imageFailed = !loaded || loaded->getContentType() != textureContentType;
    if (imageFailed) {
        if (loaded)
            loaded->drop();
        return nullptr;
    }
    TextureContent* texture = static_cast<TextureContent*>(loaded);
    const core::dimension2du size = texture->getImageSize();
    bool inRange = true;
    for (u32 i = 0; i < 4; ++i) {
        // Written as a negated "<=" so that a NaN, which fails every comparison, is refused as
        // well.
        if (!(std::fabs(frame.rect[i]) <= maxCoordinate))
            inRange = false;
        r[i] = inRange ? static_cast<s32>(frame.rect[i]) : 0;
    }
    // A rectangle with its edges reversed falls back to the whole image: "50,0,10,20" on a 256 x
    // 128 image becomes 0, 0, 256, 128.
    if (inRange && (r[2] < r[0] || r[3] < r[1])) {
        logFrame("WARN: image has wrong rectangle", frame.name, ELS_WARNING);
        r[0] = 0;
        r[1] = 0;
        r[2] = static_cast<s32>(size.Width);
        r[3] = static_cast<s32>(size.Height);
    }
    // Right and bottom may equal the image size, since they are edges and not pixels. The test for
    // a zero size also guards the divisions below.
    if (!inRange || r[0] < 0 || r[1] < 0 || r[2] > static_cast<s32>(size.Width) ||
        r[3] > static_cast<s32>(size.Height) || size.Width == 0 || size.Height == 0) {
        logFrame("Atlas frame lies outside its image", frame.name, ELS_WARNING);
        texture->drop();
        return nullptr;
    }
    const f32 width = static_cast<f32>(size.Width);
    const f32 height = static_cast<f32>(size.Height);
    // On a 256 x 128 image the rectangle 64, 32, 128, 64 becomes 0.25, 0.25, 0.5, 0.5.
    const core::rectf uv(f32(r[0]) / width, f32(r[1]) / height, f32(r[2]) / width, f32(r[3]) / height);
    AtlasTexture* made = new AtlasTexture(CContentKey(manager, frame.name), texture, uv, frame.before, frame.after);
    // The frame has grabbed the texture for itself, so the reference from loading is given back.
    texture->drop();
    return made;
}

} // namespace

AtlasTextureCollection::AtlasTextureCollection(const CContentKey& key) : IContent(key)
{
    // The collection itself is not for the cache; readXml offers its frames to the cache one by
    // one.
    contentFlags = ECF_NOT_CACHEABLE;
}

AtlasTextureCollection::~AtlasTextureCollection()
{
    for (AtlasTexture* frame : atlasTextures)
        frame->drop();
}

AtlasTexture* AtlasTextureCollection::getFrame(u32 index) const
{
    return index < atlasTextures.size() ? atlasTextures[index] : nullptr;
}

// Searches from the back, so that among frames of the same name the one read last is found.
AtlasTexture* AtlasTextureCollection::findFrame(const core::stringc& name) const
{
    for (auto it = atlasTextures.rbegin(); it != atlasTextures.rend(); ++it)
        if ((*it)->getContentKey().getName() == name)
            return *it;
    return nullptr;
}

bool AtlasTextureCollection::readXml(IXMLReader* reader)
{
    // Cleared before anything can fail: after a failed read the image list is empty, but frames of
    // earlier reads stay and writeXml still finds their images through frameSources.
    imageFiles.clear();
    CContentManager* manager = CContentManager::fromKey(getContentKey());
    if (!manager || !reader)
        return false;
    const core::stringc& documentName = getContentKey().getName();

    std::vector<core::stringc> files;
    std::vector<AtlasTexture*> frames; // one reference each until committed
    std::vector<SFrameSource> sources;
    std::set<s32> failedImages;
    bool closed = false;
    bool refused = false;
    bool tooDeep = false;
    u32 frameElements = 0;
    if (moveToRootElement(reader, rootName.c_str())) {
        CXmlChildWalk children(reader, 1, rootName.c_str());
        while (!refused && children.next()) {
            const core::stringw& name = reader->getNodeName();
            if (name == imageName) {
                if (files.size() >= maxImageFiles) {
                    logFrame("Atlas texture collection lists too many images", documentName, ELS_ERROR);
                    refused = true;
                    continue;
                }
                // Added even when the name is empty, because frames refer to images by position
                // and a gap would shift the later ones.
                files.push_back(narrowText(reader->getAttributeValue(core::stringw(L"f"))));
                continue;
            }
            if (name != frameName)
                continue;
            // Counts elements and not frames made, so entries skipped below use up the limit too.
            if (++frameElements > maxFrames) {
                logFrame("Atlas texture collection lists too many frames", documentName, ELS_ERROR);
                refused = true;
                continue;
            }
            const SFrameReadout frame = readFrame(reader);
            // Compared unsigned: a negative index is out of range too.
            if (frame.name.empty() || static_cast<u32>(frame.index) >= files.size())
                continue;
            const core::stringc& image = files[static_cast<u32>(frame.index)];
            // An image that did not load is tried (and its fault logged) once,
            // not once for each of its frames.
            if (failedImages.count(frame.index))
                continue;
            s32 r[4];
            bool imageFailed = false;
            if (AtlasTexture* made = makeFrame(manager, frame, image, r, imageFailed)) {
                frames.push_back(made);
                sources.push_back(SFrameSource{image, {r[0], r[1], r[2], r[3]}});
            } else if (imageFailed) {
                // Only a failed image is remembered; a frame with a bad rectangle does not keep
                // the image's other frames from being made.
                failedImages.insert(frame.index);
            }
        }
        // Without the expected root element closed stays false, and the document fails below like
        // a truncated one.
        closed = children.isComplete();
        tooDeep = children.isTooDeep();
    }
    if (tooDeep)
        logFrame("Atlas texture collection nested too deeply", documentName, ELS_ERROR);
    else if (!closed && !refused)
        logFrame("Atlas texture collection ends before its closing tag", documentName, ELS_ERROR);
    // All or nothing: the frames made so far are dropped, and the collection's own frames and the
    // cache have not been touched yet.
    if (!closed || refused) {
        for (AtlasTexture* made : frames)
            made->drop();
        return false;
    }
    imageFiles.swap(files);
    for (u32 i = 0; i < frames.size(); ++i) {
        AtlasTexture* made = frames[i];
        // A frame the cache does not take is still kept by this collection, which holds the
        // reference from its making.
        if (manager->addToCache(made))
            logFrame("Added atlas texture", made->getContentKey().getName(), ELS_INFORMATION);
        atlasTextures.push_back(made);
        frameSources.push_back(sources[i]);
    }
    return true;
}

bool AtlasTextureCollection::writeXml(IXMLWriter* writer) const
{
    if (!writer)
        return false;
    // The images of the last read, then those that only frames of earlier
    // reads still name.
    std::vector<core::stringc> images = imageFiles;
    for (const SFrameSource& source : frameSources)
        if (std::find(images.begin(), images.end(), source.image) == images.end())
            images.push_back(source.image);
    writer->writeElement(rootName.c_str());
    writer->writeLineBreak();
    for (u32 i = 0; i < images.size(); ++i) {
        // readXml uses only "f" and the element's position; the other two attributes are not read
        // back.
        const core::stringw index(i);
        const core::stringw path = widenText(images[i]);
        writer->writeElement(imageName.c_str(), true, L"Index", index.c_str(), L"Filename", path.c_str(), L"f",
                             path.c_str());
        writer->writeLineBreak();
    }
    for (u32 i = 0; i < atlasTextures.size() && i < frameSources.size(); ++i) {
        const AtlasTexture* frame = atlasTextures[i];
        const SFrameSource& source = frameSources[i];
        // The index is looked up afresh, as the merged list may order images differently from the
        // document read. If one read named "a.png" and the next "b.png", the list is "b.png",
        // "a.png", and the older frames get index 1. The loop above put every source into the
        // list, so the search succeeds.
        const auto found = std::find(images.begin(), images.end(), source.image);
        const core::stringw name = widenText(frame->getContentKey().getName());
        const core::stringw image(static_cast<s32>(found - images.begin()));
        // These are the pixels actually used, so a reversed rectangle is written as the whole
        // image it fell back to.
        const core::stringw rect = widenText(core::stringc(source.rect[0]) + "," + core::stringc(source.rect[1]) +
                                             "," + core::stringc(source.rect[2]) + "," +
                                             core::stringc(source.rect[3]));
        const core::vector2df& b = frame->getMarginBefore();
        const core::vector2df& a = frame->getMarginAfter();
        const core::stringw before = widenText(floatToText(b.X) + "," + floatToText(b.Y));
        const core::stringw after = widenText(floatToText(a.X) + "," + floatToText(a.Y));
        writer->writeElement(frameName.c_str(), true, L"n", name.c_str(), L"i", image.c_str(), L"r", rect.c_str(),
                             L"b", before.c_str(), L"a", after.c_str());
        writer->writeLineBreak();
    }
    writer->writeLineBreak();
    writer->writeClosingTag(rootName.c_str());
    writer->writeLineBreak();
    // The writes above are not checked one by one; the writer's state at the end decides the
    // result.
    return writer->isOk();
}

} // namespace corvado
