/*
 * Keeps a rectangle, pivot, preset and margins in step with the object's rect transform and the
 * text beside it. A geometry or margin setter stores its value, marks isChanged and calls
 * NotifyContainerChanged, which recomputes the local corners and pushes pivot, size and margins
 * outward. Data comes the other way in OnEnable, which reads from the rect transform. The push to
 * the rect transform uses the cached reference alone, so it starts once get_rectTransform or
 * OnEnable has filled it.
 */
#include "managed/text-mesh/controls/TextContainer.h"

#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/text-mesh/components/TextBase.h"

// The obsolete class's own definitions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace VezozEngine::TextMesh
{
    using UI::Alive;

    namespace
    {
        // Ordered like ContainerAnchor, so a preset's number is its index here: Top is 1 and gives
        // (0.5, 1).
        constexpr Vector2 kPresetPivots[9] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                              {1.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    }

    Vector2 TextContainer::DefaultSize{100.0f, 100.0f};

    // RecomputeCorners writes localCorners by index without testing it, so the four slots must
    // exist from the start.
    TextContainer::TextContainer() : localCorners(mrt::Array<Vector3>::New(4)), worldCornerCache(mrt::Array<Vector3>::New(4)) {}

    void TextContainer::set_pivot(Vector2 value)
    {
        if (pivot != value)
        {
            pivot = value;
            // Pivot and preset change together: (1, 0) selects BottomRight, while (0.3, 0.7)
            // matches no preset and selects Custom.
            anchorPreset = AnchorFromPivot(value);
            isChanged = true;
            NotifyContainerChanged();
        }
    }

    void TextContainer::set_anchorPreset(ContainerAnchor value)
    {
        if (anchorPreset != value)
        {
            anchorPreset = value;
            pivot = PivotFromAnchor(value);
            isChanged = true;
            NotifyContainerChanged();
        }
    }

    void TextContainer::set_containerRect(Rect value)
    {
        if (containerRect != value)
        {
            containerRect = value;
            isChanged = true;
            NotifyContainerChanged();
        }
    }

    void TextContainer::set_containerSize(Vector2 value)
    {
        if (get_containerSize() != value)
        {
            ResizeRect(value);
            isChanged = true;
            widthIsDefault = false;
            heightIsDefault = false;
            NotifyContainerChanged();
        }
    }

    void TextContainer::set_containerWidth(float value)
    {
        ResizeRect(Vector2(value, containerRect.get_height()));
        isChanged = true;
        // The height flag stays as it was; set_containerSize clears both.
        widthIsDefault = false;
        NotifyContainerChanged();
    }

    void TextContainer::set_containerHeight(float value)
    {
        ResizeRect(Vector2(containerRect.get_width(), value));
        isChanged = true;
        heightIsDefault = false;
        NotifyContainerChanged();
    }

    void TextContainer::set_margins(Vector4 value)
    {
        if (margins != value)
        {
            margins = value;
            isChanged = true;
            NotifyContainerChanged();
        }
    }

    mrt::Ref<RectTransform> TextContainer::get_rectTransform()
    {
        // Looked up on first use, and again once the cached reference is no longer alive.
        if (!Alive(cachedRectTransform))
            cachedRectTransform = GetComponent<RectTransform>();
        return cachedRectTransform;
    }

    mrt::Ref<MTX_TextBase> TextContainer::get_attachedText()
    {
        if (!Alive(cachedTextComponent))
            cachedTextComponent = GetComponent<MTX_TextBase>();
        return cachedTextComponent;
    }

    ContainerAnchor TextContainer::AnchorFromPivot(Vector2 value)
    {
        for (int32_t i = 0; i < 9; ++i)
            if (value == kPresetPivots[i])
                return static_cast<ContainerAnchor>(i);
        return ContainerAnchor::Custom;
    }

    Vector2 TextContainer::PivotFromAnchor(ContainerAnchor preset)
    {
        const int32_t i = static_cast<int32_t>(preset);
        // Custom is 9, past the table, so it and out-of-range numbers give (0, 0).
        return i >= 0 && i < 9 ? kPresetPivots[i] : Vector2(0.0f, 0.0f);
    }

    void TextContainer::ResizeRect(Vector2 size) { containerRect = Rect(containerRect.get_x(), containerRect.get_y(), size.x, size.y); }

    void TextContainer::RecomputeCorners()
    {
        // Corners are relative to the pivot and go bottom left, top left, top right, bottom right.
        // A 200 by 100 rectangle with pivot (0.5, 0.5) gives (-100, -50), (-100, 50), (100, 50)
        // and (100, -50); with pivot (0, 1) the first is (0, -100). The rectangle's own x and y
        // play no part.
        const float w = containerRect.get_width();
        const float h = containerRect.get_height();
        const float px = pivot.x;
        const float py = pivot.y;
        (*localCorners)[0] = Vector3(-px * w, -py * h, 0.0f);
        (*localCorners)[1] = Vector3(-px * w, (1.0f - py) * h, 0.0f);
        (*localCorners)[2] = Vector3((1.0f - px) * w, (1.0f - py) * h, 0.0f);
        (*localCorners)[3] = Vector3((1.0f - px) * w, -py * h, 0.0f);
        if (Alive(cachedRectTransform))
            cachedRectTransform->set_pivot(pivot);
    }

    void TextContainer::NotifyContainerChanged()
    {
        RecomputeCorners();
        if (Alive(cachedRectTransform))
        {
            cachedRectTransform->set_sizeDelta(get_containerSize());
            cachedRectTransform->set_hasChanged(true);
        }
        // Goes through the getter, so a text component added later is still found; the rect
        // transform above must be cached already.
        if (const mrt::Ref<MTX_TextBase> text = get_attachedText(); Alive(text))
        {
            text->SetVerticesDirty();
            text->set_Margins(margins);
        }
    }

    void TextContainer::Awake()
    {
        Debug::LogWarning(mrt::Str(std::string(kAwakeWarningStart) + mrt::ToUtf8(get_gameObject()->get_name()) + kAwakeWarningEnd),
                          mrt::RefTo<Object>(this));
    }

    void TextContainer::OnEnable()
    {
        // Must come before the notifications below, which skip a rect transform that is not
        // cached.
        mrt::Ref<RectTransform> rect = get_rectTransform();
        if (!Alive(rect))
            cachedRectTransform = rect = get_gameObject()->AddComponent<RectTransform>();
        // A size equal to DefaultSize is not taken over: the container keeps its own, and the last
        // call here writes that to the rect transform.
        if (rect->get_sizeDelta() != DefaultSize)
            set_containerSize(rect->get_sizeDelta());
        set_pivot(rect->get_pivot());
        // The size and pivot setters stay silent on equal values, so corners, rect transform and
        // text are brought up to date here regardless.
        isChanged = true;
        NotifyContainerChanged();
    }

    // The change flag, corner arrays and cached references go without SerializeField, as they are
    // set up at run time.
    void TextContainer::Bind(mrt::ClassBuilder<TextContainer>& c)
    {
        c.Attr<AddComponentMenu>(kMenuName, 0);
        c.Attr<mrt::ObsoleteAttribute>(kTextContainerObsolete);
        c.Field("isChanged", &TextContainer::isChanged).Private();
        c.Field("pivot", &TextContainer::pivot).Private().Attr<SerializeField>();
        c.Field("anchorPreset", &TextContainer::anchorPreset).Private().Attr<SerializeField>();
        c.Field("containerRect", &TextContainer::containerRect).Private().Attr<SerializeField>();
        c.Field("widthIsDefault", &TextContainer::widthIsDefault).Private().Attr<SerializeField>();
        c.Field("heightIsDefault", &TextContainer::heightIsDefault).Private().Attr<SerializeField>();
        c.Field("fitToText", &TextContainer::fitToText).Private().Attr<SerializeField>();
        c.Field("localCorners", &TextContainer::localCorners).Private();
        c.Field("worldCornerCache", &TextContainer::worldCornerCache).Private();
        c.Field("margins", &TextContainer::margins).Private().Attr<SerializeField>();
        c.Field("cachedRectTransform", &TextContainer::cachedRectTransform).Private();
        c.Field("cachedTextComponent", &TextContainer::cachedTextComponent).Private();
    }

    void RegisterTextContainerClasses(mrt::Assembly& textMesh) { textMesh.Register<TextContainer>("VezozEngine.TextMesh", "TextContainer"); }
}

#pragma GCC diagnostic pop
