/*
 * Plays sprite clips on a view frame by frame and works through a queue of clip names. StepTo
 * turns elapsed time into whole steps; a step moves clipFrame inside the current clip, or frame
 * itself when no clip is set. At a clip's end AdvanceUnsettled starts the following clip or halts
 * the figure, then OnClipFinished takes the front name off the queue and goes on with the next,
 * and listeners are told. The hide name plays nothing: it freezes the figure on its last frame,
 * and when it is all that is left the queue counts as finished. GetState and SetState carry the
 * playback over to another figure.
 */
#include "game/model/staff/ActivityFigure.h"

#include <algorithm>
#include <limits>

#include "Platform/ManagedRuntime/MathLib.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/office/SpriteAnimationAsset.h"
#include "managed/common-framework/Core/CoroutineHost.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    void ActivityFigureState::Bind(mrt::ClassBuilder<ActivityFigureState>& c)
    {
        c.Field("viewSpeed", &ActivityFigureState::viewSpeed);
        c.Field("clipName", &ActivityFigureState::clipName);
        c.Field("clipFrame", &ActivityFigureState::clipFrame);
        c.Field("stopped", &ActivityFigureState::stopped);
        c.Field("queue", &ActivityFigureState::queue);
    }

    const mrt::Ref<TallowinCommonCore::Logger>& EnabledFlagRecord::Log()
    {
        // Allocated once on the first call and never deleted, so the returned reference stays
        // valid even while other statics are destroyed at exit.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<EnabledFlagRecord>());
        return *s_Log;
    }

    void EnabledFlagRecord::Bind(mrt::ClassBuilder<EnabledFlagRecord>& c) { c.Field("enabled", &EnabledFlagRecord::enabled); }

    namespace
    {
        // Makes a new list that shares the strings. Null stays null rather than becoming empty,
        // because OnClipFinished reads an empty queue as a finished sequence and a null one as no
        // sequence at all.
        mrt::Ref<ClipNameList> CopyNames(const mrt::Ref<ClipNameList>& names)
        {
            if (!names)
                return nullptr;
            mrt::Ref<ClipNameList> copy = mrt::New<ClipNameList>(names->Count());
            for (int32_t i = 0; i < names->Count(); ++i)
                copy->Add((*names)[i]);
            return copy;
        }
    }

    const mrt::Ref<ClipNameList>& ActivityFigure::KnownNames()
    {
        static const auto* s_Names = new mrt::Ref<ClipNameList>(ClipNameList::From(
            {mrt::Str(std::u16string_view(kIntro)), mrt::Str(std::u16string_view(kLoop)), mrt::Str(std::u16string_view(kOutro)),
             mrt::Str(std::u16string_view(kAfter)), mrt::Str(std::u16string_view(kHide)), mrt::Str("work"), mrt::Str("break"), mrt::Str("idle")}));
        return *s_Names;
    }

    // A null name is not the hide name, so callers may pass a queue entry without checking it.
    bool ActivityFigure::IsHideName(const mrt::Ref<mrt::String>& name) { return name && name->View() == kHide; }

    ActivityFigure::ActivityFigure(mrt::Ref<ISpriteView> v, mrt::Nullable<double> speed)
    {
        frame = -1;
        rateFactor = 1;
        // A missing speed, or one the helper takes as zero, leaves the factor at 1. With a factor
        // of 0 no frame would ever be due in StepTo.
        if (speed.HasValue() && StaticHelpers::IsNonZero(speed.Value(), std::numeric_limits<double>::denorm_min()))
            rateFactor = speed.Value();
        view = std::move(v);
        frameRates = view ? view->GetFrameRates() : nullptr;
        drawn = !view || view->IsDrawn();
    }

    // Reads the key from the view again instead of taking it from Initialize, since this may run
    // later, when the view may have another key.
    void ActivityFigure::CreateExtraKeyRecord()
    {
        extraKeyRecord = mrt::New<EnabledFlagRecord>();
        extraKeyRecord->Initialize(view ? mrt::Ref<mrt::Object>(view->GetExtraKey()) : nullptr);
    }

    void ActivityFigure::Initialize()
    {
        mrt::Ref<mrt::String> key = view ? view->GetExtraKey() : nullptr;
        if (!key || key->Length() == 0)
            return;
        // ExtraKeyDelay only switches the delay on; the wait itself is the fixed 0.001. Without a
        // host there is nothing to run the delayed call, so the record is made at once.
        if (settings && settings->ExtraKeyDelay != 0 && host)
        {
            // The callback holds a strong reference, which keeps the figure alive until the
            // delayed call has run.
            mrt::Ref<ActivityFigure> self(this);
            TallowinCommonCore::InvokeExtensions::InvokeDelayed(
                host, TallowinCommonCore::Action::FromCallable([self]() { self->CreateExtraKeyRecord(); }), 0.001f);
            return;
        }
        CreateExtraKeyRecord();
    }

    void ActivityFigure::SetSpeed(double x)
    {
        // Kept even without a view, so that GetState can save it. StepTo does not read this value;
        // its pace comes from rateFactor and doubleRate.
        viewSpeed = x;
        if (view)
            view->SetSpeed(x);
    }

    void ActivityFigure::HandleFirstQueued()
    {
        const mrt::Ref<mrt::String>& first = (*queue)[0];
        if (IsHideName(first))
            ShowLastFrame();
        else
            Play(first);
    }

    void ActivityFigure::PlaySequence(const mrt::Ref<ClipNameList>& names)
    {
        // A copy: the clip-finished handler takes names off the front, and
        // the caller's list may be shared by several figures.
        queue = CopyNames(names);
        if (!queue || queue->Count() == 0)
        {
            Stop();
            return;
        }
        HandleFirstQueued();
    }

    // Leaves the queue alone, because HandleFirstQueued starts the queued clips through here.
    void ActivityFigure::Play(const mrt::Ref<mrt::String>& name)
    {
        stopped = false;
        PlayClip(name);
    }

    void ActivityFigure::Prepare(const mrt::Ref<mrt::String>& name)
    {
        // Shows the clip's first frame but holds it there: while stopped is set, StepTo takes no
        // steps. Play with the same name starts it.
        stopped = true;
        PlayClip(name);
    }

    void ActivityFigure::PlayClip(const mrt::Ref<mrt::String>& name)
    {
        // A name the view does not have changes neither clip nor frame, so the figure keeps
        // showing what it showed before.
        SpriteViewClip* clip = view ? view->FindClip(name) : nullptr;
        if (!clip)
            return;
        clipFrame = 0;
        currentClip = mrt::Ref<SpriteViewClip>(clip);
        currentClipName = name;
        Advance();
    }

    void ActivityFigure::ShowFrame(int32_t index)
    {
        stopped = true;
        SetFrame(index);
    }

    void ActivityFigure::SetFrame(int32_t index)
    {
        // With the clip cleared, later steps count frame up through the view's own frames instead
        // of following a clip's list.
        currentClip = nullptr;
        currentClipName = nullptr;
        frame = index;
    }

    void ActivityFigure::ShowLastFrame()
    {
        // Has to come before the clip is cleared below. Without a current clip the frame stays as
        // it is.
        if (currentClip)
            frame = currentClip->LastFrame();
        stopped = true;
        clipFrame = 0;
        currentClip = nullptr;
        currentClipName = nullptr;
    }

    void ActivityFigure::Step()
    {
        ++stepCount;
        // The constructor starts frame at -1, so the first step without a clip lands on frame 0.
        if (currentClip)
            ++clipFrame;
        else
            ++frame;
        Advance();
    }

    void ActivityFigure::AdvanceUnsettled()
    {
        if (currentClip)
        {
            const mrt::Ref<mrt::List<int32_t>>& frames = currentClip->frames;
            int32_t count = frames ? frames->Count() : 0;
            if (clipFrame < count)
            {
                frame = (*frames)[clipFrame];
                // The settled fields note which clip and position produced the frame; the
                // reference is assigned again only when the clip has changed.
                if (m_SettledClip.Get() != currentClip.Get())
                    m_SettledClip = currentClip;
                m_SettledClipFrame = clipFrame;
                m_SettledFrame = frame;
                return;
            }
            // Kept before a following clip replaces them.
            mrt::Ref<mrt::String> kind = currentClip->kindName;
            mrt::Ref<mrt::String> endedName = currentClipName;
            // A following clip the view does not have ends the chain here, or
            // the ended clip would report its end again at every step.
            SpriteViewClip* next = currentClip->nextClipName && currentClip->nextClipName->Length() > 0 && view
                                       ? view->FindClip(currentClip->nextClipName)
                                       : nullptr;
            if (next)
                PlayClip(currentClip->nextClipName);
            else
            {
                // The halt is set before OnClipFinished, which may start a queued clip; set
                // afterwards, it would stop that clip at once. A clip of 3 frames arrives here
                // with clipFrame 3 and is put back to 2, its last frame.
                stopped = true;
                clipFrame = count > 0 ? count - 1 : 0;
                if (count > 0)
                    frame = (*frames)[count - 1];
            }
            // Runs after the following clip has started, so a playable name next in the queue
            // takes that clip's place.
            OnClipFinished(kind);
            if (onClipEvent)
            {
                // The queue as it stands now, whatever the listeners play.
                const mrt::Ref<ClipNameList> left = queue;
                // Complete means that nothing playable is left: the queue is empty or holds just
                // the hide name. Without a queue it is false.
                bool complete = left && (left->Count() == 0 || (left->Count() == 1 && IsHideName((*left)[0])));
                onClipEvent->Invoke(this, kind, complete, left, endedName);
            }
            return;
        }
        int32_t frameCount = view ? view->GetFrameCount() : 0;
        // Without a clip the view's frames repeat: with 4 frames, the step from 3 reaches 4 and
        // goes back to 0. Each round counts as a clip end, reported with a null kind and a null
        // name.
        if (frame >= frameCount)
        {
            frame = 0;
            OnClipFinished(nullptr);
            if (onClipEvent)
            {
                const mrt::Ref<ClipNameList> left = queue;
                bool complete = left && (left->Count() == 0 || (left->Count() == 1 && IsHideName((*left)[0])));
                onClipEvent->Invoke(this, nullptr, complete, left, nullptr);
            }
        }
    }

    void ActivityFigure::OnClipFinished(const mrt::Ref<mrt::String>& kindName)
    {
        ++s_ClipEnds;
        if (queue && queue->Count() > 0)
        {
            // The front name is the one that was playing, so it goes first. From a queue of a clip
            // and the hide name, the clip's end leaves the hide name, which freezes the figure and
            // makes the check below report the sequence as done.
            queue->RemoveAt(0);
            if (queue->Count() > 0)
                HandleFirstQueued();
        }
        // An emptied queue stays in place, so this is called again at each later clip end until a
        // new sequence is set.
        if (onClipsDone && queue && (queue->Count() == 0 || (queue->Count() == 1 && IsHideName((*queue)[0]))))
            onClipsDone->Invoke(this, kindName);
    }

    bool ActivityFigure::StepTo(double now)
    {
        // lastTime must already hold a value. It is not moved on here, so time that is not yet
        // enough for a frame still counts at the next call.
        double elapsed = now - lastTime.Value();
        if (doubleRate)
            elapsed *= 2;
        // The frame rate of the clip's kind, its place found again only when the kind's name changes.
        int32_t rate = 0;
        // Without frame rates the rate stays 0; the time per frame is then infinite, due comes out
        // as 0 and the figure does not advance.
        if (frameRates)
        {
            const mrt::Ref<mrt::String>& kind = currentClip->kindName;
            // Compares the string objects, not their text; an equal name in another object merely
            // causes one more lookup.
            if (kind.Get() != m_RateKind.Get())
            {
                m_RateKind = kind;
                m_RateKindIndex = ClipFrameRates::KindIndex(kind);
            }
            rate = frameRates->RateAt(m_RateKindIndex, kind);
        }
        // With rate 10 and factor 1 a frame takes 100, so an elapsed 250 gives 2.5 and two steps
        // are taken; with doubleRate it is 500 and five steps.
        const double due = elapsed * rateFactor / (1000.0 / static_cast<double>(rate));
        // Time accumulates until a frame is due: the floor of what is due is
        // positive from 1 on (and for nothing that is not a number).
        if (!(due >= 1))
            return false;
        const double steps = mrt::Math::Floor(due);
        // A clip that ends without a successor halts the figure; the
        // steps left over would only report its end again.
        for (double i = 0; i < steps && !stopped;)
        {
            // Steps that stay inside the current clip only move its
            // frame: taken at once, they leave what one step at a time
            // would. The step that reaches the clip's end runs on its own.
            const mrt::List<int32_t>* frames = currentClip ? currentClip->frames.Get() : nullptr;
            // Read anew in each round, since Step may have changed the clip. With 5 frames,
            // clipFrame 1 and 6 steps due, 3 are jumped to reach index 4, and the fourth runs
            // through Step and ends the clip.
            const double inside = frames ? static_cast<double>(frames->Count() - 1 - clipFrame) : 0;
            const double jump = std::min(inside, steps - i);
            if (jump >= 1)
            {
                stepCount += static_cast<int32_t>(jump);
                clipFrame += static_cast<int32_t>(jump);
                frame = (*frames)[clipFrame];
                i += jump;
                continue;
            }
            Step();
            ++i;
        }
        // True says that at least one frame was due, even when a stopped figure took no step.
        return true;
    }

    void ActivityFigure::SetPosition(double x, double y)
    {
        if (view)
            view->SetLocalPosition(x, y);
    }

    void ActivityFigure::SetTint(float r, float g, float b, float a)
    {
        // Opaque white counts as no tint and does not reach the view, so a colour set earlier
        // stays.
        if (r == 1.0f && g == 1.0f && b == 1.0f && a == 1.0f)
            return;
        if (view)
            view->SetColor(r, g, b, a);
    }

    void ActivityFigure::SetViewValue(double v)
    {
        if (view)
            view->SetValue(v);
    }

    void ActivityFigure::SetOpacity(double value)
    {
        opacity = value;
        if (view)
            view->SetOpacity(value);
    }

    mrt::Ref<ActivityFigureState> ActivityFigure::GetState()
    {
        mrt::Ref<ActivityFigureState> s = mrt::New<ActivityFigureState>();
        s->clipFrame = clipFrame;
        s->clipName = currentClipName;
        // Copied because the running figure keeps taking names off its own queue, which would
        // otherwise change the saved state too.
        s->queue = CopyNames(queue);
        s->stopped = stopped;
        s->viewSpeed = viewSpeed;
        return s;
    }

    void ActivityFigure::SetState(const mrt::Ref<ActivityFigureState>& state)
    {
        if (!state)
            return;
        queue = CopyNames(state->queue);
        // Does the work of PlayClip by hand, since PlayClip would put clipFrame back to 0 and lose
        // the saved position.
        clipFrame = state->clipFrame;
        SpriteViewClip* clip = view ? view->FindClip(state->clipName) : nullptr;
        currentClip = mrt::Ref<SpriteViewClip>(clip);
        currentClipName = state->clipName;
        Advance();
        // Restored after Advance, which may reach a clip's end and change the flag itself.
        stopped = state->stopped;
        SetSpeed(state->viewSpeed);
    }

    void ActivityFigure::Destroy()
    {
        if (view)
            view->Destroy();
    }

    mrt::Ref<mrt::String> ActivityFigure::ToString() const
    {
        return mrt::Str("ActivityFigure(") + (view ? view->ToString() : mrt::Str("no view")) + mrt::Str(")");
    }

    void ActivityFigure::Bind(mrt::ClassBuilder<ActivityFigure>& c)
    {
        c.Field("doubleRate", &ActivityFigure::doubleRate);
        c.Field("currentClipName", &ActivityFigure::currentClipName);
        c.Field("queue", &ActivityFigure::queue);
        c.Field("rateFactor", &ActivityFigure::rateFactor);
        // The inject attribute marks settings and clock for the container to fill; Initialize
        // still checks settings for null.
        c.Field("settings", &ActivityFigure::settings).Attr<injection::InjectAttribute>();
        c.Field("clock", &ActivityFigure::clock).Attr<injection::InjectAttribute>();
        c.Field("view", &ActivityFigure::view);
        c.Field("frameRates", &ActivityFigure::frameRates);
        c.Field("extraKeyRecord", &ActivityFigure::extraKeyRecord);
        c.Field("clipFrame", &ActivityFigure::clipFrame);
        c.Field("currentClip", &ActivityFigure::currentClip);
        c.Field("lastTime", &ActivityFigure::lastTime);
        c.Field("stepCount", &ActivityFigure::stepCount);
        c.Field("frame", &ActivityFigure::frame);
    }

    void RegisterActivityFigureClasses(mrt::Assembly& a)
    {
        a.Register<ActivityFigureState>("Game", "ActivityFigureState");
        a.Register<EnabledFlagRecord>("Game", "EnabledFlagRecord");
        a.Register<ActivityFigure>("Game", "ActivityFigure");
        // The slash follows the managed runtime's way of naming a nested type, here Factory inside
        // ActivityFigure.
        a.Register<ActivityFigure::Factory>("Game", "ActivityFigure/Factory");
    }
}
