/*
 * Loads single emitters from their own files through the content manager. A good document gives
 * the caller a clone and leaves a prototype in the cache under the file's path; a malformed one
 * gives nothing, caches nothing and logs one message. Saving is refused.
 */
#include "engine/platform/particles/CParticleEmitterProcessor.h"

#include "engine/platform/particles/BaseEmitter.h"
#include "tests/engine/platform/particles/ParticleContentSupport.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

constexpr u32 processorEmitterType = makeContentType("pemt");

class CParticleEmitterProcessorTest : public corvado::testing::CParticleContentFixture {};

} // namespace

TEST_F(CParticleEmitterProcessorTest, ReadsTheCommonPropertiesIntoAPlainEmitter)
{
    // The emitter may be the root element or sit inside a collection. The first document also
    // carries RadiusRange, which a plain emitter does not know and which must not spoil the load.
    const char* const documents[] = {
        "<ParticleEmitter Type=\"PointEmitter\"><Properties><string Name=\"Name\" Value=\"Spark\"/>"
        "<vector2d Name=\"PPSRange\" Value=\"4;8\"/><vector2d Name=\"RadiusRange\" Value=\"1;2\"/>"
        "</Properties></ParticleEmitter>",
        "<ParticleCollection><ParticleEmitter Type=\"PointEmitter\"><Properties>"
        "<string Name=\"Name\" Value=\"Spark\"/><vector2d Name=\"PPSRange\" Value=\"4;8\"/>"
        "</Properties></ParticleEmitter></ParticleCollection>",
    };
    int index = 0;
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        // The number gives each document its own path. With a shared path the second request could
        // be answered from the cache, without reading the new text.
        const std::string path = write("spark" + std::to_string(index++) + ".pem", document);
        CSharedRef<IContent> made = get(processorEmitterType, path);
        ASSERT_TRUE(made);
        const BaseEmitter* emitter = static_cast<BaseEmitter*>(made.get());
        // The Type attribute says PointEmitter, but this loader makes the base kind whatever is
        // written there.
        EXPECT_EQ(EMT_BASE_EMITTER, emitter->getType());
        EXPECT_EQ(core::stringc("Spark"), emitter->getName());
        EXPECT_EQ(core::vector2df(4, 8), emitter->getPPSRange());
        // Cached as a prototype under the file's name; the caller got a clone.
        IContent* prototype = cached(processorEmitterType, path.c_str());
        ASSERT_NE(nullptr, prototype);
        EXPECT_NE(prototype, made.get());
        EXPECT_EQ(1u, log.count("Loaded particle emitter"));
        // Emptied so that the count of 1 holds for the next document too.
        log.lines.clear();
    }
    EXPECT_EQ(1u, manager->getFolderDepth());
}

TEST_F(CParticleEmitterProcessorTest, MalformedFileGivesNothing)
{
    // An empty text, a foreign root element, and an emitter cut off after a complete name.
    const char* const documents[] = {
        "",
        "<Scene/>",
        "<ParticleEmitter Type=\"PointEmitter\"><Properties><string Name=\"Name\" Value=\"Spark\"/>",
    };
    int index = 0;
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        log.lines.clear();
        const std::string path = write("bad" + std::to_string(index++) + ".pem", document);
        EXPECT_FALSE(get(processorEmitterType, path));
        EXPECT_EQ(nullptr, cached(processorEmitterType, path.c_str()));
        EXPECT_EQ(1u, log.count("Malformed particle emitter document"));
        EXPECT_EQ(0u, log.count("Loaded particle emitter"));
    }
}

TEST_F(CParticleEmitterProcessorTest, SavingIsRefused)
{
    CSharedRef<BaseEmitter> emitter(new BaseEmitter(CContentKey(manager.get(), "spark.pem")));
    CParticleEmitterProcessor processor(files.get());
    EXPECT_EQ(processorEmitterType, processor.getContentType());
    // The refusal does not need the third argument, which is null here.
    EXPECT_FALSE(processor.save(manager.get(), emitter.get(), nullptr, 0));
    EXPECT_EQ(1u, log.count("Particle collection can't be saved"));
    EXPECT_EQ("spark.pem", log.lines.back().hint);
}
