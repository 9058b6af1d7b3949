// Every node class's declared properties (declareField, declareProperty)
// travel with the node without another line of its class: a value other than
// the default is saved, read back into a new node, and copied into a third
// through the template path (clone), for every class the game registers.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/BitmapFont.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GNodeClassRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {
namespace declaredonce {

using namespace corvado;

// Content for the properties that name a picture or a font: a manager
// without a device, a picture without a video texture and a font without
// glyphs.
struct SContent {
    SContent()
    {
        manager->addToCache(page.get());
        manager->addToCache(picture.get());
    }
    CSharedRef<CContentManager> manager{new CContentManager(nullptr, nullptr, nullptr)};
    CSharedRef<TextureContent> page{
        new TextureContent(CContentKey(manager.get(), "declared.png"), "declared.png", nullptr, {4, 4})};
    CSharedRef<AtlasTexture> picture{new AtlasTexture(CContentKey(manager.get(), "declared.png"), page.get(),
                                                      core::rectf(0.f, 0.f, 1.f, 1.f), {}, {})};
    CSharedRef<BitmapFont> font{new BitmapFont(CContentKey(manager.get(), "declared.qfnt"))};
};

// A value of the default's type that differs from it; null for a type the
// test has no value for. An int may be tried as step (7, then 1, for the
// properties a setter holds to a small range).
CPropertyRef otherThan(const CPropertyRef& fallback, const SContent& content, s32 step = 7)
{
    if (const auto* value = propertyCast<CPropertyDataAtlasTexture>(fallback)) {
        return CPropertyDataAtlasTexture::create(value->getTexture() ? nullptr : content.picture.get(),
                                                 content.manager.get());
    }
    if (const auto* value = propertyCast<CPropertyDataFont>(fallback))
        return CPropertyRef(new CPropertyDataFont(value->getFont() ? nullptr : content.font.get(), content.manager.get()));
    if (const auto* value = propertyCast<CPropertyDataInt>(fallback))
        return CPropertyDataInt::create(value->getValue() + step);
    if (const auto* value = propertyCast<CPropertyDataFloat>(fallback))
        return CPropertyDataFloat::create(value->getValue() + 1.5f);
    if (const auto* value = propertyCast<CPropertyDataBool>(fallback))
        return CPropertyDataBool::create(!value->getValue());
    if (const auto* value = propertyCast<CPropertyDataVector2d>(fallback))
        return CPropertyDataVector2d::create(value->getValue() + core::vector2df(1.5f, 2.5f));
    // Across the screen only: documents' bounds keep no depth.
    if (const auto* value = propertyCast<CPropertyDataVector3d>(fallback))
        return CPropertyDataVector3d::create(value->getValue() + core::vector3df(1.5f, 2.5f, 0.f));
    if (const auto* value = propertyCast<CPropertyDataColor>(fallback))
        return CPropertyDataColor::create(video::SColor(value->getValue().color ^ 0x5A3C96E1u));
    if (const auto* value = propertyCast<CPropertyDataString>(fallback))
        return CPropertyDataString::create(value->getValue() + "Declared");
    if (const auto* value = propertyCast<CPropertyDataStringW>(fallback))
        return CPropertyDataStringW::create(value->getValue() + L"Declared");
    return CPropertyRef();
}

std::string narrow(const core::stringw& text)
{
    return std::string(text.c_str(), text.c_str() + text.size());
}

bool holds(const BaseNode& node, const SPropertyDescriptor& entry, const CPropertyRef& expected)
{
    const CPropertyRef value = entry.getter(node);
    return value && value->sameValue(expected.get());
}

// Where the value was lost, or empty.
std::string lostAt(CNodeFactory& factory, const core::stringw& className, const SPropertyDescriptor& entry)
{
    const SContent content;
    CPropertyRef changed = otherThan(entry.fallback, content);
    if (!changed)
        return "no test value for its type";
    CSharedRef<BaseNode> first(factory.createNode(className, CContentKey()));
    entry.setter(*first, changed);
    if (!holds(*first, entry, changed) && propertyCast<CPropertyDataInt>(changed)) {
        changed = otherThan(entry.fallback, content, 1);
        entry.setter(*first, changed);
    }
    if (!holds(*first, entry, changed))
        return "set";
    CSharedRef<CProperties> bag(new CProperties());
    first->getProperties(bag.get());
    const CPropertyRef saved = bag->get(entry.documentKey());
    if (!saved || !saved->sameValue(changed.get()))
        return "saved";
    CSharedRef<BaseNode> second(factory.createNode(className, CContentKey()));
    second->setProperties(bag.get());
    if (!holds(*second, entry, changed))
        return "read from a document";
    CSharedRef<BaseNode> third(second->clone(nullptr, nullptr));
    if (!third || !holds(*third, entry, changed))
        return "copied from a template";
    // A new node that holds the default saves nothing of it, unless the
    // entry is always saved.
    CSharedRef<CProperties> unchanged(new CProperties());
    CSharedRef<BaseNode> fresh(factory.createNode(className, CContentKey()));
    fresh->getProperties(unchanged.get());
    const bool savedAtDefault = unchanged->indexOf(entry.documentKey()) >= 0;
    if (holds(*fresh, entry, entry.fallback) && savedAtDefault != entry.alwaysSaved)
        return entry.alwaysSaved ? "saved at its default though always saved" : "saved at its default";
    return std::string();
}

// One line per declared property the factory's classes lose, naming class,
// property and where; counted: how many declared properties were tried.
std::string lostProperties(CNodeFactory& factory, u32& counted)
{
    std::string lost;
    counted = 0;
    for (const core::stringw& className : factory.getNodeClassNames()) {
        CSharedRef<BaseNode> made(factory.createNode(className, CContentKey()));
        if (!made) {
            lost += narrow(className) + ": not made\n";
            continue;
        }
        for (const SPropertyDescriptor& entry : made->getPropertyTable()) {
            if (!entry.saver)
                continue;
            ++counted;
            const std::string where = lostAt(factory, className, entry);
            if (!where.empty())
                lost += narrow(className) + "." + entry.name.c_str() + ": not " + where + "\n";
        }
    }
    return lost;
}

TEST(NodePropertiesDeclaredOnce, EveryDeclaredPropertyOfEveryNodeClassIsSavedReadAndCopied)
{
    CNodeFactory factory;
    registerWidgetClasses(factory);
    registerNodeClassRows(factory, GGameApplication::getNodeClassRows());
    registerNodeClassRows(factory, GIntroScene::getNodeClassRows());
    u32 declared = 0;
    const std::string lost = lostProperties(factory, declared);
    EXPECT_TRUE(lost.empty()) << lost;
    EXPECT_GT(declared, 0u);
}

// A planted class whose own copy forgets its declared count: the test names
// it, and only it (BaseNode's declared properties travel).
class ForgetfulNode : public TNodeClass<ForgetfulNode, BaseNode, ENT_GAME + 991> {
public:
    static const wchar_t* staticClassName() { return L"ForgetfulNode"; }
    using TNodeClass::TNodeClass;

    static const CPropertyTable& getClassPropertyTable()
    {
        static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
            declareField<&ForgetfulNode::count>("Count", 0),
        });
        return table;
    }
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    void copyFrom(const BaseNode* source, SceneManager* manager) override
    {
        BaseNode::copyFrom(source, manager);
        count = 0;
    }

    s32 count = 0;
};

TEST(NodePropertiesDeclaredOnce, PlantedClassThatForgetsItsCopyIsNamed)
{
    CNodeFactory factory;
    factory.registerNodeClass<ForgetfulNode>();
    u32 declared = 0;
    const std::string lost = lostProperties(factory, declared);
    EXPECT_EQ(lost, "ForgetfulNode.Count: not copied from a template\n");
    EXPECT_GT(declared, 1u);
}

} // namespace declaredonce
} // namespace
} // namespace quorvane
