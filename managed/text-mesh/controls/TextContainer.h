/*
 * Declares a component that holds its layout state in private fields behind getters and setters.
 * The setters that alter geometry or margins end in one private notification, which refreshes the
 * corners and pushes the result out. The two cached component references are looked up when first
 * asked for.
 */
#pragma once

// The older description of the rectangle a text occupies: size, pivot, one
// of nine anchor presets and margins, pushed to the object's rect transform
// and to the text component beside it. Kept so that scenes saved with it
// still load and behave; the rect transform does this job now.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // The first nine values index the preset pivot table, row by row from the top, so they cannot
    // be renumbered without it; Custom stands just past its end.
    enum class ContainerAnchor : int32_t
    {
        TopLeft = 0,
        Top = 1,
        TopRight = 2,
        Left = 3,
        Middle = 4,
        Right = 5,
        BottomLeft = 6,
        Bottom = 7,
        BottomRight = 8,
        Custom = 9,
    };

    // The class attribute below spells the same text out again, since deprecated accepts a string
    // literal and not a constant.
    inline constexpr const char* kTextContainerObsolete = "The TextContainer is now obsolete. Use the RectTransform instead.";

    class [[deprecated("The TextContainer is now obsolete. Use the RectTransform instead.")]] TextContainer final : public UI::UIBehaviour
    {
        MRT_CLASS(TextContainer, UI::UIBehaviour)
    public:
        static constexpr const char* kMenuName = "Layout/Text Container";
        // Joined around the object's name, so an object called Title gives: The text container on
        // "Title" is obsolete: use the RectTransform instead.
        static constexpr const char* kAwakeWarningStart = "The text container on \"";
        static constexpr const char* kAwakeWarningEnd = "\" is obsolete: use the RectTransform instead.";
        // Shared by the containers and writable, so changing it alters which size OnEnable
        // declines to take over.
        static Vector2 DefaultSize;

        TextContainer();

        bool get_isChanged() const { return isChanged; }
        // The other setters raise the flag but do not lower it; whoever consumes a change clears
        // it through this.
        void set_isChanged(bool value) { isChanged = value; }
        Vector2 get_pivot() const { return pivot; }
        void set_pivot(Vector2 value);
        ContainerAnchor get_anchorPreset() const { return anchorPreset; }
        void set_anchorPreset(ContainerAnchor value);
        Rect get_containerRect() const { return containerRect; }
        void set_containerRect(Rect value);
        Vector2 get_containerSize() const { return Vector2(containerRect.get_width(), containerRect.get_height()); }
        void set_containerSize(Vector2 value);
        float get_containerWidth() const { return containerRect.get_width(); }
        // Always notifies, unchanged values too.
        void set_containerWidth(float value);
        float get_containerHeight() const { return containerRect.get_height(); }
        void set_containerHeight(float value);
        bool get_widthIsDefault() const { return widthIsDefault; }
        bool get_heightIsDefault() const { return heightIsDefault; }
        bool get_fitToText() const { return fitToText; }
        // Stored without raising isChanged or notifying.
        void set_fitToText(bool value) { fitToText = value; }
        // The live array: the next recomputation overwrites it in place, so a caller that needs
        // the old values must copy them.
        const mrt::Ref<mrt::Array<Vector3>>& get_localCorners() const { return localCorners; }
        const mrt::Ref<mrt::Array<Vector3>>& get_worldCornerCache() const { return worldCornerCache; }
        Vector4 get_margins() const { return margins; }
        void set_margins(Vector4 value);
        mrt::Ref<RectTransform> get_rectTransform();
        mrt::Ref<MTX_TextBase> get_attachedText();

        static ContainerAnchor AnchorFromPivot(Vector2 value);
        static Vector2 PivotFromAnchor(ContainerAnchor preset);

        void Awake() override;
        void OnEnable() override;
        void OnDisable() override {}
        // Pushes the state again under the new parent, without raising isChanged.
        void OnTransformParentChanged() override { NotifyContainerChanged(); }

        static void Bind(mrt::ClassBuilder<TextContainer>& c);

    private:
        // Keeps x and y, and leaves the notification to the calling setter.
        void ResizeRect(Vector2 size);
        void RecomputeCorners();
        void NotifyContainerChanged();

        bool isChanged = false;
        Vector2 pivot{0.0f, 0.0f};
        ContainerAnchor anchorPreset = ContainerAnchor::Middle;
        Rect containerRect{0.0f, 0.0f, 0.0f, 0.0f};
        bool widthIsDefault = false;
        bool heightIsDefault = false;
        bool fitToText = false;
        mrt::Ref<mrt::Array<Vector3>> localCorners;
        mrt::Ref<mrt::Array<Vector3>> worldCornerCache;
        Vector4 margins{0.0f, 0.0f, 0.0f, 0.0f};
        mrt::Ref<RectTransform> cachedRectTransform;
        mrt::Ref<MTX_TextBase> cachedTextComponent;
    };

    void RegisterTextContainerClasses(mrt::Assembly& textMesh);
}
