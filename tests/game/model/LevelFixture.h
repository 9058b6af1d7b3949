#pragma once
// Levels built in code for the level scene's tests: a "Buildings" control of
// building places, a scene manager whose clocks the test steps by hand, a
// template collection, the cues the model plays and the messages that reach
// the manager. Header only.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ControlNode.h"
#include "engine/core/IContentResolver.h"
#include "engine/core/ISceneServices.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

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

} // namespace fixtures
} // namespace quorvane
