#pragma once
// The key-frame animator: moves any number of its target node's properties
// (named in its bag, set through the node's descriptor table) through a list
// of key frames, holding or interpolating linearly between them, with jumps
// and loops. Ticks every periodMs on its State's clock and reports once per
// start: on reaching its last key frame, or at the first jump back of a loop.
// Owned by one State; main thread only.
//
//   <Animator Type="KeyFrame" Name="Fade" Period="40">
//     <Properties><color Name="TintColor" Value="ffffffff"/></Properties>
//     <KeyFrame t="0" Value0="ffffffff"/>
//     <KeyFrame t="500" i="0" Value0="00ffffff"/>
//   </Animator>
//
// t: the segment's length in ms, ending at this key frame; g: the key frame
// to continue at once this one is reached (-1: none); i: 0 interpolates the
// segment, -1 holds the previous key frame's values until this one is reached.
#include "engine/core/Base.h"
#include "engine/core/IPropertyData.h"

#include <vector>

namespace corvado {

class CProperties;

class KeyFrame : public Base {
public:
    static constexpr s32 typeId = EAT_KEY_FRAME;
    static const wchar_t* staticClassName() { return L"KeyFrame"; }

    KeyFrame();
    ~KeyFrame() override;

    const wchar_t* getTypeName() const override { return staticClassName(); }
    const wchar_t* getClassName() const override { return staticClassName(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 id) const override { return id == typeId || Base::isKindOf(id); }

    // Stores target; with a target and a bag, maps each bag entry to the
    // target's property of exactly that name (entries it lacks are not
    // animated) and goes back to the first key frame.
    void setTarget(BaseNode* target) override;
    // ms 0 means the TimeShift. Moves to that time from the first key frame
    // and, with apply, shows the values of that time.
    void setTime(s32 ms, bool apply) override;
    // The t of key frames 0 to the current one plus the time since reaching it.
    s32 getTime() const override;
    // The sum of every key frame's t (the first one's counts too).
    s32 getDuration() const override;
    // As Base; the first tick after it marks the target whatever it sets.
    bool start(CTimersManager* clock) override;
    // With jumpToEnd, shows the last key frame first; then as Base.
    bool stop(bool jumpToEnd, bool notify) override;

    // "Period" (default 20; below 1 taken as 1) and "TimeShift" (default 0;
    // below 0 taken as 0), a "Properties" bag and the "KeyFrame" elements:
    // Value0, Value1, ... give the key frame's value of each bag entry (a
    // missing one is read from empty text); an "i" other than 0 is -1; a "g"
    // that names no key frame is dropped (logged). Key frames before the bag
    // carry no values.
    bool readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName) override;
    bool writeXml(IXMLWriter* writer, const core::stringw& elementName) const override;
    // Same name, period, a copy of the bag and the key frames (their values
    // shared); the TimeShift starts at 0.
    Base* clone(BaseNode* target, SceneManager* manager) const override;

    // A clock tick: advances by periodMs and shows the values of the new time;
    // marks the target when a value it set differs from the one it set before.
    bool onTimer(u32 periodMs) override;

    // ---- The animation's data, for code that builds or changes animations --

    // The animated properties: names, types and the working values. Entries
    // added later are mapped at the next step; key frames hold values only
    // for the entries they were given.
    CProperties* getPropertyBag() const { return properties.get(); }
    // Replaces the bag (grabbed; null: none) and maps it to the target. The
    // key frames keep their values: give them one per entry of the new bag.
    void setPropertyBag(CProperties* bag);
    u32 getKeyFrameCount() const { return static_cast<u32>(keyFrames.size()); }
    // The key frame's duration in ms; 0 past the end.
    u32 getKeyTime(u32 key) const;
    // False past the end.
    bool setKeyTime(u32 key, u32 ms);
    // The key frame's jump (-1: none) and interpolation (0 or -1); -1 past
    // the end.
    s32 getKeyGoto(u32 key) const;
    s32 getKeyInterpolation(u32 key) const;
    // The key frame's value of bag entry property (shared with clones of this
    // animator); null past either end.
    CPropertyRef getKeyValue(u32 key, u32 property = 0) const;
    // Replaces that value; false past the end of the key frames or the bag.
    bool setKeyValue(u32 key, u32 property, const CPropertyRef& value);
    // Appends a key frame with one value per bag entry (missing ones null).
    // jumpTo must name an existing key frame or this new one, else it
    // becomes -1; an interpolation other than 0 is -1.
    void addKeyFrame(u32 durationMs, s32 jumpTo, s32 interpolation, const std::vector<CPropertyRef>& values);

    s32 getTimeShift() const { return timeShift; }
    // Below 0 taken as 0.
    void setTimeShift(s32 ms) { timeShift = ms > 0 ? ms : 0; }
    u32 getCurrentKey() const { return currentKey; }

private:
    // One key frame; its attributes in documents are "t", "g" and "i".
    struct SKey {
        std::vector<CPropertyRef> values;
        u32 durationMs;      // from the key frame before to this one
        s32 jumpTo;          // reaching it goes on at this index; -1 none
        s32 interpolation;   // 0: the segment to it interpolates; -1: holds
    };

    // Moves currentKey on while keyTime covers the next segment, following
    // jumps; true when a jump went back. At most one jump per call: a loop
    // whose segments take no time would never end.
    bool advance();
    // The bag's values become clones of key frame k's and go to the target.
    void showKey(u32 k);
    // The values of time ms after key frame k.
    void evaluate(u32 k, u32 ms);
    // Sets property n of the target to value; remembers whether it differs
    // from what the animator set there last (changedThisTick).
    void applyValue(u32 n, const CPropertyRef& value);
    // The number of bag entries that key frame k can give values for.
    u32 mappedCount(const SKey& key);

    BaseNode* target;
    CSharedRef<CProperties> properties;
    std::vector<s32> propertyIndex;
    std::vector<SKey> keyFrames;
    u32 currentKey;
    u32 keyTime;
    s32 timeShift;
    // What each property was last set to, by index in the bag; emptied
    // whenever the animator is started, moved or given a target.
    std::vector<CPropertyRef> lastApplied;
    bool changedThisTick;
    // The next tick marks the target whatever it sets.
    bool freshStart;
};

} // namespace corvado
