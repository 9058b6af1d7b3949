/*
 * Checks the game messages by their ids and kinds, by the direct route through sendGameMessage and
 * by the queued route through postGameMessage. Small recording nodes form a parent chain; a
 * message is offered to the lowest node first and climbs while the rules set by the test answer
 * false. The queued route needs a SceneManager, whose onTimer call does the delivery. A building
 * that sets a flag when destroyed shows how long a waiting message holds it.
 */
#include "game/model/GGameMessages.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CContentKey.h"
#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace corvado;
using namespace quorvane;

namespace {

// A node that records the ids it is offered and consumes what its rule says.
class RecordingNode : public TNodeClass<RecordingNode, BaseNode, ENT_GAME + 80> {
public:
    static const wchar_t* staticClassName() { return L"RecordingNode"; }
    RecordingNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }

    // The id is recorded before the rule is asked, so a consumed message still shows in ids. The
    // rule is tested first because calling an empty std::function throws; a node without one lets
    // the message pass on.
    bool handleMessage(CEvent* msg) override
    {
        ids.push_back(msg->getType());
        return consumes ? consumes(msg) : false;
    }

    std::vector<s32> ids;
    std::function<bool(CEvent*)> consumes;
};

// A child of parent (which holds it) taking the categories of eventMask; lent.
RecordingNode* makeNode(BaseNode* parent, SceneManager* manager, u32 eventMask)
{
    // The parent takes its own reference during construction, so dropping the creator's leaves the
    // parent as holder. The returned pointer is good only while the parent keeps the node, and a
    // null parent would leave nobody holding it.
    RecordingNode* node = new RecordingNode(CContentKey(), parent, manager);
    node->setEventMask(eventMask);
    node->drop();
    return node;
}

// Sets the caller's flag from its destructor, which lets a test see the moment the last reference
// goes. The flag must outlive the building.
class MessageTrackedBuilding : public GBuildingNode {
public:
    MessageTrackedBuilding(BaseNode* parentNode, SceneManager* manager, bool* gone)
        : GBuildingNode(CContentKey(), parentNode, manager), destroyed(gone)
    {
    }
    ~MessageTrackedBuilding() override { *destroyed = true; }

    bool* destroyed;
};

const core::array<CStringId> noNames;

} // namespace

TEST(GGameMessage, IdsKindsAndCategoryFollowTheCatalogue)
{
    const struct {
        CSharedRef<GGameMessage> message;
        s32 id;
        bool ofRequestKind; // EGM_REQUEST and the classes derived from it
    } cases[] = {
        {CSharedRef<GGameMessage>(new GLevelCompletedMessage()), 4096, false},
        {CSharedRef<GGameMessage>(new GDayEndedMessage()), 4097, false},
        {CSharedRef<GGameMessage>(new GBuildingSelectedMessage(nullptr, nullptr)), 4098, false},
        {CSharedRef<GGameMessage>(new GLevelChangedMessage()), 4100, false},
        {CSharedRef<GGameMessage>(new GBuildingConstructedMessage(nullptr, nullptr)), 4101, false},
        {CSharedRef<GGameMessage>(new GBuildingRepairedMessage(nullptr)), 4102, false},
        {CSharedRef<GGameMessage>(new GBuildingCleanedMessage(nullptr)), 4103, false},
        {CSharedRef<GGameMessage>(new GServiceReceivedMessage(nullptr)), 4104, false},
        {CSharedRef<GGameMessage>(new GBuildingMessage(nullptr)), 4105, false},
        {CSharedRef<GGameMessage>(new GBuildingIncomeMessage(nullptr, 2.5f)), 4106, false},
        {CSharedRef<GGameMessage>(new GFeatureEndedMessage(nullptr, 1)), 4107, false},
        {CSharedRef<GGameMessage>(new GBuildingDestroyedMessage(nullptr)), 4108, false},
        {CSharedRef<GGameMessage>(new GOperationDoneMessage(nullptr, 3.f, 2)), 4109, false},
        {CSharedRef<GGameMessage>(new GRequestMessage(noNames, noNames)), 4110, true},
        {CSharedRef<GGameMessage>(new GSellBuildingRequestMessage(noNames, noNames)), 4111, true},
        {CSharedRef<GGameMessage>(new GBrokenBuildingRequestMessage(noNames, noNames)), 4112, true},
        {CSharedRef<GGameMessage>(new GDirtyBuildingRequestMessage(noNames, noNames)), 4113, true},
        {CSharedRef<GGameMessage>(new GCafeBuildingRequestMessage(noNames, noNames)), 4114, true},
        {CSharedRef<GGameMessage>(new GLetterRequestMessage(noNames, noNames, core::vector2df(), core::vector2df())), 4115, true},
        {CSharedRef<GGameMessage>(new GTutorialModeMessage(true)), 4116, false},
        {CSharedRef<GGameMessage>(new GBuildingsExistQueryMessage(noNames)), 4117, false},
        {CSharedRef<GGameMessage>(new GRainMessage(1, 2)), 4118, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const GGameMessage& message = *c.message;
        EXPECT_EQ(c.id, message.getType());
        // A message answers to its own id and to those of its bases: 4111 is also of kind
        // EGM_REQUEST, EGM_GAME_MESSAGE and EET_EVENT, while 4105 is not of kind EGM_REQUEST.
        EXPECT_TRUE(message.isKindOf(c.id));
        EXPECT_TRUE(message.isKindOf(EGM_GAME_MESSAGE));
        EXPECT_TRUE(message.isKindOf(EET_EVENT));
        EXPECT_EQ(c.ofRequestKind, message.isKindOf(EGM_REQUEST));
        EXPECT_FALSE(message.isKindOf(EGM_UNUSED));
        EXPECT_EQ(static_cast<u32>(EEC_GAME), message.category);
        EXPECT_STREQ(L"#thisClassName", message.getClassName());
    }
}

TEST(GGameMessage, SentMessagesRiseUntilConsumedAndOnlyThroughGameReceivers)
{
    CSharedRef<RecordingNode> grandparent(new RecordingNode(CContentKey(), nullptr, nullptr));
    // The grandparent takes another category, so a game message that climbs past the parent must
    // leave its list empty.
    grandparent->setEventMask(EEC_NODE);
    RecordingNode* parent = makeNode(grandparent.get(), nullptr, EEC_GAME);
    RecordingNode* level = makeNode(parent, nullptr, EEC_GAME);
    level->consumes = [](CEvent* msg) { return msg->getType() == EGM_SELL_BUILDING_REQUEST; };
    parent->consumes = [](CEvent*) { return false; };

    // Both rules answer false for 4102, so the message visits level and then parent, and the send
    // reports it as not consumed.
    EXPECT_FALSE(sendGameMessage(level, new GBuildingRepairedMessage(nullptr)));
    EXPECT_EQ((std::vector<s32>{4102}), level->ids);
    EXPECT_EQ((std::vector<s32>{4102}), parent->ids) << "in the same call";

    // The level consumes 4111, so the send answers true and the parent's list stays at 4102 alone.
    EXPECT_TRUE(sendGameMessage(level, new GSellBuildingRequestMessage(noNames, noNames)));
    EXPECT_EQ((std::vector<s32>{4102, 4111}), level->ids);
    EXPECT_EQ((std::vector<s32>{4102}), parent->ids);
    EXPECT_TRUE(grandparent->ids.empty());

    // Without a receiver the message is only released.
    EXPECT_FALSE(sendGameMessage(nullptr, new GLevelChangedMessage()));
}

TEST(GGameMessage, APostedSelectionKeepsItsBuildingsAliveUntilDelivered)
{
    CSharedRef<SceneManager> manager(new SceneManager(CContentKey()));
    // A root made with the manager: its subtree posts through that manager.
    CSharedRef<RecordingNode> play(new RecordingNode(CContentKey(), nullptr, manager.get()));
    play->setEventMask(EEC_GAME);
    RecordingNode* level = makeNode(play.get(), manager.get(), EEC_GAME);
    bool gone = false;
    // There is no drop here: the test keeps the creator's reference until the message is posted
    // and gives it up explicitly afterwards.
    MessageTrackedBuilding* building = new MessageTrackedBuilding(level, manager.get(), &gone);
    building->setName(CStringId("Place7"));
    std::vector<CStringId> delivered;
    play->consumes = [&](CEvent* msg) {
        if (msg->getType() != EGM_BUILDING_SELECTED)
            return false;
        // The id was checked just above, which is what makes this cast valid.
        auto* selected = static_cast<GBuildingSelectedMessage*>(msg);
        EXPECT_FALSE(gone);
        delivered.push_back(selected->building->getName());
        delivered.push_back(selected->previous->getName());
        return true;
    };

    // One building serves as both the new and the previous selection, so its name is expected
    // twice. Posting only queues the message; nothing is delivered yet.
    postGameMessage(level, new GBuildingSelectedMessage(building, building));
    EXPECT_EQ(1u, manager->getQueuedMessageCount());
    // removeChild gives up the level's reference and drop the test's own, so from here the queued
    // message alone keeps the building.
    level->removeChild(building);
    building->drop();
    EXPECT_FALSE(gone) << "the queued message holds the building";

    // The timer call delivers the queue and lets go of the message, so the names are filled in and
    // the building is gone before the checks below.
    manager->onTimer(10);
    EXPECT_EQ((std::vector<CStringId>{CStringId("Place7"), CStringId("Place7")}), delivered);
    EXPECT_TRUE(gone) << "released with the message";
}
