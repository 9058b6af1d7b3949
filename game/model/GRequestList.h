#pragma once
// The random requests of a level in file order, read from the configuration's
// "RandomEvents" element. Owned by the level configuration; it owns its
// requests and stops each one before it lets it go, so no request outlives
// its list in a timers manager. Main thread.
#include "game/model/GLevelValueSource.h"
#include "engine/core/CSharedRef.h"
#include "game/model/GRequest.h"

#include <vector>

namespace quorvane {

class GRequestList {
public:
    GRequestList();
    ~GRequestList();
    GRequestList(const GRequestList&) = delete;
    GRequestList& operator=(const GRequestList&) = delete;

    // The reader stands on a "RandomEvents" element. Stops and releases the
    // present requests, then reads its "Event" children up to its closing tag
    // (nothing more for a self-closing one): each whose Type names a kind is
    // read and appended; others, and other elements, are passed over. False
    // when the input ends first; what was read is kept.
    // Warnings about their values name them after source.
    bool load(corvado::IXMLReader* reader, const GLevelValueSource& source = GLevelValueSource());

    // Every request, in order.
    void start(corvado::IEventHandler* receiver, corvado::CTimersManager* timers);
    void stop();
    // Stops the requests that send to receiver; the others run on.
    void stopFor(const corvado::IEventHandler* receiver);
    void setPaused(bool paused);

    corvado::u32 getCount() const { return static_cast<corvado::u32>(requests.size()); }
    // Null past the end.
    GRequest* getRequest(corvado::u32 index) const;

private:
    std::vector<corvado::CSharedRef<GRequest>> requests;
};

} // namespace quorvane
