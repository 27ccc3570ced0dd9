#include "game/foundation/core/GameTimeScheduler.h"

#include <cmath>

namespace Game
{
    void TweenState::Bind(mrt::ClassBuilder<TweenState>& c)
    {
        c.Field("X", &TweenState::X);
        c.Field("Y", &TweenState::Y);
        c.Field("ScaleX", &TweenState::ScaleX);
        c.Field("ScaleY", &TweenState::ScaleY);
        c.Field("Extra", &TweenState::Extra);
        c.Field("Alpha", &TweenState::Alpha);
    }

    void TweenTarget::ApplyState(TweenState* state)
    {
        if (!state)
        {
            finished = true;
            OnCleared();
            return;
        }
        if (state->X.HasValue())
            x = state->X.Value();
        if (state->Y.HasValue())
            y = state->Y.Value();
        if (state->ScaleX.HasValue())
            scaleX = state->ScaleX.Value();
        if (state->ScaleY.HasValue())
            scaleY = state->ScaleY.Value();
        if (state->Extra.HasValue())
            extra = state->Extra.Value();
        if (state->Alpha.HasValue())
            alpha = state->Alpha.Value();
    }

    mrt::Ref<TweenState> TweenTarget::GetState()
    {
        mrt::Ref<TweenState> s = mrt::New<TweenState>();
        s->X = x;
        s->Y = y;
        s->ScaleX = scaleX;
        s->ScaleY = scaleY;
        s->Extra = extra;
        s->Alpha = alpha;
        return s;
    }

    void TweenStep::Bind(mrt::ClassBuilder<TweenStep>& c)
    {
        c.Field("Duration", &TweenStep::Duration);
        c.Field("From", &TweenStep::From);
        c.Field("To", &TweenStep::To);
        c.Field("Start", &TweenStep::Start);
        c.Field("Easing", &TweenStep::Easing);
    }

    void TweenCallback::Bind(mrt::ClassBuilder<TweenCallback>& c)
    {
        c.Field("Time", &TweenCallback::Time);
        c.Field("Action", &TweenCallback::Action);
    }

    const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& GameTimeScheduler::Running()
    {
        static const auto* s_Running = new mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>(mrt::New<mrt::List<mrt::Ref<GameTimeScheduler>>>());
        return *s_Running;
    }

    GameTimeScheduler::GameTimeScheduler(const mrt::Ref<TweenTarget>& target, const mrt::Ref<TweenState>& initial)
    {
        LastPosition = -1.0;
        Target = target;
        // A sequence without a target only keeps time for its callbacks (a
        // bubble nothing draws, say): it has no state to move, and makes its
        // states and steps only if it is given a move.
        if (target || initial)
        {
            Initial = initial ? initial : target->GetState();
            Current = mrt::New<TweenState>();
            Steps = mrt::New<mrt::List<mrt::Ref<TweenStep>>>();
        }
        Callbacks = mrt::New<mrt::List<mrt::Ref<TweenCallback>>>();
        Register(mrt::Ref<GameTimeScheduler>(this), true);
        // Without a camera holder the creation position stays at the origin.
        CreationHolderX = CreationHolderY = CreationHolderZ = 0;
    }

    mrt::Ref<GameTimeScheduler> GameTimeScheduler::KeepingTimeFor(const mrt::Ref<TweenTarget>& subject)
    {
        mrt::Ref<GameTimeScheduler> timer = mrt::New<GameTimeScheduler>(nullptr, nullptr);
        // Registered before it had a subject: counted for it now.
        timer->Subject = subject;
        if (subject)
            ++subject->RunningSequences;
        return timer;
    }

    bool GameTimeScheduler::CanKeepTimeAgain() const
    {
        if (Target || !Stopped)
            return false;
        // A listed sequence is counted by its owner: an owner that counts
        // none has none listed, and the list is not searched.
        if (const TweenTarget* owner = Owner(); owner && owner->RunningSequences <= 0)
            return true;
        const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& running = Running();
        for (const mrt::Ref<GameTimeScheduler>& s : *running)
            if (s.Get() == this)
                return false;
        return true;
    }

    bool GameTimeScheduler::KeepTimeAgain()
    {
        if (!CanKeepTimeAgain())
            return false;
        TotalDuration = 0;
        Position = 0;
        Elapsed = 0;
        TimeInStep = 0;
        LastPosition = -1.0;
        Stopped = false;
        Register(mrt::Ref<GameTimeScheduler>(this), true);
        return true;
    }

    GameTimeScheduler* GameTimeScheduler::CallAgain(int32_t index)
    {
        if (index >= 0 && index < Callbacks->Count())
            (*Callbacks)[index]->Time = TotalDuration;
        return this;
    }

    mrt::Ref<TweenState> GameTimeScheduler::CloneState(const mrt::Ref<TweenState>& state)
    {
        return state ? mrt::New<TweenState>(*state) : mrt::New<TweenState>();
    }

    void GameTimeScheduler::AddStep(const mrt::Ref<TweenStep>& step)
    {
        if (!(step->Duration > 0))
            return;
        step->Start = TotalDuration;
        if (!Steps)
            Steps = mrt::New<mrt::List<mrt::Ref<TweenStep>>>();
        Steps->Add(step);
        TotalDuration += step->Duration;
    }

    GameTimeScheduler* GameTimeScheduler::Wait(double duration)
    {
        if (!(duration > 0))
            return this;
        // A sequence without a target only keeps time (its steps are read to
        // move a target alone): the wait lengthens it and adds no step.
        if (!Target)
        {
            TotalDuration += duration;
            return this;
        }
        mrt::Ref<TweenStep> step = mrt::New<TweenStep>();
        step->Duration = duration;
        mrt::Ref<TweenState> same = CloneState(Current);
        step->From = same;
        step->To = same;
        step->Easing = EasingRegistry::Default();
        AddStep(step);
        return this;
    }

    GameTimeScheduler* GameTimeScheduler::MoveTo(const mrt::Ref<TweenState>& state, const mrt::Ref<TweenEasing>& easing, double duration)
    {
        if (std::isnan(duration) || duration < 0)
            duration = 0;
        mrt::Ref<TweenStep> step = mrt::New<TweenStep>();
        step->Duration = duration;
        // The state so far becomes the step's start as it is: the sequence
        // takes a fresh copy of the target state as its own from here on,
        // so nothing writes to the step's start again.
        step->From = Current ? std::move(Current) : mrt::New<TweenState>();
        step->Easing = easing;
        step->To = state;
        Current = CloneState(state);
        AddStep(step);
        return this;
    }

    GameTimeScheduler* GameTimeScheduler::Call(const mrt::Ref<TweenAction>& action)
    {
        mrt::Ref<TweenCallback> cb = mrt::New<TweenCallback>();
        cb->Time = TotalDuration;
        cb->Action = action;
        Callbacks->Add(cb);
        return this;
    }

    inline bool GameTimeScheduler::StepQuietly(double time)
    {
        if (Target)
            return false;
        const double x = std::max(time, 0.0);
        if (x >= TotalDuration)
            return false;
        if (x == LastPosition)
            return true;
        const double old = LastPosition;
        const int32_t n = Callbacks->Count();
        const mrt::Ref<TweenCallback>* const listed = Callbacks->begin();
        for (int32_t i = 0; i < n; ++i)
        {
            const TweenCallback* due = listed[i].Get();
            if (old < due->Time && due->Time <= x && due->Action)
                return false;
        }
        LastPosition = x;
        Position = x;
        Elapsed = x;
        return true;
    }

    void GameTimeScheduler::Update(double delta)
    {
        const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& running = Running();
        // From the end of the list as it stands now: sequences that finish
        // remove themselves, and ones started by callbacks wait a frame.
        for (int32_t i = running->Count() - 1; i >= 0; --i)
        {
            if (i >= running->Count())
                continue;
            GameTimeScheduler* const listed = (*running)[i].Get();
            if (!listed || listed->Stopped || listed->StepQuietly(listed->Elapsed + delta))
                continue;
            // It fires, ends or moves its target: held while it does, as a
            // callback or its end may let go of it.
            const mrt::Ref<GameTimeScheduler> s(listed);
            s->m_RunningIndex = i;
            s->Advance(delta);
            s->m_RunningIndex = -1;
        }
    }

    void GameTimeScheduler::Advance(double delta)
    {
        if (Stopped)
            return;
        SetTime(Elapsed + delta);
        if (Target)
            Target->ApplyState(Current.Get());
    }

    bool GameTimeScheduler::SetTime(double time)
    {
        // Every running sequence every frame: most move no target, fire
        // nothing and go on, so the rest is done out of line.
        const double x = std::max(time, 0.0);
        const bool finished = x >= TotalDuration;
        const double pos = finished ? TotalDuration : x;
        if (pos == LastPosition)
            return finished;
        if (Target)
            MoveTargetTo(pos, finished);
        const double old = LastPosition;
        LastPosition = pos;
        Position = pos;
        Elapsed = x;
        // Read in place: nothing runs while the list is searched for the first due callback.
        const int32_t n = Callbacks->Count();
        const mrt::Ref<TweenCallback>* const listed = Callbacks->begin();
        for (int32_t i = 0; i < n; ++i)
        {
            const TweenCallback* due = listed[i].Get();
            if (old < due->Time && due->Time <= pos && due->Action)
            {
                FireCallbacks(i, n, old, pos);
                break;
            }
        }
        if (finished)
            Finish();
        return finished;
    }

    void GameTimeScheduler::MoveTargetTo(double pos, bool finished)
    {
        if (finished)
            ApplyStep(nullptr, 1.0);
        else if (Steps->Count() > 0)
        {
            int32_t k = 0;
            while (k < Steps->Count() && !((*Steps)[k]->Start > pos))
                ++k;
            TweenStep* step = (*Steps)[std::max(k - 1, 0)].Get();
            TimeInStep = pos - step->Start;
            ApplyStep(step, TimeInStep / step->Duration);
        }
    }

    void GameTimeScheduler::FireCallbacks(int32_t first, int32_t n, double old, double pos)
    {
        // Callbacks may add to the list; only the n present before the first fired do.
        for (int32_t i = first; i < n && i < Callbacks->Count(); ++i)
        {
            // Only a callback that fires is held: its action may change the list.
            const TweenCallback* due = (*Callbacks)[i].Get();
            if (!(old < due->Time && due->Time <= pos && due->Action))
                continue;
            mrt::Ref<TweenCallback> cb = (*Callbacks)[i];
            cb->Action->Invoke(this);
        }
    }

    void GameTimeScheduler::Finish()
    {
        Stopped = true;
        Register(mrt::Ref<GameTimeScheduler>(this), false);
    }

    mrt::Nullable<double> GameTimeScheduler::Lerp(mrt::Nullable<double> from, mrt::Nullable<double> to, mrt::Nullable<double> fallback, double fraction)
    {
        if (!from.HasValue() && !to.HasValue())
            return {};
        mrt::Nullable<double> f = from.HasValue() ? from : fallback;
        mrt::Nullable<double> t = to.HasValue() ? to : f;
        if (fraction == 1.0)
            return t;
        if (fraction == 0.0 || f == t)
            return f;
        if (f.HasValue() && t.HasValue())
            return f.Value() + (t.Value() - f.Value()) * fraction;
        return {};
    }

    double GameTimeScheduler::HolderScreenShift() const { return 0.0; }

    void GameTimeScheduler::ApplyStep(TweenStep* step, double fraction)
    {
        // Every frame for every running sequence: the step (or the sequence)
        // holds both ends, so they are read without being held again.
        const TweenState* from;
        const TweenState* to;
        if (step)
        {
            if (step->Easing)
                fraction = step->Easing->Invoke(fraction);
            from = step->From.Get();
            to = step->To.Get();
        }
        else
        {
            from = Current.Get();
            to = Current.Get();
        }
        // Every channel is written afresh from the same channel of the step's
        // ends, so the state is updated in place rather than made anew each
        // frame: only targets copy it, nobody keeps it.
        if (!Current)
            Current = mrt::New<TweenState>();
        TweenState* next = Current.Get();
        next->Y = Lerp(from->Y, to->Y, Initial->Y, fraction);
        next->ScaleX = Lerp(from->ScaleX, to->ScaleX, Initial->ScaleX, fraction);
        next->ScaleY = Lerp(from->ScaleY, to->ScaleY, Initial->ScaleY, fraction);
        next->Extra = Lerp(from->Extra, to->Extra, Initial->Extra, fraction);
        next->Alpha = Lerp(from->Alpha, to->Alpha, Initial->Alpha, fraction);
        double shift = HolderScreenShift();
        if (!FrozenScreenOffset.HasValue())
        {
            // The sprite keeps its place in the world while the camera scrolls.
            next->X = Initial->X.HasValue() ? mrt::Nullable<double>(Initial->X.Value() + shift) : mrt::Nullable<double>();
        }
        else
        {
            mrt::Nullable<double> fallback;
            if (Initial->X.HasValue())
                fallback = Initial->X.Value() + static_cast<double>(FrozenScreenOffset.Value());
            next->X = Lerp(from->X, to->X, fallback, fraction);
        }
    }

    void GameTimeScheduler::Register(const mrt::Ref<GameTimeScheduler>& sequence, bool add)
    {
        const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& running = Running();
        if (add)
        {
            if (TweenTarget* owner = sequence->Owner())
                ++owner->RunningSequences;
            running->Add(sequence);
        }
        else
        {
            if (TweenTarget* owner = sequence->Owner())
                --owner->RunningSequences;
            const int32_t at = sequence->m_RunningIndex;
            if (at >= 0 && at < running->Count() && (*running)[at].Get() == sequence.Get())
                running->RemoveAt(at);
            else
                running->Remove(sequence);
        }
    }

    void GameTimeScheduler::CancelAll(TweenTarget* owner)
    {
        const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& running = Running();
        for (int32_t i = running->Count() - 1; i >= 0; --i)
        {
            if (i >= running->Count())
                continue;
            mrt::Ref<GameTimeScheduler> s = (*running)[i];
            if (s && s->Owner() == owner)
            {
                s->Stopped = true;
                running->RemoveAt(i);
            }
        }
        if (owner)
            owner->RunningSequences = 0;
    }

    bool GameTimeScheduler::IsRunning(TweenTarget* owner)
    {
        if (owner)
            return owner->RunningSequences > 0;
        return Running()->Count() > 0;
    }

    void GameTimeScheduler::SetStopped(bool stopped)
    {
        Stopped = stopped;
        mrt::Ref<GameTimeScheduler> self(this);
        bool listed = Running()->Contains(self);
        // Only a change of registration moves the owner's count, so a
        // repeated call cannot count one sequence twice.
        if (!stopped && !listed)
            Register(self, true);
        else if (stopped && listed)
            Register(self, false);
    }

    void GameTimeScheduler::ResetAll()
    {
        const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& running = Running();
        // A copy: a cleared target may start or stop sequences of its own.
        std::vector<mrt::Ref<GameTimeScheduler>> all;
        for (int32_t i = 0; i < running->Count(); ++i)
            all.push_back((*running)[i]);
        running->Clear();
        for (const mrt::Ref<GameTimeScheduler>& s : all)
            if (TweenTarget* owner = s->Owner())
                owner->ApplyState(nullptr);
    }

    float GameTimeScheduler::FreezeScreenOffset()
    {
        float offset = static_cast<float>(HolderScreenShift());
        FrozenScreenOffset = offset;
        return offset;
    }

    void GameTimeScheduler::Bind(mrt::ClassBuilder<GameTimeScheduler>& c)
    {
        c.Field("TotalDuration", &GameTimeScheduler::TotalDuration);
        c.Field("Target", &GameTimeScheduler::Target);
        c.Field("Position", &GameTimeScheduler::Position);
        c.Field("Steps", &GameTimeScheduler::Steps);
        c.Field("Stopped", &GameTimeScheduler::Stopped);
        c.Field("Current", &GameTimeScheduler::Current);
        c.Field("Initial", &GameTimeScheduler::Initial);
        c.Field("Elapsed", &GameTimeScheduler::Elapsed);
        c.Field("Callbacks", &GameTimeScheduler::Callbacks);
        c.Field("TimeInStep", &GameTimeScheduler::TimeInStep);
        c.Field("LastPosition", &GameTimeScheduler::LastPosition);
        c.Field("FrozenScreenOffset", &GameTimeScheduler::FrozenScreenOffset);
    }

    void RegisterGameTimeSchedulerClasses(mrt::Assembly& a)
    {
        a.Register<TweenState>("Game", "TweenState");
        a.Register<TweenTarget>("Game", "TweenTarget");
        a.Register<TweenStep>("Game", "TweenStep");
        a.Register<TweenCallback>("Game", "TweenCallback");
        a.Register<GameTimeScheduler>("Game", "GameTimeScheduler");
        a.Register<GameTimeSchedulerService>("Game", "GameTimeSchedulerService");
    }
}
