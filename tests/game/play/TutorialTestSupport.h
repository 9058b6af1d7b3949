#pragma once
// Shared pieces of the tutorial tests: scripts read from document texts, the
// window and arrow templates the tutorial binds, a receiver that stands in
// for the level (it journals the game messages it gets and answers the
// buildings query) and buildings of a named type.
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameMessages.h"
#include "tests/engine/widgets/ControlsTestSupport.h"

#include <string>
#include <vector>

namespace quorvane {
namespace testing {

inline corvado::CSharedRef<corvado::IXMLReader> scriptReader(const std::string& text)
{
    using namespace corvado;
    CSharedRef<IReadFile> file(new CMemoryReadFile(text.data(), static_cast<long>(text.size()), "script.xml", false));
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

// "TutorialWindow": a "Text" whose child plays "Type1" and "Type2", the
// "SkipTutorialButton" with its "bg", a "Button" to confirm (both buttons of
// the widget tests' look), and the window's
// own "NavTo", "NavFrom" and a long "Idle" that a test sets to see that no
// state was played since. "TutorialArrow": a sprite.
inline std::string tutorialTemplates()
{
    using namespace corvado::controls;
    const std::string size = vectorProperty("Bounds", 100, 40);
    const std::string window = node(
        "BaseNode", "TutorialWindow", vectorProperty("Bounds", 400, 200),
        node("TextNode", "Text", vectorProperty("Bounds", 300, 100),
             node("SpriteNode", "Back", size, states(timedState("Type1", 100000) + timedState("Type2", 100000)))) +
            node("ButtonNode", "SkipTutorialButton",
                 vectorProperty("Position", 250, 0) + size + stringProperty("TemplateName", "TutorialButtonLook"),
                 node("SpriteNode", "bg", size)) +
            node("ButtonNode", "Button",
                 vectorProperty("Position", 100, 150) + size + stringProperty("TemplateName", "TutorialButtonLook")) +
            states(timedState("NavTo", 100000) + timedState("NavFrom", 100000) + timedState("Idle", 100000)));
    return buttonTemplate("TutorialButtonLook", 10) + window +
           node("SpriteNode", "TutorialArrow", vectorProperty("Bounds", 32, 32));
}

// The level's side: every game message it gets, by id, the last request's
// lists, and the answer it gives to a buildings query.
class RecordingRequestTarget : public corvado::IEventHandler {
public:
    bool handleMessage(corvado::CEvent* msg) override
    {
        ids.push_back(msg->getType());
        if (msg->getType() == EGM_TUTORIAL_MODE)
            modes.push_back(static_cast<GTutorialModeMessage*>(msg)->on);
        if (msg->getType() == EGM_BUILDINGS_EXIST_QUERY) {
            GBuildingsExistQueryMessage* query = static_cast<GBuildingsExistQueryMessage*>(msg);
            queriedTypes = query->buildingTypes;
            query->answer = answer;
        }
        if (msg->isKindOf(EGM_REQUEST)) {
            const GRequestMessage* request = static_cast<GRequestMessage*>(msg);
            requestTypes = request->buildingTypes;
            requestPlaces = request->placeNames;
        }
        if (msg->getType() == EGM_LETTER_REQUEST) {
            const GLetterRequestMessage* letter = static_cast<GLetterRequestMessage*>(msg);
            money = letter->moneyRange;
            wait = letter->waitRange;
        }
        return true;
    }
    size_t count(corvado::s32 id) const
    {
        size_t n = 0;
        for (corvado::s32 seen : ids)
            n += seen == id ? 1 : 0;
        return n;
    }

    bool answer = false;
    std::vector<corvado::s32> ids;
    std::vector<bool> modes;
    corvado::core::array<corvado::CStringId> queriedTypes;
    corvado::core::array<corvado::CStringId> requestTypes;
    corvado::core::array<corvado::CStringId> requestPlaces;
    corvado::core::vector2df money;
    corvado::core::vector2df wait;
};

// A building whose present type is named typeName.
inline corvado::CSharedRef<GBuildingNode> buildingOf(const char* typeName)
{
    using namespace corvado;
    CSharedRef<GBuildingNode> made(new GBuildingNode(CContentKey(), nullptr, nullptr));
    GBuildingType type;
    type.name = CStringId(typeName);
    made->setBuildingType(&type, false);
    return made;
}

inline std::string names(const corvado::core::array<corvado::CStringId>& ids)
{
    std::string out;
    for (corvado::u32 i = 0; i < ids.size(); ++i)
        out += (i ? ";" : "") + std::string(ids[i].getString().c_str());
    return out;
}

} // namespace testing
} // namespace quorvane
