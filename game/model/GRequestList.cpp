/*
 * Reads a level's random requests from XML and passes start, stop and pause on to each of them in
 * file order. load replaces the list, start lends the requests a receiver and a timers manager,
 * and stop has to come before a request is released.
 */
#include "game/model/GRequestList.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GUnknownType.h"

namespace quorvane {

using namespace corvado;

GRequestList::GRequestList() = default;

GRequestList::~GRequestList()
{
    stop();
}

bool GRequestList::load(IXMLReader* reader, const GLevelValueSource& source)
{
    if (!reader)
        return false;
    // Stopped before clearing: a timers manager holds its timers too, so a request merely dropped
    // here would go on firing.
    stop();
    requests.clear();
    CXmlChildWalk children(reader);
    while (children.next()) {
        if (reader->getNodeName() == L"Event") {
            CSharedRef<GRequest> request(GRequest::create(reader->getAttributeValue(core::stringw(L"Type"))));
            if (request) {
                request->read(reader, source);
                requests.push_back(request);
            } else {
                logUnknownType("Unknown random event type, skipped", reader);
            }
        }
        // Runs for known, unknown and foreign elements alike, finishing the current child before
        // the next one is sought.
        if (!skipXmlElement(reader))
            return false;
    }
    return !children.isTruncated();
}

void GRequestList::start(IEventHandler* receiver, CTimersManager* timers)
{
    for (const CSharedRef<GRequest>& request : requests)
        request->start(receiver, timers);
}

void GRequestList::stop()
{
    for (const CSharedRef<GRequest>& request : requests)
        request->stop();
}

void GRequestList::stopFor(const IEventHandler* receiver)
{
    for (const CSharedRef<GRequest>& request : requests) {
        if (request->getReceiver() == receiver)
            request->stop();
    }
}

void GRequestList::setPaused(bool paused)
{
    for (const CSharedRef<GRequest>& request : requests)
        request->setPaused(paused);
}

GRequest* GRequestList::getRequest(u32 index) const
{
    return index < requests.size() ? requests[index].get() : nullptr;
}

} // namespace quorvane
