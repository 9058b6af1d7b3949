/*
 * Plays a list of key frames onto a target node. The position is a pair, currentKey and the
 * milliseconds since it was reached (keyTime); onTimer and setTime change it and let advance carry
 * it over finished segments and jumps. evaluate or showKey then puts the values for that position
 * into the bag, and applyValue passes them to the target through propertyIndex. Bag entry,
 * propertyIndex slot and key frame value belong together by index, so the mapping must follow the
 * bag whenever it changes.
 */
#include "engine/core/KeyFrame.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"

#include <algorithm>
#include <cwchar>

namespace corvado {

namespace {

const core::stringw& propertiesElement()
{
    static const core::stringw name(L"Properties");
    return name;
}

const core::stringw& keyFrameElement()
{
    static const core::stringw name(L"KeyFrame");
    return name;
}

// Builds the attribute name for bag entry n, so n = 2 gives "Value2". The longest result, five
// letters and ten digits, fits the buffer with its terminator.
core::stringw valueAttribute(u32 n)
{
    wchar_t buffer[24];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"Value%u", static_cast<unsigned>(n));
    return core::stringw(buffer);
}

core::stringw numberText(s32 value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d", static_cast<int>(value));
    return core::stringw(buffer);
}

// Folds every mode other than 0 into -1, so playback needs to test only for 0.
s32 interpolationMode(s32 mode)
{
    return mode == 0 ? 0 : -1;
}

} // namespace

KeyFrame::KeyFrame()
    : target(nullptr), currentKey(0), keyTime(0), timeShift(0), changedThisTick(false), freshStart(true)
{
}

KeyFrame::~KeyFrame() = default;

void KeyFrame::setTarget(BaseNode* node)
{
    target = node;
    lastApplied.clear();
    freshStart = true;
    // Without a bag there is nothing to map and the position stays. Without a target the old
    // indexes may stay behind, which does no harm because mappedCount then answers 0.
    if (target && properties) {
        mapBagToTarget(properties.get(), target, propertyIndex);
        currentKey = 0;
        keyTime = 0;
    }
}

// Refreshes the mapping if needed and limits the count to the shorter of the two lists, so callers
// can index both with n. A key frame made when the bag had one entry gives 1 even after the bag
// has grown to three.
u32 KeyFrame::mappedCount(const SKey& key)
{
    if (!properties || !target)
        return 0;
    // The bag may have grown or shrunk since it was mapped.
    if (propertyIndex.size() != properties->getCount())
        mapBagToTarget(properties.get(), target, propertyIndex);
    return static_cast<u32>(std::min(propertyIndex.size(), key.values.size()));
}

// Subtracts each finished segment from keyTime, so the surplus counts towards the next one. With t
// values 0 and 500 and keyTime 520, key frame 1 is reached with 20 ms left over. If that key frame
// jumps to 0, currentKey becomes 0, the 20 ms are kept and the result is true.
bool KeyFrame::advance()
{
    bool looped = false;
    bool jumped = false;
    while (currentKey + 1 < keyFrames.size()) {
        const SKey& next = keyFrames[currentKey + 1];
        if (keyTime < next.durationMs)
            break;
        // A second jump waits for the next call with its time unspent. With t values 0 and 500, a
        // jump from 1 to 0 and keyTime 1200, the first jump leaves 700 and the loop stops there,
        // although 700 still covers the segment.
        if (jumped && next.jumpTo != -1)
            break;
        keyTime -= next.durationMs;
        const u32 reached = currentKey + 1;
        currentKey = reached;
        if (next.jumpTo != -1) {
            jumped = true;
            currentKey = static_cast<u32>(next.jumpTo);
            // A jump forward, or to the key frame just reached, is not a loop.
            if (currentKey < reached)
                looped = true;
        }
    }
    return looped;
}

void KeyFrame::showKey(u32 k)
{
    if (k >= keyFrames.size())
        return;
    // Held: a setter may run code that replaces this animator's bag.
    const CSharedRef<CProperties> bag = properties;
    const SKey& key = keyFrames[k];
    const u32 count = mappedCount(key);
    // The target is tested on each pass because a setter may run code that takes it away.
    for (u32 n = 0; n < count && target; ++n) {
        if (propertyIndex[n] < 0 || !key.values[n])
            continue;
        // The clone becomes the bag's working value, which evaluate later overwrites in place;
        // handing out the key frame's own value would let playback alter the animation.
        const CPropertyRef shown = key.values[n]->clone();
        bag->setAt(n, shown);
        applyValue(n, shown);
    }
}

// At ms 0 or on the last key frame this shows k; once ms covers the segment it shows the next key
// frame. In between it interpolates, or does nothing if the segment holds, so a caller that has
// just arrived in a holding segment must use showKey instead.
void KeyFrame::evaluate(u32 k, u32 ms)
{
    if (k >= keyFrames.size())
        return;
    const u32 next = k + 1;
    if (next < keyFrames.size() && ms > 0 && ms < keyFrames[next].durationMs) {
        if (keyFrames[next].interpolation != 0)
            return;
        // With 125 ms gone of a 500 ms segment the fraction is 0.25. The division is in floating
        // point and the test above keeps the result between 0 and 1.
        const f32 fraction = static_cast<f32>(ms) / static_cast<f32>(keyFrames[next].durationMs);
        const CSharedRef<CProperties> bag = properties;
        const SKey& from = keyFrames[k];
        const SKey& to = keyFrames[next];
        // The second key frame may carry fewer values than the first, so both lengths limit the
        // loop.
        const u32 count = std::min(mappedCount(from), static_cast<u32>(to.values.size()));
        for (u32 n = 0; n < count && target; ++n) {
            if (propertyIndex[n] < 0 || !from.values[n] || !to.values[n])
                continue;
            const CPropertyRef working = bag->getAt(n);
            // The result is written into the bag's own value, leaving both key frames untouched;
            // when interpolate reports no change the setter is not called.
            if (working && from.values[n]->interpolate(to.values[n].get(), working.get(), fraction))
                applyValue(n, working);
        }
        return;
    }
    showKey(ms == 0 || next >= keyFrames.size() ? k : next);
}

// The setter runs even for an unchanged value; the comparison decides only whether the tick counts
// as a change. A class whose sameValue cannot tell answers false and so counts as changed each
// time.
void KeyFrame::applyValue(u32 n, const CPropertyRef& value)
{
    applyToTarget(target, propertyIndex[n], value);
    if (n >= lastApplied.size())
        lastApplied.resize(n + 1);
    if (lastApplied[n] && lastApplied[n]->sameValue(value.get()))
        return;
    // A copy: the working value of an interpolation changes in place.
    lastApplied[n] = value->clone();
    changedThisTick = true;
}

bool KeyFrame::start(CTimersManager* clock)
{
    lastApplied.clear();
    freshStart = true;
    return Base::start(clock);
}

// Replays from key frame 0 in a single advance, so at most one jump is followed. With t values 0,
// 500 and 400 and no jumps, ms 600 ends at key frame 1 with keyTime 100.
void KeyFrame::setTime(s32 ms, bool apply)
{
    lastApplied.clear();
    freshStart = true;
    if (ms == 0)
        ms = timeShift;
    currentKey = 0;
    keyTime = ms > 0 ? static_cast<u32>(ms) : 0;
    advance();
    if (!apply || !properties)
        return;
    // Inside a holding segment evaluate would show nothing, so the key frame being held is shown
    // directly.
    if (keyTime != 0 && currentKey + 1 < keyFrames.size() && keyFrames[currentKey + 1].interpolation != 0)
        showKey(currentKey);
    else
        evaluate(currentKey, keyTime);
}

// Adds up list positions, not time played: after a jump back the result falls again. The second
// loop condition covers an empty list, where currentKey is 0 but names no key frame.
s32 KeyFrame::getTime() const
{
    u32 sum = keyTime;
    for (u32 k = 0; k <= currentKey && k < keyFrames.size(); ++k)
        sum += keyFrames[k].durationMs;
    return static_cast<s32>(sum);
}

s32 KeyFrame::getDuration() const
{
    u32 sum = 0;
    for (const SKey& key : keyFrames)
        sum += key.durationMs;
    return static_cast<s32>(sum);
}

bool KeyFrame::stop(bool jumpToEnd, bool notify)
{
    if (jumpToEnd && !keyFrames.empty())
        showKey(static_cast<u32>(keyFrames.size() - 1));
    return Base::stop(jumpToEnd, notify);
}

// Moves the position by one period, shows the result, marks the target and then reports. With t
// values 0 and 500 and a 40 ms period, the 13th tick from time 0 brings keyTime to 520: key frame
// 1 is reached, and the listener gets the remaining 20.
bool KeyFrame::onTimer(u32 periodMs)
{
    // Without a target or a clock the time stands still, but true keeps the callback alive.
    if (!target || !getManager())
        return true;
    // The first tick after a start or a move marks whatever it sets; later
    // ticks only when a value differs from the last one set (a held key or
    // a frame not yet advanced leaves the picture as it was).
    changedThisTick = freshStart;
    freshStart = false;
    const u32 previous = currentKey;
    keyTime += periodMs;
    const bool looped = advance();
    const u32 count = static_cast<u32>(keyFrames.size());
    bool finished = false;
    if (currentKey + 1 < count) {
        // A holding segment shows its key frame once, when it is reached.
        if (keyFrames[currentKey + 1].interpolation == 0 || currentKey == previous)
            evaluate(currentKey, keyTime);
        else
            showKey(currentKey);
    } else {
        // An empty list also lands here and finishes on its first tick.
        if (count > 0)
            showKey(count - 1);
        // Taken off the clock before the listener is told, so that the getManager test at the end
        // can recognise a restart made by the listener.
        setManager(nullptr);
        finished = true;
    }
    // Whatever property it moves, a changed value may change the picture.
    if (changedThisTick && target)
        target->markChanged();
    if (running && (looped || finished))
        notifyListener(static_cast<s32>(keyTime), looped);
    // A listener that restarts the state from this report puts the callback
    // back on a clock: then it must keep ticking.
    return finished ? getManager() != nullptr : true;
}

// Parses into locals and takes them over only after the whole element was read, so a refused
// element leaves the current animation as it was.
bool KeyFrame::readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName)
{
    if (!reader)
        return false;
    s32 period = reader->getAttributeValueAsInt(core::stringw(L"Period"), static_cast<s32>(defaultAnimatorPeriodMs));
    if (period < 1) {
        CEngineLog::Instance().log("KeyFrame period below 1 ms; 1 ms used", narrowText(elementName).c_str(), ELS_WARNING);
        period = 1;
    }
    s32 shift = reader->getAttributeValueAsInt(core::stringw(L"TimeShift"), 0);
    if (shift < 0) {
        CEngineLog::Instance().log("KeyFrame time shift below 0; 0 used", narrowText(elementName).c_str(), ELS_WARNING);
        shift = 0;
    }

    CSharedRef<CProperties> bag;
    std::vector<SKey> keys;
    bool ok = true;
    CXmlChildWalk walk(reader);
    while (ok && walk.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == propertiesElement()) {
            CSharedRef<CProperties> made(new CProperties(contentManager));
            ok = made->readXml(reader);
            if (ok)
                bag = made;
            else
                CEngineLog::Instance().log("Could not read the properties of a KeyFrame", narrowText(elementName).c_str(), ELS_ERROR);
            // Reading the bag has already consumed this element, so the skip at the end of the
            // loop must not run for it.
            continue;
        }
        if (element == keyFrameElement()) {
            SKey key;
            const s32 t = reader->getAttributeValueAsInt(core::stringw(L"t"), 0);
            key.durationMs = t > 0 ? static_cast<u32>(t) : 0;
            key.jumpTo = reader->getAttributeValueAsInt(core::stringw(L"g"), -1);
            key.interpolation = interpolationMode(reader->getAttributeValueAsInt(core::stringw(L"i"), -1));
            const u32 count = bag ? bag->getCount() : 0;
            for (u32 n = 0; n < count; ++n) {
                const CPropertyRef model = bag->getAt(n);
                // The bag entry serves as the model for the type: its clone parses the attribute
                // text. An empty entry still adds a null, which keeps later values at their index.
                CPropertyRef value = model ? model->clone() : CPropertyRef();
                if (value)
                    value->fromStringW(reader->getAttributeValue(valueAttribute(n)));
                key.values.push_back(value);
            }
            keys.push_back(key);
        }
        ok = skipXmlElement(reader);
    }
    if (ok && walk.isTruncated()) {
        CEngineLog::Instance().log("KeyFrame element ends before its closing tag", narrowText(elementName).c_str(), ELS_ERROR);
        ok = false;
    }
    if (!ok)
        return false;

    // Checked after the loop because a jump may name a later key frame. With three key frames a
    // "g" of 2 stays and 3 is dropped.
    for (SKey& key : keys) {
        if (key.jumpTo < -1 || key.jumpTo >= static_cast<s32>(keys.size())) {
            CEngineLog::Instance().log("KeyFrame jump to a key frame that does not exist dropped",
                                       narrowText(numberText(key.jumpTo)).c_str(), ELS_WARNING);
            key.jumpTo = -1;
        }
    }
    // Each value is prepared with its successor in list order, once both have been parsed.
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        const size_t count = std::min(keys[k].values.size(), keys[k + 1].values.size());
        for (size_t n = 0; n < count; ++n) {
            if (keys[k].values[n] && keys[k + 1].values[n])
                keys[k].values[n]->prepareInterpolation(keys[k + 1].values[n].get());
        }
    }

    properties = bag;
    keyFrames.swap(keys);
    setPeriodMs(static_cast<u32>(period));
    timeShift = shift;
    currentKey = 0;
    keyTime = 0;
    propertyIndex.clear();
    if (target && properties)
        mapBagToTarget(properties.get(), target, propertyIndex);
    return true;
}

bool KeyFrame::writeXml(IXMLWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return false;
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    if (getPeriodMs() != defaultAnimatorPeriodMs) {
        names.push_back(L"Period");
        values.push_back(numberText(static_cast<s32>(getPeriodMs())));
    }
    if (timeShift != 0) {
        names.push_back(L"TimeShift");
        values.push_back(numberText(timeShift));
    }
    writeOpeningElement(writer, elementName, names, values);
    // The bag goes out before the key frames because readXml needs its entries to parse their
    // values.
    if (properties && properties->getCount() > 0 && !properties->writeXml(writer))
        return false;
    for (const SKey& key : keyFrames) {
        names.clear();
        values.clear();
        names.push_back(L"t");
        values.push_back(numberText(static_cast<s32>(key.durationMs)));
        if (key.jumpTo != -1) {
            names.push_back(L"g");
            values.push_back(numberText(key.jumpTo));
        }
        if (key.interpolation != -1) {
            names.push_back(L"i");
            values.push_back(numberText(key.interpolation));
        }
        bool hasValue = false;
        for (u32 n = 0; n < key.values.size(); ++n) {
            if (!key.values[n])
                continue;
            hasValue = true;
            // Numbered by position in the bag, not by how many were written: with entry 1 null the
            // attributes are Value0 and Value2.
            names.push_back(valueAttribute(n));
            values.push_back(key.values[n]->toStringW());
        }
        if (!hasValue)
            continue;
        writer->writeElement(keyFrameElement().c_str(), true, names, values);
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
    return writer->isOk();
}

// Both parameters go unused: the copy starts without a target and needs setTarget before it can
// animate. The bag is copied because playback writes into it, while the key frame values can be
// shared because playback only reads them.
Base* KeyFrame::clone(BaseNode* target, SceneManager* manager) const
{
    KeyFrame* copy = new KeyFrame();
    copyBaseTo(*copy);
    copy->setPeriodMs(getPeriodMs());
    if (properties)
        copy->properties = properties->clone();
    copy->keyFrames = keyFrames;
    return copy;
}

void KeyFrame::setPropertyBag(CProperties* bag)
{
    properties = CSharedRef<CProperties>::share(bag);
    propertyIndex.clear();
    lastApplied.clear();
    freshStart = true;
    // Mapped at once because mappedCount notices only a different count; a new bag of equal size
    // would otherwise keep the old indexes. Unlike setTarget, this leaves the position alone.
    if (target && properties)
        mapBagToTarget(properties.get(), target, propertyIndex);
}

u32 KeyFrame::getKeyTime(u32 key) const
{
    return key < keyFrames.size() ? keyFrames[key].durationMs : 0;
}

bool KeyFrame::setKeyTime(u32 key, u32 ms)
{
    if (key >= keyFrames.size())
        return false;
    // The current position is not recalculated; the new length counts from the next advance.
    keyFrames[key].durationMs = ms;
    return true;
}

s32 KeyFrame::getKeyGoto(u32 key) const
{
    return key < keyFrames.size() ? keyFrames[key].jumpTo : -1;
}

s32 KeyFrame::getKeyInterpolation(u32 key) const
{
    return key < keyFrames.size() ? keyFrames[key].interpolation : -1;
}

CPropertyRef KeyFrame::getKeyValue(u32 key, u32 property) const
{
    if (key >= keyFrames.size() || property >= keyFrames[key].values.size())
        return CPropertyRef();
    return keyFrames[key].values[property];
}

bool KeyFrame::setKeyValue(u32 key, u32 property, const CPropertyRef& value)
{
    if (key >= keyFrames.size() || !properties || property >= properties->getCount())
        return false;
    std::vector<CPropertyRef>& values = keyFrames[key].values;
    // Entries added to the bag later have no slot here yet. Setting property 2 on a key frame with
    // one value leaves slot 1 null, and playback skips null slots.
    if (property >= values.size())
        values.resize(property + 1);
    values[property] = value;
    return true;
}

void KeyFrame::addKeyFrame(u32 durationMs, s32 jumpTo, s32 interpolation, const std::vector<CPropertyRef>& values)
{
    SKey key;
    key.durationMs = durationMs;
    // The new key frame's own index equals the current size, hence the inclusive limit: with two
    // key frames present, 0 to 2 are kept and 3 becomes -1.
    key.jumpTo = jumpTo >= 0 && jumpTo <= static_cast<s32>(keyFrames.size()) ? jumpTo : -1;
    key.interpolation = interpolationMode(interpolation);
    const u32 count = properties ? properties->getCount() : 0;
    key.values.resize(count);
    // Values beyond the bag's count are ignored, so without a bag the key frame holds none.
    for (u32 n = 0; n < count && n < values.size(); ++n)
        key.values[n] = values[n];
    keyFrames.push_back(key);
}

} // namespace corvado
