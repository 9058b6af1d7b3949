/*
 * Checks how emitter kinds are made from their names. A factory starts with its built-in names,
 * takes further creators, and never lets a later registration replace an earlier one. An unknown
 * name gives a null result.
 */
#include "engine/platform/particles/EmitterFactory.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/particles/PointEmitter.h"
#include "engine/platform/particles/RectangleEmitter.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

// Counts the calls of makeCustom, so a test can tell which creator was used.
int madeByCustom = 0;

BaseEmitter* makeCustom(const CContentKey& key)
{
    ++madeByCustom;
    return new BaseEmitter(key);
}

} // namespace

TEST(EmitterFactory, MakesTheTwoKindsByTheirExactNames)
{
    // A type of -1 marks names that must give nothing. Case and a trailing space count, and the
    // base kind cannot be made by name.
    const struct {
        const wchar_t* name;
        s32 type;
    } cases[] = {
        {L"PointEmitter", EMT_POINT_EMITTER}, {L"RectangleEmitter", EMT_RECTANGLE_EMITTER},
        {L"pointemitter", -1},                {L"PointEmitter ", -1},
        {L"BaseEmitter", -1},                 {L"", -1},
    };
    const CContentKey key(nullptr, "collection.prt");
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.name).c_str());
        CSharedRef<BaseEmitter> made(EmitterFactory::Instance().createEmitter(c.name, key));
        if (c.type < 0) {
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(c.type, made->getType());
        EXPECT_EQ(1, made->getReferenceCount());
        EXPECT_EQ(key.nameId, made->getContentKey().nameId);
    }

    CSharedRef<BaseEmitter> rectangle(EmitterFactory::Instance().createEmitter(L"RectangleEmitter", key));
    const RectangleEmitter* typed = static_cast<const RectangleEmitter*>(rectangle.get());
    EXPECT_EQ(core::vector2df(0, 0), typed->getXRange());
    EXPECT_EQ(core::vector2df(1, 1), typed->getScaleRange());
    EXPECT_EQ(0xFFFFFFFFu, typed->getColorEnd().color);
}

TEST(EmitterFactory, RegisteredNamesKeepTheirFirstCreator)
{
    // A factory of its own keeps the extra names out of the shared instance.
    CSharedRef<EmitterFactory> factory(new EmitterFactory());
    EXPECT_FALSE(factory->registerEmitter(L"PointEmitter", &makeCustom));
    EXPECT_FALSE(factory->registerEmitter(L"Other", nullptr));
    EXPECT_FALSE(factory->isRegistered(L"Other"));
    EXPECT_TRUE(factory->registerEmitter(L"Custom", &makeCustom));
    // The name is taken and the creator is null; the working creator must survive this call.
    EXPECT_FALSE(factory->registerEmitter(L"Custom", nullptr));

    CSharedRef<BaseEmitter> point(factory->createEmitter(L"PointEmitter", CContentKey()));
    EXPECT_EQ(EMT_POINT_EMITTER, point->getType());
    CSharedRef<BaseEmitter> custom(factory->createEmitter(L"Custom", CContentKey()));
    // Two emitters were made but one call counted, so PointEmitter did not go through makeCustom.
    EXPECT_EQ(1, madeByCustom);
    EXPECT_EQ(EMT_BASE_EMITTER, custom->getType());
}
