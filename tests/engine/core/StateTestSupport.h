#pragma once
// Shared pieces of the state and animator tests: a node that writes every
// state message it receives into a journal, and XML helpers that read a
// State or an animator from a document text. Clocks are real timers managers
// stepped by hand (update (ms)), so nothing sleeps.
#include "PropertyXmlSupport.h"

#include "engine/core/Base.h"
#include "engine/core/BaseNode.h"
#include "engine/core/CAnimationEvent.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/State.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvado {
namespace fakes {

using Journal = std::vector<std::string>;

inline std::string nameText(CStringId id)
{
    return id.isEmpty() ? "-" : id.getString().c_str();
}

inline std::string nodeText(const BaseNode* node)
{
    return node ? nameText(node->getName()) : "(null)";
}

// "66 Normal", "67 Normal interrupted", "70 A:Press", "65 loop" and so on.
inline std::string describe(CEvent* msg)
{
    const s32 type = msg->getType();
    switch (type) {
    case EET_STATE_STARTED:
        return "66 " + nameText(static_cast<CEventStateStarted*>(msg)->reportedId);
    case EET_STATE_ENDED: {
        auto* ended = static_cast<CEventStateEnded*>(msg);
        return "67 " + nameText(ended->reportedId) + (ended->interrupted ? " interrupted" : "");
    }
    case EET_ANIMATION:
        return std::string("65 ") + (static_cast<CAnimationEvent*>(msg)->flag ? "loop" : "end");
    case EET_NODE_STATE_MISSING:
    case EET_NODE_CHILD_STATE_ENDED:
    case EET_NODE_CHILDREN_STATE_BEGIN:
    case EET_NODE_CHILDREN_STATE_ENDED: {
        auto* report = static_cast<CEventNodeChildStateEnded*>(msg);
        return std::to_string(type) + " " + nodeText(report->node) + ":" + nameText(report->stateId);
    }
    default:
        return std::to_string(type);
    }
}

// Writes "<own name> <message>" into the journal for every message offered to
// its handling, then handles it as a BaseNode does. consumeChildReports makes
// it consume EET_NODE_CHILD_STATE_ENDED, as a parent that takes over a child's
// chain would.
class RecordingNode : public TNodeClass<RecordingNode, BaseNode, ENT_GAME + 77> {
public:
    static const wchar_t* staticClassName() { return L"RecordingNode"; }
    RecordingNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }

    bool handleMessage(CEvent* msg) override
    {
        if (journal)
            journal->push_back(nodeText(this) + " " + describe(msg));
        if (onMessage && onMessage(msg))
            return true;
        if (consumeChildReports && msg->getType() == EET_NODE_CHILD_STATE_ENDED) {
            BaseNode::handleMessage(msg);
            return true;
        }
        return BaseNode::handleMessage(msg);
    }

    CTimersManager* getOwnTimersManager() const override { return ownClock; }

    // A map node's protected bookkeeping, for the tests.
    bool hasPendingCount(CStringId state) const { return pendingChildStates.count(state) > 0; }
    u32 pendingCount(CStringId state) const
    {
        const auto found = pendingChildStates.find(state);
        return found == pendingChildStates.end() ? 0 : found->second;
    }

    Journal* journal = nullptr;
    bool consumeChildReports = false;
    // Runs first; true consumes the message.
    std::function<bool(CEvent*)> onMessage;
    // Answered as the node's own timers manager (a scene's).
    CTimersManager* ownClock = nullptr;
};

using RecordingRef = CSharedRef<RecordingNode>;

inline RecordingRef makeRecordingNode(const char* name, Journal* journal, BaseNode* parent = nullptr)
{
    RecordingRef made(new RecordingNode(CContentKey(), parent, nullptr));
    made->setName(CStringId(name));
    made->journal = journal;
    return made;
}

// A State read from a document whose first "State" element it is; its Name
// and NextState attributes are read here, as the scene-document reader does.
// Null when the element is missing or readXml refuses it.
inline CSharedRef<State> readState(const std::string& xml, IContentResolver* resolver = nullptr)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor(xml);
    if (!moveToElement(reader.get(), L"State"))
        return CSharedRef<State>();
    CSharedRef<State> state(new State(CStringId(narrowText(reader->getAttributeValue(core::stringw(L"Name"))))));
    state->setNextState(CStringId(narrowText(reader->getAttributeValue(core::stringw(L"NextState")))));
    if (!state->readXml(reader.get(), nullptr, nullptr, resolver))
        return CSharedRef<State>();
    return state;
}

// The document text a State writes.
inline std::string writeState(const State* state)
{
    return writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(state->writeXml(writer)); });
}

// Captures the engine log's lines for the scope of a test.
class LogCapture {
public:
    LogCapture()
    {
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(level) + " " + text + (hint && *hint ? std::string(" | ") + hint : ""));
        });
    }
    ~LogCapture() { CEngineLog::Instance().setSink(CEngineLog::Sink()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> lines;
};

} // namespace fakes
} // namespace corvado
