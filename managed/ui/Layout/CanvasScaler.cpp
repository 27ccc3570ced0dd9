/*
 * Works out a scale factor and a reference pixels-per-unit value for a root canvas and pushes both
 * through two filtering setters. OnEnable fetches the canvas and runs the first pass, Update
 * repeats it unless canvas updates are skipped, and OnDisable puts back 1 and 100. Handle picks
 * the branch: a world-space canvas first, then the scale mode. The property setters only store
 * settings, so a change reaches the canvas at the next Handle. Bind and the register function at
 * the end describe the class and its enums to the type registry.
 */
#include "managed/ui/Layout/CanvasScaler.h"

#include <cmath>

#include "managed/engine/Application/Display.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/CanvasUpdates.h"

namespace VezozEngine::UI
{
    namespace
    {
        // The base cancels out, because the logarithms and the power that undoes them share it.
        // Changing it in one place only would break the match mode.
        constexpr float kLogBase = 2.0f;
    }

    // The table is indexed by the enum's numeric value, so its order must follow Unit. A new unit
    // needs both a table entry and a higher bound in the check.
    float CanvasScaler::UnitsPerInch(Unit unit)
    {
        static const float kUnitsPerInch[] = {2.54f, 25.4f, 1.0f, 72.0f, 6.0f};
        const int32_t index = static_cast<int32_t>(unit);
        return index >= 0 && index < 5 ? kUnitsPerInch[index] : 1.0f;
    }

    // A factor of 0 or -2 is stored as 0.01, so the property cannot collapse or mirror the UI.
    void CanvasScaler::set_scaleFactor(float value) { m_ScaleFactor = Mathf::Max(0.01f, value); }

    // The floor of 1 keeps the divisor in HandleConstantPhysicalSize away from zero.
    void CanvasScaler::set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = Mathf::Max(1.0f, value); }

    void CanvasScaler::set_referenceResolution(Vector2 value)
    {
        m_ReferenceResolution = value;
        // A zero side would divide by zero in the screen-size mode.
        constexpr float kMinimum = 0.00001f;
        // Tiny sides are pushed out to the minimum but keep their sign: -0.000001 becomes
        // -0.00001. A side of exactly zero relies on Mathf::Sign giving 1 for 0; a sign of 0 would
        // leave it at zero.
        if (m_ReferenceResolution.x > -kMinimum && m_ReferenceResolution.x < kMinimum)
            m_ReferenceResolution.x = kMinimum * Mathf::Sign(m_ReferenceResolution.x);
        if (m_ReferenceResolution.y > -kMinimum && m_ReferenceResolution.y < kMinimum)
            m_ReferenceResolution.y = kMinimum * Mathf::Sign(m_ReferenceResolution.y);
    }

    void CanvasScaler::OnEnable()
    {
        UIBehaviour::OnEnable();
        // Must come before Handle, which returns at once when it has no live canvas.
        m_Canvas = GetComponent<Canvas>();
        Handle();
    }

    void CanvasScaler::OnDisable()
    {
        // Uses the filtered setters, so the canvas is written only where the last pushed value
        // differs. If no pass ever pushed anything, the remembered values are still 1 and 100 and
        // both calls return before touching m_Canvas.
        SetScaleFactor(1.0f);
        SetReferencePixelsPerUnit(100.0f);
        UIBehaviour::OnDisable();
    }

    void CanvasScaler::Update()
    {
        // Nothing is laid out for a screen nobody sees: the scale set when
        // the scaler was enabled stands.
        if (CanvasUpdatesSkipped())
            return;
        Handle();
    }

    void CanvasScaler::Handle()
    {
        // Nested canvases take their scale from their root.
        if (!Alive(m_Canvas) || !m_Canvas->get_isRootCanvas())
            return;
        // Tested before the scale mode, so m_UiScaleMode has no effect on a world-space canvas.
        if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
        {
            HandleWorldCanvas();
            return;
        }
        // A stored mode outside the three named values matches no case, and the canvas keeps what
        // it had.
        switch (m_UiScaleMode)
        {
        case ScaleMode::ConstantPixelSize:
            HandleConstantPixelSize();
            break;
        case ScaleMode::ScaleWithScreenSize:
            HandleScaleWithScreenSize();
            break;
        case ScaleMode::ConstantPhysicalSize:
            HandleConstantPhysicalSize();
            break;
        }
    }

    void CanvasScaler::HandleWorldCanvas()
    {
        // Screen size and density play no part here: the dynamic pixels per unit serve directly as
        // the scale factor.
        SetScaleFactor(m_DynamicPixelsPerUnit);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
    }

    void CanvasScaler::HandleConstantPixelSize()
    {
        SetScaleFactor(m_ScaleFactor);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
    }

    void CanvasScaler::HandleScaleWithScreenSize()
    {
        // The size from Screen is the starting value. It stands for display 0, and also when the
        // target display's index lies beyond the list of displays.
        Vector2 screenSize(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
        const int32_t displayIndex = m_Canvas->get_targetDisplay();
        if (displayIndex > 0)
        {
            const mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays = Display::get_displays();
            if (displays && displayIndex < displays->Length())
            {
                const mrt::Ref<Display>& display = (*displays)[displayIndex];
                screenSize = Vector2(static_cast<float>(display->get_renderingWidth()), static_cast<float>(display->get_renderingHeight()));
            }
        }

        float scaleFactor = 0.0f;
        switch (m_ScreenMatchMode)
        {
        case ScreenMatchMode::MatchWidthOrHeight:
        {
            // A reference, so the assignment after the computation updates the member itself. The
            // exact float comparisons are intended: the stored factor is reused only for identical
            // inputs, and a NaN input never compares equal, so it is computed afresh.
            MatchedScale& last = m_LastMatch;
            if (last.valid && last.screenSize.x == screenSize.x && last.screenSize.y == screenSize.y &&
                last.referenceResolution.x == m_ReferenceResolution.x && last.referenceResolution.y == m_ReferenceResolution.y &&
                last.match == m_MatchWidthOrHeight)
            {
                scaleFactor = last.scaleFactor;
                break;
            }
            // Averaged in log space: a match of 0.5 gives the geometric mean
            // of the two ratios, not their arithmetic mean.
            const float logWidth = Mathf::Log(screenSize.x / m_ReferenceResolution.x, kLogBase);
            const float logHeight = Mathf::Log(screenSize.y / m_ReferenceResolution.y, kLogBase);
            // A match of 0 follows the width alone and 1 the height alone. With a reference of
            // 800x600 and a screen of 1600x300 the ratios are 2 and 0.5, their logarithms 1 and
            // -1. At 0.5 these cancel to 0 and the factor is 1, where the arithmetic mean would
            // give 1.25.
            const float logWeighted = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
            scaleFactor = Mathf::Pow(kLogBase, logWeighted);
            last = MatchedScale{screenSize, m_ReferenceResolution, m_MatchWidthOrHeight, scaleFactor, true};
            break;
        }
        case ScreenMatchMode::Expand:
            // The smaller ratio lets the whole reference area fit. For 800x600 on a 1600x900
            // screen the ratios are 2 and 1.5; dividing the screen by 1.5 leaves about 1067x600
            // units, so the extra room is in the width.
            scaleFactor = Mathf::Min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
            break;
        case ScreenMatchMode::Shrink:
            // The larger ratio keeps the canvas within the reference area. In the same 1600x900
            // case the factor is 2, which leaves 800x450 units, so the height is cut short.
            scaleFactor = Mathf::Max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
            break;
        }
        SetScaleFactor(scaleFactor);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
    }

    void CanvasScaler::HandleConstantPhysicalSize()
    {
        const float currentDpi = Screen::get_dpi();
        // A reported density of 0 is taken as unknown and replaced by the fallback.
        const float dpi = currentDpi == 0.0f ? m_FallbackScreenDPI : currentDpi;
        const float unitsPerInch = UnitsPerInch(m_PhysicalUnit);
        // Gives pixels per physical unit: at 96 DPI with points, 96 / 72 is about 1.33 pixels for
        // each point.
        SetScaleFactor(dpi / unitsPerInch);
        // Corrects for the unit chosen above, so that sprites keep their physical size whichever
        // unit is used. With the defaults this is 100 * 72 / 96 = 75.
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * unitsPerInch / m_DefaultSpriteDPI);
    }

    // A zero screen or stored reference side (a minimised window, data that
    // never passed the setter) makes the computation infinite or NaN, which
    // no canvas can draw with: the canvas keeps its last values then.
    void CanvasScaler::SetScaleFactor(float scaleFactor)
    {
        // The comparison is with the last value pushed from here, not with the canvas's present
        // one, so a scale that other code writes to the canvas stays until the computed value
        // changes. The finite test is needed as well, since NaN differs from everything and would
        // pass the comparison.
        if (scaleFactor == m_PrevScaleFactor || !std::isfinite(scaleFactor))
            return;
        m_Canvas->set_scaleFactor(scaleFactor);
        m_PrevScaleFactor = scaleFactor;
    }

    void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
    {
        // Judged apart from the scale factor: when a factor is refused as non-finite, this value
        // can still go through.
        if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit || !std::isfinite(referencePixelsPerUnit))
            return;
        m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
        m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
    }

    void CanvasScaler::Bind(mrt::ClassBuilder<CanvasScaler>& c)
    {
        c.Attr<AddComponentMenu>("Layout/Canvas Scaler", 101);
        c.Attr<ExecuteAlways>();
        // Pairs with OnEnable, which looks for the canvas on the scaler's own object.
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<Canvas>::Get()->GetTypeObject());
        // Gives each setting the same access, serialization mark and tooltip, and returns the
        // builder so that a caller can chain more attributes, as the match field does with its
        // range. The member parameter is auto, so the builder's type is dependent and the template
        // keyword is required.
        auto serialized = [&c](const char* name, auto member, const char16_t* tooltip) -> mrt::FieldBuilder {
            return c.Field(name, member).Protected().template Attr<SerializeField>().template Attr<TooltipAttribute>(mrt::Str(tooltip));
        };
        serialized("m_UiScaleMode", &CanvasScaler::m_UiScaleMode, u"Determines how UI elements in the Canvas are scaled.");
        serialized("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit,
                   u"If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI.");
        serialized("m_ScaleFactor", &CanvasScaler::m_ScaleFactor, u"Scales all UI elements in the Canvas by this factor.");
        serialized("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution,
                   u"The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, "
                   u"and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode.");
        serialized("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode,
                   u"A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution.");
        serialized("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight,
                   u"Determines if the scaling is using the width or height as reference, or a mix in between.")
            .template Attr<RangeAttribute>(0.0f, 1.0f);
        serialized("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit, u"The physical unit to specify positions and sizes in.");
        serialized("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI, u"The DPI to assume if the screen DPI is not known.");
        serialized("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI,
                   u"The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting.");
        serialized("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit,
                   u"The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.");
        // These three are runtime state, not settings, so they skip the helper and carry no
        // serialization mark.
        c.Field("m_Canvas", &CanvasScaler::m_Canvas).Private();
        c.Field("m_PrevScaleFactor", &CanvasScaler::m_PrevScaleFactor).Private();
        c.Field("m_PrevReferencePixelsPerUnit", &CanvasScaler::m_PrevReferencePixelsPerUnit).Private();
        // Of the methods listed here, only Update carries the frame attribute; the handlers it
        // leads to are registered plainly.
        c.Method("Update", &CanvasScaler::Update).Attr<CanvasFrameOnlyAttribute>();
        c.Method("Handle", &CanvasScaler::Handle);
        c.Method("HandleWorldCanvas", &CanvasScaler::HandleWorldCanvas);
        c.Method("HandleConstantPixelSize", &CanvasScaler::HandleConstantPixelSize);
        c.Method("HandleScaleWithScreenSize", &CanvasScaler::HandleScaleWithScreenSize);
        c.Method("HandleConstantPhysicalSize", &CanvasScaler::HandleConstantPhysicalSize);
    }

    void RegisterCanvasScalerClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<CanvasScaler>(kNamespace, "CanvasScaler");
        // Nested enums are registered under the outer class name, a slash and their own name.
        // Values are listed by hand, so a new enumerator in the header needs a line here too.
        ui.Register<CanvasScaler::ScaleMode>(kNamespace, "CanvasScaler/ScaleMode")
            .Value("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
            .Value("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize)
            .Value("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
        ui.Register<CanvasScaler::ScreenMatchMode>(kNamespace, "CanvasScaler/ScreenMatchMode")
            .Value("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight)
            .Value("Expand", CanvasScaler::ScreenMatchMode::Expand)
            .Value("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
        ui.Register<CanvasScaler::Unit>(kNamespace, "CanvasScaler/Unit")
            .Value("Centimeters", CanvasScaler::Unit::Centimeters)
            .Value("Millimeters", CanvasScaler::Unit::Millimeters)
            .Value("Inches", CanvasScaler::Unit::Inches)
            .Value("Points", CanvasScaler::Unit::Points)
            .Value("Picas", CanvasScaler::Unit::Picas);
    }
}
