#pragma once

// Tween sequences that run on game time: faster at a higher game speed,
// still while the game is paused. Each sequence moves one target's visual
// state through timed steps and fires callbacks at given times; the game
// director's clock advances every running sequence once per frame.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/EasingRegistry.h"
#include "game/foundation/core/GameTimeSeam.h"

namespace Game
{
    // The visual state a sequence drives; an empty channel is left alone.
    class TweenState final : public mrt::Object
    {
        MRT_CLASS(TweenState, mrt::Object)
    public:
        TweenState() = default;
        explicit TweenState(const TweenState& other)
            : mrt::Object(), X(other.X), Y(other.Y), ScaleX(other.ScaleX), ScaleY(other.ScaleY), Extra(other.Extra), Alpha(other.Alpha)
        {
        }

        mrt::Nullable<double> X;
        mrt::Nullable<double> Y;
        mrt::Nullable<double> ScaleX;
        mrt::Nullable<double> ScaleY;
        mrt::Nullable<double> Extra;
        mrt::Nullable<double> Alpha;

        static void Bind(mrt::ClassBuilder<TweenState>& c);
    };

    // Base of every object a sequence animates.
    class TweenTarget : public mrt::Object
    {
        MRT_CLASS(TweenTarget, mrt::Object)
    public:
        // Sequences of this owner still registered; kept by the scheduler.
        int32_t RunningSequences = 0;

        // The drawing state.
        double x = 0;
        double y = 0;
        double scaleX = 1;
        double scaleY = 1;
        double extra = 0;
        double alpha = 1;
        bool finished = false;

        // Copies the channels that have a value; null means the sequence was
        // cleared: the object is finished and handed over for removal.
        virtual void ApplyState(TweenState* state);
        virtual mrt::Ref<TweenState> GetState();

    protected:
        // Where a cleared object goes away; nothing by default.
        virtual void OnCleared() {}
    };

    using TweenEasing = mrt::Delegate<double(double)>;

    class TweenStep final : public mrt::Object
    {
        MRT_CLASS(TweenStep, mrt::Object)
    public:
        double Duration = 0;
        mrt::Ref<TweenState> From;
        mrt::Ref<TweenState> To;
        double Start = 0;
        mrt::Ref<TweenEasing> Easing;
        static void Bind(mrt::ClassBuilder<TweenStep>& c);
    };

    class GameTimeScheduler;
    using TweenAction = mrt::Delegate<void(GameTimeScheduler*)>;

    class TweenCallback final : public mrt::Object
    {
        MRT_CLASS(TweenCallback, mrt::Object)
    public:
        double Time = 0;
        mrt::Ref<TweenAction> Action;
        static void Bind(mrt::ClassBuilder<TweenCallback>& c);
    };

    // One tween sequence on one target. Made running; built by chaining
    // before the next update.
    class GameTimeScheduler final : public mrt::Object
    {
        MRT_CLASS(GameTimeScheduler, mrt::Object)
    public:
        GameTimeScheduler(const mrt::Ref<TweenTarget>& target, const mrt::Ref<TweenState>& initial);

        double TotalDuration = 0;
        mrt::Ref<TweenTarget> Target;
        // What a sequence that moves nothing keeps time for (a bubble nothing
        // draws): its owner as a target is, counted, cancelled and cleared
        // with it, but never stepped.
        mrt::Ref<TweenTarget> Subject;
        double Position = 0;
        mrt::Ref<mrt::List<mrt::Ref<TweenStep>>> Steps;
        bool Stopped = false;
        mrt::Ref<TweenState> Current;
        mrt::Ref<TweenState> Initial;
        double Elapsed = 0;
        mrt::Ref<mrt::List<mrt::Ref<TweenCallback>>> Callbacks;
        double TimeInStep = 0;
        double LastPosition = -1.0;
        double CreationHolderX = 0;
        double CreationHolderY = 0;
        double CreationHolderZ = 0;
        mrt::Nullable<float> FrozenScreenOffset;

        GameTimeScheduler* Wait(double duration);
        GameTimeScheduler* MoveTo(const mrt::Ref<TweenState>& state, const mrt::Ref<TweenEasing>& easing, double duration);
        GameTimeScheduler* Call(const mrt::Ref<TweenAction>& action);
        template <class F> GameTimeScheduler* Call(F f) { return Call(TweenAction::FromCallable(std::move(f))); }

        // The target, or the subject of a sequence that only keeps time.
        TweenTarget* Owner() const { return Target ? Target.Get() : Subject.Get(); }
        // A sequence that keeps time for the subject without moving it.
        static mrt::Ref<GameTimeScheduler> KeepingTimeFor(const mrt::Ref<TweenTarget>& subject);
        // A finished sequence that keeps time runs again from its start with
        // no length, for the same subject: waits lengthen it as they did, and
        // its callbacks keep their actions and are put at new times with
        // CallAgain, in place of calls made anew. False (and nothing changes)
        // while it still runs or moves a target.
        bool KeepTimeAgain();
        // Whether KeepTimeAgain would run it: it keeps time only and has finished.
        bool CanKeepTimeAgain() const;
        // The callback at the index now fires at the sequence's present length, as Call would.
        GameTimeScheduler* CallAgain(int32_t index);

        void Advance(double delta);
        // Returns whether the sequence has finished.
        bool SetTime(double time);
        void SetStopped(bool stopped);
        float FreezeScreenOffset();

        static const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& Running();
        static void Update(double delta);
        static void Register(const mrt::Ref<GameTimeScheduler>& sequence, bool add);
        static void CancelAll(TweenTarget* owner);
        static bool IsRunning(TweenTarget* owner);
        static void ResetAll();
        static mrt::Ref<TweenState> CloneState(const mrt::Ref<TweenState>& state);
        static mrt::Nullable<double> Lerp(mrt::Nullable<double> from, mrt::Nullable<double> to, mrt::Nullable<double> fallback, double fraction);

        static void Bind(mrt::ClassBuilder<GameTimeScheduler>& c);

    private:
        // Where the running list's update found this sequence, while it
        // advances it (-1 otherwise): a sequence that ends there is taken
        // off without a search (a sequence is listed at most once).
        int32_t m_RunningIndex = -1;
        // SetTime for a sequence that keeps time only, when the time fires
        // none of its callbacks and does not end it (most of a frame's
        // sequences): done, and true; otherwise false, and nothing changed.
        bool StepQuietly(double time);
        void AddStep(const mrt::Ref<TweenStep>& step);
        // The parts of SetTime past its checks: the target moved to the
        // position, the callbacks due from the first found (of the n listed
        // when it was found), and the end of the sequence.
        void MoveTargetTo(double pos, bool finished);
        void FireCallbacks(int32_t first, int32_t n, double old, double pos);
        void Finish();
        void ApplyStep(TweenStep* step, double fraction);
        // Screen x of the camera holder now minus at creation; 0 while the
        // office has no camera holder.
        double HolderScreenShift() const;
    };

    // The running sequences as the game director advances them each frame.
    class GameTimeSchedulerService final : public IGameTimeScheduler
    {
        MRT_CLASS(GameTimeSchedulerService, IGameTimeScheduler)
    public:
        void Update(double gameMs) override { GameTimeScheduler::Update(gameMs); }
        void ResetAll() override { GameTimeScheduler::ResetAll(); }
    };

    void RegisterGameTimeSchedulerClasses(mrt::Assembly& assembly);
}
