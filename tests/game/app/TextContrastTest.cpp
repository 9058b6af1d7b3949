// Every text the demo's screens show can be read: the game in process under
// its own Xvfb shows each menu screen, the comic's pages, the objectives and
// the play screen of three levels (also with a cloud of the level under the
// goals) and each mini-game; on each, every shown text is measured against
// the pixels drawn behind it (the frame drawn without the texts' glyphs). The
// contrast of WCAG (relative luminances, (L1 + 0.05) / (L2 + 0.05)) must be
// at least 4.5 for small texts and 3 for texts of 24 units and more, over
// nine in ten of those pixels, or a shadow (a copy of the text drawn just
// under it) must give it. A miss names the document, the node and the text.
#include "tests/support/InProcessGame.h"

#include "engine/core/ControlNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/TextNode.h"
#include "game/app/GGameApplication.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/screens/GLevelOpening.h"
#include "tests/support/NodePath.h"
#include "tests/support/RgbImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// Of the pixels behind a text, this share may fall short (a sparkle, an
// edge of a picture).
const double contrastShareAllowed = 0.1;

double contrastLinear(u32 channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double contrastLuminance(u32 rgb)
{
    return 0.2126 * contrastLinear((rgb >> 16) & 0xFF) + 0.7152 * contrastLinear((rgb >> 8) & 0xFF) + 0.0722 * contrastLinear(rgb & 0xFF);
}

double contrastRatio(u32 a, u32 b)
{
    const double la = contrastLuminance(a), lb = contrastLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text's colour with its alpha, over a pixel.
u32 contrastOver(const video::SColor& text, u32 pixel)
{
    const u32 alpha = text.getAlpha();
    auto mix = [&](u32 top, u32 shift) { return (top * alpha + ((pixel >> shift) & 0xFF) * (255 - alpha)) / 255; };
    return (mix(text.getRed(), 16) << 16) | (mix(text.getGreen(), 8) << 8) | mix(text.getBlue(), 0);
}

std::string contrastNarrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += text[i] == L'\n' ? ' ' : text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

std::string contrastPath(const BaseNode* node)
{
    return test::nodePath(node);
}

void contrastWalk(BaseNode* node, const std::function<void(BaseNode*)>& visit)
{
    if (!node)
        return;
    visit(node);
    if (ControlNode* control = nodeCast<ControlNode>(node))
        contrastWalk(control->getTemplateRoot(), visit);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        contrastWalk(node->getChild(i), visit);
}

bool contrastShown(const BaseNode* node)
{
    for (const BaseNode* at = node; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return node->getAbsoluteColor().getAlpha() > 0;
}

class TextContrast : public testing::InProcessGame {
protected:
    struct SShownText {
        TextNode* node;
        core::rectf drawn;
    };

    // A player past the auction's location, without the tutorial.
    static void player(CProfileProperties& values)
    {
        values.setInt("MaxUnlockedLevelIndex", 14);
        values.setInt("LevelIndex", 7);
        values.setBool("ShowTutorialOn", false);
    }

    void startToTheMenu()
    {
        ASSERT_TRUE(startGame(true, player));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    }

    bool settled() const { return current() && !app->getScreenSceneManager()->isInTransition(current()); }

    // The document from the current screen, entered and settled.
    void open(const char* path)
    {
        SceneNode* from = current();
        ASSERT_NE(nullptr, from);
        SceneNode* to = from->gotoScene(path, true);
        ASSERT_NE(nullptr, to) << path;
        ASSERT_TRUE(runUntil([&] { return current() == to && settled(); }, 5000)) << path << " " << currentScreen();
        ASSERT_TRUE(runFor(600));
    }

    void back()
    {
        SceneNode* from = current();
        ASSERT_TRUE(from && from->goBack(0));
        ASSERT_TRUE(runUntil([&] { return current() != from && settled(); }, 5000)) << currentScreen();
        ASSERT_TRUE(runFor(100));
    }

    // The texts shown on the current screen, then its frame without them.
    void measure(const std::string& document)
    {
        SceneNode* scene = current();
        ASSERT_NE(nullptr, scene);
        scene->updateAbsoluteTransform();
        scene->updateAbsoluteColor();
        std::vector<SShownText> texts;
        contrastWalk(scene, [&](BaseNode* node) {
            TextNode* text = nodeCast<TextNode>(node);
            core::rectf drawn;
            if (text && contrastShown(text) && !contrastNarrow(text->getDisplayText()).empty() && text->getDrawnRect(drawn) &&
                drawn.getWidth() > 1 && drawn.getHeight() > 1)
                texts.push_back({text, drawn});
        });
        // The glyphs go, what a text holds stays (a plate under it): a text
        // with parts of its own loses its words, any other is hidden (a clock
        // the game rewrites meanwhile).
        std::vector<core::stringw> words;
        for (const SShownText& text : texts) {
            words.push_back(text.node->getText());
            if (text.node->getChildCount() > 0)
                text.node->setText(core::stringw());
            else
                text.node->setVisible(false);
        }
        ASSERT_TRUE(runFor(30));
        test::SRgbImage behind;
        const bool read = client.readWindow(window(), behind);
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].node->getChildCount() > 0)
                texts[i].node->setText(words[i]);
            else
                texts[i].node->setVisible(true);
        }
        ASSERT_TRUE(read);
        if (const char* folder = std::getenv("QUORVANE_CONTRAST_PICTURES")) {
            test::SRgbImage front;
            if (runFor(30) && client.readWindow(window(), front))
                test::writePngFile(std::string(folder) + "/" + std::to_string(screens) + ".png", front);
        }
        ASSERT_EQ(1024u, behind.width);
        ASSERT_EQ(768u, behind.height);
        ++screens;
        for (const SShownText& text : texts)
            check(document, text, texts, behind);
        ASSERT_TRUE(runFor(30));
    }

    void check(const std::string& document, const SShownText& text, const std::vector<SShownText>& all,
               const test::SRgbImage& behind)
    {
        const video::SColor colour = text.node->getAbsoluteColor();
        const f32 size = text.node->getFontSize() * text.node->getAbsoluteTransform().getScale().Y;
        const double wanted = size >= 24.f ? 3.0 : 4.5;
        // A shadow: the same text a few units off, drawn under it.
        for (const SShownText& other : all) {
            const core::vector2df offset = other.drawn.UpperLeftCorner - text.drawn.UpperLeftCorner;
            if (other.node != text.node && other.node->getDisplayText() == text.node->getDisplayText() &&
                std::fabs(offset.X) <= 3.f && std::fabs(offset.Y) <= 3.f && (offset.X != 0 || offset.Y != 0) &&
                other.node->getAbsoluteDepth() < text.node->getAbsoluteDepth() &&
                contrastRatio(contrastOver(colour, contrastOver(other.node->getAbsoluteColor(), 0)),
                         contrastOver(other.node->getAbsoluteColor(), 0)) >= wanted)
                return;
        }
        std::vector<double> ratios;
        const s32 left = std::max(0, static_cast<s32>(text.drawn.UpperLeftCorner.X));
        const s32 top = std::max(0, static_cast<s32>(text.drawn.UpperLeftCorner.Y));
        const s32 right = std::min(static_cast<s32>(behind.width), static_cast<s32>(text.drawn.LowerRightCorner.X));
        const s32 bottom = std::min(static_cast<s32>(behind.height), static_cast<s32>(text.drawn.LowerRightCorner.Y));
        for (s32 y = top; y < bottom; ++y)
            for (s32 x = left; x < right; ++x) {
                const u32 pixel = behind.at(static_cast<u32>(x), static_cast<u32>(y));
                ratios.push_back(contrastRatio(contrastOver(colour, pixel), pixel));
            }
        if (ratios.empty())
            return;
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[static_cast<size_t>(ratios.size() * contrastShareAllowed)];
        if (ratio < wanted) {
            char line[64];
            std::snprintf(line, sizeof line, " %.2f for %.1f", ratio, wanted);
            misses.push_back(document + ": " + contrastPath(text.node) + " \"" + contrastNarrow(text.node->getDisplayText()) +
                             "\"" + line);
        }
    }

    void expectNoMisses()
    {
        EXPECT_LT(0u, screens);
        std::string list;
        for (const std::string& line : misses)
            list += line + "\n";
        EXPECT_TRUE(misses.empty()) << misses.size() << " texts hard to read:\n" << list;
    }

    // A level from the main menu to its play screen, the objectives measured
    // on the way; then the play screen, also with each cloud of the level
    // moved under the goals.
    void playScreenOf(const char* levelName)
    {
        ASSERT_NO_FATAL_FAILURE(startToTheMenu());
        ASSERT_NE(nullptr, openLevelLoading(*current(), levelName));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(runFor(600));
        ASSERT_NO_FATAL_FAILURE(measure(std::string("scenes/LevelObjectivesScene.qscn (") + levelName + ")"));
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6), 200));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
        ASSERT_TRUE(runFor(1000));
        const std::string document = std::string("scenes/GamePlayScene.qscn (") + levelName + ")";
        ASSERT_NO_FATAL_FAILURE(measure(document));
        BaseNode* goals = current()->findChild(CStringId("GoalsNode"), 3);
        ASSERT_NE(nullptr, goals);
        std::vector<BaseNode*> clouds;
        contrastWalk(current(), [&](BaseNode* node) {
            const ControlNode* control = nodeCast<ControlNode>(node);
            const std::string name = control ? control->getTemplateName().getString().c_str() : "";
            if (name.rfind("Cloud", 0) == 0)
                clouds.push_back(node);
        });
        for (BaseNode* cloud : clouds) {
            // The cloud's middle at the goals' middle, in its parent's units.
            const core::vector3df goalsAt = goals->getAbsoluteTransform().getTranslation();
            const core::vector3df parentAt = cloud->getParent()->getAbsoluteTransform().getTranslation();
            const core::vector3df at = cloud->getPosition();
            cloud->setPosition(core::vector3df(goalsAt.X - parentAt.X + goals->getBounds().X / 2 - cloud->getBounds().X / 2,
                                               goalsAt.Y - parentAt.Y + goals->getBounds().Y / 2 - cloud->getBounds().Y / 2,
                                               at.Z));
            ASSERT_NO_FATAL_FAILURE(measure(document + " with " + contrastPath(cloud) + " under the goals"));
            cloud->setPosition(at);
        }
        expectNoMisses();
    }

    void miniGame(const char* levelName, s32 kind)
    {
        ASSERT_NO_FATAL_FAILURE(startToTheMenu());
        ASSERT_NE(nullptr, openLevelLoading(*current(), levelName));
        ASSERT_TRUE(runUntil([&] { return showing(kind); }, 20000)) << currentScreen();
        ASSERT_TRUE(runFor(1000));
        ASSERT_NO_FATAL_FAILURE(measure(std::string("levels/") + levelName + "/Level.qscn"));
        expectNoMisses();
    }

    std::vector<std::string> misses;
    u32 screens = 0;
};

TEST_F(TextContrast, MenuScreensAndTheComicsPages)
{
    ASSERT_NO_FATAL_FAILURE(startToTheMenu());
    ASSERT_NO_FATAL_FAILURE(measure("scenes/MainMenuScene.qscn"));
    for (const char* path :
         {"scenes/SelectPlayerScene.qscn", "scenes/SelectPlayerInputNameScene.qscn", "scenes/OptionsScene.qscn",
          "scenes/AchievementsScene.qscn", "scenes/CreditsScene.qscn", "scenes/HelpScene.qscn",
          "scenes/QuitConfirmationScene.qscn", "scenes/MapScene.qscn", "scenes/ShopScene.qscn",
          "scenes/InGameMenuScene.qscn", "scenes/LevelCompletedScene.qscn", "scenes/MiniCompletedScene.qscn",
          "scenes/AchievementUnlockedScene.qscn"}) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(open(path));
        ASSERT_NO_FATAL_FAILURE(measure(path));
        ASSERT_NO_FATAL_FAILURE(back());
    }
    // The comic: each page by itself with all its bubbles come up.
    ASSERT_NO_FATAL_FAILURE(open("scenes/ComicsScene1.qscn"));
    BaseNode* parts = current()->findChild(CStringId("Parts"), 2);
    ASSERT_NE(nullptr, parts);
    for (u32 page = 0; page < parts->getChildCount(); ++page) {
        for (u32 i = 0; i < parts->getChildCount(); ++i)
            parts->getChild(i)->setVisible(i == page);
        contrastWalk(parts->getChild(page), [](BaseNode* node) {
            node->setVisible(true);
            node->setState(CStringId("OnAppear"), nullptr);
        });
        ASSERT_TRUE(runFor(600));
        ASSERT_NO_FATAL_FAILURE(
            measure("scenes/ComicsScene1.qscn " + std::string(parts->getChild(page)->getName().getString().c_str())));
    }
    expectNoMisses();
}

TEST_F(TextContrast, FirstLevelsObjectivesAndPlayScreen)
{
    playScreenOf("level1");
}

TEST_F(TextContrast, EighthLevelsObjectivesAndPlayScreen)
{
    playScreenOf("level8");
}

TEST_F(TextContrast, FourteenthLevelsObjectivesAndPlayScreen)
{
    playScreenOf("level14");
}

TEST_F(TextContrast, TheAuction)
{
    miniGame("minigame_auction", EGT_MINI_GAME_AUCTION_SCENE);
}

TEST_F(TextContrast, TheHiddenObjectGame)
{
    miniGame("minigame_hidden", EGT_MINI_GAME_HIDDEN_SCENE);
}

TEST_F(TextContrast, TheSecondHiddenObjectGame)
{
    miniGame("minigame_hidden2", EGT_MINI_GAME_HIDDEN2_SCENE);
}

} // namespace
} // namespace quorvane
