/*
 * Shows progress as an image fill, either set directly or animated by a tween. AnimateFill stores
 * the range in fields and starts the tween, which hands FillStep a value running from 0 to 1 to
 * map onto that range. The marker's active state doubles as the record that completion was already
 * announced, so AnimateFill clears it first. Because the range lives in fields, it describes one
 * animation at a time.
 */
#include "game/ui/widgets/ProgressFillWidget.h"

#include <cmath>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/root/SoundService.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    using WidgetParts::Required;

    void ProgressFillWidget::SetFill(float amount)
    {
        // The clamp applies to the image only, while the marker tests the raw amount. An amount of
        // 1.3 thus gives a full bar with the marker on; this path does not wrap and plays no
        // sound.
        Required(fillImage).set_fillAmount(VE::Mathf::Clamp01(amount));
        Required(doneMarker).SetActive(amount >= 1.0f);
    }

    void ProgressFillWidget::SetLabel(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(labelText, text); }

    void ProgressFillWidget::SetDone(bool done)
    {
        Required(doneMarker).SetActive(done);
        // The count is written only when the marker goes on; switching it off leaves the old text
        // in place.
        if (done)
            ShowCount(count);
    }

    void ProgressFillWidget::ShowCount(double number)
    {
        // The number is rounded down, so 3.7 shows 3. It follows the localized text directly, so
        // any space between them has to come from that text.
        mrt::Ref<mrt::String> text = mrt::String::Concat(StaticHelpers::LocaGet(mrt::Str(kCountKey)),
                                                         mrt::Str(std::to_string(StaticHelpers::FloorToInt(number))));
        RtlTextSetter::SetCanvasText(countText, text);
    }

    void ProgressFillWidget::HideDone() { Required(doneMarker).SetActive(false); }

    void ProgressFillWidget::AnimateFill(const mrt::Ref<PaceProvider>& pace, float target)
    {
        // Must come before the tween starts: FillStep announces completion only while the marker
        // is off.
        SetDone(false);
        VE::UI::Image& fill = Required(fillImage);
        // From a fill of 0.8, a target of 0.3 restarts at 0 and runs to 0.3, while a target of
        // 1.25 runs on from 0.8 and ends drawn as 0.25.
        if (target < fill.get_fillAmount())
            fill.set_fillAmount(0.0f);
        // Read after the possible reset, so the start image marks where this run really begins.
        fillFrom = fill.get_fillAmount();
        fillTo = target;
        VE::UI::Image& start = Required(startImage);
        start.get_gameObject()->SetActive(true);
        start.set_fillAmount(fillFrom);
        // The step holds a counted reference, so the widget's object stays allocated as long as
        // the tween keeps the step.
        mrt::Ref<ProgressFillWidget> self(this);
        auto step = FloatAction::FromCallable([self](float t) { self->FillStep(t); });
        StartCoroutine(TimedRoutines::TweenValue(step, pace, nullptr, 0.0f, 1.0f, fillDuration));
    }

    void ProgressFillWidget::FillStep(float t)
    {
        const float shaped = fillCurve ? fillCurve->Evaluate(t) : t;
        const float v = VE::Mathf::Lerp(fillFrom, fillTo, shaped);
        Required(fillImage).set_fillAmount(std::fmod(v, 1.0f));
        // Later steps past 1 find the marker on and skip this block, so the sound plays once per
        // run even if the target is 2 or more.
        if (v >= 1.0f && !Required(doneMarker).get_activeSelf())
        {
            SetDone(true);
            Required(startImage).get_gameObject()->SetActive(false);
            if (sound)
                sound->Play(mrt::Str(kDoneSound), 0.25, 0.0);
        }
    }

    void ProgressFillWidget::Bind(mrt::ClassBuilder<ProgressFillWidget>& c)
    {
        c.Field("fillImage", &ProgressFillWidget::fillImage);
        c.Field("startImage", &ProgressFillWidget::startImage);
        c.Field("labelText", &ProgressFillWidget::labelText);
        c.Field("doneMarker", &ProgressFillWidget::doneMarker);
        c.Field("countText", &ProgressFillWidget::countText);
        c.Field("fillDuration", &ProgressFillWidget::fillDuration);
        c.Field("fillCurve", &ProgressFillWidget::fillCurve);
        c.Field("sound", &ProgressFillWidget::sound);
        c.Field("count", &ProgressFillWidget::count);
        c.Method("SetFill", &ProgressFillWidget::SetFill, {"amount"});
        c.Method("ShowCount", &ProgressFillWidget::ShowCount, {"number"});
        c.Method("HideDone", &ProgressFillWidget::HideDone);
    }

    void RegisterProgressFillWidgetClasses(mrt::Assembly& a) { a.Register<ProgressFillWidget>("Game", "ProgressFillWidget"); }
}
