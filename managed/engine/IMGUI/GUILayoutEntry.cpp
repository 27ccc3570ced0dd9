/*
 * Measures a tree of entries and then places it, one axis at a time. The order is CalcWidth,
 * SetHorizontal, CalcHeight, SetVertical: word-wrapped text can give its height only once its
 * width is set, and a scroll group learns from the horizontal pass whether a bar takes up height.
 * Calc calls gather minimum, maximum and stretch from the children up, and Set calls hand
 * positions and sizes back down into each rect. A maximum of 0 stands for "not set by an option"
 * in groups and in the word-wrap sizer. After layout, GetNext returns a group's entries in the
 * order they were added.
 */
#include "managed/engine/IMGUI/GUILayoutEntry.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"

namespace VezozEngine
{
    namespace
    {
        // Halves go to the even neighbour (the default rounding mode).
        float Round(float v) { return std::nearbyint(v); }
        // The lower bound is tested first and crossed bounds are still defined, unlike with
        // std::clamp: 5 between 10 and 3 gives 10.
        float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
        // The fraction is held to 0..1, so an entry does not leave its own range however much or
        // little room there is.
        float Lerp(float a, float b, float t) { return a + (b - a) * Clamp(t, 0.0f, 1.0f); }
        // This compares identity, not settings: a separate style that looks just like none still
        // counts as a style and takes the padding branches below.
        bool IsNone(const mrt::Ref<GUIStyle>& style) { return style.Get() == GUIStyle::get_none().Get(); }
        mrt::Ref<GUIStyle> OrNone(mrt::Ref<GUIStyle> style) { return style ? style : GUIStyle::get_none(); }
    }

    // GUILayoutOption ----------------------------------------------------------

    float GUILayoutOption::FloatValue() const
    {
        // Sizes may be boxed as float or as int32. A null value fails both casts and ends in the
        // exception, like any other type.
        if (auto* f = dynamic_cast<mrt::Box<float>*>(value.Get()))
            return f->value;
        if (auto* i = dynamic_cast<mrt::Box<int32_t>*>(value.Get()))
            return (float)i->value;
        mrt::Throw<mrt::InvalidCastException>("Specified cast is not valid.");
    }

    int32_t GUILayoutOption::IntValue() const
    {
        // There is no fallback to float here, so a stretch or spacing option that holds a boxed
        // 1.0f throws.
        if (auto* i = dynamic_cast<mrt::Box<int32_t>*>(value.Get()))
            return i->value;
        mrt::Throw<mrt::InvalidCastException>("Specified cast is not valid.");
    }

    void GUILayoutOption::Bind(mrt::ClassBuilder<GUILayoutOption>& c)
    {
        c.Field("type", &GUILayoutOption::type);
        c.Field("value", &GUILayoutOption::value);
    }

    // GUILayoutEntry -----------------------------------------------------------

    int32_t GUILayoutEntry::indentLevel = 0;

    GUILayoutEntry::GUILayoutEntry(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, mrt::Ref<GUIStyle> style_)
        : minWidth(minWidth_), maxWidth(maxWidth_), minHeight(minHeight_), maxHeight(maxHeight_)
    {
        // While this base constructor runs, the call reaches GUILayoutEntry::ApplyStyleSettings
        // even for a group, so the group's copied margins are not filled from here.
        set_style(OrNone(std::move(style_)));
    }

    GUILayoutEntry::GUILayoutEntry(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, mrt::Ref<GUIStyle> style_,
                                   const GUILayoutOptions& options)
        : minWidth(minWidth_), maxWidth(maxWidth_), minHeight(minHeight_), maxHeight(maxHeight_)
    {
        // The style is not replaced by none here, so callers have to pass one. Options come after
        // it because they override the stretch flags the style sets.
        set_style(std::move(style_));
        ApplyOptions(options);
    }

    void GUILayoutEntry::set_style(mrt::Ref<GUIStyle> value)
    {
        m_Style = std::move(value);
        ApplyStyleSettings(m_Style);
    }

    int32_t GUILayoutEntry::get_marginLeft() { return m_Style->get_margin()->get_left(); }
    int32_t GUILayoutEntry::get_marginRight() { return m_Style->get_margin()->get_right(); }
    int32_t GUILayoutEntry::get_marginTop() { return m_Style->get_margin()->get_top(); }
    int32_t GUILayoutEntry::get_marginBottom() { return m_Style->get_margin()->get_bottom(); }

    void GUILayoutEntry::SetHorizontal(float x, float width)
    {
        // Only the horizontal half of the rect changes; y and height keep their old values until
        // SetVertical runs.
        rect.set_x(x);
        rect.set_width(width);
    }

    void GUILayoutEntry::SetVertical(float y, float height)
    {
        rect.set_y(y);
        rect.set_height(height);
    }

    void GUILayoutEntry::ApplyStyleSettings(const mrt::Ref<GUIStyle>& style)
    {
        // A fixed size in the style rules out stretching: with stretch on, a fixedWidth of 0 gives
        // 1, while a fixedWidth of 80 gives 0.
        stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
        stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
        m_Style = style;
    }

    void GUILayoutEntry::ApplyOptions(const GUILayoutOptions& options)
    {
        if (!options)
            return;
        for (int32_t i = 0; i < options->Length(); ++i)
        {
            const mrt::Ref<GUILayoutOption>& option = (*options)[i];
            // Null elements are allowed in the list and have no effect.
            if (!option)
                continue;
            switch (option->type)
            {
                case GUILayoutOption::fixedWidth:
                    // Equal bounds leave nothing to interpolate, and clearing the stretch count
                    // keeps leftover space away, so the size holds in both cases.
                    minWidth = maxWidth = option->FloatValue();
                    stretchWidth = 0;
                    break;
                case GUILayoutOption::fixedHeight:
                    minHeight = maxHeight = option->FloatValue();
                    stretchHeight = 0;
                    break;
                case GUILayoutOption::minWidth:
                    minWidth = option->FloatValue();
                    // Raising the minimum drags the maximum along. With maxWidth still at 0, a
                    // minimum of 100 makes both 100, and a group then no longer takes its maximum
                    // from its children. The stretch count is left alone.
                    if (maxWidth < minWidth)
                        maxWidth = minWidth;
                    break;
                case GUILayoutOption::maxWidth:
                    maxWidth = option->FloatValue();
                    // The later option wins: a minimum of 100 followed by a maximum of 60 ends at
                    // 60 to 60. A maximum also ends stretching, which would otherwise push the
                    // entry past it.
                    if (minWidth > maxWidth)
                        minWidth = maxWidth;
                    stretchWidth = 0;
                    break;
                case GUILayoutOption::minHeight:
                    minHeight = option->FloatValue();
                    if (maxHeight < minHeight)
                        maxHeight = minHeight;
                    break;
                case GUILayoutOption::maxHeight:
                    maxHeight = option->FloatValue();
                    if (minHeight > maxHeight)
                        minHeight = maxHeight;
                    stretchHeight = 0;
                    break;
                // The value is a weight, not just a flag: along a group's main axis an entry with
                // 2 gets twice the leftover space of an entry with 1.
                case GUILayoutOption::stretchWidth: stretchWidth = option->IntValue(); break;
                case GUILayoutOption::stretchHeight: stretchHeight = option->IntValue(); break;
                default: break;
            }
        }
        // The cases above keep their own pair in order, so this mends bounds that were already
        // crossed when the entry was built. A maximum of 0 is passed over because it means unset.
        if (maxWidth != 0.0f && maxWidth < minWidth)
            maxWidth = minWidth;
        if (maxHeight != 0.0f && maxHeight < minHeight)
            maxHeight = minHeight;
    }

    namespace
    {
        mrt::Ref<mrt::String> Indent()
        {
            // The level is shared by all entries and is raised only while a group prints its
            // children.
            std::u16string s;
            for (int32_t i = 0; i < GUILayoutEntry::indentLevel; ++i)
                s += u' ';
            return mrt::String::New(s);
        }
        mrt::Ref<mrt::String> Range(float lo, float hi, int32_t stretch)
        {
            return mrt::Format(u"{0} - {1}{2}", lo, hi, stretch != 0 ? mrt::Str(u" (+)") : mrt::String::Empty());
        }
    }

    mrt::Ref<mrt::String> GUILayoutEntry::ToString() const
    {
        // The const_cast serves only the GetClass call; nothing in the entry is written.
        GUILayoutEntry* self = const_cast<GUILayoutEntry*>(this);
        // A missing style is tolerated so that a dump still works on an entry without one.
        mrt::Ref<mrt::String> styleName = m_Style ? m_Style->get_name() : mrt::Str(u"NULL");
        return mrt::Format(u"{0}{1} ({2}) [{3}-{4}, {5}-{6}] W: {7} H: {8}", Indent(), styleName,
                           mrt::Str(std::string_view(self->GetClass()->Name())), rect.get_x(), rect.get_xMax(), rect.get_y(),
                           rect.get_yMax(), Range(minWidth, maxWidth, stretchWidth), Range(minHeight, maxHeight, stretchHeight));
    }

    void GUILayoutEntry::Bind(mrt::ClassBuilder<GUILayoutEntry>& c)
    {
        c.Field("minWidth", &GUILayoutEntry::minWidth);
        c.Field("maxWidth", &GUILayoutEntry::maxWidth);
        c.Field("minHeight", &GUILayoutEntry::minHeight);
        c.Field("maxHeight", &GUILayoutEntry::maxHeight);
        c.Field("rect", &GUILayoutEntry::rect);
        c.Field("stretchWidth", &GUILayoutEntry::stretchWidth);
        c.Field("stretchHeight", &GUILayoutEntry::stretchHeight);
        c.Field("consideredForMargin", &GUILayoutEntry::consideredForMargin);
    }

    // GUILayoutGroup -----------------------------------------------------------

    GUILayoutGroup::GUILayoutGroup() : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none()) {}

    void GUILayoutGroup::ApplyOptions(const GUILayoutOptions& options)
    {
        if (!options)
            return;
        // The base call sets the sizes; the walk after it only notes which axes had a size option
        // and picks up spacing, which a plain entry ignores.
        GUILayoutEntry::ApplyOptions(options);
        for (int32_t i = 0; i < options->Length(); ++i)
        {
            const mrt::Ref<GUILayoutOption>& option = (*options)[i];
            if (!option)
                continue;
            switch (option->type)
            {
                case GUILayoutOption::fixedWidth:
                case GUILayoutOption::minWidth:
                case GUILayoutOption::maxWidth: widthOptionGiven = true; break;
                case GUILayoutOption::fixedHeight:
                case GUILayoutOption::minHeight:
                case GUILayoutOption::maxHeight: heightOptionGiven = true; break;
                case GUILayoutOption::spacing: spacing = (float)option->IntValue(); break;
                default: break;
            }
        }
    }

    void GUILayoutGroup::ApplyStyleSettings(const mrt::Ref<GUIStyle>& style)
    {
        GUILayoutEntry::ApplyStyleSettings(style);
        // The margins are copied into the group because CalcWidth and CalcHeight may replace them
        // with the children's, which must not alter the shared style.
        mrt::Ref<RectOffset> margin = style->get_margin();
        m_MarginLeft = margin->get_left();
        m_MarginRight = margin->get_right();
        m_MarginTop = margin->get_top();
        m_MarginBottom = margin->get_bottom();
    }

    mrt::Ref<GUILayoutEntry> GUILayoutGroup::GetNext()
    {
        // Entries are matched to controls purely by position, so one call too many or too few
        // shifts every later control in the group.
        if (m_Cursor < entries->Count())
            return (*entries)[m_Cursor++];
        mrt::Ref<Event> current = Event::get_current();
        mrt::Ref<mrt::String> rawType = current ? EventTypeName(current->get_rawType()) : mrt::Str(u"<no event>");
        mrt::Throw<mrt::ArgumentException>(mrt::Format(
            u"Getting control {0}'s position in a group with only {1} controls when doing {2}\nAborting", m_Cursor,
            entries->Count(), rawType));
    }

    void GUILayoutGroup::CalcWidth()
    {
        const int32_t count = entries->Count();
        mrt::Ref<RectOffset> padding = m_Style->get_padding();
        // An empty group is as wide as its padding, and this replaces bounds set by options.
        // Returning here also keeps the code below from reading entry 0 of an empty list.
        if (count == 0)
        {
            maxWidth = minWidth = (float)padding->get_horizontal();
            return;
        }
        // The totals are rebuilt on each run, since the passes can be repeated on the same group.
        m_ChildMinWidth = 0.0f;
        m_ChildMaxWidth = 0.0f;
        m_StretchableCountX = 0;
        int32_t leftEdge = 0;
        int32_t rightEdge = 0;
        bool first = true;
        if (!isVertical)
        {
            int32_t lastRight = 0;
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                e.CalcWidth();
                if (e.consideredForMargin)
                {
                    // Neighbouring margins overlap instead of adding up: a right margin of 4 next
                    // to a left margin of 6 gives a gap of 6. The first entry adds none, as its
                    // left margin becomes the group's edge.
                    const int32_t margin = first ? 0 : std::max(lastRight, e.get_marginLeft());
                    m_ChildMinWidth += e.minWidth + spacing + (float)margin;
                    m_ChildMaxWidth += e.maxWidth + spacing + (float)margin;
                    lastRight = e.get_marginRight();
                    first = false;
                }
                else
                {
                    // An entry left out of margins adds only its size. lastRight is untouched, so
                    // the entries on either side of it still share one gap.
                    m_ChildMinWidth += e.minWidth;
                    m_ChildMaxWidth += e.maxWidth;
                }
                m_StretchableCountX += e.stretchWidth;
            }
            // The loop added spacing after the last entry as well, so one is taken off to leave it
            // only between entries.
            m_ChildMinWidth -= spacing;
            m_ChildMaxWidth -= spacing;
            leftEdge = (*entries)[0]->get_marginLeft();
            rightEdge = lastRight;
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                e.CalcWidth();
                if (e.consideredForMargin)
                {
                    if (first)
                    {
                        leftEdge = e.get_marginLeft();
                        rightEdge = e.get_marginRight();
                        first = false;
                    }
                    else
                    {
                        // The edge is the smallest margin among the children, the part that all of
                        // them have in common. Anything beyond it stays inside the group as the
                        // child's own inset.
                        leftEdge = std::min(e.get_marginLeft(), leftEdge);
                        rightEdge = std::min(e.get_marginRight(), rightEdge);
                    }
                    // Each child is compared with its margins included. Take 100 with margins 4
                    // and 4, and 90 with margins 10 and 10: the outer widths are 108 and 110, the
                    // edges are 4 and 4, and the group needs 110 - 8 = 102.
                    m_ChildMinWidth = std::max(e.minWidth + (float)e.get_marginHorizontal(), m_ChildMinWidth);
                    m_ChildMaxWidth = std::max(e.maxWidth + (float)e.get_marginHorizontal(), m_ChildMaxWidth);
                }
                m_StretchableCountX += e.stretchWidth;
            }
            m_ChildMinWidth -= (float)(leftEdge + rightEdge);
            m_ChildMaxWidth -= (float)(leftEdge + rightEdge);
        }
        float padLeft = 0.0f;
        float padRight = 0.0f;
        // Without a style or a height option, the edge margins become the group's own, so its
        // parent can overlap them with those of its neighbours. Otherwise they stay inside as
        // padding, where the larger of padding and margin counts: padding 5 and margin 8 give 8.
        if (IsNone(m_Style) && !heightOptionGiven)
        {
            m_MarginLeft = leftEdge;
            m_MarginRight = rightEdge;
        }
        else
        {
            padLeft = (float)std::max(padding->get_left(), leftEdge);
            padRight = (float)std::max(padding->get_right(), rightEdge);
        }
        // A minimum from the options is a floor only; children that need more still widen the
        // group.
        minWidth = std::max(minWidth, m_ChildMinWidth + padLeft + padRight);
        // With no maximum set, the group takes on its children's maximum and stretch weights, plus
        // one if its style stretches. A maximum that is already set turns stretching off.
        if (maxWidth == 0.0f)
        {
            stretchWidth += m_StretchableCountX + (m_Style->get_stretchWidth() ? 1 : 0);
            maxWidth = m_ChildMaxWidth + padLeft + padRight;
        }
        else
            stretchWidth = 0;
        maxWidth = std::max(maxWidth, minWidth);
        // A fixed width in the style comes last and so wins over both options and children.
        if (m_Style->get_fixedWidth() != 0.0f)
        {
            maxWidth = minWidth = m_Style->get_fixedWidth();
            stretchWidth = 0;
        }
    }

    void GUILayoutGroup::SetHorizontal(float x, float width)
    {
        GUILayoutEntry::SetHorizontal(x, width);
        // The group's own rect was stored above with the real x. Its children then start from 0,
        // which makes their coordinates relative to the group.
        if (resetCoords)
            x = 0.0f;
        mrt::Ref<RectOffset> padding = m_Style->get_padding();
        const int32_t count = entries->Count();
        if (!isVertical)
        {
            // A group without a style insets nothing here, because its edge margins were passed up
            // to the parent in CalcWidth.
            if (!IsNone(m_Style))
            {
                float padLeft = (float)padding->get_left();
                float padRight = (float)padding->get_right();
                if (count != 0)
                {
                    padLeft = std::max(padLeft, (float)(*entries)[0]->get_marginLeft());
                    padRight = std::max(padRight, (float)(*entries)[count - 1]->get_marginRight());
                }
                x += padLeft;
                width -= padLeft + padRight;
            }
            const float available = width - spacing * (float)(count - 1);
            float t = 0.0f;
            // The children share one fraction of the way from minimum to maximum. With totals of
            // 100 and 200 and 150 available, t is 0.5, so an entry of 20 to 60 gets 40. Too little
            // room gives 0 and the children overflow. The test avoids dividing by zero when the
            // totals are equal.
            if (m_ChildMinWidth != m_ChildMaxWidth)
                t = Clamp((available - m_ChildMinWidth) / (m_ChildMaxWidth - m_ChildMinWidth), 0.0f, 1.0f);
            float extra = 0.0f;
            // Only room beyond all maximums is shared out by weight. With 260 available, a maximum
            // total of 200 and weights adding up to 3, each unit is 20, so an entry of weight 2
            // grows by 40.
            if (available > m_ChildMaxWidth && m_StretchableCountX > 0)
                extra = (available - m_ChildMaxWidth) / (float)m_StretchableCountX;
            int32_t lastRight = 0;
            bool first = true;
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                const float w = Lerp(e.minWidth, e.maxWidth, t) + extra * (float)e.stretchWidth;
                if (e.consideredForMargin)
                {
                    x += (float)std::max(lastRight, first ? 0 : e.get_marginLeft());
                    lastRight = e.get_marginRight();
                    first = false;
                }
                // Only the values handed to the entry are rounded, while x runs on unrounded so
                // that errors do not build up. Entries 33.5 wide starting at 0 begin at 0, 34 and
                // 67.
                e.SetHorizontal(Round(x), Round(w));
                x += w + spacing;
            }
        }
        else if (IsNone(m_Style))
        {
            // Adding the group's margins back gives the full span, from which each child takes its
            // own. For x 10, width 100, group margins of 4 and child margins of 10, the child
            // starts at 10 - 4 + 10 = 16 and is 108 - 20 = 88 wide.
            const float outer = width + (float)(m_MarginLeft + m_MarginRight);
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                const float ex = x - (float)m_MarginLeft + (float)e.get_marginLeft();
                float ew = outer - (float)e.get_marginLeft() - (float)e.get_marginRight();
                // A child that does not stretch stays within its own bounds, so it may end short
                // of the column or stick out of it.
                if (e.stretchWidth == 0)
                    ew = Clamp(ew, e.minWidth, e.maxWidth);
                e.SetHorizontal(ex, ew);
            }
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                // Padding and margin overlap, so the larger one counts: in a width of 200, padding
                // 10 and margin 4 on both sides leave 180.
                const float l = (float)std::max(e.get_marginLeft(), padding->get_left());
                const float r = (float)std::max(e.get_marginRight(), padding->get_right());
                float ew = width - r - l;
                if (e.stretchWidth == 0)
                    ew = Clamp(ew, e.minWidth, e.maxWidth);
                e.SetHorizontal(x + l, ew);
            }
        }
    }

    void GUILayoutGroup::CalcHeight()
    {
        const int32_t count = entries->Count();
        // This follows CalcWidth with the axes swapped, and it relies on SetHorizontal having run,
        // since word-wrapped children measure themselves against their final width.
        mrt::Ref<RectOffset> padding = m_Style->get_padding();
        if (count == 0)
        {
            maxHeight = minHeight = (float)padding->get_vertical();
            return;
        }
        m_ChildMinHeight = 0.0f;
        m_ChildMaxHeight = 0.0f;
        m_StretchableCountY = 0;
        int32_t topEdge = 0;
        int32_t bottomEdge = 0;
        bool first = true;
        if (isVertical)
        {
            int32_t lastBottom = 0;
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                e.CalcHeight();
                if (e.consideredForMargin)
                {
                    const int32_t margin = first ? 0 : std::max(lastBottom, e.get_marginTop());
                    m_ChildMinHeight += e.minHeight + spacing + (float)margin;
                    m_ChildMaxHeight += e.maxHeight + spacing + (float)margin;
                    lastBottom = e.get_marginBottom();
                    first = false;
                }
                else
                {
                    m_ChildMinHeight += e.minHeight;
                    m_ChildMaxHeight += e.maxHeight;
                }
                m_StretchableCountY += e.stretchHeight;
            }
            m_ChildMinHeight -= spacing;
            m_ChildMaxHeight -= spacing;
            topEdge = (*entries)[0]->get_marginTop();
            bottomEdge = lastBottom;
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                e.CalcHeight();
                if (e.consideredForMargin)
                {
                    if (first)
                    {
                        topEdge = e.get_marginTop();
                        bottomEdge = e.get_marginBottom();
                        first = false;
                    }
                    else
                    {
                        topEdge = std::min(e.get_marginTop(), topEdge);
                        bottomEdge = std::min(e.get_marginBottom(), bottomEdge);
                    }
                    // Margins are not added to the heights here, unlike in the width pass for
                    // vertical groups, so no edges are subtracted after the loop either.
                    m_ChildMinHeight = std::max(e.minHeight, m_ChildMinHeight);
                    m_ChildMaxHeight = std::max(e.maxHeight, m_ChildMaxHeight);
                }
                m_StretchableCountY += e.stretchHeight;
            }
        }
        float padTop = 0.0f;
        float padBottom = 0.0f;
        // Edge margins go up to the parent or turn into padding by the same rule as for widths,
        // but here a width option is what keeps them inside.
        if (IsNone(m_Style) && !widthOptionGiven)
        {
            m_MarginTop = topEdge;
            m_MarginBottom = bottomEdge;
        }
        else
        {
            padTop = (float)std::max(padding->get_top(), topEdge);
            padBottom = (float)std::max(padding->get_bottom(), bottomEdge);
        }
        minHeight = std::max(minHeight, m_ChildMinHeight + padTop + padBottom);
        // As with widths, 0 means no maximum was set, and only then do the children's stretch
        // weights count.
        if (maxHeight == 0.0f)
        {
            stretchHeight += m_StretchableCountY + (m_Style->get_stretchHeight() ? 1 : 0);
            maxHeight = m_ChildMaxHeight + padTop + padBottom;
        }
        else
            stretchHeight = 0;
        maxHeight = std::max(maxHeight, minHeight);
        if (m_Style->get_fixedHeight() != 0.0f)
        {
            maxHeight = minHeight = m_Style->get_fixedHeight();
            stretchHeight = 0;
        }
    }

    void GUILayoutGroup::SetVertical(float y, float height)
    {
        GUILayoutEntry::SetVertical(y, height);
        const int32_t count = entries->Count();
        // An empty group has its rect by now. Leaving here keeps the code below from reading a
        // first or last entry that does not exist.
        if (count == 0)
            return;
        if (resetCoords)
            y = 0.0f;
        mrt::Ref<RectOffset> padding = m_Style->get_padding();
        if (isVertical)
        {
            if (!IsNone(m_Style))
            {
                float padTop = (float)padding->get_top();
                float padBottom = (float)padding->get_bottom();
                padTop = std::max(padTop, (float)(*entries)[0]->get_marginTop());
                padBottom = std::max(padBottom, (float)(*entries)[count - 1]->get_marginBottom());
                y += padTop;
                height -= padTop + padBottom;
            }
            const float available = height - spacing * (float)(count - 1);
            float t = 0.0f;
            // Same sharing as for widths: one common fraction between minimum and maximum, then
            // leftover height by stretch weight.
            if (m_ChildMinHeight != m_ChildMaxHeight)
                t = Clamp((available - m_ChildMinHeight) / (m_ChildMaxHeight - m_ChildMinHeight), 0.0f, 1.0f);
            float extra = 0.0f;
            if (available > m_ChildMaxHeight && m_StretchableCountY > 0)
                extra = (available - m_ChildMaxHeight) / (float)m_StretchableCountY;
            int32_t lastBottom = 0;
            bool first = true;
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                const float h = Lerp(e.minHeight, e.maxHeight, t) + extra * (float)e.stretchHeight;
                if (e.consideredForMargin)
                {
                    y += (float)std::max(lastBottom, first ? 0 : e.get_marginTop());
                    lastBottom = e.get_marginBottom();
                    first = false;
                }
                e.SetVertical(Round(y), Round(h));
                y += h + spacing;
            }
        }
        else if (IsNone(m_Style))
        {
            // The children of a row share its full height, each less its own margins, as the
            // children of a column share its width.
            const float outer = height + (float)(m_MarginTop + m_MarginBottom);
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                const float ey = y - (float)m_MarginTop + (float)e.get_marginTop();
                float eh = outer - (float)e.get_marginTop() - (float)e.get_marginBottom();
                if (e.stretchHeight == 0)
                    eh = Clamp(eh, e.minHeight, e.maxHeight);
                e.SetVertical(ey, eh);
            }
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry& e = *(*entries)[i];
                // Here t is the top inset, not the fraction it stands for in the vertical branch.
                const float t = (float)std::max(e.get_marginTop(), padding->get_top());
                const float b = (float)std::max(e.get_marginBottom(), padding->get_bottom());
                float eh = height - t - b;
                if (e.stretchHeight == 0)
                    eh = Clamp(eh, e.minHeight, e.maxHeight);
                e.SetVertical(y + t, eh);
            }
        }
    }

    mrt::Ref<mrt::String> GUILayoutGroup::ToString() const
    {
        // Taken before the level is raised, so that the closing brace lines up with the group and
        // not with its children.
        mrt::Ref<mrt::String> indent = Indent();
        std::u16string text(mrt::ViewOf(indent));
        text += mrt::ViewOf(GUILayoutEntry::ToString());
        text += mrt::ViewOf(mrt::Format(u" Margins: {0} {{\n", m_ChildMinHeight));
        // Nested groups add 4 more each. The level is shared, so this step and the one that lowers
        // it again have to stay paired.
        indentLevel += 4;
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            text += mrt::ViewOf((*entries)[i]->ToString());
            text += u"\n";
        }
        text += mrt::ViewOf(indent);
        text += u"}";
        indentLevel -= 4;
        return mrt::String::New(text);
    }

    void GUILayoutGroup::Bind(mrt::ClassBuilder<GUILayoutGroup>& c)
    {
        c.Field("entries", &GUILayoutGroup::entries);
        c.Field("isVertical", &GUILayoutGroup::isVertical);
        c.Field("resetCoords", &GUILayoutGroup::resetCoords);
        c.Field("spacing", &GUILayoutGroup::spacing);
        c.Field("windowID", &GUILayoutGroup::windowID);
    }

    // GUIScrollGroup -----------------------------------------------------------

    void GUIScrollGroup::CalcWidth()
    {
        // The bounds on entry describe the frame as set by options. They are saved and zeroed so
        // that the base class measures the content alone, without those limits.
        const float oldMin = minWidth;
        const float oldMax = maxWidth;
        minWidth = 0.0f;
        maxWidth = 0.0f;
        GUILayoutGroup::CalcWidth();
        calcMinWidth = minWidth;
        calcMaxWidth = maxWidth;
        // The view may be narrower than its content, so the content's minimum is capped at 32
        // unless a minimum was given. Content needing 500 gives 32, content needing 20 stays at
        // 20, and a given minimum of 100 gives 100 in both cases.
        if (minWidth > 32.0f || oldMin != 0.0f)
            minWidth = oldMin != 0.0f ? oldMin : 32.0f;
        // A maximum given for the frame replaces the content's and stops the frame from
        // stretching.
        if (oldMax != 0.0f)
        {
            maxWidth = oldMax;
            stretchWidth = 0;
        }
    }

    void GUIScrollGroup::SetHorizontal(float x, float width)
    {
        float client = width;
        // The bar takes its fixed width and its left margin from the view: in a width of 200, a
        // bar of 15 with margin 1 leaves 184.
        if (needsVerticalScrollbar)
            client -= verticalScrollbar->get_fixedWidth() + (float)verticalScrollbar->get_margin()->get_left();
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        // Content that does not fit is laid out at its minimum width and scrolled instead of
        // squeezed. CalcHeight and SetVertical read this flag, so they have to run after this
        // method.
        if (client < calcMinWidth)
        {
            needsHorizontalScrollbar = true;
            GUILayoutGroup::SetHorizontal(x, calcMinWidth);
            // The base call stored the content width in rect; the frame itself keeps the width its
            // parent gave it.
            rect.set_width(width);
            clientWidth = calcMinWidth;
        }
        else
        {
            needsHorizontalScrollbar = false;
            GUILayoutGroup::SetHorizontal(x, client);
            rect.set_width(width);
            clientWidth = client;
        }
    }

    void GUIScrollGroup::CalcHeight()
    {
        const float oldMin = minHeight;
        const float oldMax = maxHeight;
        minHeight = 0.0f;
        maxHeight = 0.0f;
        GUILayoutGroup::CalcHeight();
        // Recorded before the bar is added, so calcMinHeight and calcMaxHeight cover the content
        // only. SetVertical takes the bar off the view before it compares the two.
        calcMinHeight = minHeight;
        calcMaxHeight = maxHeight;
        if (needsHorizontalScrollbar)
        {
            // A horizontal bar takes height from the frame: content 10 high with a bar of 15 and
            // margin 1 asks for 26.
            const float bar = horizontalScrollbar->get_fixedHeight() + (float)horizontalScrollbar->get_margin()->get_top();
            minHeight += bar;
            maxHeight += bar;
        }
        // The same cap of 32 as for widths, applied after the bar is counted in.
        if (minHeight > 32.0f || oldMin != 0.0f)
            minHeight = oldMin != 0.0f ? oldMin : 32.0f;
        if (oldMax != 0.0f)
        {
            maxHeight = oldMax;
            stretchHeight = 0;
        }
    }

    void GUIScrollGroup::SetVertical(float y, float height)
    {
        float client = height;
        if (needsHorizontalScrollbar)
            client -= horizontalScrollbar->get_fixedHeight() + (float)horizontalScrollbar->get_margin()->get_top();
        if (client < calcMinHeight)
        {
            // Content that is too tall needs a vertical bar, and the horizontal pass left no room
            // for it, so the children are laid out again in a narrower width. Without this the bar
            // would cover their right edge.
            if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
            {
                clientWidth = rect.get_width() - verticalScrollbar->get_fixedWidth() - (float)verticalScrollbar->get_margin()->get_left();
                // The content is not squeezed below its minimum width even to make room for the
                // bar.
                if (clientWidth < calcMinWidth)
                    clientWidth = calcMinWidth;
                const float outerWidth = rect.get_width();
                // needsVerticalScrollbar is still false here, so SetHorizontal does not take the
                // bar's width off a second time.
                SetHorizontal(rect.get_x(), clientWidth);
                // Narrower text can wrap onto more lines, so the heights are measured again, which
                // updates calcMinHeight for the placement below.
                CalcHeight();
                // SetHorizontal shrank rect to the client width, but the frame has to keep its
                // outer width.
                rect.set_width(outerWidth);
            }
            // The content's bounds are in place only during the base call; afterwards the frame's
            // own bounds come back.
            const float oldMin = minHeight;
            const float oldMax = maxHeight;
            minHeight = calcMinHeight;
            maxHeight = calcMaxHeight;
            GUILayoutGroup::SetVertical(y, calcMinHeight);
            minHeight = oldMin;
            maxHeight = oldMax;
            // The children were placed over the full content height, while rect holds only the
            // visible part. clientHeight keeps the full figure.
            rect.set_height(height);
            clientHeight = calcMinHeight;
        }
        else
        {
            minHeight = calcMinHeight;
            maxHeight = calcMaxHeight;
            GUILayoutGroup::SetVertical(y, client);
            rect.set_height(height);
            clientHeight = client;
        }
    }

    void GUIScrollGroup::Bind(mrt::ClassBuilder<GUIScrollGroup>& c)
    {
        c.Field("clientWidth", &GUIScrollGroup::clientWidth);
        c.Field("clientHeight", &GUIScrollGroup::clientHeight);
        c.Field("needsHorizontalScrollbar", &GUIScrollGroup::needsHorizontalScrollbar);
        c.Field("needsVerticalScrollbar", &GUIScrollGroup::needsVerticalScrollbar);
    }

    // GUIWordWrapSizer ---------------------------------------------------------

    GUIWordWrapSizer::GUIWordWrapSizer(mrt::Ref<GUIStyle> style, const mrt::Ref<GUIContent>& content, const GUILayoutOptions& options)
        : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, OrNone(std::move(style)))
    {
        // The sizer builds its own GUIContent because the text is measured later, in CalcWidth and
        // CalcHeight, not here.
        m_Content = mrt::New<GUIContent>(content);
        GUILayoutEntry::ApplyOptions(options);
        // The bounds start at 0, so anything else here came from an option. They are saved because
        // CalcHeight overwrites minHeight and maxHeight.
        m_ForcedMinHeight = minHeight;
        m_ForcedMaxHeight = maxHeight;
    }

    void GUIWordWrapSizer::CalcWidth()
    {
        // A bound that an option has set is kept, and with both set the text is not measured at
        // all.
        if (minWidth == 0.0f || maxWidth == 0.0f)
        {
            float lo = 0.0f;
            float hi = 0.0f;
            m_Style->CalcMinMaxWidth(m_Content, lo, hi);
            // Rounding up leaves room for the last fraction of a pixel: 41.2 becomes 42, where 41
            // could force the text to wrap.
            lo = std::ceil(lo);
            hi = std::ceil(hi);
            if (minWidth == 0.0f)
                minWidth = lo;
            if (maxWidth == 0.0f)
                maxWidth = hi;
        }
    }

    void GUIWordWrapSizer::CalcHeight()
    {
        if (m_ForcedMinHeight == 0.0f || m_ForcedMaxHeight == 0.0f)
        {
            // rect must already hold the final width, since the number of lines depends on it. A
            // fixed height option of 40 sets both forced bounds, so this step is skipped and the
            // height stays at 40.
            const float h = m_Style->CalcHeight(m_Content, rect.get_width());
            minHeight = m_ForcedMinHeight != 0.0f ? m_ForcedMinHeight : h;
            maxHeight = m_ForcedMaxHeight != 0.0f ? m_ForcedMaxHeight : h;
        }
    }

    void GUIWordWrapSizer::Bind(mrt::ClassBuilder<GUIWordWrapSizer>& c)
    {
        // Unlike the fields of the other classes here, these are registered as private.
        c.Field("m_Content", &GUIWordWrapSizer::m_Content).Private();
        c.Field("m_ForcedMinHeight", &GUIWordWrapSizer::m_ForcedMinHeight).Private();
        c.Field("m_ForcedMaxHeight", &GUIWordWrapSizer::m_ForcedMaxHeight).Private();
    }
}
