#pragma once
// Shared pieces of the map and shop tests: pictures cached under the paths
// the screens fetch, the name of the picture a sprite shows, the templates of
// a location button, catalogues read from document texts, and a tutorial that
// records what its host asks of it.
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GLevelScores.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/screens/ITutorial.h"
#include "tests/engine/widgets/ControlsTestSupport.h"
#include "tests/engine/widgets/SpriteTestSupport.h"

#include <string>
#include <vector>

namespace quorvane {
namespace testing {

// A picture of 8 x 8 pixels cached in content under path, so that fetching
// path answers it.
inline void cacheFrame(corvado::CContentManager& content, const std::string& path)
{
    using namespace corvado;
    corvado::testing::CPixelTexture* pixels = new corvado::testing::CPixelTexture(core::dimension2du(8, 8));
    CSharedRef<TextureContent> picture(
        new TextureContent(CContentKey(&content, path.c_str()), path.c_str(), pixels, core::dimension2du(8, 8)));
    pixels->drop();
    CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(&content, path.c_str()), picture.get(),
                                                    core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                    core::vector2df(0, 0)));
    EXPECT_TRUE(content.addToCache(frame.get())) << path;
}

// The six pictures of a location button.
inline std::vector<std::string> locationImages()
{
    return {"scenes/images/Map/Platform.png",       "scenes/images/Map/Platform(Grey).png",
            "scenes/images/Map/Platform(Red).png",  "scenes/images/Map/Platform(Green).png",
            "scenes/images/Map/SilverStar.png",     "scenes/images/Map/GoldStar.png"};
}

// The path of the picture sprite shows; "(none)" without one.
inline std::string shownImage(const corvado::SpriteNode* sprite)
{
    const corvado::AtlasTexture* picture = sprite ? sprite->getAtlasTexture() : nullptr;
    return picture ? picture->getContentKey().getName().c_str() : "(none)";
}

// The template "Location": a caption, the "Selector" and the group "Star"
// with the sprites "Star" and "Platform"; the group waves in waveMs,
// its tint's blue channel going from 0 to 200.
inline std::string locationTemplate(corvado::u32 waveMs = 1000)
{
    using namespace corvado::controls;
    const std::string size = vectorProperty("Bounds", 60, 60);
    const std::string wave = "<State Name=\"Wave\"><Animator Type=\"KeyFrame\"><Properties>"
                             "<color Name=\"TintColor\" Value=\"00000000\"/></Properties>"
                             "<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"" +
                             std::to_string(waveMs) + "\" i=\"0\" Value0=\"000000c8\"/></Animator></State>";
    return node("BaseNode", "Location", "",
                node("TextNode", "Text", size) + node("SpriteNode", "Selector", size) +
                    node("BaseNode", "Star", size,
                         node("SpriteNode", "Star", size) + node("SpriteNode", "Platform", size) + states(wave)));
}

// A fresh reader over a document text.
inline corvado::CSharedRef<corvado::IXMLReader> readerOf(const std::string& text)
{
    using namespace corvado;
    CSharedRef<IReadFile> file(new CMemoryReadFile(text.data(), static_cast<long>(text.size()), "doc.xml", false));
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

// One "Upgrade" element; obligatory -1 writes none.
inline std::string upgradeElement(const char* name, int price, int level, int obligatory = -1)
{
    std::string text = std::string("<Upgrade><Name Value=\"") + name + "\"/><Info Value=\"%Upgrade_" + name +
                       "%\"/><Price Value=\"" + std::to_string(price) + "\"/><Level Value=\"" + std::to_string(level) +
                       "\"/>";
    if (obligatory >= 0)
        text += "<ObligatoryLevel Value=\"" + std::to_string(obligatory) + "\"/>";
    return text + "</Upgrade>";
}

inline corvado::CSharedRef<GUpgradesConfiguration> upgradesOf(const std::string& elements)
{
    corvado::CSharedRef<GUpgradesConfiguration> made(new GUpgradesConfiguration());
    EXPECT_TRUE(made->load(readerOf("<UpgradesConfiguration>" + elements + "</UpgradesConfiguration>").get()));
    return made;
}

inline corvado::CSharedRef<GLevelScores> scoresOf(const std::string& elements)
{
    corvado::CSharedRef<GLevelScores> made(new GLevelScores());
    EXPECT_TRUE(made->load(readerOf("<LevelScores>" + elements + "</LevelScores>").get()));
    return made;
}

// A tutorial that counts its host's calls, consumes nothing and ends when
// finished (or when told to).
class RecordingTutorial : public ITutorial {
public:
    bool load(corvado::IXMLReader* reader, corvado::IEventHandler* target) override
    {
        ++loads;
        requestTarget = target;
        return reader != nullptr;
    }
    void start() override { ++starts; }
    bool update(corvado::u32 periodMs) override
    {
        ++updates;
        return !ended;
    }
    void finish() override
    {
        ++finishes;
        ended = true;
    }
    bool handleMessage(corvado::CEvent*) override
    {
        ++messages;
        return false;
    }

    int loads = 0;
    int starts = 0;
    int updates = 0;
    int finishes = 0;
    int messages = 0;
    bool ended = false;
    corvado::IEventHandler* requestTarget = nullptr;
    corvado::BaseNode* owner = nullptr;
};

} // namespace testing
} // namespace quorvane
