// The atlas collection reader over any bytes, through its processor on a
// content manager over the NULL driver: images named "page.png" load from the
// target's private folder. Frames that entered the cache are looked up and
// the image list is written again.
#include "FuzzSupport.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/content/IContentProcessor.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"

using namespace corvado;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::SContentEnvironment* environment = (fuzz::silenceLog(), new fuzz::SContentEnvironment("atlas"));
    const std::string name = environment->folder + "/fuzz.xml";
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, name.c_str());
    CContentManager* manager = environment->manager.get();
    IContentProcessor* processor = environment->processors->getProcessor(atlasTextureCollectionContentType);
    CSharedRef<IContent> loaded(processor->load(manager, file.get(), CContentKey(manager, name.c_str())));
    if (loaded && loaded->getContentType() == atlasTextureCollectionContentType) {
        AtlasTextureCollection* collection = static_cast<AtlasTextureCollection*>(loaded.get());
        for (u32 i = 0; i <= collection->getFrameCount() && i < 64; ++i)
            if (AtlasTexture* frame = collection->getFrame(i))
                collection->findFrame(frame->getContentKey().getName());
        CSharedRef<CVirtualFile> written(new CVirtualFile("written.xml", 4096));
        CSharedRef<IXMLWriter> writer(createXMLWriter(written.get()));
        collection->writeXml(writer.get());
    }
    loaded.reset();
    manager->clearCache();
    return 0;
}
