/*
 * Builds a fixed set of easing curves once and hands out references to the shared objects. The
 * Make functions return a new function object on each call, with its parameter captured by value,
 * and the shared set is partly built from them. The curves run from 0 at t = 0 to 1 at t = 1, up
 * to rounding; the back curves leave that range on the way. Nothing clamps t.
 */
#include "game/foundation/core/EasingRegistry.h"

#include <cmath>

namespace Game
{
    namespace
    {
        constexpr double kPi = 3.141592653589793;

        double LinearCurve(double t) { return t; }
        double SineInCurve(double t) { return 1.0 - std::cos(t * kPi * 0.5); }
        double SineOutCurve(double t) { return std::sin(t * kPi * 0.5); }
        double SineInOutCurve(double t) { return (std::cos(kPi * t) - 1.0) * -0.5; }
        // Bounce-out turned around in both axes: t = 0.25 gives 1 - f(0.75), about 1 - 0.9727 =
        // 0.0273.
        double BounceInCurve(double t) { return 1.0 - EasingRegistry::EvaluateBounceOut(1.0 - t); }

        struct SharedFunctions
        {
            mrt::Ref<EasingFunction> bounceOutCache;
            mrt::Ref<EasingFunction> linear, defaultFunction, quadraticIn, quadraticOut, quadraticInOut, backIn, backOut,
                backInOut, sineIn, sineOut, sineInOut, bounceIn, bounceOut;

            // In the declared order of the fields.
            SharedFunctions()
            {
                linear = EasingFunction::Create(&LinearCurve);
                // The same object as linear, so comparing the two references finds them equal.
                defaultFunction = linear;
                quadraticIn = EasingRegistry::MakePowIn(2.0);
                quadraticOut = EasingRegistry::MakePowOut(2.0);
                quadraticInOut = EasingRegistry::MakePowInOut(2.0);
                backIn = EasingRegistry::MakeBackIn(1.7);
                backOut = EasingRegistry::MakeBackOut(1.7);
                backInOut = EasingRegistry::MakeBackInOut(1.7);
                sineIn = EasingFunction::Create(&SineInCurve);
                sineOut = EasingFunction::Create(&SineOutCurve);
                sineInOut = EasingFunction::Create(&SineInOutCurve);
                bounceIn = EasingFunction::Create(&BounceInCurve);
                if (!bounceOutCache)
                    bounceOutCache = EasingFunction::Create(&EasingRegistry::EvaluateBounceOut);
                // Both fields share one object, so BounceOut and BounceOutCache return the same
                // function.
                bounceOut = bounceOutCache;
            }
        };

        // Made once and kept for the process: callers hold on to these.
        const SharedFunctions& Shared()
        {
            // The constructor must not call accessors such as Linear(): they would enter this
            // initialisation again while it is still running, which is undefined behaviour.
            static const SharedFunctions* s_Functions = new SharedFunctions();
            return *s_Functions;
        }
    }

    const mrt::Ref<EasingFunction>& EasingRegistry::Linear() { return Shared().linear; }
    const mrt::Ref<EasingFunction>& EasingRegistry::Default() { return Shared().defaultFunction; }
    const mrt::Ref<EasingFunction>& EasingRegistry::QuadraticIn() { return Shared().quadraticIn; }
    const mrt::Ref<EasingFunction>& EasingRegistry::QuadraticOut() { return Shared().quadraticOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::QuadraticInOut() { return Shared().quadraticInOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::BackIn() { return Shared().backIn; }
    const mrt::Ref<EasingFunction>& EasingRegistry::BackOut() { return Shared().backOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::BackInOut() { return Shared().backInOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::SineIn() { return Shared().sineIn; }
    const mrt::Ref<EasingFunction>& EasingRegistry::SineOut() { return Shared().sineOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::SineInOut() { return Shared().sineInOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::BounceIn() { return Shared().bounceIn; }
    const mrt::Ref<EasingFunction>& EasingRegistry::BounceOut() { return Shared().bounceOut; }
    const mrt::Ref<EasingFunction>& EasingRegistry::BounceOutCache() { return Shared().bounceOutCache; }

    mrt::Ref<EasingFunction> EasingRegistry::MakePowIn(double p)
    {
        return EasingFunction::FromCallable([p](double t) { return std::pow(t, p); });
    }

    mrt::Ref<EasingFunction> EasingRegistry::MakePowOut(double p)
    {
        // The power curve mirrored, fast first and slow at the end: with p = 2, t = 0.5 gives
        // 0.75, where MakePowIn gives 0.25.
        return EasingFunction::FromCallable([p](double t) { return 1.0 - std::pow(1.0 - t, p); });
    }

    mrt::Ref<EasingFunction> EasingRegistry::MakePowInOut(double p)
    {
        return EasingFunction::FromCallable([p](double t) {
            // Doubling t gives each half its own power curve, and the halves meet at 0.5. With p =
            // 2, t = 0.25 gives 0.5 * 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
            double u = 2.0 * t;
            if (u < 1.0)
                return 0.5 * std::pow(u, p);
            return 1.0 - 0.5 * std::fabs(std::pow(2.0 - u, p));
        });
    }

    mrt::Ref<EasingFunction> EasingRegistry::MakeBackIn(double s)
    {
        // Negative while t is below s / (s + 1), which makes the pull back before the rise. With s
        // = 1.7, t = 0.5 gives 0.25 * (1.35 - 1.7) = -0.0875.
        return EasingFunction::FromCallable([s](double t) { return t * t * ((s + 1.0) * t - s); });
    }

    mrt::Ref<EasingFunction> EasingRegistry::MakeBackOut(double s)
    {
        return EasingFunction::FromCallable([s](double t) {
            // Shifting t by one mirrors MakeBackIn, so the curve passes its target before
            // settling: with s = 1.7, t = 0.5 gives 1.0875.
            double u = t - 1.0;
            return u * u * ((s + 1.0) * u + s) + 1.0;
        });
    }

    mrt::Ref<EasingFunction> EasingRegistry::MakeBackInOut(double s)
    {
        double overshoot = s * 1.525;
        return EasingFunction::FromCallable([overshoot](double t) {
            double u = 2.0 * t;
            if (u < 1.0)
                return 0.5 * u * u * ((overshoot + 1.0) * u - overshoot);
            // Moves the second half to -1..0, so it ends at 1 when u reaches 0. At t = 0.5, u is
            // -1 and the result 0.5, which joins the first half without a jump.
            u -= 2.0;
            return 0.5 * (u * u * ((overshoot + 1.0) * u + overshoot) + 2.0);
        });
    }

    // Four arcs of one parabola, with lowest points at 0, 0.75, 0.9375 and 0.984375. Neighbouring
    // arcs meet at 1: at t = 8/11 the second has u = 2/11, and 7.5625 * 4/121 + 0.75 = 1. Changing
    // a limit, an offset or a height alone would make the curve jump.
    double EasingRegistry::EvaluateBounceOut(double t)
    {
        if (t < 0.36363636363636365)
            return 7.5625 * t * t;
        if (t < 0.7272727272727273)
        {
            double u = t - 0.5454545454545454;
            return 7.5625 * u * u + 0.75;
        }
        if (t < 0.9090909090909091)
        {
            double u = t - 0.8181818181818182;
            return 7.5625 * u * u + 0.9375;
        }
        double u = t - 0.9545454545454546;
        return 7.5625 * u * u + 0.984375;
    }

    void EasingRegistry::Bind(mrt::ClassBuilder<EasingRegistry>& c)
    {
        c.Method("EvaluateBounceOut", &EasingRegistry::EvaluateBounceOut, {"t"});
    }

    void RegisterEasingRegistryClasses(mrt::Assembly& assembly)
    {
        assembly.Register<EasingRegistry>("Game", "EasingRegistry");
    }
}
