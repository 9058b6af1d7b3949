// The demo's tutorial scripts over their hosts: each script of the map, the
// shop and the levels loads whole into the real tutorial made over its host
// document's tutorial owner with the screens' templates, makes an action of
// every "Action" it holds, names only controls, lists and building types its
// host and the catalogue have (a misspelt name would swallow every click) and
// texts the dictionary has; and the map and the shop run
// theirs for a player who is due for them, clicked as a player clicks.
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/sound/CSoundPack.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TextNode.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GNodeClassRow.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/play/GTutorial.h"
#include "game/play/GTutorialHint.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GShopScene.h"
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/support/ProfileStoreScope.h"
#include "tests/tools/DemoDocumentsTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace corvado {
namespace {

using quorvane::GTutorial;

struct STutorialScript {
    const char* script;
    const char* host;
};

const STutorialScript tutorialScripts[] = {
    {"scenes/MapTutorial1.xml", "scenes/MapScene.qscn"},
    {"scenes/MapTutorial2.xml", "scenes/MapScene.qscn"},
    {"scenes/ShopTutorial1.xml", "scenes/ShopScene.qscn"},
    {"scenes/ShopTutorial2.xml", "scenes/ShopScene.qscn"},
};

// What a script's "Action" elements name, read apart from the tutorial.
struct SNamedInScript {
    u32 actions = 0;
    std::vector<std::string> controls;
    std::vector<std::string> lists;
    std::vector<std::string> buildingTypes;
};

void collectNamed(IXMLReader* reader, SNamedInScript& named)
{
    while (reader->read()) {
        if (reader->getNodeType() != EXN_ELEMENT || reader->getNodeName() != L"Action")
            continue;
        ++named.actions;
        auto names = [&](const wchar_t* attribute, std::vector<std::string>& into) {
            const core::stringw value = reader->getAttributeValue(core::stringw(attribute));
            const core::array<CStringId> ids = splitNameIds(toUtf8(value));
            for (u32 i = 0; i < ids.size(); ++i)
                into.push_back(ids[i].getString().c_str());
        };
        names(L"Controls", named.controls);
        names(L"List", named.lists);
        names(L"BuildingTypes", named.buildingTypes);
        names(L"Buildings", named.buildingTypes);
    }
}

class DemoTutorials : public DemoDocumentsTest {
protected:
    void SetUp() override
    {
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            if (level >= 2)
                errors.push_back(std::string(text ? text : "") + " [" + (hint ? hint : "") + "]");
        });
        DemoDocumentsTest::SetUp();
        IDevice& device = IDevice::Instance();
        ASSERT_TRUE(device.getDictionary()->load("strings/Dictionary.xml"));
        // The buttons' frames: a sprite without its picture is not hit.
        loadAtlases();
        CSharedRef<IContent> pack(content->getContentByPath(soundPackContentType, "sounds/SoundPack.xml", false));
        ASSERT_TRUE(pack);
        sounds = CSharedRef<CSoundPack>::share(static_cast<CSoundPack*>(pack.get()));
        CSharedRef<BaseNode> templates(content->getSceneNode("scenes/TemplateCollection.qscn", false));
        collection = CSharedRef<TemplateCollectionNode>::share(nodeCast<TemplateCollectionNode>(templates.get()));
        ASSERT_TRUE(collection);
        manager->setTemplateCollection(collection.get());
        ASSERT_TRUE(buildings->load(reader("levels/common/BuildingsConfiguration.xml").get()));
        ASSERT_TRUE(upgrades->load(reader("levels/common/UpgradesConfiguration.xml").get()));
        ASSERT_TRUE(scores->load(reader("levels/common/LevelScores.xml").get()));
        services.contentManager = content.get();
        services.fileSystem = files;
        services.dictionary = device.getDictionary();
        services.soundManager = device.getSoundManager();
        services.buildings = buildings.get();
        services.upgrades = upgrades.get();
        services.levelScores = scores.get();
        services.makeTutorial = [](BaseNode* owner, TemplateCollectionNode* made, CContentManager* from) {
            return new GTutorial(owner, made, from);
        };
    }
    void releaseDocuments() override { sounds.reset(); }

    CSharedRef<IXMLReader> reader(const char* path)
    {
        CSharedRef<IXMLReader> made(files->createXMLReader(path));
        EXPECT_TRUE(made) << path;
        return made;
    }

    // The player due for every tutorial, at location reached.
    CProfileProperties* playerAt(s32 reached)
    {
        EXPECT_TRUE(profiles.addPlayer(L"Ann"));
        CProfileProperties* made = profiles.store().activeProfile;
        made->setInt("MaxUnlockedLevelIndex", reached);
        made->setInt("LevelIndex", reached);
        for (const char* flag : {"ShowTutorialOn", "ShowTutorialMap1", "ShowTutorialMap2", "ShowTutorialShop1"})
            made->setBool(flag, true);
        return made;
    }

    // The screen of document shown, its entering over, and its tutorial.
    template <class Screen>
    GTutorial* enter(const char* document, CSharedRef<Screen>& shown)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(document, false));
        shown = CSharedRef<Screen>::share(nodeCast<Screen>(root.get()));
        EXPECT_TRUE(shown) << document;
        if (!shown)
            return nullptr;
        EXPECT_TRUE(manager->setScene(shown.get()));
        shown->updateAbsoluteTransform();
        step(40);
        return static_cast<GTutorial*>(shown->tutorial.get());
    }

    CProfileProperties* playerAfterTheFirstLevel();
    core::stringc obligatoryBoughtBefore(s32 location) const;

    static std::string shownText(const GTutorial& tutorial)
    {
        const TextNode* text = nodeCast<TextNode>(tutorial.getWindow()->findChild(CStringId("Text"), 1));
        return text ? toUtf8(text->getDisplayText()).c_str() : "(no text)";
    }

    // A click on the control named name under root, as the mouse makes it,
    // and its notification delivered.
    void clickNamed(BaseNode* root, const char* name)
    {
        BaseNode* target = root->findChild(CStringId(name));
        ASSERT_NE(nullptr, target) << name;
        manager->getCurrentScene()->updateAbsoluteTransform();
        clickOn(target);
        // The button's "Press" plays 120 ms before it tells its click.
        step(15);
    }

    // Every control, list and building type the script names is in the
    // host's document or the catalogue.
    void expectNamedExist(BaseNode* host, const SNamedInScript& named)
    {
        for (const std::string& name : named.controls)
            EXPECT_TRUE(nodeCast<ControlNode>(host->findChild(CStringId(name.c_str())))) << name;
        for (const std::string& name : named.lists)
            EXPECT_TRUE(nodeCast<ListNode>(host->findChild(CStringId(name.c_str())))) << name;
        for (const std::string& name : named.buildingTypes)
            EXPECT_NE(nullptr, buildings->findType(CStringId(name.c_str()))) << name;
    }

    std::vector<std::string> errors;
    CSharedRef<CSoundPack> sounds;
    CSharedRef<quorvane::GBuildingsConfiguration> buildings{new quorvane::GBuildingsConfiguration()};
    CSharedRef<quorvane::GUpgradesConfiguration> upgrades{new quorvane::GUpgradesConfiguration()};
    CSharedRef<quorvane::GLevelScores> scores{new quorvane::GLevelScores()};
    quorvane::testing::FakeServices services;
    quorvane::testing::CProfileStoreScope profiles;
};

TEST_F(DemoTutorials, EveryScriptLoadsWholeAndNamesWhatItsHostHas)
{
    for (const STutorialScript& row : tutorialScripts) {
        SCOPED_TRACE(row.script);
        CSharedRef<BaseNode> host(content->getSceneNode(row.host, false));
        ASSERT_TRUE(host);
        BaseNode* owner = host->findChild(CStringId("Scene"), 1);
        ASSERT_NE(nullptr, owner);
        CSharedRef<GTutorial> tutorial(new GTutorial(owner, collection.get(), content.get()));
        ASSERT_NE(nullptr, tutorial->getWindow()) << "the window template";
        EXPECT_TRUE(nodeCast<TextNode>(tutorial->getWindow()->findChild(CStringId("Text"), 1)));
        BaseNode* skip = tutorial->getWindow()->findChild(CStringId("SkipTutorialButton"), 1);
        EXPECT_TRUE(nodeCast<ControlNode>(skip));
        EXPECT_TRUE(skip && skip->findChild(CStringId("bg"), 1));
        EXPECT_TRUE(tutorial->load(reader(row.script).get(), nullptr));
        ASSERT_LT(0u, tutorial->getHintCount());

        SNamedInScript named;
        collectNamed(reader(row.script).get(), named);
        u32 made = 0;
        for (u32 i = 0; i < tutorial->getHintCount(); ++i)
            made += tutorial->getHint(i)->actions.size();
        EXPECT_EQ(named.actions, made) << "no Type skipped";
        expectNamedExist(host.get(), named);

        // Every hint shown in turn, its text found in the dictionary.
        tutorial->start();
        for (u32 i = 0; i < tutorial->getHintCount(); ++i) {
            ASSERT_EQ(i, tutorial->getCurrentHintIndex());
            const std::string text = shownText(*tutorial);
            EXPECT_EQ(std::string::npos, text.find('%')) << "hint " << i << ": " << text;
            EXPECT_FALSE(text.empty()) << "hint " << i;
            // Through the way the hint ends: its confirmation or its control.
            const quorvane::GTutorialHint* hint = tutorial->getHint(i);
            if (hint->messageBox) {
                CSharedRef<CEvent> ok(new CEventControlClickedNotify(
                    nodeCast<ControlNode>(tutorial->getWindow()->findChild(CStringId("Button"), 1))));
                EXPECT_FALSE(tutorial->handleMessage(ok.get()));
            } else {
                ASSERT_FALSE(named.controls.empty());
                CSharedRef<CEvent> press(new CEventControlClickedNotify(
                    nodeCast<ControlNode>(host->findChild(CStringId(named.controls[0].c_str())))));
                EXPECT_FALSE(tutorial->handleMessage(press.get())) << "the named control works";
            }
            EXPECT_TRUE(tutorial->update(30));
        }
        EXPECT_FALSE(tutorial->update(30)) << "ended after its last hint";
        tutorial->finish();
    }
    EXPECT_EQ(std::vector<std::string>(), errors);
}

// The levels' scripts over the play screen, whose "InternalGamePlayScene"
// holds the tutorial; the building places they name come from the catalogue.
TEST_F(DemoTutorials, EveryLevelScriptLoadsWholeAndNamesWhatThePlayScreenHas)
{
    CSharedRef<BaseNode> host(content->getSceneNode("scenes/GamePlayScene.qscn", false));
    ASSERT_TRUE(host);
    BaseNode* owner = host->findChild(CStringId("InternalGamePlayScene"), 1);
    ASSERT_NE(nullptr, owner);
    const struct {
        const char* script;
        bool leadsThroughABuild;
    } levelScripts[] = {{"levels/level1/Tutorial.xml", true},
                        {"levels/level2/Tutorial.xml", true},
                        {"levels/level3/Tutorial.xml", false}};
    for (const auto& row : levelScripts) {
        const char* script = row.script;
        SCOPED_TRACE(script);
        CSharedRef<GTutorial> tutorial(new GTutorial(owner, collection.get(), content.get()));
        EXPECT_TRUE(tutorial->load(reader(script).get(), nullptr));
        ASSERT_LT(0u, tutorial->getHintCount());

        SNamedInScript named;
        collectNamed(reader(script).get(), named);
        u32 made = 0;
        for (u32 i = 0; i < tutorial->getHintCount(); ++i) {
            const quorvane::GTutorialHint* hint = tutorial->getHint(i);
            made += hint->actions.size();
            const std::string text = toUtf8(services.dictionary->substitute(hint->text)).c_str();
            EXPECT_FALSE(text.empty()) << "hint " << i;
            EXPECT_EQ(std::string::npos, text.find('%')) << "hint " << i << ": " << text;
        }
        EXPECT_EQ(named.actions, made) << "no Type skipped";
        if (row.leadsThroughABuild)
            EXPECT_FALSE(named.controls.empty() || named.lists.empty() || named.buildingTypes.empty());
        expectNamedExist(host.get(), named);
        tutorial->finish();
    }
    EXPECT_EQ(std::vector<std::string>(), errors);
}

// The player as the first level's end leaves a new player: location 0 won
// with its Score, location 1 chosen, the level tutorials done up to 0.
CProfileProperties* DemoTutorials::playerAfterTheFirstLevel()
{
    CProfileProperties* made = playerAt(0);
    made->setInt("LevelIndex", 1);
    made->setInt("ShowTutorialLevel", 0);
    const quorvane::SLevelScore first = scores->getScore("level1");
    made->setString("Scores", core::stringc(first.score));
    made->setString("Times", core::stringc(first.time * 1000));
    return made;
}

// Every upgrade the locations before location needed, bought, as the map
// makes a player buy them before Play.
core::stringc DemoTutorials::obligatoryBoughtBefore(s32 location) const
{
    core::stringc bought;
    for (const auto& entry : upgrades->getUpgrades()) {
        const quorvane::GUpgrade& upgrade = *entry.second;
        const s32 at = upgrade.obligatoryLevel - 1 + (upgrade.obligatoryLevel - 1) / 7;
        if (upgrade.obligatoryLevel <= 0 || upgrade.price == 0 || at >= location)
            continue;
        if (!bought.empty())
            bought += ";";
        bought += upgrade.name.getString();
    }
    return bought;
}

TEST_F(DemoTutorials, TheMapRunsItsFirstTutorialAfterTheFirstLevelAndItEndsBeforePlay)
{
    CProfileProperties* ann = playerAfterTheFirstLevel();
    CSharedRef<quorvane::GMapScene> map;
    GTutorial* tutorial = enter("scenes/MapScene.qscn", map);
    ASSERT_NE(nullptr, tutorial);
    EXPECT_EQ(core::stringc("ShowTutorialMap1"), map->tutorial.flagName);
    EXPECT_TRUE(tutorial->isStarted());
    EXPECT_EQ(0u, tutorial->getCurrentHintIndex());
    EXPECT_TRUE(tutorial->getWindow()->isVisible());
    EXPECT_EQ(map->findChild(CStringId("Scene"), 1), tutorial->getWindow()->getParent());
    EXPECT_EQ(1u, tutorial->getArrowLayer()->getChildCount());

    // The chosen location needs no upgrade: Play is on. The hints are
    // message boxes, so that the tutorial ends on the map and Play is the
    // player's own click after it.
    ASSERT_EQ(2u, tutorial->getHintCount());
    EXPECT_TRUE(map->playButton->isEnabled()) << "location 1 needs no upgrade";
    for (u32 hint = 0; hint < 2; ++hint) {
        EXPECT_TRUE(tutorial->getHint(hint)->messageBox) << hint;
        ASSERT_NO_FATAL_FAILURE(clickNamed(tutorial->getWindow(), "Button"));
        step(5);
        if (hint == 0)
            ASSERT_EQ(1u, tutorial->getCurrentHintIndex()) << "the message box confirmed";
    }
    // Let go once it ended, on the map.
    EXPECT_EQ(nullptr, map->tutorial.get()) << "ended on the map";
    EXPECT_EQ(1, ann->getInt("LevelIndex"));

    // Play: the map is left after its tutorial ended, so it is done with.
    ASSERT_NO_FATAL_FAILURE(clickNamed(map.get(), "PlayButton"));
    for (u32 steps = 0; steps < 100 && manager->getCurrentScene() == map.get(); ++steps)
        step();
    for (u32 steps = 0; steps < 100 && manager->isInTransition(map.get()); ++steps)
        step();
    step(2);
    ASSERT_NE(nullptr, manager->getCurrentScene());
    EXPECT_TRUE(manager->getCurrentScene()->isKindOf(quorvane::EGT_LOADING_LEVEL_SCENE));
    EXPECT_EQ(nullptr, map->tutorial.get());
    EXPECT_FALSE(ann->getBool("ShowTutorialMap1"));
    EXPECT_TRUE(ann->getBool("ShowTutorialOn")) << "done, not skipped";
    EXPECT_EQ(std::vector<std::string>(), errors);
}

TEST_F(DemoTutorials, TheShopRunsItsFirstTutorialAtTheThirdLocationAndSellsTheUpgradeTheNextNeeds)
{
    CProfileProperties* ann = playerAt(2);
    ann->setInt("LevelIndex", 3);
    ann->setString("Scores", "1500;2500;4000");
    const core::stringc bought = obligatoryBoughtBefore(3);
    ann->setString("BoughtUpgrades", bought);
    CSharedRef<quorvane::GShopScene> shop;
    GTutorial* tutorial = enter("scenes/ShopScene.qscn", shop);
    ASSERT_NE(nullptr, tutorial);
    EXPECT_EQ(core::stringc("ShowTutorialShop1"), shop->tutorial.flagName);
    EXPECT_EQ(3u, tutorial->getHintCount());
    EXPECT_TRUE(tutorial->getWindow()->isVisible());

    ASSERT_NO_FATAL_FAILURE(clickNamed(tutorial->getWindow(), "Button"));
    step(5);
    ASSERT_EQ(1u, tutorial->getCurrentHintIndex());
    ASSERT_NO_FATAL_FAILURE(clickNamed(shop.get(), "BackButton"));
    step(5);
    EXPECT_EQ(shop.get(), manager->getCurrentScene()) << "Back is held back meanwhile";
    ASSERT_NO_FATAL_FAILURE(clickNamed(shop.get(), "Hostel"));
    step(5);
    EXPECT_EQ(2u, tutorial->getCurrentHintIndex());
    EXPECT_EQ(bought + (bought.empty() ? "" : ";") + "Hostel", ann->getString("BoughtUpgrades"))
        << "the click went on to the shop";

    // Skipped from its window: the tutorial ends and the player's tutorials go off.
    ASSERT_NO_FATAL_FAILURE(clickNamed(tutorial->getWindow(), "SkipTutorialButton"));
    step(5);
    EXPECT_FALSE(ann->getBool("ShowTutorialOn"));
    EXPECT_EQ(nullptr, shop->tutorial.get());
    EXPECT_EQ(0u, shop->getPreHandlers().size());
    EXPECT_EQ(std::vector<std::string>(), errors);
}

} // namespace
} // namespace corvado
