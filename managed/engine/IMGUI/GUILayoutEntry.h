/*
 * Models a layout as a tree of entries: plain leaves, groups that hold child entries, a scrolling
 * group and a leaf for wrapped text. The passes are the virtual calls CalcWidth, SetHorizontal,
 * CalcHeight and SetVertical, run in that order, so a group can drive a nested group through the
 * same interface as a leaf. Each entry carries both its wishes, as minimum and maximum sizes, and
 * its result, as a rectangle. Caller options and style settings reach an entry through virtual
 * hooks that groups replace with their own.
 */
#pragma once

// The elements of automatic GUI layout and the four passes that turn their
// size wishes into rectangles: widths bottom-up, horizontal placement
// top-down, then heights and vertical placement, so that wrapped text is
// measured at its final width.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{

    // One layout wish, as a kind and a boxed value. The static type of the value does not tell a
    // float from an integer, so the reader picks FloatValue or IntValue according to the kind.
    class GUILayoutOption final : public mrt::Object
    {
        MRT_CLASS(GUILayoutOption, mrt::Object)
    public:
        enum Type : int32_t
        {
            fixedWidth = 0,
            fixedHeight = 1,
            minWidth = 2,
            maxWidth = 3,
            minHeight = 4,
            maxHeight = 5,
            stretchWidth = 6,
            stretchHeight = 7,
            alignStart = 8,
            alignMiddle = 9,
            alignEnd = 10,
            alignJustify = 11,
            equalSize = 12,
            spacing = 13,
        };
        GUILayoutOption(int32_t type_, mrt::Ref<mrt::Object> value_) : type(type_), value(std::move(value_)) {}

        // Holds a Type as a bare integer, so a number outside 0 to 13 also compiles and can be
        // stored.
        int32_t type = 0;
        mrt::Ref<mrt::Object> value;

        float FloatValue() const;
        int32_t IntValue() const;

        static void Bind(mrt::ClassBuilder<GUILayoutOption>& c);
    };

    using GUILayoutOptions = mrt::Ref<mrt::Array<mrt::Ref<GUILayoutOption>>>;

    class GUILayoutEntry : public mrt::Object
    {
        MRT_CLASS(GUILayoutEntry, mrt::Object)
    public:
        GUILayoutEntry(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, mrt::Ref<GUIStyle> style_);
        // While this base constructor runs, a virtual call reaches the base version. A derived
        // class therefore cannot count on its own ApplyOptions or ApplyStyleSettings being run
        // from here.
        GUILayoutEntry(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, mrt::Ref<GUIStyle> style_,
                       const GUILayoutOptions& options);

        // These four give the range asked for. The size granted goes into rect, which starts at
        // zero and is filled one axis at a time.
        float minWidth = 0.0f;
        float maxWidth = 0.0f;
        float minHeight = 0.0f;
        float maxHeight = 0.0f;
        Rect rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
        int32_t stretchWidth = 0;
        int32_t stretchHeight = 0;
        bool consideredForMargin = true;

        // One counter shared by all entries, not a per-entry setting.
        static int32_t indentLevel;

        // Returns a reference to the member itself: it must not outlive the entry, and it shows
        // the new style after set_style.
        const mrt::Ref<GUIStyle>& get_style() const { return m_Style; }
        void set_style(mrt::Ref<GUIStyle> value);

        virtual int32_t get_marginLeft();
        virtual int32_t get_marginRight();
        virtual int32_t get_marginTop();
        virtual int32_t get_marginBottom();
        // Not virtual, yet right for groups too, because the getters it adds are. A group with
        // left 4 and right 6 gives 10.
        int32_t get_marginHorizontal() { return get_marginLeft() + get_marginRight(); }
        int32_t get_marginVertical() { return get_marginTop() + get_marginBottom(); }

        // Empty for a plain entry, whose size range does not depend on children or on the width it
        // was given.
        virtual void CalcWidth() {}
        virtual void CalcHeight() {}
        virtual void SetHorizontal(float x, float width);
        virtual void SetVertical(float y, float height);
        virtual void ApplyStyleSettings(const mrt::Ref<GUIStyle>& style);
        virtual void ApplyOptions(const GUILayoutOptions& options);

        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<GUILayoutEntry>& c);

    protected:
        GUILayoutEntry() = default;
        mrt::Ref<GUIStyle> m_Style;
    };

    // An entry made of child entries, stacked or in a row according to isVertical. It replaces all
    // four passes, since its own size depends on its children.
    class GUILayoutGroup : public GUILayoutEntry
    {
        MRT_CLASS(GUILayoutGroup, GUILayoutEntry)
    public:
        GUILayoutGroup();

        // The initializer runs for each new group, so no two groups start out sharing a list.
        mrt::Ref<mrt::List<mrt::Ref<GUILayoutEntry>>> entries = mrt::New<mrt::List<mrt::Ref<GUILayoutEntry>>>();
        bool isVertical = true;
        bool resetCoords = false;
        float spacing = 0.0f;
        bool sameSize = true;
        bool isWindow = false;
        int32_t windowID = -1;
        int32_t m_Cursor = 0;
        int32_t m_StretchableCountX = 100;
        int32_t m_StretchableCountY = 100;
        // Set by the height options, read by the width pass, and the other way round.
        bool heightOptionGiven = false;
        bool widthOptionGiven = false;
        float m_ChildMinWidth = 100.0f;
        float m_ChildMaxWidth = 100.0f;
        float m_ChildMinHeight = 100.0f;
        float m_ChildMaxHeight = 100.0f;
        // Returned by the four overrides below, so the inherited margin sums use these values as
        // well.
        int32_t m_MarginLeft = 0;
        int32_t m_MarginRight = 0;
        int32_t m_MarginTop = 0;
        int32_t m_MarginBottom = 0;

        int32_t get_marginLeft() override { return m_MarginLeft; }
        int32_t get_marginRight() override { return m_MarginRight; }
        int32_t get_marginTop() override { return m_MarginTop; }
        int32_t get_marginBottom() override { return m_MarginBottom; }

        void ApplyOptions(const GUILayoutOptions& options) override;
        void ApplyStyleSettings(const mrt::Ref<GUIStyle>& style) override;
        // Rewinds the cursor only; the entries stay, so the same list can be walked again.
        void ResetCursor() { m_Cursor = 0; }
        mrt::Ref<GUILayoutEntry> GetNext();
        void Add(const mrt::Ref<GUILayoutEntry>& e) { entries->Add(e); }

        void CalcWidth() override;
        void SetHorizontal(float x, float width) override;
        void CalcHeight() override;
        void SetVertical(float y, float height) override;

        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<GUILayoutGroup>& c);
    };

    // Replaces all four passes of the group, so a change to the group's passes reaches a scroll
    // group only where its own versions call them.
    class GUIScrollGroup final : public GUILayoutGroup
    {
        MRT_CLASS(GUIScrollGroup, GUILayoutGroup)
    public:
        GUIScrollGroup() = default;

        float calcMinWidth = 0.0f;
        float calcMaxWidth = 0.0f;
        float calcMinHeight = 0.0f;
        float calcMaxHeight = 0.0f;
        float clientWidth = 0.0f;
        float clientHeight = 0.0f;
        bool allowHorizontalScroll = true;
        bool allowVerticalScroll = true;
        bool needsHorizontalScrollbar = false;
        bool needsVerticalScrollbar = false;
        mrt::Ref<GUIStyle> horizontalScrollbar;
        mrt::Ref<GUIStyle> verticalScrollbar;

        void CalcWidth() override;
        void SetHorizontal(float x, float width) override;
        void CalcHeight() override;
        void SetVertical(float y, float height) override;

        static void Bind(mrt::ClassBuilder<GUIScrollGroup>& c);
    };

    // Replaces only the two size calculations and keeps the inherited placement. Its height has to
    // be worked out after SetHorizontal, when the width of the text is known.
    class GUIWordWrapSizer final : public GUILayoutEntry
    {
        MRT_CLASS(GUIWordWrapSizer, GUILayoutEntry)
    public:
        GUIWordWrapSizer(mrt::Ref<GUIStyle> style, const mrt::Ref<GUIContent>& content, const GUILayoutOptions& options);

        mrt::Ref<GUIContent> m_Content;
        float m_ForcedMinHeight = 0.0f;
        float m_ForcedMaxHeight = 0.0f;

        void CalcWidth() override;
        void CalcHeight() override;

        static void Bind(mrt::ClassBuilder<GUIWordWrapSizer>& c);
    };
}
