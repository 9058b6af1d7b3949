#pragma once
// Levels built in code for the level scene's tests: a "Buildings" control of
// building places, a scene manager whose clocks the test steps by hand, a
// template collection (with the buildings' overlays for the economy's tests),
// the cues the model plays and the messages that reach the manager. Header
// only.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ControlNode.h"
#include "engine/core/IContentResolver.h"
#include "engine/core/ISceneServices.h"
#include "engine/core/SceneManager.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace fixtures {

// Scene clocks the test steps itself; nothing else.
class HandSteppedServices : public corvado::ISceneServices {
public:
    corvado::IRenderBatch* getRenderBatch(corvado::video::IVideoDriver*) override { return nullptr; }
    corvado::ICursorControl* getCursorControl() override { return nullptr; }
    corvado::CTimersManager* createTimersManager() override { return new corvado::CTimersManager(); }
    bool addMessageReceiver(corvado::IEventHandler*, corvado::s32) override { return true; }
    void removeMessageReceiver(corvado::IEventHandler*) override {}
};

// Every cue the model plays, with its only-if-not-playing flag.
class CueLog : public IGCueRecorder {
public:
    CueLog() { setCueRecorder(this); }
    ~CueLog() override { setCueRecorder(nullptr); }
    CueLog(const CueLog&) = delete;
    CueLog& operator=(const CueLog&) = delete;

    void onCue(corvado::CStringId cue, bool onlyIfNotPlaying) override
    {
        cues.emplace_back(cue.getString().c_str(), onlyIfNotPlaying);
    }
    int count(const char* name) const
    {
        int n = 0;
        for (const auto& cue : cues)
            n += cue.first == name;
        return n;
    }

    std::vector<std::pair<std::string, bool>> cues;
};

// The ids of the messages a receiver is offered (as a pre-handler); consumes none.
class MessageLog : public corvado::IEventHandler {
public:
    bool handleMessage(corvado::CEvent* msg) override
    {
        ids.push_back(msg->getType());
        return false;
    }
    int count(corvado::s32 id) const
    {
        int n = 0;
        for (corvado::s32 seen : ids)
            n += seen == id;
        return n;
    }

    std::vector<corvado::s32> ids;
};

// Content that is never found; the atlas texture paths asked for are kept.
class RecordingResolver : public corvado::IContentResolver {
public:
    corvado::AtlasTexture* getAtlasTexture(const corvado::core::stringc& path, bool) override
    {
        textures.push_back(path.c_str());
        return nullptr;
    }
    corvado::BaseFont* getFont(const corvado::core::stringc&, bool) override { return nullptr; }
    corvado::ISound* getSound(const corvado::core::stringc&, bool) override { return nullptr; }
    corvado::core::stringc makeRelativePath(const corvado::core::stringc& path) const override { return path; }
    void grabContent(corvado::AtlasTexture*) override {}
    void grabContent(corvado::BaseFont*) override {}
    void grabContent(corvado::ISound*) override {}
    void dropContent(corvado::AtlasTexture*) override {}
    void dropContent(corvado::BaseFont*) override {}
    void dropContent(corvado::ISound*) override {}
    corvado::core::stringc getContentName(const corvado::AtlasTexture*) const override { return ""; }
    corvado::core::stringc getContentName(const corvado::BaseFont*) const override { return ""; }
    corvado::core::stringc getContentName(const corvado::ISound*) const override { return ""; }
    const corvado::IReferenceCounted* getContentCount(const corvado::AtlasTexture*) const override { return nullptr; }
    const corvado::IReferenceCounted* getContentCount(const corvado::BaseFont*) const override { return nullptr; }
    const corvado::IReferenceCounted* getContentCount(const corvado::ISound*) const override { return nullptr; }

    std::vector<std::string> textures;
};

// made, named name, under parent (which holds it; null: the caller does).
template <class Node>
Node* addChild(corvado::BaseNode* parent, const char* name, Node* made)
{
    made->setName(corvado::CStringId(name));
    if (parent)
        made->drop();
    return made;
}

// A state of that name that ends at once.
inline void addStates(corvado::BaseNode* node, std::initializer_list<const char*> stateNames)
{
    for (const char* name : stateNames) {
        corvado::CSharedRef<corvado::State> state(new corvado::State(corvado::CStringId(name)));
        node->addState(state.get());
    }
}

// A countdown dial "Progress": a face, an ellipse sector with "Alert", a hand.
inline corvado::BaseNode* addDial(corvado::BaseNode* parent)
{
    corvado::BaseNode* dial = addChild(parent, "Progress", new corvado::BaseNode(corvado::CContentKey(), parent));
    addChild(dial, "Face", new corvado::BaseNode(corvado::CContentKey(), dial));
    GEllipseSectorNode* sector =
        addChild(dial, "Sector", new GEllipseSectorNode(corvado::CContentKey(), dial, nullptr));
    addStates(sector, {"Alert"});
    addChild(dial, "Hand", new corvado::BaseNode(corvado::CContentKey(), dial));
    return dial;
}

// The device's dictionary holds the entries ("key", "text") while it lives.
class DictionaryScope {
public:
    explicit DictionaryScope(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionary>";
        for (const auto& entry : entries)
            document += std::string("<s n=\"") + entry.first + "\">" + entry.second + "</s>";
        folder.write("Dictionary.xml", document + "</Dictionary>\n");
        corvado::CDictionary* dictionary = corvado::IDevice::Instance().getDictionary();
        EXPECT_TRUE(dictionary && dictionary->load(folder.at("Dictionary.xml")));
    }
    ~DictionaryScope()
    {
        if (corvado::CDictionary* dictionary = corvado::IDevice::Instance().getDictionary())
            dictionary->clear();
    }
    DictionaryScope(const DictionaryScope&) = delete;
    DictionaryScope& operator=(const DictionaryScope&) = delete;

private:
    corvado::testing::CTempFolder folder;
};

// A building type record of the catalogue's kind.
inline corvado::CSharedRef<GBuildingType> makeType(const char* name, corvado::s32 level, corvado::s32 type = 0)
{
    corvado::CSharedRef<GBuildingType> made(new GBuildingType());
    made->name = corvado::CStringId(name);
    made->level = level;
    made->type = type;
    return made;
}

inline corvado::CSharedRef<GLevelConfiguration> makeConfiguration(const std::string& inside = "")
{
    corvado::CSharedRef<GLevelConfiguration> made(new GLevelConfiguration());
    if (!inside.empty()) {
        EXPECT_TRUE(made->load(readerFor("<Level>" + inside + "</Level>").get()));
    }
    return made;
}

// One objective no level meets: the level is never won, so its clock keeps
// running. The configuration has no objectives yet.
inline void addUnmetObjective(GLevelConfiguration& configuration)
{
    corvado::CSharedRef<corvado::IXMLReader> reader =
        readerFor("<Objectives><Objective Type=\"Money\" Value=\"1e30\"/></Objectives>");
    EXPECT_TRUE(moveToElement(reader.get(), L"Objectives") && configuration.objectives.load(reader.get()));
}

// A level with a "Buildings" control; places are added before bind().
class LevelBuilder {
public:
    explicit LevelBuilder(corvado::IContentResolver* content = nullptr)
        : key(content, "Level"), level(new GGameLevelScene(key, nullptr, nullptr)),
          buildingsNode(new corvado::ControlNode(key, level.get(), nullptr))
    {
        buildingsNode->setName(corvado::CStringId("Buildings"));
    }

    GBuildingNode* addPlace(const char* name, corvado::f32 x = 0.f, corvado::f32 y = 0.f, const char* type = "")
    {
        corvado::CSharedRef<GBuildingNode> place(new GBuildingNode(key, buildingsNode.get(), nullptr));
        place->setName(corvado::CStringId(name));
        place->setPosition(corvado::core::vector3df(x, y, 0.f));
        place->setTemplateName(corvado::CStringId(type));
        return place.get();
    }

    // A working building of the player's: Level 1, Type 0.
    GBuildingNode* addWorkingPlace(const char* name, const char* type = "Hotel1")
    {
        GBuildingNode* place = addPlace(name);
        const corvado::CSharedRef<GBuildingType> record = makeType(type, 1);
        place->setBuildingType(record.get(), false);
        place->setOwned(true);
        return place;
    }

    GGameLevelScene* bind()
    {
        level->onLoaded();
        return level.get();
    }

    corvado::CContentKey key;
    corvado::CSharedRef<GGameLevelScene> level;
    corvado::CSharedRef<corvado::ControlNode> buildingsNode;
};

// A scene manager over hand-stepped clocks with a template collection, and a
// log of what reaches it.
class LevelStage {
public:
    LevelStage()
        : manager(new corvado::SceneManager(corvado::CContentKey())),
          templates(new corvado::TemplateCollectionNode(corvado::CContentKey(), nullptr, nullptr)),
          received(new MessageLog())
    {
        manager->setServices(&services);
        manager->setTemplateCollection(templates.get());
        manager->addPreHandler(received.get());
    }
    // A message queued for the manager holds the manager: the queue is
    // delivered first, so that the manager can go.
    ~LevelStage()
    {
        if (!manager)
            return;
        deliver();
        manager->removePreHandler(received.get());
    }
    LevelStage(const LevelStage&) = delete;
    LevelStage& operator=(const LevelStage&) = delete;

    // A "MoneyLetter" template with the children "Text" and "Progress".
    void addLetterTemplate()
    {
        corvado::CSharedRef<corvado::BaseNode> letter(new corvado::BaseNode(corvado::CContentKey()));
        letter->setName(corvado::CStringId("MoneyLetter"));
        letter->setVisible(false);
        corvado::CSharedRef<corvado::TextNode> text(new corvado::TextNode(corvado::CContentKey(), letter.get(), nullptr));
        text->setName(corvado::CStringId("Text"));
        corvado::CSharedRef<corvado::BaseNode> progress(new corvado::BaseNode(corvado::CContentKey(), letter.get()));
        progress->setName(corvado::CStringId("Progress"));
        ASSERT_TRUE(templates->addTemplate(letter.get()));
    }

    // The overlays a building clones: the for-sale sign ("PriceText", a dial,
    // "Bg"), the phone with its dial, the serve area ("Blue", "Green"), the
    // two feature icons (a fill with "Active", "Recharging" and "Ready" and a
    // cap each, at (10, 0) and (50, 0)) and
    // the workers text.
    void addEconomyTemplates()
    {
        using namespace corvado;
        CSharedRef<BaseNode> sign(new BaseNode(CContentKey()));
        sign->setName(CStringId("ForSaleNode"));
        addChild(sign.get(), "PriceText", new TextNode(CContentKey(), sign.get(), nullptr));
        addDial(sign.get());
        addChild(sign.get(), "Bg", new BaseNode(CContentKey(), sign.get()));
        CSharedRef<BaseNode> phone(new BaseNode(CContentKey()));
        phone->setName(CStringId("PhoneIcon"));
        addStates(phone.get(), {"Active"});
        addDial(phone.get());
        CSharedRef<BaseNode> area(new BaseNode(CContentKey()));
        area->setName(CStringId("ServeArea"));
        addStates(area.get(), {"Blue", "Green"});
        CSharedRef<TextNode> workers(new TextNode(CContentKey(), nullptr, nullptr));
        workers->setName(CStringId("WorkersText"));
        for (BaseNode* made : {sign.get(), phone.get(), area.get(), static_cast<BaseNode*>(workers.get())})
            ASSERT_TRUE(templates->addTemplate(made));
        const struct {
            const char* name;
            f32 x;
        } icons[] = {{"Feature1Icon", 10.f}, {"Feature2Icon", 50.f}};
        for (const auto& icon : icons) {
            CSharedRef<BaseNode> made(new BaseNode(CContentKey()));
            made->setName(CStringId(icon.name));
            made->setPosition(core::vector3df(icon.x, 0.f, 0.f));
            SpriteNode* fill = addChild(made.get(), "Fill", new SpriteNode(CContentKey(), made.get(), nullptr));
            addStates(fill, {"Active", "Recharging", "Ready"});
            addChild(made.get(), "Cap", new SpriteNode(CContentKey(), made.get(), nullptr));
            ASSERT_TRUE(templates->addTemplate(made.get()));
        }
    }
    // A building picture of that name with one sprite, "Picture".
    void addPictureTemplate(const char* name)
    {
        using namespace corvado;
        CSharedRef<BaseNode> picture(new BaseNode(CContentKey()));
        picture->setName(CStringId(name));
        addChild(picture.get(), "Picture", new SpriteNode(CContentKey(), picture.get(), nullptr));
        ASSERT_TRUE(templates->addTemplate(picture.get()));
    }

    // The level's own clock, one step of ms.
    void step(GGameLevelScene* level, corvado::u32 ms = GGameLevelScene::clockPeriodMs)
    {
        ASSERT_NE(nullptr, level->getTimersManager());
        level->getTimersManager()->update(ms);
    }
    // The manager's queue is delivered.
    void deliver() { manager->onTimer(10); }

    HandSteppedServices services;
    corvado::CSharedRef<corvado::SceneManager> manager;
    corvado::CSharedRef<corvado::TemplateCollectionNode> templates;
    corvado::CSharedRef<MessageLog> received;
};

// A level of building places with their overlays, shown on a stage, for the
// economy's tests. Places are added before show(); each gets Bounds (135, 60).
class EconomyLevel : public ::testing::Test {
protected:
    EconomyLevel() { stage.addEconomyTemplates(); }

    // A place of a fresh copy of type (Level 1, Type 0 and no picture by
    // default) at (x, y), the player's unless owned is false.
    GBuildingNode* place(const char* name, const GBuildingType& type, corvado::f32 x = 0.f, corvado::f32 y = 0.f,
                         bool owned = true)
    {
        GBuildingNode* made = built.addPlace(name, x, y, type.name.getString().c_str());
        made->setBounds(corvado::core::vector3df(135.f, 60.f, 0.f));
        made->setBuildingType(&type, false);
        made->setOwned(owned);
        return made;
    }
    // Set up with the configuration (a new one when null) and the effects;
    // every place shows its overlays and joins the level's clock.
    GGameLevelScene* show(GLevelConfiguration* config = nullptr, GLevelUpgradeEffects* effects = nullptr)
    {
        configuration = config ? corvado::CSharedRef<GLevelConfiguration>::share(config) : makeConfiguration();
        level = built.bind();
        EXPECT_TRUE(level->setUp(nullptr, configuration.get(), effects, nullptr, stage.manager.get()));
        for (corvado::u32 i = 0; i < level->getBuildingCount(); ++i)
            level->getBuilding(i)->instantiateTemplate();
        return level;
    }
    // count building timer ticks of 50 ms.
    static void tick(GBuildingNode* building, corvado::u32 count = 1)
    {
        for (corvado::u32 i = 0; i < count; ++i)
            building->onTimer(50);
    }
    static corvado::BaseNode* overlay(const GBuildingNode* building, const char* name)
    {
        return building->findChild(corvado::CStringId(name), 1);
    }

    CueLog cues;
    LevelStage stage;
    LevelBuilder built;
    corvado::CSharedRef<GLevelConfiguration> configuration;
    GGameLevelScene* level = nullptr;
};

} // namespace fixtures
} // namespace quorvane
