#pragma once

// Small components that show values on the game's prefabs: a fill bar with
// an optional text and fade, a text with an icon (two kinds), and an object
// that shrinks while pressed. Texts go through the right-to-left setter.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "game/foundation/ui/VectorImage.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Image.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/EventSystems/EventInterfaces.h"

namespace Game
{

    class FillBar : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FillBar, TallowinCommonCore::CommonBehaviour)
    public:
        // Set on the prefab; filled in step with the first.
        mrt::Ref<VezozEngine::UI::Image> secondFill;

        void Awake();
        float GetAlpha();
        void SetAlpha(float alpha);
        void SetColor(float r, float g, float b, float a);
        // The first fill's amount, else the second's, else 0.
        float GetFillAmount();
        double GetFillAmountDouble() { return GetFillAmount(); }
        void SetFillAmount(float amount);
        void SetValue(double amount) { SetFillAmount(static_cast<float>(amount)); }
        void SetAnchoredPosition(float x, float y);
        void SetText(const mrt::Ref<mrt::String>& text);
        mrt::Ref<VezozEngine::UI::Image> GetSecondFill() { return secondFill; }
        mrt::Ref<VezozEngine::UI::Image> GetFill() { return fill; }

        static void Bind(mrt::ClassBuilder<FillBar>& c);

    protected:
        mrt::Ref<VezozEngine::RectTransform> GetRect();

        mrt::Ref<VezozEngine::UI::Image> fill;
        mrt::Ref<VezozEngine::RectTransform> rect;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label;
        mrt::Ref<VezozEngine::CanvasGroup> canvasGroup;
    };

    class TextIconWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TextIconWidget, TallowinCommonCore::CommonBehaviour)
    public:
        void Awake();
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetTextAlt(const mrt::Ref<mrt::String>& text) { SetText(text); }
        void SetVectorIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        void SetActive(bool active);

        static void Bind(mrt::ClassBuilder<TextIconWidget>& c);

    private:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label;
        mrt::Ref<VezozEngine::UI::Image> iconImage;
        mrt::Ref<VectorImage> iconVector;
    };

    class LabelWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(LabelWidget, TallowinCommonCore::CommonBehaviour)
    public:
        // A further part the prefab may point at; the widget itself never
        // reads it.
        mrt::Ref<VezozEngine::GameObject> extra;

        void Awake();
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetTextAlt(const mrt::Ref<mrt::String>& text) { SetText(text); }
        VezozEngine::Color GetTextColor();
        void SetTextColor(float r, float g, float b, float a);
        void SetIconSprite(const mrt::Ref<VezozEngine::Sprite>& sprite);
        void SetVectorIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        mrt::Ref<VezozEngine::UI::Image> GetIconImage() { return iconImage; }
        void HideIcons();
        void SetAnchoredPosition(float x, float y);

        static void Bind(mrt::ClassBuilder<LabelWidget>& c);

    private:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> GetLabel();

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label;
        mrt::Ref<VezozEngine::UI::Image> iconImage;
        mrt::Ref<VectorImage> iconVector;
        mrt::Ref<VezozEngine::RectTransform> rect;
    };

    // A small label badge: it writes its text; its caller colours its graphic.
    class TagBadge : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TagBadge, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label;
        mrt::Ref<VezozEngine::UI::Image> graphic;

        void SetText(const mrt::Ref<mrt::String>& text);
        mrt::Ref<VezozEngine::UI::Image> get_Graphic() const { return graphic; }

        static void Bind(mrt::ClassBuilder<TagBadge>& c);
    };

    // Shrinks its object while a pointer holds it down: the scale at the
    // press is kept and given back at the release.
    class PressScaleEffect : public VezozEngine::MonoBehaviour, public VezozEngine::UI::IPointerDownHandler,
                             public VezozEngine::UI::IPointerUpHandler
    {
        MRT_CLASS(PressScaleEffect, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<VezozEngine::Object> unused;
        mrt::Ref<VezozEngine::Transform> target;
        float pressedFactor = 0.85f;
        VezozEngine::Vector3 restScale{1.0f, 1.0f, 1.0f};

        void Start();
        void CaptureRestScale();
        void ApplyPressedScale();
        void ApplyRestScale();

        void OnPointerDown(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;
        void OnPointerUp(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<PressScaleEffect>& c);
    };

    void RegisterDisplayWidgetClasses(mrt::Assembly& assembly);
}
