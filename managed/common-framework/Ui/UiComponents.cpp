/*
 * Raises button clicks from code and fades a canvas group along a curve. Play starts a coroutine
 * that feeds positions between 0 and 1 to ShowAt, which turns each one into an alpha.
 */
#include "managed/common-framework/Ui/UiComponents.h"

#include "managed/common-framework/Core/GUIHelper.h"

namespace TallowinCommonCore
{
    void ClickButton::Click() { get_onClick()->Invoke(); }

    CanvasGroupFader::CanvasGroupFader()
    {
        // With flat tangents at both keys the fade eases in and out: alpha is 1 at position 0, 0.5
        // halfway and 0 at position 1.
        const mrt::Ref<VezozEngine::AnimationCurve::KeyArray> keys = VezozEngine::AnimationCurve::KeyArray::New(2);
        (*keys)[0] = VezozEngine::Keyframe(0.0f, 1.0f, 0.0f, 0.0f);
        (*keys)[1] = VezozEngine::Keyframe(1.0f, 0.0f, 0.0f, 0.0f);
        curve = mrt::New<VezozEngine::AnimationCurve>(keys);
    }

    void CanvasGroupFader::Start()
    {
        if (playOnStart)
            Play(true);
    }

    void CanvasGroupFader::Play(bool forward)
    {
        const mrt::Ref<FloatSetter> setter = FloatSetter::Create(mrt::RefTo(this), &CanvasGroupFader::ShowAt);
        StartCoroutine(GUIHelper::FromToLerpCoroutineRealTime(setter, nullptr, forward ? 0.0f : 1.0f, forward ? 1.0f : 0.0f, duration, 0.0f));
    }

    void CanvasGroupFader::ShowAt(float t) { GetCanvasGroup()->set_alpha(curve->Evaluate(t)); }

    mrt::Ref<VezozEngine::CanvasGroup> CanvasGroupFader::GetCanvasGroup()
    {
        // The engine's conversion is false for a destroyed object as well as for null, so a group
        // destroyed since the last call is looked up again.
        if (!VezozEngine::Object::op_Implicit(canvasGroupCache))
            canvasGroupCache = GetComponent<VezozEngine::CanvasGroup>();
        // Missing, it reads as no object at all.
        return VezozEngine::Object::op_Implicit(canvasGroupCache) ? canvasGroupCache : nullptr;
    }

    void CanvasGroupFader::Bind(mrt::ClassBuilder<CanvasGroupFader>& c)
    {
        c.Field("duration", &CanvasGroupFader::duration);
        c.Field("curve", &CanvasGroupFader::curve);
        c.Field("playOnStart", &CanvasGroupFader::playOnStart);
        c.Method("Start", &CanvasGroupFader::Start);
    }
}
