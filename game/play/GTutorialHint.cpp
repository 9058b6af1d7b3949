#include "game/play/GTutorialHint.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "game/model/GUnknownType.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

namespace {

const core::stringw& valueOf(const IXMLReader* reader)
{
    static const core::stringw name(L"Value");
    return reader->getAttributeValue(name);
}

// Only the exact text "true" is true.
bool readFlag(const IXMLReader* reader, const wchar_t* name)
{
    return reader->getAttributeValue(core::stringw(name)) == L"true";
}

} // namespace

GTutorialHint::GTutorialHint()
    : messageBox(false), linnet(true), position(570.f, 516.f, 0.f), textBgType(0), textPosition(-35.f, -11.f, 1.f)
{
}

GTutorialHint::~GTutorialHint() = default;

bool GTutorialHint::load(IXMLReader* reader, u32 depth)
{
    messageBox = readFlag(reader, L"MessageBox");
    linnet = readFlag(reader, L"Linnet");
    CXmlChildWalk children(reader, depth);
    while (children.next()) {
        const core::stringw& name = reader->getNodeName();
        bool whole = true;
        if (name == L"Position") {
            position = parseVector3d(valueOf(reader));
            ownPosition = true;
        }
        else if (name == L"TextBgType")
            textBgType = strtol10(valueOf(reader).c_str());
        else if (name == L"TextPosition")
            textPosition = parseVector3d(valueOf(reader));
        else if (name == L"Text")
            text = valueOf(reader);
        else if (name == L"ImageFilename")
            imageFilename = readNarrowAttribute(reader, L"Value");
        else if (name == L"Actions")
            whole = loadActions(reader, children.getChildDepth());
        else if (name == L"Arrows")
            whole = loadArrows(reader, children.getChildDepth());
        if (!whole)
            return false;
    }
    return children.isComplete();
}

bool GTutorialHint::loadActions(IXMLReader* reader, u32 depth)
{
    CXmlChildWalk children(reader, depth);
    while (children.next()) {
        if (reader->getNodeName() != L"Action")
            continue;
        CSharedRef<GTutorialAction> action(GTutorialAction::create(reader->getAttributeValue(core::stringw(L"Type"))));
        if (!action) {
            logUnknownType("Unknown tutorial action type, skipped", reader);
            continue;
        }
        action->load(reader);
        actions.push_back(action);
    }
    return children.isComplete();
}

bool GTutorialHint::loadArrows(IXMLReader* reader, u32 depth)
{
    CXmlChildWalk children(reader, depth);
    while (children.next()) {
        if (reader->getNodeName() != L"Arrow")
            continue;
        SArrow arrow;
        arrow.position = parseVector3d(reader->getAttributeValue(core::stringw(L"Position")));
        arrow.rotation = core::vector3df(0.f, 0.f, reader->getAttributeValueAsFloat(core::stringw(L"Rotation"), 0.f));
        arrows.push_back(arrow);
    }
    return children.isComplete();
}

void GTutorialHint::startActions(IEventHandler* requestTarget)
{
    // Held: an action's start may reach code that reloads the script.
    const core::array<CSharedRef<GTutorialAction>> held = actions;
    for (u32 i = 0; i < held.size(); ++i)
        held[i]->start(requestTarget);
}

bool GTutorialHint::waitsForClick() const
{
    if (messageBox)
        return true;
    for (u32 i = 0; i < actions.size(); ++i)
        if (actions[i]->waitsForClick())
            return true;
    return false;
}

bool GTutorialHint::accepts(const GTutorialClick& click) const
{
    for (u32 i = 0; i < actions.size(); ++i)
        if (actions[i]->accepts(click))
            return true;
    return false;
}

bool GTutorialHint::countEarlierClick(const GTutorialClick& click)
{
    bool counted = false;
    for (u32 i = 0; i < actions.size(); ++i)
        counted = actions[i]->countEarlierClick(click) || counted;
    return counted;
}

} // namespace quorvane
