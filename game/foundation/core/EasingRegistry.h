#pragma once

// The easing functions of tweens: each maps normalised time t (0 at the start,
// 1 at the end) to progress, in double precision. The shared functions are
// made once, on first use, and never change; callers pass them on.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    using EasingFunction = mrt::Delegate<double(double)>;

    class EasingRegistry final : public mrt::Object
    {
        MRT_CLASS(EasingRegistry, mrt::Object)
    public:
        static const mrt::Ref<EasingFunction>& Linear();
        // The same object as Linear.
        static const mrt::Ref<EasingFunction>& Default();
        static const mrt::Ref<EasingFunction>& QuadraticIn();
        static const mrt::Ref<EasingFunction>& QuadraticOut();
        static const mrt::Ref<EasingFunction>& QuadraticInOut();
        static const mrt::Ref<EasingFunction>& BackIn();
        static const mrt::Ref<EasingFunction>& BackOut();
        static const mrt::Ref<EasingFunction>& BackInOut();
        static const mrt::Ref<EasingFunction>& SineIn();
        static const mrt::Ref<EasingFunction>& SineOut();
        static const mrt::Ref<EasingFunction>& SineInOut();
        static const mrt::Ref<EasingFunction>& BounceIn();
        static const mrt::Ref<EasingFunction>& BounceOut();
        // The cache BounceOut is filled from (the same object).
        static const mrt::Ref<EasingFunction>& BounceOutCache();

        static mrt::Ref<EasingFunction> MakePowIn(double p);
        static mrt::Ref<EasingFunction> MakePowOut(double p);
        static mrt::Ref<EasingFunction> MakePowInOut(double p);
        static mrt::Ref<EasingFunction> MakeBackIn(double s);
        static mrt::Ref<EasingFunction> MakeBackOut(double s);
        // The captured overshoot is s x 1.525.
        static mrt::Ref<EasingFunction> MakeBackInOut(double s);

        static double EvaluateBounceOut(double t);

        static void Bind(mrt::ClassBuilder<EasingRegistry>& c);
    };

    void RegisterEasingRegistryClasses(mrt::Assembly& assembly);
}
