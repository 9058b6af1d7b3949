/*
 * Puts a node's children into named states from a list of entries, each pairing a state name with
 * optional child names. setTime walks a copy of the list and checks the target before each step,
 * because entering a state can run code that reaches back into this animator. readXml replaces the
 * list as a whole or not at all, and writeXml joins the child names into the form that readXml
 * splits again.
 */
#include "engine/core/SetStates.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"

namespace corvado {

namespace {

const core::stringw& stateElement()
{
    static const core::stringw name(L"State");
    return name;
}

// The separator goes before each name but the first: A and B give "A;B", and an empty list gives
// an empty string.
core::stringc joinNames(const core::array<CStringId>& names)
{
    core::stringc joined;
    for (u32 i = 0; i < names.size(); ++i) {
        if (i > 0)
            joined += ";";
        joined += names[i].getString();
    }
    return joined;
}

} // namespace

SetStates::SetStates() : target(nullptr)
{
    setPeriodMs(1);
}

SetStates::~SetStates() = default;

void SetStates::setTime(s32 ms, bool apply)
{
    if (!apply || !target)
        return;
    // The states started run handlers that may clear the state holding this
    // animator (its target then becomes null) or change the entries.
    BaseNode* node = target;
    const CKeepAlive heldNode(node);
    // Copied so that a handler calling addStateSetting or readXml cannot invalidate the entry
    // being walked.
    const std::vector<SStateSetting> settings = stateSettings;
    for (const SStateSetting& setting : settings) {
        if (target != node)
            return;
        if (setting.state.isEmpty())
            continue;
        if (setting.children.empty()) {
            node->setChildrenState(setting.state, nullptr);
            continue;
        }
        // The target is checked per child, since each setState may clear it. A child is looked up
        // only when its turn comes, so one that an earlier state removed is skipped.
        for (u32 i = 0; i < setting.children.size() && target == node; ++i) {
            if (BaseNode* child = node->findChild(setting.children[i], 1)) {
                const CKeepAlive heldChild(child);
                child->setState(setting.state, nullptr, CStringId());
            }
        }
    }
}

bool SetStates::readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName)
{
    if (!reader)
        return false;
    std::vector<SStateSetting> parsed;
    bool ok = true;
    CXmlChildWalk walk(reader);
    while (ok && walk.next()) {
        if (reader->getNodeName() == stateElement()) {
            const CStringId state(narrowText(reader->getAttributeValue(core::stringw(L"Name"))));
            if (!state.isEmpty())
                parsed.push_back(
                    SStateSetting{state, splitNameIds(narrowText(reader->getAttributeValue(core::stringw(L"Children"))))});
        }
        // Must follow the attribute reads, because it moves the reader past the element.
        ok = skipXmlElement(reader);
    }
    if (ok && walk.isTruncated()) {
        CEngineLog::Instance().log("SetStates element ends before its closing tag", narrowText(elementName).c_str(), ELS_ERROR);
        ok = false;
    }
    if (!ok)
        return false;
    // Reached only after the whole element was read; any failure above keeps the old entries.
    stateSettings.swap(parsed);
    return true;
}

bool SetStates::writeXml(IXMLWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return false;
    writeOpeningElement(writer, elementName);
    for (const SStateSetting& setting : stateSettings) {
        if (setting.state.isEmpty())
            continue;
        const core::stringw stateName = widenText(setting.state.getString());
        const core::stringw children = widenText(joinNames(setting.children));
        writer->writeElement(stateElement().c_str(), true, L"Name", stateName.c_str(), L"Children", children.c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
    return writer->isOk();
}

Base* SetStates::clone(BaseNode* target, SceneManager* manager) const
{
    SetStates* copy = new SetStates();
    copyBaseTo(*copy);
    // The copy gets the entries but no target: the parameter is not used, and setTarget has to
    // follow before setTime does anything.
    copy->stateSettings = stateSettings;
    return copy;
}

void SetStates::addStateSetting(CStringId state, const core::array<CStringId>& children)
{
    if (!state.isEmpty())
        stateSettings.push_back(SStateSetting{state, children});
}

} // namespace corvado
