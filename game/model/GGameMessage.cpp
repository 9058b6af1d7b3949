/*
 * Delivers game messages by a queued post to the sender's parents or by an immediate send; both
 * take over the caller's reference before testing for null, so the message is released even when
 * nothing can be delivered.
 */
#include "game/model/GGameMessage.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CSharedRef.h"

namespace quorvane {

using namespace corvado;

void postGameMessage(BaseNode* sender, GGameMessage* message)
{
    CSharedRef<GGameMessage> held(message);
    if (sender && message)
        sender->postToParent(EDM_SELF_THEN_PARENTS, message);
}

bool sendGameMessage(IEventHandler* receiver, GGameMessage* message)
{
    CSharedRef<GGameMessage> held(message);
    if (!receiver || !message)
        return false;
    // The handling may release the receiver's last other reference.
    CKeepAlive keep(receiver);
    return receiver->handleMessage(message) || receiver->sendToParent(EDM_SELF_THEN_PARENTS, message);
}

} // namespace quorvane
