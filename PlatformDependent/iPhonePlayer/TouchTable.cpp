/*
 * Collects the shell's touches and motion samples and hands them to scripts frame by frame. With
 * legacy input on, touch events are merged into live slots, and IosPlayerPublishTouches copies
 * these once per frame into a compact table that scripts read. With it off, the same touches
 * become mouse events in the engine's queue instead. The touch frame number ties it together: it
 * tells whether a record was already updated this frame, and publishing advances it.
 * IosPlayerClearTouchRecords gives the slots their finger numbers, so it has to run before the
 * first touch arrives.
 */
#include "PlatformDependent/iPhonePlayer/TouchTable.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/IosNewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
    // Indexed by slot; a touch keeps its slot, and so its finger number, until its end has been
    // published. A null touch marks a free slot.
    IosTouchRecord s_Live[kIosTouchSlotCount];
    IosTouchRecord s_Published[kIosTouchSlotCount];
    // One past the highest occupied slot, not the number of touches: with slots 0 and 2 taken it
    // is 3.
    int s_UsedCount = 0;
    int s_PublishedCount = 0;
    // Starts at 1 so that a cleared record, whose lastFrame is 0, counts as not yet updated this
    // frame.
    uint32_t s_TouchFrame = 1;
    bool s_LegacyInputEnabled = false;
    bool s_PreciseStylus = false;
    // Ordered by identity. The shell owns its views for the process, so the
    // set holds them without owning them.
    std::vector<const appshell::View*> s_IgnoredViews;

    struct AccelerationState
    {
        // Guards the other members, so samples can be added on one thread and read on another.
        std::mutex mutex;
        IosAccelerationSample samples[kIosMaxAccelerationSamples];
        int count = 0;
        // The newest sample, kept apart from the array so that it stays current when the array is
        // full.
        float last[3] = {0, 0, 0};
        double lastTimestamp = 0.0;
        uint32_t lastFrame = 0;
    };
    AccelerationState& Acceleration()
    {
        static AccelerationState s_State;
        return s_State;
    }

    // Holds the main thread's last answer for threads that do not read the view themselves.
    std::atomic<bool> s_MultiTouchCache{false};

    bool IsFinished(int32_t phase) { return phase == kTouchEnded || phase == kTouchCanceled; }

    bool IsIgnoredView(const appshell::View* view)
    {
        return std::binary_search(s_IgnoredViews.begin(), s_IgnoredViews.end(), view);
    }

    bool Contains(const appshell::TouchSet& set, const appshell::Touch* touch)
    {
        for (const appshell::TouchPtr& t : set)
            if (t.get() == touch)
                return true;
        return false;
    }

    // Other touches keep the pressure 1.0 that MergeEvent gives them at the start of a frame.
    bool ReportsForce(const appshell::Touch& touch)
    {
        return touch.type == kTouchStylus || IosPlayerIsForceTouchCapable();
    }

    int FindSlot(const appshell::Touch* touch)
    {
        for (int i = 0; i < s_UsedCount; ++i)
        {
            const IosTouchRecord& r = s_Live[i];
            // A record whose end is waiting or was recorded this frame is closed. If the same
            // touch object reports again before the next publish, it gets a new slot instead of
            // overwriting an end that scripts have not seen.
            if (r.touch.get() == touch && r.deferredEndPhase == 0 &&
                (r.lastFrame < s_TouchFrame || !IsFinished(r.script.phase)))
                return i;
        }
        return -1;
    }

    int TakeFreeSlot(const appshell::TouchPtr& touch)
    {
        for (int i = 0; i < kIosTouchSlotCount; ++i)
            if (s_Live[i].touch == nullptr)
            {
                // The lowest free slot is used, which keeps finger numbers small and the scanned
                // range short.
                s_Live[i].touch = touch;
                s_UsedCount = std::max(s_UsedCount, i + 1);
                return i;
            }
        return -1;
    }

    // Folds one event into a record. The first event of a frame starts the sums again, and further
    // events of that frame add to them. For a touch last seen at 10.00 with events at 10.01 and
    // 10.02 in one frame, timeDelta ends at 0.02 and positionDelta covers both moves.
    void MergeEvent(IosTouchRecord& r, const appshell::Touch& touch)
    {
        IosScriptTouch& s = r.script;
        const int32_t phase = touch.phase;
        // Makes the interval computed below zero for a new touch, since the slot may still hold
        // the time of its previous user.
        if (phase == kTouchBegan)
            r.timestamp = touch.timestamp;
        if (phase == kTouchBegan || r.lastFrame < s_TouchFrame)
        {
            s.timeDelta = 0.0f;
            s.tapCount = 0;
            s.positionDelta = Vector2f(0.0f, 0.0f);
            // The first event of a frame sets the phase directly. Later ones can change it to an
            // end, or from stationary to moved, so a stationary event does not hide an earlier
            // move.
            s.phase = phase;
            r.deferredEndPhase = 0;
            s.pressure = s.maximumPossiblePressure = 1.0f;
            s.altitudeAngle = s.azimuthAngle = 0.0f;
        }
        else if (IsFinished(phase))
        {
            // A touch that began this frame shows its began phase first.
            if (s.phase == kTouchBegan)
                r.deferredEndPhase = phase;
            else
                s.phase = phase;
        }
        else if (phase == kTouchMoved && s.phase == kTouchStationary)
            s.phase = kTouchMoved;

        s.type = touch.type;
        const Vector2f position = ViewPointToScreenPixels(touch.view, touch.location);
        const Vector2f previous = ViewPointToScreenPixels(touch.view, touch.previousLocation);
        s.position = position;
        // Left in the view's own points, neither scaled nor flipped, unlike position.
        s.rawPosition = Vector2f((float)touch.location.x, (float)touch.location.y);
        // Adds up the moves of the whole frame; assigning here would lose all but the last one.
        s.positionDelta = s.positionDelta + (position - previous);
        s.radius = (float)touch.majorRadius;
        s.radiusVariance = (float)touch.majorRadiusTolerance;
        s.tapCount = touch.tapCount;
        const double interval = touch.timestamp - r.timestamp;
        // A timestamp older than the previous one adds nothing, so timeDelta cannot run backwards.
        s.timeDelta += interval < 0.0 ? 0.0f : (float)interval;
        r.timestamp = touch.timestamp;
        r.lastFrame = s_TouchFrame;
        if (ReportsForce(touch))
        {
            s.pressure = (float)touch.force;
            s.maximumPossiblePressure = (float)touch.maximumPossibleForce;
        }
        if (s.timeDelta < 0.0f)
            s.timeDelta = 0.0f;
        if (r.timestamp < 0.0)
            r.timestamp = 0.0;
    }

    void ClearRecord(IosTouchRecord& r, int slot)
    {
        r.script = IosScriptTouch();
        // MergeEvent leaves fingerId alone, so the number set here stays with the slot for each
        // touch that uses it.
        r.script.fingerId = slot;
        // An unused record counts as finished, so it is not taken for an active touch.
        r.script.phase = kTouchCanceled;
        r.touch.reset();
        r.lastFrame = 0;
        r.timestamp = 0.0;
        r.deferredEndPhase = 0;
    }
}

// The four handlers share one path because each touch carries its own phase; which handler was
// called makes no difference.
void IosPlayerTouchesBegan(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerUpdateTouchTable(touches, event.allTouches);
}

void IosPlayerTouchesMoved(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerUpdateTouchTable(touches, event.allTouches);
}

void IosPlayerTouchesEnded(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerUpdateTouchTable(touches, event.allTouches);
}

void IosPlayerTouchesCancelled(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerUpdateTouchTable(touches, event.allTouches);
}

// Takes the changed touches for merging and the full set to detect lost ones. The new input
// backend, if there is one, gets the changes first, whichever way the legacy switch stands.
void IosPlayerUpdateTouchTable(const appshell::TouchSet& changed, const appshell::TouchSet& allTouches)
{
    if (IosNewInputBackend* backend = IosPlayerGetNewInputBackend())
        backend->HandleTouches(changed);
    if (!s_LegacyInputEnabled)
    {
        IosPlayerQueueTouchEvents(changed);
        return;
    }
    for (const appshell::TouchPtr& touch : changed)
    {
        // Touches on ignored views take no slot, so scripts do not see them.
        if (touch == nullptr || IsIgnoredView(touch->view))
            continue;
        int slot = FindSlot(touch.get());
        if (slot < 0)
            slot = TakeFreeSlot(touch);
        if (slot < 0)
        {
            ErrorString("Out of free touches!");
            // Just this touch is dropped; the others in the set are still merged.
            continue;
        }
        MergeEvent(s_Live[slot], *touch);
    }
    // A touch the event no longer lists was lost without its end.
    for (int i = 0; i < s_UsedCount; ++i)
    {
        IosTouchRecord& r = s_Live[i];
        // Records with a waiting end are left out, because their end is already known and
        // cancelling now would hide the began phase.
        if (r.touch != nullptr && !IsFinished(r.script.phase) && r.deferredEndPhase == 0 &&
            !Contains(allTouches, r.touch.get()))
            r.script.phase = kTouchCanceled;
    }
}

// Turns touches into events of the left mouse button, which is how they reach the engine while
// legacy input is off. Each finger drives the same button, and the touch table is not changed.
void IosPlayerQueueTouchEvents(const appshell::TouchSet& touches)
{
    const float screenHeight = IosPlayerScreenPixelSize().y;
    for (const appshell::TouchPtr& touch : touches)
    {
        if (touch == nullptr)
            continue;
        InputEvent event(0);
        switch (touch->phase)
        {
            case kTouchBegan:
                event.type = InputEvent::kMouseDown;
                event.clickCount = 1;
                break;
            case kTouchMoved:
                event.type = InputEvent::kMouseDrag;
                break;
            case kTouchEnded:
            case kTouchCanceled:
                event.type = InputEvent::kMouseUp;
                event.clickCount = 1;
                break;
            default:
                // Stationary and other phases have no mouse counterpart; this continues with the
                // next touch, not merely past the switch.
                continue;
        }
        event.button = 0;
        const Vector2f position = ViewPointToScreenPixels(touch->view, touch->location);
        // ViewPointToScreenPixels counts y from the bottom, mouse events from the top. On a screen
        // 800 pixels high, y = 600 becomes 200.
        event.mousePosition = Vector2f(position.x, screenHeight - position.y);
        event.pressure = ReportsForce(*touch) ? (float)touch->force : 1.0f;
        GetInputEventQueue().QueueEvent(event);
    }
}

// Closes the frame: settles phases, copies the live records for scripts, advances the frame number
// and frees finished slots. A touch that begins and ends in frame 5 is published as began in 5 and
// as ended in 6, so scripts see both phases.
void IosPlayerPublishTouches()
{
    if (!s_LegacyInputEnabled)
        return;
    const uint32_t frame = s_TouchFrame;
    for (int i = 0; i < s_UsedCount; ++i)
    {
        IosTouchRecord& r = s_Live[i];
        // Has to come before the stationary pass. That pass stamps the record with the current
        // frame, so in the reverse order this condition would fail each time and the end would not
        // be delivered.
        if (r.touch != nullptr && r.lastFrame < frame && !IsFinished(r.script.phase) && r.deferredEndPhase != 0)
        {
            r.script.phase = r.deferredEndPhase;
            r.deferredEndPhase = 0;
            r.script.positionDelta = Vector2f(0.0f, 0.0f);
            r.lastFrame = frame;
        }
    }
    for (int i = 0; i < s_UsedCount; ++i)
    {
        IosTouchRecord& r = s_Live[i];
        // No event arrived this frame, so the finger is resting; without this, the last move would
        // be reported again.
        if (r.touch != nullptr && r.lastFrame < frame && !IsFinished(r.script.phase))
        {
            r.script.phase = kTouchStationary;
            r.script.positionDelta = Vector2f(0.0f, 0.0f);
            r.lastFrame = frame;
        }
    }
    int published = 0;
    for (int i = 0; i < s_UsedCount; ++i)
    {
        const IosTouchRecord& r = s_Live[i];
        if (r.touch == nullptr)
            continue;
        // Copies close the gaps between slots. Touches in slots 0 and 2 get the indexes 0 and 1
        // here but keep the finger numbers 0 and 2.
        IosTouchRecord& p = s_Published[published++];
        p.script = r.script;
        p.touch = r.touch;
        p.lastFrame = r.lastFrame;
        p.timestamp = r.timestamp;
        p.deferredEndPhase = r.deferredEndPhase;
    }
    // Records past the count hold no touch alive.
    for (int i = published; i < s_PublishedCount; ++i)
        s_Published[i].touch.reset();
    s_PublishedCount = published;
    // From here on, each record counts as not updated, so its next event starts new sums.
    s_TouchFrame = frame + 1;
    int used = 0;
    for (int i = 0; i < s_UsedCount; ++i)
    {
        IosTouchRecord& r = s_Live[i];
        // Slots are freed after the copy, so scripts still see the end this frame while a new
        // touch can already take the slot.
        if (r.touch == nullptr || IsFinished(r.script.phase))
            r.touch.reset();
        else
            used = i + 1;
    }
    s_UsedCount = used;
}

void IosPlayerResetTouches()
{
    s_TouchFrame = 1;
    IosPlayerClearTouchRecords();
    IosPlayerClearAccelerationSamples();
}

void IosPlayerClearTouchRecords()
{
    // Runs before the count is set to zero, since the count tells which published records still
    // hold a touch.
    for (int i = 0; i < s_PublishedCount; ++i)
        s_Published[i].touch.reset();
    s_UsedCount = 0;
    s_PublishedCount = 0;
    for (int i = 0; i < kIosTouchSlotCount; ++i)
        ClearRecord(s_Live[i], i);
}

uint32_t IosPlayerGetTouchFrame()
{
    return s_TouchFrame;
}

void IosPlayerSetTouchFrame(uint32_t frame)
{
    // Records compare their lastFrame with this number. At or below a record's lastFrame, the next
    // event would be merged into the old frame instead of starting a new one.
    s_TouchFrame = frame;
}

void IosPlayerAddAccelerationSample(float x, float y, float z, double timestamp)
{
    AccelerationState& a = Acceleration();
    std::lock_guard<std::mutex> lock(a.mutex);
    // The first sample of a new frame discards those of the frame before, so the array covers one
    // frame at most.
    if (a.lastFrame != s_TouchFrame)
    {
        a.count = 0;
        a.last[0] = a.last[1] = a.last[2] = 0.0f;
    }
    if (a.count < kIosMaxAccelerationSamples)
    {
        // Measured from the previous sample even across frames: times 1.00 and 1.02 give about
        // 0.02. The very first sample has no predecessor and gets 0.
        const float interval = a.lastTimestamp > 0.0 ? (float)(timestamp - a.lastTimestamp) : 0.0f;
        a.samples[a.count++] = IosAccelerationSample{x, y, z, interval};
    }
    // Updated even when the array is full, so the latest reading and its time are not lost with
    // the dropped sample.
    a.last[0] = x;
    a.last[1] = y;
    a.last[2] = z;
    a.lastTimestamp = timestamp;
    a.lastFrame = s_TouchFrame;
}

// lastTimestamp is kept, so the next sample's interval still counts from the last one before the
// clear.
void IosPlayerClearAccelerationSamples()
{
    AccelerationState& a = Acceleration();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.count = 0;
    a.last[0] = a.last[1] = a.last[2] = 0.0f;
}

int IosPlayerGetAccelerationSampleCount()
{
    AccelerationState& a = Acceleration();
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.count;
}

IosAccelerationSample IosPlayerGetAccelerationSample(int index)
{
    AccelerationState& a = Acceleration();
    std::lock_guard<std::mutex> lock(a.mutex);
    // Index and count are checked under the same lock as the read, so a sample arriving in between
    // cannot change the range. Out of range gives zeros.
    return index >= 0 && index < a.count ? a.samples[index] : IosAccelerationSample{0, 0, 0, 0};
}

void IosPlayerGetLastAcceleration(float& x, float& y, float& z)
{
    AccelerationState& a = Acceleration();
    std::lock_guard<std::mutex> lock(a.mutex);
    // The three parts are copied under one lock and so come from the same sample.
    x = a.last[0];
    y = a.last[1];
    z = a.last[2];
}

void IosPlayerStopOrientationNotifications()
{
    // The desktop window generates no device orientation notifications.
}

int IosPlayerGetTouchCount()
{
    return s_PublishedCount;
}

bool IosPlayerGetTouch(int index, IosScriptTouch& destination)
{
    // The index is a position in the published table, not a finger number. On false the
    // destination is left as it was.
    if (index < 0 || index >= s_PublishedCount)
        return false;
    destination = s_Published[index].script;
    return true;
}

// Can be lower than IosPlayerGetTouchCount, which also counts touches published with their end and
// indirect ones.
int IosPlayerGetActiveTouchCount()
{
    int active = 0;
    for (int i = 0; i < s_PublishedCount; ++i)
    {
        const IosTouchRecord& r = s_Published[i];
        if (r.touch != nullptr && !IsFinished(r.script.phase) && r.script.type != kTouchIndirect)
            ++active;
    }
    return active;
}

bool IosPlayerMousePresent()
{
    return false;
}

const IosTouchRecord& IosPlayerGetTouchRecord(int slot)
{
    // Reads the live table, so events merged since the last publish are visible. An index outside
    // the range gives the nearest slot, for example slot 0 for -1.
    return s_Live[std::clamp(slot, 0, kIosTouchSlotCount - 1)];
}

int IosPlayerGetUsedTouchSlots()
{
    return s_UsedCount;
}

void IosPlayerKeyboardToolbarItem(appshell::View* view, int kind)
{
    IosPlayerSetTouchViewKind(view, kind);
}

void IosPlayerSetTouchViewKind(appshell::View* view, int kind)
{
    if (view == nullptr)
        return;
    // Inserting at the lower bound keeps the list sorted, which the binary search in IsIgnoredView
    // depends on. Kind 0 adds the view and other kinds remove it; the check for presence prevents
    // duplicates, so one erase is enough.
    auto at = std::lower_bound(s_IgnoredViews.begin(), s_IgnoredViews.end(), view);
    const bool present = at != s_IgnoredViews.end() && *at == view;
    if (kind == 0 && !present)
        s_IgnoredViews.insert(at, view);
    else if (kind != 0 && present)
        s_IgnoredViews.erase(at);
}

void IosPlayerSetFeatureFlag(bool preciseStylus)
{
    s_PreciseStylus = preciseStylus;
}

bool IosPlayerIsForceTouchCapable()
{
    // The window's screen reports no force touch.
    return false;
}

bool IosPlayerIsStylusSupported()
{
    // The platform level is fixed above the first that knows a stylus.
    static const bool s_Supported = IosShellDeviceSupportsStylus();
    // The device is asked on the first call, and that answer is kept for the life of the process.
    return s_Supported;
}

bool IosPlayerIsPressureSupported()
{
    return IosPlayerIsForceTouchCapable() || IosPlayerIsStylusSupported();
}

// The view is read on the main thread alone; other threads get the value stored by the last main
// thread call, or false before the first one. Relaxed order is enough because the flag guards no
// other data.
bool IosPlayerIsMultiTouchEnabled()
{
    if (CurrentThread::IsMainThread())
    {
        const appshell::View* view = IosShellRenderingView();
        s_MultiTouchCache.store(view != nullptr && view->multipleTouchEnabled, std::memory_order_relaxed);
    }
    return s_MultiTouchCache.load(std::memory_order_relaxed);
}

Vector2f IosPlayerScreenPixelSize()
{
    if (const ScreenManager* screen = GetScreenManagerPtr())
        return Vector2f((float)screen->GetWidth(), (float)screen->GetHeight());
    // Before a screen manager exists, the size comes from the main screen: points times scale.
    const appshell::Screen& main = appshell::GetMainScreen();
    return Vector2f((float)(main.GetBoundsSize().width * main.GetScale()),
                    (float)(main.GetBoundsSize().height * main.GetScale()));
}

// Scales from view points to screen pixels and flips y, so the origin moves to the bottom left. In
// a view of 400x300 points on a screen of 800x600 pixels, the point (100, 75) becomes (200, 450).
Vector2f ViewPointToScreenPixels(const appshell::View* view, appshell::Point point)
{
    const Vector2f screen = IosPlayerScreenPixelSize();
    double w = 0.0, h = 0.0;
    if (view != nullptr)
    {
        w = view->GetBounds().size.width;
        h = view->GetBounds().size.height;
    }
    // A touch without a sized view is taken in the screen's own pixels.
    if (w <= 0.0 || h <= 0.0)
    {
        // Using the screen size as the view size makes the scale 1; y is still flipped.
        w = screen.x;
        h = screen.y;
    }
    // The screen can have no size either, and dividing by it would give infinite or undefined
    // positions.
    if (w <= 0.0 || h <= 0.0)
        return Vector2f(0.0f, 0.0f);
    return Vector2f((float)(point.x * screen.x / w), (float)(screen.y * (1.0 - point.y / h)));
}

bool IosPlayerIsLegacyInputEnabled()
{
    return s_LegacyInputEnabled;
}

void IosPlayerSetLegacyInputEnabled(bool enabled)
{
    // The tables stay as they are. While this is off nothing is published, so script queries keep
    // answering with the last published touches until the records are cleared.
    s_LegacyInputEnabled = enabled;
}
