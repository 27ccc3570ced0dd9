#pragma once

// How large the UI of a root canvas is drawn: every frame the scaler computes
// the canvas's scale factor and reference pixels per unit from one of three
// modes (a constant factor, a reference resolution fitted to the screen, or
// a physical unit at the screen's density) and writes them to its canvas
// only when they change.

#include <cstdint>

#include "managed/engine/Math/Vector.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    class CanvasScaler : public UIBehaviour
    {
        MRT_CLASS(CanvasScaler, UIBehaviour)
    public:
        enum class ScaleMode : int32_t
        {
            ConstantPixelSize = 0,
            ScaleWithScreenSize = 1,
            ConstantPhysicalSize = 2,
        };
        enum class ScreenMatchMode : int32_t
        {
            MatchWidthOrHeight = 0,
            Expand = 1,
            Shrink = 2,
        };
        enum class Unit : int32_t
        {
            Centimeters = 0,
            Millimeters = 1,
            Inches = 2,
            Points = 3,
            Picas = 4,
        };

        // Units per inch of a physical unit; 1 for any other value.
        static float UnitsPerInch(Unit unit);

        ScaleMode get_uiScaleMode() const { return m_UiScaleMode; }
        void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
        float get_referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
        void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
        float get_scaleFactor() const { return m_ScaleFactor; }
        void set_scaleFactor(float value);
        Vector2 get_referenceResolution() const { return m_ReferenceResolution; }
        void set_referenceResolution(Vector2 value);
        ScreenMatchMode get_screenMatchMode() const { return m_ScreenMatchMode; }
        void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
        float get_matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
        void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
        Unit get_physicalUnit() const { return m_PhysicalUnit; }
        void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
        float get_fallbackScreenDPI() const { return m_FallbackScreenDPI; }
        void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
        float get_defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
        void set_defaultSpriteDPI(float value);
        float get_dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
        void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

        void OnEnable() override;
        void OnDisable() override;
        virtual void Update();
        virtual void Handle();
        virtual void HandleWorldCanvas();
        virtual void HandleConstantPixelSize();
        virtual void HandleScaleWithScreenSize();
        virtual void HandleConstantPhysicalSize();

        static void Bind(mrt::ClassBuilder<CanvasScaler>& c);

    protected:
        void SetScaleFactor(float scaleFactor);
        void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

        ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
        float m_ReferencePixelsPerUnit = 100.0f;
        float m_ScaleFactor = 1.0f;
        Vector2 m_ReferenceResolution = Vector2(800.0f, 600.0f);
        ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
        float m_MatchWidthOrHeight = 0.0f;
        Unit m_PhysicalUnit = Unit::Points;
        float m_FallbackScreenDPI = 96.0f;
        float m_DefaultSpriteDPI = 96.0f;
        float m_DynamicPixelsPerUnit = 1.0f;

    private:
        mrt::Ref<Canvas> m_Canvas;
        float m_PrevScaleFactor = 1.0f;
        float m_PrevReferencePixelsPerUnit = 100.0f;
        // The last width-or-height match: screen and reference sizes, the
        // match and the factor they gave (the logarithms are taken again
        // only when one of them changes).
        struct MatchedScale
        {
            Vector2 screenSize;
            Vector2 referenceResolution;
            float match = 0.0f;
            float scaleFactor = 0.0f;
            bool valid = false;
        };
        MatchedScale m_LastMatch;
    };

    void RegisterCanvasScalerClasses(mrt::Assembly& ui);
}
