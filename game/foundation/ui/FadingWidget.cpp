/*
 * Drives a widget's alpha, scale and shake, mostly by handing step callbacks to coroutines. Fades
 * end up in SetAlpha, which also decides whether the canvas group takes raycasts, and pulses end
 * up in PulseStep. Kit fades run under a tag of the instance, while paced fades run as coroutines
 * of the behaviour itself, so StopAndSetAlpha ends both kinds before it writes its value. The
 * canvas group has to be set, by Awake or through its bound field, before any alpha call, whereas
 * the transform is looked up on demand.
 */
#include "game/foundation/ui/FadingWidget.h"

#include <string>

#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/StaticHelpers.h"
#include "managed/engine/Math/Mathf.h"

namespace Game
{
    namespace VE = VezozEngine;

    void FadingWidget::Awake()
    {
        canvasGroup = get_gameObject()->GetComponent<VE::CanvasGroup>();
        rectTransform = get_CachedRectTransform();
    }

    mrt::Ref<VE::CanvasGroup> FadingWidget::GetGroup()
    {
        if (!canvasGroup)
            mrt::ThrowNullReference();
        return canvasGroup;
    }

    mrt::Ref<VE::RectTransform> FadingWidget::GetRect()
    {
        if (!rectTransform)
            rectTransform = get_CachedRectTransform();
        return rectTransform;
    }

    // The instance ID keeps the tags of two widgets apart, so stopping one widget's fades leaves
    // the other's running.
    std::string FadingWidget::FadeTag() { return "FadingWidget.Fade#" + std::to_string(GetInstanceID()); }

    void FadingWidget::SetAlpha(float alpha)
    {
        GetGroup()->set_alpha(alpha);
        // The approximate compare treats a tiny remainder of a fade as invisible: alpha 0.3 blocks
        // touches, 0 or a value next to it does not.
        SetBlocksRaycasts(!VE::Mathf::Approximately(alpha, 0.0f));
    }

    void FadingWidget::SetBlocksRaycasts(bool blocks)
    {
        mrt::Ref<VE::CanvasGroup> group = GetGroup();
        // A fade comes through here at each step, so the setter is called just when the value
        // flips.
        if (group->get_blocksRaycasts() != blocks)
            group->set_blocksRaycasts(blocks);
    }

    void FadingWidget::StopAndSetAlpha(float alpha)
    {
        StopAllCoroutines();
        corokit::CoroutineScheduler::StopByTag(FadeTag());
        SetAlpha(alpha);
    }

    corokit::CoroutineHandle FadingWidget::FadeBetween(float from, float to)
    {
        // The callback holds a counted reference, so the widget object outlives the tween that
        // calls it.
        mrt::Ref<FadingWidget> self(this);
        auto step = FloatAction::FromCallable([self](float alpha) { self->SetAlpha(alpha); });
        CoroutineKitRunner::Install();
        return corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, from, to, fadeDuration, 0.0f), FadeTag());
    }

    corokit::CoroutineHandle FadingWidget::FadeTo(float to) { return FadeBetween(GetGroup()->get_alpha(), to); }

    void FadingWidget::FadeBetweenPaced(const mrt::Ref<PaceProvider>& pace, float from, float to)
    {
        mrt::Ref<FadingWidget> self(this);
        auto step = FloatAction::FromCallable([self](float alpha) { self->SetAlpha(alpha); });
        StartCoroutine(TimedRoutines::TweenValue(step, pace, nullptr, from, to, fadeDuration));
    }

    corokit::CoroutineHandle FadingWidget::Pulse()
    {
        const float seconds = config ? config->PulseSeconds : GameConfig::kDefaultPulseSeconds;
        mrt::Ref<FadingWidget> self(this);
        auto step = FloatAction::FromCallable([self](float t) { self->PulseStep(t); });
        auto done = DoneAction::FromCallable([self]() { self->ResetScale(); });
        CoroutineKitRunner::Install();
        // Runs without the fade tag, so a pulse is not among the coroutines that StopAndSetAlpha
        // ends by tag; the returned handle is the caller's hold on it.
        return corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, done, 0.0f, 1.0f, seconds, 0.0f));
    }

    void FadingWidget::PulseStep(float t)
    {
        // Half a sine wave: the scale is 1 at t = 0, peaks at 1.1 at t = 0.5 and is back at 1 at t
        // = 1, where ResetScale then writes exactly 1.
        const float s = VE::Mathf::Sin(t * VE::Mathf::PI) * 0.1f + 1.0f;
        GetRect()->set_localScale(VE::Vector3(s, s, 1.0f));
    }

    void FadingWidget::ResetScale() { GetRect()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f)); }

    void FadingWidget::Shake()
    {
        const float seconds = config ? config->ShakeSeconds : GameConfig::kDefaultShakeSeconds;
        TimedRoutines::Shake(mrt::Ref<VE::MonoBehaviour>(this), GetRect(), seconds);
    }

    void FadingWidget::Bind(mrt::ClassBuilder<FadingWidget>& c)
    {
        c.Field("config", &FadingWidget::config);
        c.Field("fadeDuration", &FadingWidget::fadeDuration);
        c.Field("canvasGroup", &FadingWidget::canvasGroup);
        c.Field("rectTransform", &FadingWidget::rectTransform);
        c.Method("Awake", &FadingWidget::Awake);
        c.Method("SetAlpha", &FadingWidget::SetAlpha, {"alpha"});
        c.Method("StopAndSetAlpha", &FadingWidget::StopAndSetAlpha, {"alpha"});
        c.Method("Shake", &FadingWidget::Shake);
    }

    void RegisterFadingWidgetClasses(mrt::Assembly& a) { a.Register<FadingWidget>("Game", "FadingWidget"); }
}
