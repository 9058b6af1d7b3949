/*
 * Loads and saves particle collections through the content manager, using real files in the
 * fixture's folder and its recorded log. A collection is built anew for each request and belongs
 * to the caller, whereas the emitters read along with it go into the cache under their own names.
 * A file that breaks off must leave neither a collection nor an emitter behind, and saving is
 * refused.
 */
#include "engine/platform/particles/CParticleCollectionProcessor.h"

#include "engine/platform/particles/BaseEmitter.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "tests/engine/platform/particles/ParticleContentSupport.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

constexpr u32 collectionType = makeContentType("prtc");
constexpr u32 collectionEmitterType = makeContentType("pemt");

class CParticleCollectionProcessorTest : public corvado::testing::CParticleContentFixture {};

} // namespace

TEST_F(CParticleCollectionProcessorTest, LoadsAnUncachedCollectionWhoseEmittersStayCached)
{
    const std::string path =
        write("effects/fire.prt", "<ParticleCollection><ParticleEmitter Type=\"PointEmitter\"><Properties>"
                                  "<string Name=\"Name\" Value=\"Flame\"/></Properties></ParticleEmitter>"
                                  "</ParticleCollection>");
    CSharedRef<IContent> first = get(collectionType, path);
    ASSERT_TRUE(first);
    EXPECT_EQ(collectionType, first->getContentType());
    // The caller holds the sole reference, which fits the failed cache lookup below.
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_EQ(1u, static_cast<ParticleCollection*>(first.get())->getEmitterCount());
    EXPECT_EQ(nullptr, cached(collectionType, path.c_str()));
    // The emitter is found by its Name property, not by the path of the collection file.
    EXPECT_NE(nullptr, cached(collectionEmitterType, "Flame"));
    EXPECT_EQ(1u, log.count("Loaded particle collection"));
    EXPECT_EQ(path, log.lines.back().hint);
    // The document was read with its own folder current, and left it again.
    EXPECT_EQ(1u, manager->getFolderDepth());

    // Read anew on every request.
    CSharedRef<IContent> second = get(collectionType, path);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(2u, log.count("Loaded particle collection"));
}

TEST_F(CParticleCollectionProcessorTest, MalformedFileGivesNothing)
{
    const std::string path = write("broken.prt", "<ParticleCollection><ParticleEmitter Type=\"PointEmitter\">"
                                                 "<Properties><string Name=\"Name\" Value=\"Flame\"/>");
    EXPECT_FALSE(get(collectionType, path));
    // Flame was readable before the text broke off, yet it must not reach the cache from a file
    // that failed.
    EXPECT_EQ(nullptr, cached(collectionEmitterType, "Flame"));
    EXPECT_EQ(1u, log.errors());
    EXPECT_EQ(0u, log.count("Loaded particle collection"));
    EXPECT_EQ(1u, manager->getFolderDepth());
}

TEST_F(CParticleCollectionProcessorTest, SavingIsRefusedAndTheFileKept)
{
    const std::string path = write("keep.prt", "<ParticleCollection/>");
    CSharedRef<ParticleCollection> collection(new ParticleCollection(CContentKey(manager.get(), "effects.prt")));
    EXPECT_FALSE(manager->saveContent(collectionType, collection.get(), path.c_str(), 0));
    EXPECT_EQ(1u, log.count("Particle collection can't be saved"));
    // The hint names the collection by its content key, not by the path it was to be saved to.
    EXPECT_EQ("effects.prt", log.lines.back().hint);
    EXPECT_EQ(1, log.lines.back().level);
    // The refusal has to come before the target is opened for writing, or the old text would be
    // lost.
    EXPECT_EQ("<ParticleCollection/>", folder.read("keep.prt"));

    // The three answers below do not depend on the constructor argument, so null will do.
    CParticleCollectionProcessor processor(nullptr);
    EXPECT_EQ(collectionType, processor.getContentType());
    EXPECT_EQ(0, processor.getPriority());
    EXPECT_EQ(0u, processor.getEventMask());
}
