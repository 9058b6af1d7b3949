// The demo screens as a player sees them: every screen document of scenes/
// and of the mini-game levels is shown with the real fonts and templates (on
// the process device's NULL video driver) and run through its entering
// states, with a player who has played the first locations; every tab of a
// tab scene is looked at in turn, and the questions the screens open are
// opened. Then no text's laid-out glyphs leave the text's own rectangle, no
// shown text leaves the 1024 x 768 design screen, and no two controls that
// take clicks overlap unless one holds the other. Each exception below says
// why it is one.
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/ControlNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/graphics/BaseFont.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GNodeClassRow.h"
#include "game/model/GAchievements.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GObjective.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/play/GPlayTexts.h"
#include "game/play/GPlayTooltips.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GScreenTexts.h"
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"
#include "tests/tools/DemoDocumentsTest.h"
#include "tests/support/NodePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvado {
namespace {

const f32 layoutScreenWidth = 1024.f;
const f32 layoutScreenHeight = 768.f;
// Glyph quads are widened by half a unit on each side and placed on whole
// units: a unit of slack either way.
const f32 layoutSlack = 1.f;

// Places the rules do not hold for, by document and the node paths a
// problem names (a path that ends in '*' covers every node under it; an
// empty second path any second node), with the reason.
struct SLayoutException {
    const char* document;
    const char* first;
    const char* second;
    const char* reason;
};
const SLayoutException layoutExceptions[] = {
    {"scenes/DemoMenuScene.qscn", "*", "", "the engine's demo screen, not one of the game's"},
    {"scenes/DemoSecondScene.qscn", "*", "", "the engine's demo screen, not one of the game's"},
    {"scenes/MainMenuScene.qscn", "MainMenu/BgScene", "MainMenu/Scene*",
     "the town behind the menu: the menu lies over it and takes its clicks first"},
    {"scenes/MainMenuScene.qscn", "MainMenu/Scene/WelcomeText", "MainMenu/BgScene",
     "the town behind the menu: the welcome line lies over it"},
    {"scenes/MapScene.qscn", "MapScene/TutorialWindow/*", "MapScene/Scene",
     "the screen's own panel, the size of the screen: the tutorial's window lies over it"},
    {"scenes/ShopScene.qscn", "ShopScene/TutorialWindow/*", "ShopScene/Scene",
     "the screen's own panel, the size of the screen: the tutorial's window lies over it"},
    {"scenes/GamePlayScene.qscn", "GamePlay/InternalGamePlayScene/GameMenu/MaterialsWorkersTooltipNode/*",
     "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/*",
     "a tooltip shows under the control the pointer rests on, over the tab's controls beside it, and takes no "
     "click; DemoPlayScreenOverlays keeps it on the screen and off the heads-up texts"},
    {"scenes/GamePlayScene.qscn", "GamePlay/InternalGamePlayScene/GameMenu/WorkersInfoNode/*",
     "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/*",
     "a tooltip shows under the control the pointer rests on, over the tab's controls beside it, and takes no "
     "click; DemoPlayScreenOverlays keeps it on the screen and off the heads-up texts"},
    {"scenes/GamePlayScene.qscn", "GamePlay/InternalGamePlayScene/GameMenu/MoneyInfoNode/*",
     "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/*",
     "a tooltip shows under the control the pointer rests on, over the tab's controls beside it, and takes no "
     "click; DemoPlayScreenOverlays keeps it on the screen and off the heads-up texts"},
    {"scenes/GamePlayScene.qscn", "GamePlay/InternalGamePlayScene/GameMenu/FeatureInfoNode/*",
     "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/*",
     "a tooltip shows under the control the pointer rests on, over the tab's controls beside it, and takes no "
     "click; DemoPlayScreenOverlays keeps it on the screen and off the heads-up texts"},
};

// The building tab shows one of its four groups at a time: the buttons of a
// hotel, of an attraction, of a service, or the progress of an operation.
const char* const buildingTabGroups[] = {
    "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/Tab6/HotelButtonsNode",
    "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/Tab6/JoyButtonsNode",
    "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/Tab6/CustomServiceButtonsNode",
    "GamePlay/InternalGamePlayScene/GameMenu/ActionsTabScene/Tab6/ProgressNode",
};

struct SLayoutProblem {
    std::string first;
    std::string second;
    std::string text;
};

bool layoutPathMatches(const std::string& pattern, const std::string& path)
{
    if (pattern.empty())
        return true;
    if (pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return path == pattern;
}

// The group of the building tab a node belongs to, or -1.
int buildingTabGroup(const std::string& path)
{
    for (size_t i = 0; i < sizeof(buildingTabGroups) / sizeof(buildingTabGroups[0]); ++i)
        if (layoutPathMatches(std::string(buildingTabGroups[i]) + "*", path))
            return static_cast<int>(i);
    return -1;
}

bool layoutExempt(const std::string& document, const SLayoutProblem& problem)
{
    if (document == "scenes/GamePlayScene.qscn" && !problem.second.empty()) {
        const int a = buildingTabGroup(problem.first), b = buildingTabGroup(problem.second);
        if (a >= 0 && b >= 0 && a != b)
            return true;
    }
    for (const SLayoutException& row : layoutExceptions)
        if (document == row.document && layoutPathMatches(row.first, problem.first) &&
            layoutPathMatches(row.second, problem.second))
            return true;
    return false;
}

// The problems of one document that no exception covers, as lines for found,
// each once.
void reportLayoutProblems(const std::string& path, const std::vector<SLayoutProblem>& problems,
                          std::vector<std::string>& found)
{
    std::vector<std::string> lines;
    for (const SLayoutProblem& problem : problems)
        if (!layoutExempt(path, problem))
            lines.push_back(path + ": " + problem.first + (problem.second.empty() ? "" : " and " + problem.second) +
                            " " + problem.text);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    found.insert(found.end(), lines.begin(), lines.end());
}

std::string layoutNarrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// The node's path from the document's root: names joined by '/', a
// control's template parts under "[template]".
std::string layoutPath(const BaseNode* node)
{
    return test::nodePath(node);
}

// (0, 0)-Bounds through the absolute transform, as an axis-aligned rectangle.
core::rectf layoutScreenRect(const BaseNode* node)
{
    const core::matrix4& m = node->getAbsoluteTransform();
    const core::vector3df& b = node->getBounds();
    core::rectf rect(m[12], m[13], m[12], m[13]);
    for (const core::vector2df& corner : {core::vector2df(b.X, 0), core::vector2df(0, b.Y), core::vector2df(b.X, b.Y)})
        rect.addInternalPoint(m[12] + m[0] * corner.X + m[4] * corner.Y, m[13] + m[1] * corner.X + m[5] * corner.Y);
    return rect;
}

std::string layoutDescribe(const core::rectf& r)
{
    return std::to_string(static_cast<int>(r.UpperLeftCorner.X)) + "," +
           std::to_string(static_cast<int>(r.UpperLeftCorner.Y)) + "-" +
           std::to_string(static_cast<int>(r.LowerRightCorner.X)) + "," +
           std::to_string(static_cast<int>(r.LowerRightCorner.Y));
}

bool layoutInside(const core::rectf& inner, const core::rectf& outer)
{
    return inner.UpperLeftCorner.X >= outer.UpperLeftCorner.X - layoutSlack &&
           inner.UpperLeftCorner.Y >= outer.UpperLeftCorner.Y - layoutSlack &&
           inner.LowerRightCorner.X <= outer.LowerRightCorner.X + layoutSlack &&
           inner.LowerRightCorner.Y <= outer.LowerRightCorner.Y + layoutSlack;
}

// Visible all the way up, its template owners included.
bool layoutShown(const BaseNode* node)
{
    for (const BaseNode* at = node; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return node->getAbsoluteColor().getAlpha() > 0;
}

bool layoutHolds(const BaseNode* outer, const BaseNode* inner)
{
    for (const BaseNode* at = inner; at; at = at->getParent())
        if (at == outer)
            return true;
    return false;
}

// Every node of the tree, a control's template parts included.
void layoutWalk(BaseNode* node, const std::function<void(BaseNode*)>& visit)
{
    if (!node)
        return;
    visit(node);
    if (ControlNode* control = nodeCast<ControlNode>(node))
        layoutWalk(control->getTemplateRoot(), visit);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        layoutWalk(node->getChild(i), visit);
}

// What a control's own parts hit at point: its template and its children,
// as BaseNode::hitTest walks them, the controls it holds left out.
bool layoutOwnHit(BaseNode* node, const core::vector3df& point, bool top)
{
    if (!node->isVisible() || !node->getCanBeHit())
        return false;
    ControlNode* control = nodeCast<ControlNode>(node);
    if (control && !top && !control->isInternal())
        return false;
    if (!control && node->isHit(point))
        return true;
    if (control && control->getTemplateRoot() && layoutOwnHit(control->getTemplateRoot(), point, false))
        return true;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        if (layoutOwnHit(node->getChild(i), point, false))
            return true;
    return false;
}

// Where the parts of a control that hit could be: the union of the screen
// rectangles of its visible parts.
bool layoutHitBox(BaseNode* node, bool top, core::rectf& box, bool& any)
{
    if (!node->isVisible() || !node->getCanBeHit())
        return false;
    ControlNode* control = nodeCast<ControlNode>(node);
    if (control && !top && !control->isInternal())
        return false;
    // A plain node takes no hit whatever its bounds (a list's element holder).
    if (!control && node->getType() != ENT_BASE_NODE && node->getBounds().X > 0 && node->getBounds().Y > 0) {
        const core::rectf rect = layoutScreenRect(node);
        if (any)
            box.addInternalPoint(rect.UpperLeftCorner), box.addInternalPoint(rect.LowerRightCorner);
        else
            box = rect, any = true;
    }
    if (control && control->getTemplateRoot())
        layoutHitBox(control->getTemplateRoot(), false, box, any);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        layoutHitBox(node->getChild(i), false, box, any);
    return any;
}

// Controls that take clicks: shown, enabled, every one above them taking
// mouse messages; template roots belong to their control.
bool layoutTakesClicks(const ControlNode* control)
{
    if (control->isInternal() || !control->isEnabled() || !layoutShown(control))
        return false;
    for (const BaseNode* at = control; at; at = at->getParent())
        if (!at->acceptsCategory(EEC_MOUSE) || !at->getCanBeHit())
            return false;
    return true;
}

// The problems of a screen as it stands.
void layoutProblems(SceneNode* scene, std::vector<SLayoutProblem>& found)
{
    scene->updateAbsoluteTransform();
    scene->updateAbsoluteColor();
    const core::rectf design(0, 0, layoutScreenWidth, layoutScreenHeight);
    std::vector<ControlNode*> controls;
    layoutWalk(scene, [&](BaseNode* node) {
        if (ControlNode* control = nodeCast<ControlNode>(node)) {
            if (node != scene && layoutTakesClicks(control))
                controls.push_back(control);
        }
        const TextNode* text = nodeCast<TextNode>(node);
        core::rectf drawn;
        if (!text || !text->getDrawnRect(drawn))
            return;
        const std::string shown = layoutNarrow(text->getDisplayText());
        const core::rectf own = layoutScreenRect(text);
        if (!layoutInside(drawn, own))
            found.push_back({layoutPath(text), "",
                             "leaves its box: " + layoutDescribe(drawn) + " in " + layoutDescribe(own) + " \"" + shown +
                                 "\""});
        if (layoutShown(text) && !layoutInside(drawn, design))
            found.push_back({layoutPath(text), "", "leaves the screen: " + layoutDescribe(drawn) + " \"" + shown + "\""});
    });
    for (size_t a = 0; a < controls.size(); ++a) {
        core::rectf boxA;
        bool anyA = false;
        if (!layoutHitBox(controls[a], true, boxA, anyA))
            continue;
        for (size_t b = a + 1; b < controls.size(); ++b) {
            if (layoutHolds(controls[a], controls[b]) || layoutHolds(controls[b], controls[a]))
                continue;
            core::rectf boxB;
            bool anyB = false;
            if (!layoutHitBox(controls[b], true, boxB, anyB) || !boxA.isRectCollided(boxB))
                continue;
            core::rectf both = boxA;
            both.clipAgainst(boxB);
            bool overlap = false;
            for (f32 y = both.UpperLeftCorner.Y + 1; y < both.LowerRightCorner.Y - 1 && !overlap; y += 2)
                for (f32 x = both.UpperLeftCorner.X + 1; x < both.LowerRightCorner.X - 1 && !overlap; x += 2) {
                    const core::vector3df point(x, y, 0);
                    overlap = layoutOwnHit(controls[a], point, true) && layoutOwnHit(controls[b], point, true);
                    if (overlap)
                        found.push_back({layoutPath(controls[a]), layoutPath(controls[b]),
                                         "overlaps at " + std::to_string(static_cast<int>(x)) + "," +
                                             std::to_string(static_cast<int>(y))});
                }
        }
    }
}

class DemoScreenLayout : public DemoDocumentsTest {
protected:
    void SetUp() override
    {
        DemoDocumentsTest::SetUp();
        IDevice& device = IDevice::Instance();
        ASSERT_TRUE(device.getDictionary()->load("strings/Dictionary.xml"));
        loadAtlases();
        services.contentManager = content.get();
        services.fileSystem = files;
        services.dictionary = device.getDictionary();
        services.screenSceneManager = manager.get();
        services.soundManager = sounds.manager.get();
        for (const char* cue : {"MenuMusic", "ObjectivesWindow", "AchievementUnlocked", "MiniGamesMusic", "ComicsMusic",
                                "ComicsText", "MainMenuAmbient"})
            sounds.addCue(cue, std::strstr(cue, "Music") ? 1 : 0);
        readConfiguration(scores, quorvane::GLevelScores::documentPath);
        readConfiguration(upgrades, "levels/common/UpgradesConfiguration.xml");
        readConfiguration(buildings, quorvane::GBuildingsConfiguration::documentPath);
        services.levelScores = scores.get();
        services.upgrades = upgrades.get();
        services.buildings = buildings.get();
        services.achievements = achievements.get();
        CSharedRef<BaseNode> templates(content->getSceneNode("scenes/TemplateCollection.qscn", false));
        ASSERT_TRUE(templates && templates->isKindOf(ENT_TEMPLATE_COLLECTION_NODE));
        collection = CSharedRef<TemplateCollectionNode>::share(nodeCast<TemplateCollectionNode>(templates.get()));
        manager->setTemplateCollection(collection.get());
        // A player on the third location who has played the first two.
        CProfileProperties* player = quorvane::testing::activatePlayer(L"Quinn");
        ASSERT_NE(nullptr, player);
        player->setInt("MaxUnlockedLevelIndex", 1);
        player->setInt("LevelIndex", 2);
        player->setString("Scores", "1200;900");
        player->setString("Times", "200000;310000");
        player->setBool("ShowTutorialOn", false);
        CProfileManager::Instance().addProfile(L"Rowan");
    }
    void TearDown() override
    {
        DemoDocumentsTest::TearDown();
        quorvane::testing::emptyProfileStore();
    }

    template <class Config>
    void readConfiguration(CSharedRef<Config>& into, const char* path)
    {
        CSharedRef<IXMLReader> reader(files->createXMLReader(path));
        ASSERT_TRUE(reader) << path;
        into = CSharedRef<Config>(new Config());
        ASSERT_TRUE(into->load(reader.get())) << path;
    }

    // The problems of a document: shown, entered, each tab in turn, and
    // each question its screen opens.
    void documentProblems(const std::string& path, std::vector<std::string>& found)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(path.c_str(), false));
        ASSERT_TRUE(root) << path;
        SceneNode* scene = nodeCast<SceneNode>(root.get());
        if (!scene || root->isKindOf(ENT_TEMPLATE_COLLECTION_NODE))
            return;
        ASSERT_TRUE(manager->setScene(scene)) << path;
        scene->updateAbsoluteTransform();
        for (int i = 0; i < 300 && manager->isInTransition(scene); ++i)
            step();
        step(100);
        std::vector<SLayoutProblem> problems;
        layoutProblems(scene, problems);
        std::vector<TabSceneNode*> tabs;
        layoutWalk(scene, [&](BaseNode* node) {
            if (TabSceneNode* tab = nodeCast<TabSceneNode>(node))
                tabs.push_back(tab);
        });
        for (TabSceneNode* tab : tabs) {
            const s32 active = tab->getActiveTabIndex();
            for (s32 i = 0; i < tab->getTabsCount(); ++i) {
                if (i == active || !tab->getPage(i))
                    continue;
                tab->setActiveTab(i, true);
                step(60);
                layoutProblems(scene, problems);
            }
            tab->setActiveTab(active, true);
            step(60);
        }
        for (const char* box : {"MessageBox2Buttons", "MessageBox1Button"}) {
            if (path != "scenes/SelectPlayerScene.qscn")
                break;
            core::array<core::stringw> texts;
            texts.push_back(L"%Yes%");
            texts.push_back(L"%No%");
            SceneNode* question =
                scene->showMessageBox(CStringId(box), texts, core::stringw(), L"%SelectPlayer_WantDelete%");
            ASSERT_NE(nullptr, question) << box;
            step(60);
            layoutProblems(question, problems);
            manager->setScene(nullptr);
            step();
            ASSERT_TRUE(manager->setScene(scene));
            step(60);
        }
        manager->setScene(nullptr);
        step();
        reportLayoutProblems(path, problems, found);
    }

    // The screens' documents and the mini-game levels', as paths under assets/.
    static std::vector<std::string> screenDocuments()
    {
        std::vector<std::string> found;
        const std::filesystem::path root(QUORVANE_SOURCE_ASSETS);
        for (const auto& entry : std::filesystem::directory_iterator(root / "scenes"))
            if (entry.path().extension() == ".qscn" && entry.path().filename() != "TemplateCollection.qscn")
                found.push_back("scenes/" + entry.path().filename().string());
        for (const auto& entry : std::filesystem::directory_iterator(root / "levels"))
            if (entry.path().filename().string().rfind("minigame_", 0) == 0)
                found.push_back("levels/" + entry.path().filename().string() + "/Level.qscn");
        std::sort(found.begin(), found.end());
        return found;
    }

    quorvane::testing::FakeServices services;
    quorvane::testing::CueRecorder sounds;
    CSharedRef<quorvane::GLevelScores> scores;
    CSharedRef<quorvane::GUpgradesConfiguration> upgrades;
    CSharedRef<quorvane::GBuildingsConfiguration> buildings;
    CSharedRef<quorvane::GAchievements> achievements{new quorvane::GAchievements()};
};

TEST_F(DemoScreenLayout, TextsStayInTheirBoxesAndClickedControlsApart)
{
    std::vector<std::string> found;
    for (const std::string& path : screenDocuments()) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(documentProblems(path, found));
    }
    std::string list;
    for (const std::string& line : found)
        list += line + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " problems:\n" << list;
}

// The play screen's tooltips and building cards where the screen places
// them: a tooltip under each control that shows one, a
// card at each building of the demo levels. Each stays on the screen, a
// tooltip off the money, income, materials, workers and goal texts and their
// labels, a card off the building it tells of; and both are drawn below every
// screen opened over the play scene, so that such a screen covers them.
class DemoPlayScreenOverlays : public DemoScreenLayout {
protected:
    // Widens box (holding a rectangle already when any) by the screen
    // rectangle of every part of node, node included, with a size that keep
    // takes.
    static void uniteParts(BaseNode* node, const std::function<bool(BaseNode*)>& keep, core::rectf& box, bool& any)
    {
        layoutWalk(node, [&](BaseNode* part) {
            if (part->getBounds().X <= 0 || part->getBounds().Y <= 0 || !keep(part))
                return;
            const core::rectf rect = layoutScreenRect(part);
            if (any)
                box.addInternalPoint(rect.UpperLeftCorner), box.addInternalPoint(rect.LowerRightCorner);
            else
                box = rect, any = true;
        });
    }
    // The screen rectangle of a node's shown parts with a size.
    static core::rectf shownPartsRect(BaseNode* node)
    {
        core::rectf box;
        bool any = false;
        uniteParts(node, [&](BaseNode* part) { return part != node && layoutShown(part); }, box, any);
        return box;
    }
    // The lowest depth a shown part of the document's screen is drawn at.
    f32 lowestDepthOf(const char* path)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(path, false));
        EXPECT_TRUE(root) << path;
        f32 lowest = 1e9f;
        if (!root)
            return lowest;
        root->updateAbsoluteTransform();
        layoutWalk(root.get(), [&](BaseNode* part) {
            if (part->isVisible() && part->getBounds().X > 0 && part->getBounds().Y > 0)
                lowest = std::min(lowest, part->getAbsoluteDepth());
        });
        return lowest;
    }
    // A shown text's glyphs off every shown button of the screen but those
    // holding it; the count of buttons of group looked at.
    static u32 expectTextOffButtons(BaseNode* root, TextNode* text, BaseNode* group, const char* where)
    {
        root->updateAbsoluteTransform();
        root->updateAbsoluteColor();
        core::rectf drawn;
        EXPECT_TRUE(layoutShown(text) && text->getDrawnRect(drawn)) << where;
        u32 inGroup = 0;
        layoutWalk(root, [&](BaseNode* node) {
            ControlNode* control = nodeCast<ControlNode>(node);
            core::rectf box;
            bool any = false;
            if (!control || layoutHolds(control, text) || control->isInternal() || !layoutShown(control) ||
                nodeCast<SceneNode>(control) || !layoutHitBox(control, true, box, any))
                return;
            inGroup += layoutHolds(group, control) ? 1 : 0;
            core::rectf both = box;
            both.clipAgainst(drawn);
            EXPECT_FALSE(both.getWidth() > layoutSlack && both.getHeight() > layoutSlack)
                << layoutPath(text) << " " << layoutDescribe(drawn) << " under " << layoutPath(control) << " "
                << layoutDescribe(box) << " (" << where << ")";
        });
        return inGroup;
    }
    // The highest depth a part of node is drawn at.
    static f32 highestDepthOf(BaseNode* node)
    {
        f32 highest = -1e9f;
        layoutWalk(node, [&](BaseNode* part) {
            if (part != node)
                highest = std::max(highest, part->getAbsoluteDepth());
        });
        return highest;
    }
    // The play screen's document placed, its bar "GameMenu" with the tab
    // scene, and the heads-up texts along the bottom with their labels.
    struct SPlayScreen {
        CSharedRef<BaseNode> root;
        BaseNode* menu = nullptr;
        BaseNode* tabs = nullptr;
        std::vector<core::rectf> hud;
    };
    void loadPlayScreen(SPlayScreen& screen)
    {
        screen.root = CSharedRef<BaseNode>(content->getSceneNode("scenes/GamePlayScene.qscn", false));
        ASSERT_TRUE(screen.root);
        screen.menu = screen.root->findChild(CStringId("GameMenu"), 2);
        ASSERT_NE(nullptr, screen.menu);
        screen.tabs = screen.menu->findChild(CStringId("ActionsTabScene"), 1);
        ASSERT_NE(nullptr, screen.tabs);
        screen.root->updateAbsoluteTransform();
        for (const char* name : {"MoneyNode", "MaterialsAmountTabText", "WorkersAmountTabText", "GoalsNode",
                                 "MaterialsLabel", "WorkersLabel", "MoneyLabel", "IncomeLabel"}) {
            BaseNode* node = screen.menu->findChild(CStringId(name), 1);
            ASSERT_NE(nullptr, node) << name;
            screen.hud.push_back(layoutScreenRect(node));
        }
    }
    struct SLevelPlace {
        std::string where; // "level3/Place1"
        CStringId templateName;
        core::rectf rect; // its Position and Bounds on the level
    };
    // The building places of the business levels ("levels/level*").
    void levelPlaces(std::vector<SLevelPlace>& out)
    {
        const std::filesystem::path levels = std::filesystem::path(QUORVANE_SOURCE_ASSETS) / "levels";
        for (const auto& entry : std::filesystem::directory_iterator(levels)) {
            const std::string folder = entry.path().filename().string();
            if (folder.rfind("level", 0) != 0)
                continue;
            CSharedRef<BaseNode> level(content->getSceneNode(("levels/" + folder + "/Level.qscn").c_str(), false));
            ASSERT_TRUE(level) << folder;
            layoutWalk(level.get(), [&](BaseNode* node) {
                const ControlNode* place = nodeCast<ControlNode>(node);
                if (!place || !node->isKindOf(quorvane::GBuildingNode::typeId))
                    return;
                const core::vector3df& at = node->getPosition();
                out.push_back({folder + "/" + node->getName().getString().c_str(), place->getTemplateName(),
                               core::rectf(at.X, at.Y, at.X + node->getBounds().X, at.Y + node->getBounds().Y)});
            });
        }
    }
};

// The place of the tooltip of every control under tabs that shows one, under
// it: the building menu's buttons and each tile of the build lists (96 wide).
std::vector<core::vector3df> tooltipAnchors(BaseNode* tabs)
{
    std::vector<core::vector3df> anchors;
    layoutWalk(tabs, [&](BaseNode* node) {
        const std::string name = node->getName().isEmpty() ? std::string() : node->getName().getString().c_str();
        for (const char* shows : {"UpgradeButton", "RepairButton", "CleanButton", "DestroyButton", "BuyButton",
                                  "SellButton", "ActiveFeature1Button", "ActiveFeature2Button", "CustomServeButton"})
            if (name == shows)
                anchors.push_back(quorvane::GPlayTooltips::anchorUnder(layoutScreenRect(node)));
        if (name.size() > 9 && name.compare(name.size() - 9, 9, "BuildList") == 0) {
            const core::rectf list = layoutScreenRect(node);
            for (f32 x = 0; x + 96.f <= node->getBounds().X; x += 96.f)
                anchors.push_back(quorvane::GPlayTooltips::anchorUnder(
                    core::rectf(list.UpperLeftCorner.X + x, list.UpperLeftCorner.Y, list.UpperLeftCorner.X + x + 96.f,
                                list.LowerRightCorner.Y)));
        }
    });
    return anchors;
}

TEST_F(DemoPlayScreenOverlays, TooltipsAndCardsStayOnTheScreenOffWhatTheyTellOfAndUnderTheMenus)
{
    SPlayScreen screen;
    ASSERT_NO_FATAL_FAILURE(loadPlayScreen(screen));
    BaseNode* root = screen.root.get();
    BaseNode* menu = screen.menu;
    BaseNode* tabs = screen.tabs;
    const std::vector<core::rectf>& hud = screen.hud;
    const std::vector<core::vector3df> anchors = tooltipAnchors(tabs);
    ASSERT_LT(10u, anchors.size());
    const core::rectf design(0, 0, layoutScreenWidth, layoutScreenHeight);
    f32 menusFrom = 1e9f;
    for (const char* over : {"scenes/InGameMenuScene.qscn", "scenes/HelpScene.qscn", "scenes/LevelObjectivesScene.qscn",
                             "scenes/LevelCompletedScene.qscn", "scenes/AchievementUnlockedScene.qscn"})
        menusFrom = std::min(menusFrom, lowestDepthOf(over));
    for (const char* name : {"MaterialsWorkersTooltipNode", "WorkersInfoNode", "MoneyInfoNode", "FeatureInfoNode"}) {
        BaseNode* tooltip = menu->findChild(CStringId(name), 1);
        ASSERT_NE(nullptr, tooltip) << name;
        tooltip->setVisible(true);
        for (const core::vector3df& at : anchors) {
            tooltip->setPosition(at);
            root->updateAbsoluteTransform();
            const core::rectf box = shownPartsRect(tooltip);
            const std::string where = std::string(name) + " at " + std::to_string(static_cast<int>(at.X)) + "," +
                                      std::to_string(static_cast<int>(at.Y)) + ": " + layoutDescribe(box);
            EXPECT_TRUE(layoutInside(box, design)) << where;
            for (const core::rectf& text : hud)
                EXPECT_FALSE(box.isRectCollided(text)) << where << " over " << layoutDescribe(text);
        }
        EXPECT_LT(highestDepthOf(tooltip), menusFrom) << name;
        tooltip->setVisible(false);
    }
    // The buildings of the business levels.
    std::vector<SLevelPlace> places;
    ASSERT_NO_FATAL_FAILURE(levelPlaces(places));
    ASSERT_LT(6u, places.size());
    for (const char* name : {"IncomeGuestsInfoNode", "GuestsInfoNode"}) {
        BaseNode* card = menu->findChild(CStringId(name), 1);
        ASSERT_NE(nullptr, card) << name;
        card->setVisible(true);
        for (const SLevelPlace& place : places) {
            const core::rectf& building = place.rect;
            const f32 x = std::min(std::max(building.UpperLeftCorner.X, quorvane::GPlayTooltips::popupMinX),
                                   quorvane::GPlayTooltips::popupMaxX);
            card->setPosition(core::vector3df(x, building.UpperLeftCorner.Y, quorvane::GPlayTooltips::popupZ));
            root->updateAbsoluteTransform();
            const core::rectf box = shownPartsRect(card);
            const std::string where = std::string(name) + " for the building at " + layoutDescribe(building) + ": " +
                                      layoutDescribe(box);
            EXPECT_TRUE(layoutInside(box, design)) << where;
            EXPECT_FALSE(box.isRectCollided(building)) << where;
        }
        EXPECT_LT(highestDepthOf(card), menusFrom) << name;
        card->setVisible(false);
    }
}

// The parts a building place draws besides its template, hung on the
// building at these template names: the problem icons and the "not open"
// sign, the phone, the sale sign, the luck label, the workers, the feature
// icons, the money burst and letter, an operation's progress bar and the
// construction. The serve area
// is left out: it is sized at run time and clipped to the level's area.
const char* const buildingOverlays[] = {"RepairIcon",   "DirtyIcon",    "UnfinishedIcon",
                                        "PhoneIcon",    "ForSaleNode",  "SmileIcon",
                                        "WorkersText",  "Feature1Icon", "Feature2Icon",
                                        "MoneyBurst",   "MoneyLetter",  "ProgressBarOverBuilding",
                                        "Construction", "ConstructionSelector"};

// Every building place of the business levels with all it can draw (its
// template's parts and the overlays above, at their resting places) lies
// off the tab panel's texts and buttons (each tab's card, hint and label,
// the lists and buttons, the tab buttons) and off the heads-up texts at the
// bottom, inside the screen: no text of the play screen stands over a
// building's letters, stars or luck label.
TEST_F(DemoPlayScreenOverlays, BuildingPlacesLieOffTheTabPanelAndTheHeadsUpTexts)
{
    SPlayScreen screen;
    ASSERT_NO_FATAL_FAILURE(loadPlayScreen(screen));
    // The panel's texts and buttons as the document places them, every tab's.
    std::vector<std::pair<std::string, core::rectf>> panel;
    const std::function<void(BaseNode*)> collect = [&](BaseNode* node) {
        if ((nodeCast<TextNode>(node) || nodeCast<ButtonNode>(node) || nodeCast<ListNode>(node)) &&
            node->getBounds().X > 0 && node->getBounds().Y > 0)
            panel.emplace_back(layoutPath(node), layoutScreenRect(node));
        for (u32 i = 0; i < node->getChildCount(); ++i)
            collect(node->getChild(i));
    };
    collect(screen.tabs);
    ASSERT_LT(40u, panel.size());
    // What a place draws, from its origin: the union of its template's parts
    // and of the overlays'.
    CSharedRef<BaseNode> templates(content->getSceneNode("levels/common/TemplateCollection.qscn", false));
    ASSERT_TRUE(templates && templates->isKindOf(ENT_TEMPLATE_COLLECTION_NODE));
    TemplateCollectionNode* collection = nodeCast<TemplateCollectionNode>(templates.get());
    templates->updateAbsoluteTransform();
    auto drawn = [&](CStringId name, core::rectf& box, bool& any) {
        BaseNode* found = collection->findTemplate(name);
        if (found)
            uniteParts(found, [](BaseNode*) { return true; }, box, any);
        return found != nullptr;
    };
    core::rectf overlays;
    bool anyOverlay = false;
    for (const char* name : buildingOverlays)
        ASSERT_TRUE(drawn(CStringId(name), overlays, anyOverlay)) << name;
    auto extent = [&](const SLevelPlace& place) {
        core::rectf box = overlays;
        bool any = true;
        EXPECT_TRUE(drawn(place.templateName, box, any))
            << place.where << " " << place.templateName.getString().c_str();
        box += place.rect.UpperLeftCorner;
        return box;
    };
    auto meets = [](const core::rectf& a, const core::rectf& b) {
        core::rectf both = a;
        both.clipAgainst(b);
        return both.getWidth() > layoutSlack && both.getHeight() > layoutSlack;
    };
    // The rule sees a camping of the first level where its upper row was.
    const core::rectf before =
        extent({"level1/Place1 at y 190", CStringId("Camping1"), core::rectf(150, 190, 285, 250)});
    EXPECT_TRUE(std::any_of(panel.begin(), panel.end(), [&](const auto& part) { return meets(before, part.second); }));

    std::vector<SLevelPlace> places;
    ASSERT_NO_FATAL_FAILURE(levelPlaces(places));
    ASSERT_LT(100u, places.size());
    const core::rectf design(0, 0, layoutScreenWidth, layoutScreenHeight);
    for (const SLevelPlace& place : places) {
        const core::rectf box = extent(place);
        const std::string where = place.where + " " + layoutDescribe(box);
        EXPECT_TRUE(layoutInside(box, design)) << where;
        for (const auto& part : panel)
            EXPECT_FALSE(meets(box, part.second))
                << where << " under " << part.first << " " << layoutDescribe(part.second);
        for (const core::rectf& text : screen.hud)
            EXPECT_FALSE(meets(box, text)) << where << " under " << layoutDescribe(text);
    }
}

// The panels a tab shows over its other parts: a delivery's panel covers
// the offers it holds back and above them, its text inside it; a tab's
// card leaves room for the tab's label and hint.
TEST_F(DemoPlayScreenOverlays, DeliveryPanelsCoverTheirOffersAndCardsLeaveTheirTabsTextsApart)
{
    CSharedRef<BaseNode> root(content->getSceneNode("scenes/GamePlayScene.qscn", false));
    ASSERT_TRUE(root);
    BaseNode* tabs = root->findChild(CStringId("ActionsTabScene"), 3);
    ASSERT_NE(nullptr, tabs);
    const struct {
        const char* tab;
        const char* list;
    } deliveries[] = {{"Tab4", "BuyMaterialsList"}, {"Tab5", "TrainWorkersList"}};
    for (const auto& delivery : deliveries) {
        SCOPED_TRACE(delivery.tab);
        BaseNode* tab = tabs->findChild(CStringId(delivery.tab), 1);
        ASSERT_NE(nullptr, tab);
        BaseNode* progress = tab->findChild(CStringId("ProgressNode"), 1);
        BaseNode* list = tab->findChild(CStringId(delivery.list), 2);
        ASSERT_TRUE(progress && list);
        progress->setVisible(true);
        root->updateAbsoluteTransform();
        BaseNode* panel = progress->findChild(CStringId("Panel"), 1);
        BaseNode* text = progress->findChild(CStringId("Text"), 1);
        ASSERT_TRUE(panel && text);
        const core::rectf covered = layoutScreenRect(panel);
        EXPECT_TRUE(layoutInside(layoutScreenRect(list), covered)) << layoutDescribe(covered);
        EXPECT_TRUE(layoutInside(layoutScreenRect(text), covered));
        EXPECT_GT(panel->getAbsoluteDepth(), highestDepthOf(list));
        EXPECT_GT(text->getAbsoluteDepth(), panel->getAbsoluteDepth());
    }
    for (s32 i = 1; i <= 10; ++i) {
        const std::string name = "Tab" + std::to_string(i);
        SCOPED_TRACE(name);
        BaseNode* tab = tabs->findChild(CStringId(name.c_str()), 1);
        ASSERT_NE(nullptr, tab);
        BaseNode* card = tab->findChild(CStringId("BuildingInfoNode"), 1);
        if (!card)
            continue;
        root->updateAbsoluteTransform();
        std::vector<core::rectf> parts;
        layoutWalk(card, [&](BaseNode* part) {
            // What the card draws: its texts and pictures, not the groups.
            if ((nodeCast<TextNode>(part) || nodeCast<SpriteNode>(part)) && !nodeCast<TextNode>(part->getParent()))
                parts.push_back(layoutScreenRect(part));
        });
        for (const char* shown : {"Label", "HintText"}) {
            BaseNode* text = tab->findChild(CStringId(shown), 1);
            if (!text)
                continue;
            const core::rectf box = layoutScreenRect(text);
            for (const core::rectf& part : parts) {
                core::rectf both = box;
                both.clipAgainst(part);
                EXPECT_FALSE(both.getWidth() > layoutSlack && both.getHeight() > layoutSlack)
                    << shown << " " << layoutDescribe(box) << " under the card's " << layoutDescribe(part);
            }
        }
    }
}

// The building tab in each of its looks: each group of buttons shown, the
// tiles of the special services and features in each of their looks, with
// the longest hint of the building menu; the hint stays off every button
// shown, its group's and the tab bar's. And each card of the tabs with each
// description it shows: the text stays inside its box, the box inside the
// panel of the tabs.
TEST_F(DemoPlayScreenOverlays, BuildingTabHintsAndCardDescriptionsStayOffButtonsAndTheLevel)
{
    CSharedRef<BaseNode> root(content->getSceneNode("scenes/GamePlayScene.qscn", false));
    ASSERT_TRUE(root);
    BaseNode* tabs = root->findChild(CStringId("ActionsTabScene"), 3);
    ASSERT_NE(nullptr, tabs);
    BaseNode* buildingTab = tabs->findChild(CStringId("Tab6"), 1);
    ASSERT_NE(nullptr, buildingTab);
    TextNode* hint = nodeCast<TextNode>(buildingTab->findChild(CStringId("HintText"), 1));
    ASSERT_NE(nullptr, hint);
    core::stringw longest;
    for (const char* key : {"Hint_BuildingTab", "Hint_BuildingTabCantUpgradeBroken", "Hint_BuildingTabCantUpgradeBusy",
                            "Hint_BuildingTabCantUpgradeForSale", "Hint_BuildingTabCantRepare",
                            "Hint_BuildingTabCantClean", "Hint_BuildingSellButton", "Hint_BuildingUnSellButton"}) {
        const core::stringw text = services.dictionary->lookup(key);
        if (text.size() > longest.size())
            longest = text;
    }
    ASSERT_LT(20u, longest.size());
    // The tiles' looks: every button template of a special service or feature.
    std::vector<CStringId> tiles;
    for (u32 i = 0; i < collection->getChildCount(); ++i) {
        const std::string name = collection->getChild(i)->getName().getString().c_str();
        for (const char* kind : {"Feature", "Restore", "Serve", "Order"})
            if (name.find(kind) != std::string::npos && name.size() > 6 &&
                name.compare(name.size() - 6, 6, "Button") == 0) {
                tiles.push_back(collection->getChild(i)->getName());
                break;
            }
    }
    ASSERT_LT(4u, tiles.size());
    std::vector<BaseNode*> groups;
    for (const char* path : buildingTabGroups) {
        const char* name = std::strrchr(path, '/') + 1;
        groups.push_back(buildingTab->findChild(CStringId(name), 1));
        ASSERT_NE(nullptr, groups.back()) << name;
    }
    // The screen shown and its building tab opened, as the game opens it.
    SceneNode* scene = nodeCast<SceneNode>(root.get());
    TabSceneNode* tabScene = nodeCast<TabSceneNode>(tabs);
    ASSERT_TRUE(scene && tabScene);
    ASSERT_TRUE(manager->setScene(scene));
    for (int i = 0; i < 300 && manager->isInTransition(scene); ++i)
        step();
    tabScene->setActiveTab(5, true);
    step(60);
    ASSERT_EQ(buildingTab, tabScene->getPage(5));
    hint->setText(longest);
    for (BaseNode* group : groups) {
        for (BaseNode* other : groups)
            other->setVisible(other == group);
        u32 checked = 0;
        for (const CStringId& tile : tiles) {
            layoutWalk(group, [&](BaseNode* node) {
                ButtonNode* button = nodeCast<ButtonNode>(node);
                const std::string name = node->getName().getString().c_str();
                if (button && (name.rfind("ActiveFeature", 0) == 0 || name == "CustomServeButton"))
                    button->setTemplateName(tile);
            });
            checked += expectTextOffButtons(root.get(), hint, group, tile.getString().c_str());
        }
        EXPECT_LT(0u, checked) << layoutPath(group) << " shows no button";
    }
    // The other tabs with a hint and buttons: the three build lists, each
    // filled with as many tiles as it shows, buy, offer and empty place.
    for (s32 i : {1, 2, 3, 7, 9, 10}) {
        tabScene->setActiveTab(i - 1, true);
        step(60);
        BaseNode* tab = tabScene->getPage(i - 1);
        TextNode* tabHint = tab ? nodeCast<TextNode>(tab->findChild(CStringId("HintText"), 1)) : nullptr;
        ASSERT_NE(nullptr, tabHint) << i;
        layoutWalk(tab, [&](BaseNode* node) {
            if (ListNode* list = nodeCast<ListNode>(node)) {
                list->setItemCount(static_cast<s32>(list->getElementCount()));
                list->refreshElements();
            }
        });
        step();
        tabHint->setText(longest);
        expectTextOffButtons(root.get(), tabHint, tab, ("Tab" + std::to_string(i)).c_str());
    }
    // The cards: the build lists' and the empty place's show each type's
    // short description; the building, buy and offer tabs' its full one, or
    // the info of the feature pointed at.
    std::vector<core::stringw> shortTexts, fullTexts;
    for (const auto& entry : buildings->getTypes()) {
        if (!entry.second->description.empty())
            shortTexts.push_back(services.dictionary->substitute(entry.second->description));
        if (!entry.second->fullDescription.empty())
            fullTexts.push_back(services.dictionary->substitute(entry.second->fullDescription));
        for (u32 i = 0; i < entry.second->activeFeatures.size(); ++i)
            if (!entry.second->activeFeatures[i].infoText.empty())
                fullTexts.push_back(services.dictionary->substitute(entry.second->activeFeatures[i].infoText));
    }
    ASSERT_LT(5u, shortTexts.size());
    ASSERT_LT(5u, fullTexts.size());
    for (s32 i = 1; i <= 10; ++i) {
        const std::string name = "Tab" + std::to_string(i);
        BaseNode* tab = tabs->findChild(CStringId(name.c_str()), 1);
        ASSERT_NE(nullptr, tab);
        BaseNode* card = tab->findChild(CStringId("BuildingInfoNode"), 1);
        BaseNode* description = card ? card->findChild(CStringId("DescriptionNode"), 1) : nullptr;
        TextNode* text = description ? nodeCast<TextNode>(description->findChild(CStringId("Text"), 1)) : nullptr;
        if (!text)
            continue;
        tab->setVisible(true);
        description->setVisible(true);
        root->updateAbsoluteTransform();
        const core::rectf panel = layoutScreenRect(tab);
        const core::rectf own = layoutScreenRect(text);
        EXPECT_TRUE(layoutInside(own, panel)) << name << "'s description box " << layoutDescribe(own) << " in "
                                              << layoutDescribe(panel);
        const bool full = i == 6 || i == 7 || i == 9;
        for (const core::stringw& words : full ? fullTexts : shortTexts) {
            text->setText(words);
            root->updateAbsoluteTransform();
            core::rectf drawn;
            ASSERT_TRUE(text->getDrawnRect(drawn));
            EXPECT_TRUE(layoutInside(drawn, own))
                << name << "'s description " << layoutDescribe(drawn) << " in " << layoutDescribe(own) << " \""
                << layoutNarrow(words) << "\"";
        }
    }
    manager->setScene(nullptr);
    step();
}

// Every text the game can write into a screen's text nodes, beside the ones
// the documents hold: each level's title, description, targets and goals,
// each upgrade's price and info, each building type's names and
// descriptions, the players' names at their longest and the numbers at their
// widest. Each text, set into its nodes (shown for the look), must stay
// inside the node's box and the design screen and off every control of the
// screen that does not hold it.
class DemoScreenTexts : public DemoPlayScreenOverlays {
protected:
    using Texts = std::vector<core::stringw>;
    struct STextRow {
        const char* document;
        // A path of layoutPath's form; '*' stands for any run of characters.
        const char* nodes;
        // None: the node's own text, shown.
        Texts texts;
    };

    void SetUp() override
    {
        DemoPlayScreenOverlays::SetUp();
        const std::filesystem::path levels = std::filesystem::path(QUORVANE_SOURCE_ASSETS) / "levels";
        for (const auto& entry : std::filesystem::directory_iterator(levels)) {
            const std::string folder = entry.path().filename().string();
            if (folder.rfind("level", 0) != 0)
                continue;
            CSharedRef<quorvane::GLevelConfiguration> level;
            readConfiguration(level, ("levels/" + folder + "/LevelConfiguration.xml").c_str());
            ASSERT_TRUE(level) << folder;
            configurations.push_back(level);
        }
        ASSERT_LT(10u, configurations.size());
    }

    static bool globMatches(const char* pattern, const char* text)
    {
        if (*pattern == '\0')
            return *text == '\0';
        if (*pattern == '*')
            return globMatches(pattern + 1, text) || (*text != '\0' && globMatches(pattern, text + 1));
        return *pattern == *text && globMatches(pattern + 1, text + 1);
    }

    // The widest texts of the screens' number forms.
    static core::stringw widestMoney() { return L"$2,147,483,647"; }
    static core::stringw widestScore() { return quorvane::formatScore(2147483647); }
    static core::stringw longestName() { return L"WWWWWWWWWWWWWWWW"; }

    Texts levelTexts(const std::function<core::stringw(const quorvane::GLevelConfiguration&)>& text) const
    {
        Texts out;
        for (const auto& level : configurations)
            out.push_back(text(*level));
        return out;
    }
    // Each goal's line on the play screen with its count at its longest: the
    // target's own width on both sides (a count reached drops the count).
    Texts goalLines() const
    {
        Texts out;
        CSharedRef<quorvane::GGameLevelScene> empty(
            new quorvane::GGameLevelScene(CContentKey(content.get(), "goals"), nullptr, manager.get()));
        for (const auto& level : configurations)
            for (u32 i = 0; i < level->objectives.getCount(); ++i) {
                const quorvane::GObjective* goal = level->objectives.getObjective(i);
                if (!goal)
                    continue;
                const core::stringw count = goal->fillPanelLine(*empty);
                const s32 slash = count.findLast(L'/');
                const core::stringw target = slash >= 0 ? count.subString(slash + 1, count.size()) : count;
                out.push_back(goal->getInfoText(false) + L" (" + target + L"/" + target + L")");
                out.push_back(goal->getInfoText(false));
            }
        return out;
    }
    Texts buildingTexts(const std::function<void(const quorvane::GBuildingType&, Texts&)>& add) const
    {
        Texts out;
        for (const auto& entry : buildings->getTypes())
            add(*entry.second, out);
        return out;
    }
    Texts dictionaryTexts(const char* prefix) const
    {
        Texts out;
        for (const auto& line : dictionaryLines())
            if (line.first.rfind(prefix, 0) == 0)
                out.push_back(line.second);
        return out;
    }
    // The dictionary's keys and texts, as the file lists them.
    std::vector<std::pair<std::string, core::stringw>> dictionaryLines() const
    {
        std::vector<std::pair<std::string, core::stringw>> out;
        CSharedRef<IXMLReader> reader(files->createXMLReader("strings/Dictionary.xml"));
        while (reader && reader->read())
            if (reader->getNodeType() == EXN_ELEMENT && core::stringw(reader->getNodeName()) == L"s") {
                const std::string key = layoutNarrow(reader->getAttributeValue(core::stringw(L"n")));
                out.emplace_back(key, services.dictionary->lookup(key.c_str()));
            }
        return out;
    }

    std::vector<STextRow> textRows()
    {
        using namespace quorvane;
        const core::stringw money = widestMoney();
        Texts typeTitles = buildingTexts([](const GBuildingType& type, Texts& out) {
            out.push_back(upperDisplayName(&type));
            out.push_back(displayName(&type));
        });
        Texts cardNames = buildingTexts([&](const GBuildingType& type, Texts& out) {
            out.push_back(displayName(&type) + L": " + money);
        });
        Texts upgradeInfos, upgradePrices;
        for (const auto& entry : upgrades->getUpgrades()) {
            upgradeInfos.push_back(entry.second->info);
            upgradePrices.push_back(formatText("Shop_Cost", formatScore(entry.second->price)));
        }
        const Texts goals = goalLines();
        const Texts widestTimes = {formatTime(5999000.f), formatTime(0.f)};
        Texts levelTimes = levelTexts([](const GLevelConfiguration& level) {
            return listLine("Obj_ExpertTimeTxt", formatTime(static_cast<f32>(level.levelTime) * 1000.f));
        });
        return {
            {"scenes/LevelObjectivesScene.qscn", "*/LevelText",
             levelTexts([](const GLevelConfiguration& level) { return formatText("GamePlay_LEVEL", level.name); })},
            {"scenes/LevelObjectivesScene.qscn", "*/WelcomeText", {formatText("MainMenu_WelcomeTxt", longestName())}},
            {"scenes/LevelObjectivesScene.qscn", "*/InfoText",
             levelTexts([](const GLevelConfiguration& level) { return level.description; })},
            {"scenes/LevelObjectivesScene.qscn", "*/ExpertTimeText", levelTimes},
            {"scenes/LevelObjectivesScene.qscn", "*/ExpertScoreText",
             levelTexts([](const GLevelConfiguration& level) {
                 return listLine("Obj_ExpertScoreTxt", formatScore(level.expertScore));
             })},
            {"scenes/LevelObjectivesScene.qscn", "*/ScoreText", levelTexts([](const GLevelConfiguration& level) {
                 return listLine("Obj_ScoreTxt", formatScore(level.score));
             })},
            {"scenes/MainMenuScene.qscn", "*/WelcomeText", {formatText("MainMenu_WelcomeTxt", longestName())}},
            {"scenes/LevelCompletedScene.qscn", "*/DoneText", {formatText("LevelCompleted_Done", longestName())}},
            {"scenes/MiniCompletedScene.qscn", "*/DoneText", {formatText("LevelCompleted_Done", longestName())}},
            {"scenes/ShopScene.qscn", "*/Hint1Node/Title", upgradePrices},
            {"scenes/ShopScene.qscn", "*/Hint1Node/Info", upgradeInfos},
            {"scenes/ShopScene.qscn", "*/Scene/ScoreText", {formatText("Shop_ScoreTxt", widestScore())}},
            {"scenes/MapScene.qscn", "*/LevelHint*Node/LevelText", mapLocationTexts()},
            {"scenes/MapScene.qscn", "*/LevelHint*Node/TimeText",
             {formatText("Map_ExpertTime", formatTime(5999000.f)), formatTime(5999000.f)}},
            {"scenes/MapScene.qscn", "*/LevelHint*Node/RankText",
             {L"%Map_RankExpert%", L"%Map_RankGamer%"}},
            {"scenes/MapScene.qscn", "*/LevelHint*Node/Place*Text",
             [&] {
                 Texts out;
                 for (const auto& entry : upgrades->getUpgrades())
                     out.push_back(services.dictionary->lookup(entry.second->name.getString().c_str()));
                 return out;
             }()},
            {"scenes/GamePlayScene.qscn", "*/GameMenu/GoalsNode/Goal*/[template]/Text", goals},
            {"scenes/GamePlayScene.qscn", "*/MoneyNode/MoneyText", {money}},
            {"scenes/GamePlayScene.qscn", "*/MoneyNode/IncomeText", {money}},
            {"scenes/GamePlayScene.qscn", "*/RatingNode/ProgressBarText", {formatText("GuestsSign", L"999")}},
            {"scenes/GamePlayScene.qscn", "*/TimeNode/TimeText", widestTimes},
            {"scenes/GamePlayScene.qscn", "*/TimeNode/TargetTimeText", widestTimes},
            {"scenes/GamePlayScene.qscn", "*/GameMenu/MaterialsAmountTabText", {L"99999"}},
            {"scenes/GamePlayScene.qscn", "*/GameMenu/WorkersAmountTabText", {L"99/99"}},
            {"scenes/GamePlayScene.qscn", "*/Tab8/LevelText",
             levelTexts([](const GLevelConfiguration& level) { return formatText("GamePlay_LEVEL", level.name); })},
            {"scenes/GamePlayScene.qscn", "*/Tab8/MoneyText", {formatText("GamePlay_MONEY", widestScore())}},
            {"scenes/GamePlayScene.qscn", "*/Tab8/GuestsText", {formatText("GamePlay_GUESTS", L"999")}},
            {"scenes/GamePlayScene.qscn", "*InfoNode/NameText", typeTitles},
            {"scenes/GamePlayScene.qscn", "*/BuildingInfoNode/NameText", cardNames},
            {"scenes/GamePlayScene.qscn", "*/IncomeGuestsInfoNode/IncomeText", {money}},
            {"scenes/GamePlayScene.qscn", "*/IncomeGuestsInfoNode/GuestsText", {formatText("GuestsSign", L"999")}},
            {"scenes/GamePlayScene.qscn", "*/GuestsInfoNode/GuestsText", {formatText("GuestsSign", L"999")}},
            {"scenes/GamePlayScene.qscn", "*/Tab7/PriceText", {money}},
            {"scenes/GamePlayScene.qscn", "*/Tab9/OfferPriceText", {money}},
            {"scenes/ComicsScene1.qscn", "*/Bg/*/Text", {}},
            {"scenes/AchievementUnlockedScene.qscn", "*/AchName", achievementTexts(&GAchievements::getName)},
            {"scenes/AchievementUnlockedScene.qscn", "*/AchDesc", achievementTexts(&GAchievements::getDescriptionAfter)},
            {"scenes/LevelCompletedScene.qscn", "*Node/Text",
             {listLine("LevelCompleted_ComplScoreTxt", widestScore()), listLine("LevelCompleted_BonusScoreTxt", widestScore()),
              listLine("LevelCompleted_ScoreTxt", widestScore()), listLine("LevelCompleted_ExpertTimeTxt", widestTimes[0]),
              listLine("LevelCompleted_TimeTxt", widestTimes[0])}},
            {"scenes/MiniCompletedScene.qscn", "*Node/Text",
             {listLine("LevelCompleted_ScoreTxt", widestScore()), listLine("LevelCompleted_TimeTxt", widestTimes[0])}},
            {"scenes/GamePlayScene.qscn", "*/Tab8/IncomeText", {formatText("GamePlay_INCOME", widestScore())}},
            {"scenes/GamePlayScene.qscn", "*/Tab8/PossibleIncomeText",
             {formatText("GamePlay_POSSIBLE_INCOME", widestScore())}},
            {"scenes/GamePlayScene.qscn", "*/Tab8/PossibleGuestsText", {formatText("GamePlay_POSSIBLE_GUESTS", L"999")}},
            {"scenes/GamePlayScene.qscn", "*/Tab4/ProgressNode/Text", {formatText("InProgress_PBMaterials", L"999")}},
            {"scenes/GamePlayScene.qscn", "*/Tab5/ProgressNode/Text", {formatText("InProgress_PBWorkers", L"99")}},
            {"scenes/GamePlayScene.qscn", "*/Tab4/HintText",
             {formatText2("Hint_MaterialsBuy", L"999", L"99,999"), formatText("Hint_MaterialsCantBuy", L"999"),
              L"%Hint_MaterialsTab%", L"%InProgress_MaterialsHint%"}},
            {"scenes/GamePlayScene.qscn", "*/Tab5/HintText",
             {formatText2("Hint_WorkersBuy", L"99", L"99,999"), formatText("Hint_WorkersCantBuy", L"99"),
              L"%Hint_WorkersTab%", L"%InProgress_WorkersHint%"}},
            {"scenes/GamePlayScene.qscn", "*/TutorialWindow/Text", dictionaryTexts("Tutorial_Level")},
            {"scenes/MapScene.qscn", "*/TutorialWindow/Text", dictionaryTexts("Tutorial_Map")},
            {"scenes/ShopScene.qscn", "*/TutorialWindow/Text", dictionaryTexts("Tutorial_Shop")},
        };
    }
    static Texts achievementTexts(core::stringw (*text)(s32))
    {
        Texts out;
        for (s32 i = 0; i < quorvane::GAchievements::count; ++i)
            out.push_back(text(i));
        return out;
    }
    Texts mapLocationTexts()
    {
        Texts out;
        CSharedRef<BaseNode> map(content->getSceneNode("scenes/MapScene.qscn", false));
        layoutWalk(map.get(), [&](BaseNode* node) {
            if (ButtonNode* button = nodeCast<ButtonNode>(node))
                if (node->isKindOf(quorvane::GMapLocationButton::typeId) && !button->getText().empty())
                    out.push_back(button->getText());
        });
        return out;
    }

    // The problems of the rows of one document, shown and entered.
    void rowProblems(const std::string& path, const std::vector<STextRow>& rows, std::vector<std::string>& found)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(path.c_str(), false));
        ASSERT_TRUE(root) << path;
        SceneNode* scene = nodeCast<SceneNode>(root.get());
        ASSERT_NE(nullptr, scene) << path;
        ASSERT_TRUE(manager->setScene(scene)) << path;
        for (int i = 0; i < 300 && manager->isInTransition(scene); ++i)
            step();
        step(100);
        std::vector<SLayoutProblem> problems;
        for (const STextRow& row : rows) {
            if (path != row.document)
                continue;
            // The tutorial's window, hung on the screen as the tutorial hangs
            // it, at its default place.
            if (std::strstr(row.nodes, "TutorialWindow") && !scene->findChild(CStringId("TutorialWindow"), 1)) {
                BaseNode* found = collection->findTemplate(CStringId("TutorialWindow"));
                ASSERT_NE(nullptr, found);
                BaseNode* window = found->clone(scene, nullptr);
                ASSERT_NE(nullptr, window);
                window->setPosition(core::vector3df(570.f, 516.f, 1999.f));
                if (path == "scenes/ShopScene.qscn")
                    window->setPosition(core::vector3df(500.f, 612.f, 1999.f));
            }
            std::vector<TextNode*> texts;
            layoutWalk(scene, [&](BaseNode* node) {
                if (TextNode* text = nodeCast<TextNode>(node))
                    if (globMatches(row.nodes, layoutPath(text).c_str()))
                        texts.push_back(text);
            });
            EXPECT_FALSE(texts.empty()) << path << " has no " << row.nodes;
            for (TextNode* text : texts) {
                const Texts& words = row.texts.empty() ? Texts{text->getText()} : row.texts;
                BaseNode* placed = nullptr;
                std::vector<core::vector3df> places;
                placesOf(scene, text, placed, places);
                if (!placed) {
                    textProblems(scene, text, words, problems);
                    continue;
                }
                const core::vector3df before = placed->getPosition();
                for (const core::vector3df& at : places) {
                    placed->setPosition(at);
                    textProblems(scene, text, words, problems);
                }
                placed->setPosition(before);
            }
        }
        manager->setScene(nullptr);
        step();
        reportLayoutProblems(path, problems, found);
    }

    // The panels the screens place where they show them, and those places:
    // the shop's info panel at each upgrade's button, the play screen's
    // tooltips under each control that shows one and its cards at their left
    // end.
    static void placesOf(SceneNode* scene, TextNode* text, BaseNode*& placed, std::vector<core::vector3df>& places)
    {
        using quorvane::GPlayTooltips;
        for (BaseNode* at = text->getParent(); at && at != scene; at = at->getParent()) {
            const std::string name = at->getName().isEmpty() ? std::string() : at->getName().getString().c_str();
            if (name == "Hint1Node") {
                layoutWalk(scene, [&](BaseNode* node) {
                    if (node->isKindOf(quorvane::GShopButton::typeId))
                        places.push_back(core::vector3df(node->getPosition().X + node->getBounds().X / 2.f,
                                                         node->getPosition().Y, 1000.f));
                });
            } else if (name == "MaterialsWorkersTooltipNode" || name == "WorkersInfoNode" || name == "MoneyInfoNode" ||
                       name == "FeatureInfoNode") {
                const std::vector<core::vector3df> anchors = tooltipAnchors(scene);
                places.insert(places.end(), anchors.begin(), anchors.end());
            } else if (name == "IncomeGuestsInfoNode" || name == "GuestsInfoNode") {
                places.push_back(core::vector3df(GPlayTooltips::popupMinX, 300.f, GPlayTooltips::popupZ));
            } else {
                continue;
            }
            placed = at;
            return;
        }
    }

    // One node with each text, shown with the parents that hold it.
    static void textProblems(SceneNode* scene, TextNode* text, const Texts& words, std::vector<SLayoutProblem>& found)
    {
        std::vector<std::pair<BaseNode*, bool>> shown;
        for (BaseNode* at = text; at && at != scene; at = at->getParent()) {
            shown.emplace_back(at, at->isVisible());
            at->setVisible(true);
        }
        const core::stringw before = text->getText();
        const core::rectf design(0, 0, layoutScreenWidth, layoutScreenHeight);
        for (const core::stringw& line : words) {
            text->setText(line);
            scene->updateAbsoluteTransform();
            scene->updateAbsoluteColor();
            core::rectf drawn;
            if (!text->getDrawnRect(drawn))
                continue;
            const std::string quoted = " \"" + layoutNarrow(text->getDisplayText()) + "\"";
            const core::rectf own = layoutScreenRect(text);
            if (!layoutInside(drawn, own))
                found.push_back({layoutPath(text), "",
                                 "leaves its box: " + layoutDescribe(drawn) + " in " + layoutDescribe(own) + quoted});
            if (!layoutInside(drawn, design))
                found.push_back({layoutPath(text), "", "leaves the screen: " + layoutDescribe(drawn) + quoted});
            // Off the glyphs of every other text shown with it.
            layoutWalk(scene, [&](BaseNode* node) {
                const TextNode* other = nodeCast<TextNode>(node);
                core::rectf otherDrawn;
                if (!other || other == text || !layoutShown(other) || !other->getDrawnRect(otherDrawn))
                    return;
                core::rectf both = drawn;
                both.clipAgainst(otherDrawn);
                if (both.getWidth() > 2 * layoutSlack && both.getHeight() > 2 * layoutSlack)
                    found.push_back({layoutPath(text), layoutPath(other),
                                     "over the text \"" + layoutNarrow(other->getDisplayText()) + "\"" + quoted});
            });
            layoutWalk(scene, [&](BaseNode* node) {
                ControlNode* control = nodeCast<ControlNode>(node);
                core::rectf box;
                bool any = false;
                if (!control || node == scene || nodeCast<SceneNode>(node) || layoutHolds(control, text) ||
                    !layoutTakesClicks(control) || !layoutHitBox(control, true, box, any) ||
                    !box.isRectCollided(drawn))
                    return;
                core::rectf both = box;
                both.clipAgainst(drawn);
                for (f32 y = both.UpperLeftCorner.Y + 1; y < both.LowerRightCorner.Y - 1; y += 2)
                    for (f32 x = both.UpperLeftCorner.X + 1; x < both.LowerRightCorner.X - 1; x += 2)
                        if (layoutOwnHit(control, core::vector3df(x, y, 0), true)) {
                            found.push_back({layoutPath(text), layoutPath(control),
                                             "over the control at " + std::to_string(static_cast<int>(x)) + "," +
                                                 std::to_string(static_cast<int>(y)) + quoted});
                            return;
                        }
            });
        }
        text->setText(before);
        for (const auto& [node, visible] : shown)
            node->setVisible(visible);
    }

    std::vector<CSharedRef<quorvane::GLevelConfiguration>> configurations;
};

TEST_F(DemoScreenTexts, EveryTextTheGameWritesStaysInItsBoxOnTheScreenAndOffOtherControls)
{
    const std::vector<STextRow> rows = textRows();
    std::vector<std::string> documents;
    for (const STextRow& row : rows)
        if (std::find(documents.begin(), documents.end(), row.document) == documents.end())
            documents.push_back(row.document);
    std::vector<std::string> found;
    for (const std::string& path : documents) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(rowProblems(path, rows, found));
    }
    std::string list;
    for (const std::string& line : found)
        list += line + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " problems:\n" << list;
}

// The rules themselves, on a small screen: a text longer than its box, a
// text off the screen and two sibling buttons over each other are found;
// a button inside a panel control is not.
TEST_F(DemoScreenLayout, TheRulesFindWhatTheySay)
{
    auto text = [&](const char* name, const char* at, const char* size, const char* words) {
        return std::string("<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"") + name +
               "\"/><vector3d Name=\"Position\" Value=\"" + at + "\"/><vector3d Name=\"Bounds\" Value=\"" + size +
               "\"/><stringw Name=\"Text\" Value=\"" + words + "\"/></Properties></SceneNode>";
    };
    auto button = [&](const char* name, const char* at, const std::string& inside = "") {
        return std::string("<SceneNode Type=\"ButtonNode\"><Properties><string Name=\"Name\" Value=\"") + name +
               "\"/><vector3d Name=\"Position\" Value=\"" + at +
               "\"/><vector3d Name=\"Bounds\" Value=\"256;56;0\"/><string Name=\"TemplateName\" "
               "Value=\"MenuButton\"/></Properties>" +
               inside + "</SceneNode>";
    };
    const std::string document =
        "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Fixture\"/>"
        "<vector3d Name=\"Bounds\" Value=\"1024;768;0\"/></Properties>" +
        text("Long", "10;10;0", "40;20;0", "A sentence far wider than forty units") +
        text("Fits", "10;40;0", "300;20;0", "Short") + text("Off", "1000;100;0", "300;20;0", "Past the edge") +
        button("First", "100;300;0") + button("Second", "200;320;0") + button("Apart", "600;300;0") +
        "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"Panel\"/>"
        "<vector3d Name=\"Position\" Value=\"600;500;0\"/><vector3d Name=\"Bounds\" Value=\"300;100;0\"/>"
        "</Properties><SceneNode Type=\"NineGridSpriteNode\"><Properties><vector3d Name=\"Bounds\" "
        "Value=\"300;100;0\"/><atlasTexture Name=\"AtlasTexture\" Value=\"scenes/images/MainMenu/White.png\"/>"
        "</Properties></SceneNode>" +
        button("Held", "10;10;0") + "</SceneNode></SceneNode>";
    CSharedRef<CVirtualFile> file(new CVirtualFile("fixture.qscn", 256));
    file->write(document.data(), static_cast<u32>(document.size()));
    file->seek(0);
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CSharedRef<BaseNode> root(loadSceneDocument(reader.get(), CContentKey(content.get(), "fixture.qscn")));
    SceneNode* scene = nodeCast<SceneNode>(root.get());
    ASSERT_NE(nullptr, scene);
    // A document read outside the content manager finds no font by its path.
    CSharedRef<IContent> font(content->getContentByPath(fontContentType, "scenes/fonts/arial_14_crisp.qfnt", false));
    ASSERT_TRUE(font);
    layoutWalk(scene, [&](BaseNode* node) {
        if (TextNode* text = nodeCast<TextNode>(node))
            text->setFont(static_cast<BaseFont*>(font.get()));
    });
    ASSERT_TRUE(manager->setScene(scene));
    step(10);
    std::vector<SLayoutProblem> found;
    layoutProblems(scene, found);
    auto has = [&](const char* first, const char* second, const char* kind) {
        return std::any_of(found.begin(), found.end(), [&](const SLayoutProblem& line) {
            return line.first == first && line.second == second && line.text.rfind(kind, 0) == 0;
        });
    };
    EXPECT_TRUE(has("Fixture/Long", "", "leaves its box"));
    EXPECT_TRUE(has("Fixture/Off", "", "leaves the screen"));
    EXPECT_TRUE(has("Fixture/First", "Fixture/Second", "overlaps"));
    std::vector<std::string> others;
    for (const SLayoutProblem& line : found)
        if (!(line.first == "Fixture/Long" || line.first == "Fixture/Off" ||
              (line.first == "Fixture/First" && line.second == "Fixture/Second")))
            others.push_back(line.first + " " + line.second + " " + line.text);
    EXPECT_EQ(std::vector<std::string>(), others);
    manager->setScene(nullptr);
    step();
}

} // namespace
} // namespace corvado
