/*
 * Lays out immediate-mode GUI controls in two steps that depend on the event type. During a Layout
 * event each control or group call adds an entry to a tree of groups, and the layout methods then
 * compute the rectangles. For other events, except Used, the same calls walk the recorded tree in
 * the same order and read the rectangles back, so GUI code has to issue matching calls in both.
 * GUILayoutUtility owns the tree, the stack of open groups and the per-id caches that keep a tree
 * between events. GUILayout sits on top, getting a rectangle from GUILayoutUtility and passing it
 * to the GUI drawing calls.
 */
#include "managed/engine/IMGUI/GUILayout.h"

#include <unordered_map>

#include "managed/engine/Application/Screen.h"
#include "managed/engine/Debug.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/Input/Input.h"

// Has to be defined ahead of the include below, since a header sees only macros that exist when it
// is included.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUILayoutUtility.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // State shared by the whole layout system. The two maps keep one cache per id, with
        // windows apart from behaviours so that equal ids do not collide. The current cache is a
        // working view: one object whose references are repointed at the selected cache.
        struct LayoutStatics
        {
            std::unordered_map<int32_t, mrt::Ref<GUILayoutCache>> behaviourCaches;
            std::unordered_map<int32_t, mrt::Ref<GUILayoutCache>> windowCaches;
            mrt::Ref<GUILayoutCache> current = mrt::New<GUILayoutCache>();
            mrt::Ref<GUIStyle> spaceStyle;
        };
        LayoutStatics& L()
        {
            // Allocated on first use and never deleted, so no destructor runs at program exit and
            // late callers still find the state.
            static LayoutStatics* s_Statics = new LayoutStatics();
            return *s_Statics;
        }

        EventType CurrentType() { return Event::get_current()->get_type(); }

        // Tests the lower bound first, so lo wins if the bounds ever cross: with v = 5, lo = 10
        // and hi = 8 the result is 10.
        float ClampSize(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

        // Checked downcast for entries and stack items held under a more general type. Null passes
        // through as null, while an object of another class throws instead of being reinterpreted
        // by the static_cast.
        mrt::Ref<GUILayoutGroup> AsGroup(const mrt::Ref<mrt::Object>& o)
        {
            if (!o)
                return nullptr;
            if (!mrt::TypeOf<GUILayoutGroup>::Get()->IsInstance(o.Get()))
                mrt::Throw<mrt::InvalidCastException>("Specified cast is not valid.");
            return mrt::Ref<GUILayoutGroup>(static_cast<GUILayoutGroup*>(o.Get()));
        }

        // Marks the newest entry of the current group as ignored for margins. It is meaningful
        // only during Layout, right after a GetRect call has appended that entry; in other passes
        // the last entry could be an unrelated control.
        void LastEntryTakesNoMargins()
        {
            mrt::Ref<GUILayoutGroup> g = GUILayoutUtility::current()->currentGroup;
            const int32_t n = g->entries->Count();
            if (n > 0)
                (*g->entries)[n - 1]->consideredForMargin = false;
        }

        // Screen sizes come in pixels but layout works in points: 1920 pixels at 2 pixels per
        // point give 960 points.
        float PointsOf(int32_t pixels) { return (float)pixels / GUIUtility::get_pixelsPerPoint(); }
    }

    // GUILayoutCache -----------------------------------------------------------

    GUILayoutCache::GUILayoutCache()
        : currentGroup(mrt::New<GUILayoutGroup>()), groupStack(mrt::New<mrt::Stack>()), independentGroups(mrt::New<GUILayoutGroup>())
    {
        // The root group lies at the bottom of the stack, so a fresh cache already satisfies the
        // rule that the current group is the top of the stack.
        groupStack->Push(currentGroup);
    }

    void GUILayoutCache::Bind(mrt::ClassBuilder<GUILayoutCache>& c)
    {
        c.Field("currentGroup", &GUILayoutCache::currentGroup);
        c.Field("groupStack", &GUILayoutCache::groupStack);
        c.Field("independentGroups", &GUILayoutCache::independentGroups);
    }

    // GUILayoutUtility ---------------------------------------------------------

    mrt::Ref<GUILayoutCache> GUILayoutUtility::current() { return L().current; }

    // Style shared by all spacers, created on demand. The stretch flag is cleared on every call,
    // which also undoes a change made to the shared object since the last one.
    mrt::Ref<GUIStyle> GUILayoutUtility::get_spaceStyle()
    {
        mrt::Ref<GUIStyle>& style = L().spaceStyle;
        if (!style)
            style = mrt::New<GUIStyle>();
        style->set_stretchWidth(false);
        return style;
    }

    // Makes the cache for this id the active one, creating it at first use. The current object
    // itself stays the same and takes over the three references of the stored cache, so both then
    // share one stack object.
    mrt::Ref<GUILayoutCache> GUILayoutUtility::SelectCache(int32_t id, bool isWindow)
    {
        auto& caches = isWindow ? L().windowCaches : L().behaviourCaches;
        // operator[] inserts a null reference for an unknown id, and binding by reference lets the
        // assignment below fill that map slot directly.
        mrt::Ref<GUILayoutCache>& cache = caches[id];
        if (!cache)
            cache = mrt::New<GUILayoutCache>();
        mrt::Ref<GUILayoutCache> c = L().current;
        c->currentGroup = cache->currentGroup;
        c->groupStack = cache->groupStack;
        c->independentGroups = cache->independentGroups;
        return cache;
    }

    namespace
    {
        // Starts a top-level pass for a behaviour or window. Layout discards the old tree and
        // begins a new one; other events reuse the tree that the last Layout stored under this id.
        void BeginTop(int32_t id, bool isWindow, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
        {
            mrt::Ref<GUILayoutCache> cache = GUILayoutUtility::SelectCache(id, isWindow);
            mrt::Ref<GUILayoutCache> c = GUILayoutUtility::current();
            if (CurrentType() == EventType::Layout)
            {
                mrt::Ref<GUILayoutGroup> top = mrt::New<GUILayoutGroup>();
                if (isWindow)
                {
                    // Only windows carry a style, options and an id at this level. Layout() later
                    // compares the id with -1 to choose how the top group is sized.
                    top->set_style(style);
                    top->windowID = id;
                    if (options)
                        top->ApplyOptions(options);
                }
                // Both objects must be assigned. SelectCache copied references, so setting only
                // the current one would leave the stored cache with the old tree, and the next
                // non-Layout event would read stale rectangles.
                c->currentGroup = cache->currentGroup = top;
                // The stack object is shared with the stored cache, so clearing and refilling it
                // here updates both. This also drops groups left open by an earlier pass.
                c->groupStack->Clear();
                c->groupStack->Push(top);
                c->independentGroups = cache->independentGroups = mrt::New<GUILayoutGroup>();
            }
            else
            {
                c->currentGroup = cache->currentGroup;
                c->groupStack = cache->groupStack;
                c->independentGroups = cache->independentGroups;
            }
        }
    }

    void GUILayoutUtility::Begin(int32_t instanceID) { BeginTop(instanceID, false, GUIStyle::get_none(), nullptr); }

    void GUILayoutUtility::BeginWindow(int32_t windowID, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        BeginTop(windowID, true, style, options);
    }

    // Turns the recorded entries into rectangles once the Layout calls are done. Widths are
    // settled before heights because the height of word-wrapped content depends on the width it
    // was given.
    void GUILayoutUtility::Layout()
    {
        mrt::Ref<GUILayoutGroup> g = L().current->currentGroup;
        if (g->windowID == -1)
        {
            g->CalcWidth();
            // maxWidth is read after CalcWidth, and the screen is the upper limit. On a screen 800
            // points wide, a maximum of 300 gives 300, and a maximum of 2000 gives 800.
            g->SetHorizontal(0.0f, std::min(PointsOf(Screen::get_width()), g->maxWidth));
            g->CalcHeight();
            g->SetVertical(0.0f, std::min(PointsOf(Screen::get_height()), g->maxHeight));
        }
        else
            LayoutIndependentGroup(g);
        // Areas hang off a separate root, so the pass over the main tree does not reach them and
        // they need their own.
        LayoutIndependentGroups(L().current->independentGroups);
    }

    // Variant of Layout() that gives the top group the whole screen, even where its maxWidth or
    // maxHeight is smaller. It also makes no distinction for windows.
    void GUILayoutUtility::LayoutScreenFill()
    {
        mrt::Ref<GUILayoutGroup> g = L().current->currentGroup;
        // Without a current group there is nothing to size, so the problem is logged and the
        // independent groups are left alone too.
        if (!g)
        {
            Debug::LogError(mrt::Str(u"GUILayout state invalid. Verify that all layout Begin/End calls match."));
            return;
        }
        g->CalcWidth();
        g->SetHorizontal(0.0f, PointsOf(Screen::get_width()));
        g->CalcHeight();
        g->SetVertical(0.0f, PointsOf(Screen::get_height()));
        LayoutIndependentGroups(L().current->independentGroups);
    }

    void GUILayoutUtility::LayoutIndependentGroups(const mrt::Ref<GUILayoutGroup>& group)
    {
        for (int32_t i = 0; i < group->entries->Count(); ++i)
            LayoutIndependentGroup(AsGroup((*group->entries)[i]));
        // Areas are fetched from this group through GetNext in later events, so its cursor has to
        // return to the first one.
        group->ResetCursor();
    }

    // Sizes a group that keeps its own position, such as an area or a window. Only width and
    // height are worked out; x and y come from the rect already stored in the group.
    void GUILayoutUtility::LayoutIndependentGroup(const mrt::Ref<GUILayoutGroup>& g)
    {
        // The limits are saved before CalcWidth and maxWidth is read again after it, so the
        // calculated size is held within the limits set beforehand. For an area with both limits
        // at 300, the width is 300 whatever CalcWidth produces.
        const float minWidth = g->minWidth;
        const float maxWidth = g->maxWidth;
        g->CalcWidth();
        g->SetHorizontal(g->rect.get_x(), ClampSize(g->maxWidth, minWidth, maxWidth));
        // Same scheme for the height, and it must follow SetHorizontal so that the final width is
        // known.
        const float minHeight = g->minHeight;
        const float maxHeight = g->maxHeight;
        g->CalcHeight();
        g->SetVertical(g->rect.get_y(), ClampSize(g->maxHeight, minHeight, maxHeight));
    }

    // Creates a group from a runtime class, so callers can ask for a special kind such as
    // GUIScrollGroup. A null or unrelated class throws before an instance is made.
    mrt::Ref<GUILayoutGroup> GUILayoutUtility::CreateGroup(mrt::ClassInfo* groupType)
    {
        if (groupType == nullptr || !groupType->IsSubclassOf(mrt::TypeOf<GUILayoutGroup>::Get()))
            mrt::Throw<mrt::ArgumentException>("LayoutGroup type must be a GUILayoutGroup or a subclass of it.");
        return AsGroup(groupType->CreateInstance());
    }

    namespace
    {
        // Common opening step for groups and areas. The group becomes current and goes on the
        // stack, so the controls that follow land in it until the matching end call.
        mrt::Ref<GUILayoutGroup> OpenGroup(const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options, mrt::ClassInfo* groupType,
                                           bool area)
        {
            mrt::Ref<GUILayoutCache> c = GUILayoutUtility::current();
            // An area is attached to the independent root and therefore takes no room in the group
            // around it. It is still pushed on the same stack as ordinary groups.
            mrt::Ref<GUILayoutGroup> parent = area ? c->independentGroups : c->currentGroup;
            mrt::Ref<GUILayoutGroup> g;
            const EventType type = CurrentType();
            // An event can turn to Used partway through a pass, once a control has consumed it.
            // From then on new groups are built instead of reading recorded ones, in line with
            // GetRect, which hands out placeholders without advancing a cursor.
            if (type == EventType::Layout || type == EventType::Used)
            {
                g = GUILayoutUtility::CreateGroup(groupType);
                g->set_style(style);
                if (options)
                    g->ApplyOptions(options);
                parent->Add(g);
            }
            else
            {
                mrt::Ref<GUILayoutEntry> next = parent->GetNext();
                // The entry at this position must be a group. If Layout recorded a plain control
                // here, the calls of the two passes differ, and the cast below would treat an
                // entry as a group.
                if (!next || !mrt::TypeOf<GUILayoutGroup>::Get()->IsInstance(next.Get()))
                    mrt::Throw<mrt::ArgumentException>(mrt::Format(u"GUILayout: Mismatched LayoutGroup.{0}", EventTypeName(type)));
                g = mrt::Ref<GUILayoutGroup>(static_cast<GUILayoutGroup*>(next.Get()));
                // Rewinds the group so its children are read from the start: if Layout recorded
                // two buttons, the next two GetRect calls return the first and then the second.
                g->ResetCursor();
            }
            c->groupStack->Push(g);
            c->currentGroup = g;
            return g;
        }
    }

    mrt::Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutGroup(const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options,
                                                                mrt::ClassInfo* groupType)
    {
        return OpenGroup(style, options, groupType, false);
    }

    mrt::Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutArea(const mrt::Ref<GUIStyle>& style, mrt::ClassInfo* groupType)
    {
        return OpenGroup(style, nullptr, groupType, true);
    }

    // Closes the innermost group and makes the one beneath it current again. An extra call on an
    // empty stack is logged and changes nothing.
    void GUILayoutUtility::EndLayoutGroup()
    {
        mrt::Ref<GUILayoutCache> c = L().current;
        if (c->groupStack->Count() == 0)
        {
            Debug::LogError(mrt::Str(u"EndLayoutGroup: BeginLayoutGroup must be called first."));
            return;
        }
        c->groupStack->Pop();
        if (c->groupStack->Count() > 0)
            c->currentGroup = AsGroup(c->groupStack->Peek());
        else
            c->currentGroup = mrt::New<GUILayoutGroup>();
    }

    Rect GUILayoutUtility::GetRect(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        return GetRectForContent(content, style, options);
    }

    Rect GUILayoutUtility::GetRect(float width, float height, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        return GetRectForSize(width, width, height, height, style, options);
    }

    // Reserves space for content measured with its style. The rectangle is real only outside
    // Layout and Used; during those two, callers get the placeholder.
    Rect GUILayoutUtility::GetRectForContent(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style,
                                             const GUILayoutOptions& options)
    {
        GUIUtility::EnsureInGUIPass();
        const EventType type = CurrentType();
        mrt::Ref<GUILayoutGroup> g = L().current->currentGroup;
        if (type == EventType::Layout)
        {
            // Wrapped text has no fixed height until its width is known, so a sizer keeps the
            // content for later measurement instead of storing a size now.
            if (style->get_isHeightDependantOnWidth())
                g->Add(mrt::New<GUIWordWrapSizer>(style, content, options));
            else
            {
                // Collects size limits for measuring. An axis without a matching option stays at
                // 0, null options are skipped, and if a limit is given twice the later one wins.
                Vector2 constraints(0.0f, 0.0f);
                if (options)
                    for (int32_t i = 0; i < options->Length(); ++i)
                    {
                        const mrt::Ref<GUILayoutOption>& option = (*options)[i];
                        if (!option)
                            continue;
                        if (option->type == GUILayoutOption::maxWidth)
                            constraints.x = option->FloatValue();
                        else if (option->type == GUILayoutOption::maxHeight)
                            constraints.y = option->FloatValue();
                    }
                const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
                // Minimum and maximum both start at the measured size, so content of 80 by 20 asks
                // for exactly that before the options are applied.
                g->Add(mrt::New<GUILayoutEntry>(size.x, size.x, size.y, size.y, style, options));
            }
            return placeholderRect();
        }
        if (type == EventType::Used)
            return placeholderRect();
        // Moves the cursor of the current group by one entry, so each call here must pair with one
        // made during Layout.
        return g->GetNext()->rect;
    }

    // Counterpart of GetRectForContent for sizes known in advance; nothing is measured. It does
    // not check for an active GUI pass, so Space and FlexibleSpace do that themselves.
    Rect GUILayoutUtility::GetRectForSize(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                          const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        const EventType type = CurrentType();
        mrt::Ref<GUILayoutGroup> g = L().current->currentGroup;
        if (type == EventType::Used)
            return placeholderRect();
        if (type == EventType::Layout)
        {
            g->Add(mrt::New<GUILayoutEntry>(minWidth, maxWidth, minHeight, maxHeight, style, options));
            return placeholderRect();
        }
        return g->GetNext()->rect;
    }

    Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
    {
        Rect r(0.0f, 0.0f, 0.0f, 0.0f);
        icall::GUILayoutUtility::Internal_GetWindowRect_Injected(windowID, &r);
        return r;
    }

    void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
    {
        // r is a by-value parameter, so the native call receives the address of a local copy that
        // is valid only until the call returns.
        icall::GUILayoutUtility::Internal_MoveWindow_Injected(windowID, &r);
    }

    // Method takes a plain member address. A name with two overloads, such as GetRect, would need
    // a cast to select one.
    void GUILayoutUtility::Bind(mrt::ClassBuilder<GUILayoutUtility>& c)
    {
        c.Method("Layout", &GUILayoutUtility::Layout);
        c.Method("LayoutScreenFill", &GUILayoutUtility::LayoutScreenFill);
        c.Method("SelectCache", &GUILayoutUtility::SelectCache);
        c.Method("Begin", &GUILayoutUtility::Begin);
    }

    // GUILayout ----------------------------------------------------------------

    void GUILayout::Label(mrt::Ref<mrt::String> text, const GUILayoutOptions& options)
    {
        DoLabel(GUIContent::TempText(std::move(text)), GUI::get_skin()->get_label(), options);
    }

    void GUILayout::DoLabel(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
    }

    bool GUILayout::Button(mrt::Ref<mrt::String> text, const GUILayoutOptions& options)
    {
        return DoButton(GUIContent::TempText(std::move(text)), GUI::get_skin()->get_button(), options);
    }

    bool GUILayout::DoButton(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
    }

    mrt::Ref<mrt::String> GUILayout::TextField(mrt::Ref<mrt::String> text, const GUILayoutOptions& options)
    {
        return DoTextField(std::move(text), -1, false, GUI::get_skin()->get_textField(), options);
    }

    mrt::Ref<mrt::String> GUILayout::TextField(mrt::Ref<mrt::String> text, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        return DoTextField(std::move(text), -1, false, style, options);
    }

    mrt::Ref<mrt::String> GUILayout::TextArea(mrt::Ref<mrt::String> text, const GUILayoutOptions& options)
    {
        return DoTextField(std::move(text), -1, true, GUI::get_skin()->get_textArea(), options);
    }

    // Lays out and runs a text control, returning the text held by the content after
    // GUI::DoTextField has handled the event. The single-line and multi-line wrappers pass -1 as
    // maxLength.
    mrt::Ref<mrt::String> GUILayout::DoTextField(mrt::Ref<mrt::String> text, int32_t maxLength, bool multiline,
                                                 const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard);
        const bool focused = GUIUtility::get_keyboardControl() == id;
        mrt::Ref<GUIContent> content = GUIContent::TempText(text);
        // With keyboard focus, the unfinished input-method text is added for measuring only, so
        // the field has room for it. With "ab" typed and "c" being composed, the size is that of
        // "abc".
        if (focused)
            content = GUIContent::TempText(mrt::String::Concat(text, Input::get_compositionString()));
        const Rect position = GUILayoutUtility::GetRect(content, style, options);
        // The committed text is put back before editing. Otherwise the composition string would be
        // taken as part of the value and returned to the caller.
        if (focused)
            content = GUIContent::TempText(text);
        GUI::DoTextField(position, id, content, multiline, maxLength, style);
        return content->get_text();
    }

    // Inserts a gap along the direction of the current group: Space(10) adds an entry 0 wide and
    // 10 high in a vertical group, and 10 wide and 0 high in a horizontal one.
    void GUILayout::Space(float pixels)
    {
        GUIUtility::EnsureInGUIPass();
        if (GUILayoutUtility::current()->currentGroup->isVertical)
            GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::get_spaceStyle(), Options({Height(pixels)}));
        else
            GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::get_spaceStyle(), Options({Width(pixels)}));
        // Only Layout appends an entry, so only then is the last entry the spacer just requested.
        if (CurrentType() == EventType::Layout)
            LastEntryTakesNoMargins();
    }

    void GUILayout::FlexibleSpace()
    {
        GUIUtility::EnsureInGUIPass();
        mrt::Ref<GUILayoutOption> option =
            GUILayoutUtility::current()->currentGroup->isVertical ? ExpandHeight(true) : ExpandWidth(true);
        // Replaces the boxed 1 from ExpandWidth or ExpandHeight with a far larger number. It must
        // stay a boxed int32_t, the same type those factories store.
        option->value = mrt::BoxValue<int32_t>(10000);
        GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(), Options({option}));
        if (CurrentType() == EventType::Layout)
            LastEntryTakesNoMargins();
    }

    // Opens a group and draws its background if it has one. The direction is set in every pass,
    // since Space and FlexibleSpace read it from the current group.
    void GUILayout::BeginGroup(bool vertical, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style,
                               const GUILayoutOptions& options)
    {
        mrt::Ref<GUILayoutGroup> g = GUILayoutUtility::BeginLayoutGroup(style, options, mrt::TypeOf<GUILayoutGroup>::Get());
        g->isVertical = vertical;
        // Compares object identity with the shared none instances, so the box is skipped only if
        // both are those very objects; an equally empty copy still causes a Box call.
        if (style.Get() != GUIStyle::get_none().Get() || content.Get() != GUIContent::none().Get())
            GUI::Box(g->rect, content, style);
    }

    void GUILayout::BeginHorizontal(const GUILayoutOptions& options) { BeginGroup(false, GUIContent::none(), GUIStyle::get_none(), options); }
    void GUILayout::BeginHorizontal(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        BeginGroup(false, content, style, options);
    }
    // Ends whichever group is on top of the stack, exactly as EndVertical does. Correct pairing is
    // up to the caller.
    void GUILayout::EndHorizontal() { GUILayoutUtility::EndLayoutGroup(); }
    void GUILayout::BeginVertical(const GUILayoutOptions& options) { BeginGroup(true, GUIContent::none(), GUIStyle::get_none(), options); }
    void GUILayout::BeginVertical(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        BeginGroup(true, content, style, options);
    }
    void GUILayout::EndVertical() { GUILayoutUtility::EndLayoutGroup(); }

    void GUILayout::BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent::none(), GUIStyle::get_none()); }

    // Opens a group at a fixed screen rectangle, outside the flow of the surrounding layout. The
    // GUI group opened at the end makes it necessary to close the area with EndArea, not
    // EndLayoutGroup.
    void GUILayout::BeginArea(Rect screenRect, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style)
    {
        GUIUtility::EnsureInGUIPass();
        mrt::Ref<GUILayoutGroup> g = GUILayoutUtility::BeginLayoutArea(style, mrt::TypeOf<GUILayoutGroup>::Get());
        if (CurrentType() == EventType::Layout)
        {
            g->resetCoords = true;
            // Equal limits fix the size. For a rectangle at (10, 20) measuring 300 by 200,
            // LayoutIndependentGroup later calls SetHorizontal(10, 300) and SetVertical(20, 200).
            g->minWidth = g->maxWidth = screenRect.get_width();
            g->minHeight = g->maxHeight = screenRect.get_height();
            // Moves the top-left corner and keeps the old right and bottom edges. The position is
            // what matters here, because the independent layout pass sets the width and height
            // afterwards.
            g->rect = Rect::MinMaxRect(screenRect.get_xMin(), screenRect.get_yMin(), g->rect.get_xMax(), g->rect.get_yMax());
        }
        GUI::BeginGroup(g->rect, content, style);
    }

    void GUILayout::EndArea()
    {
        GUIUtility::EnsureInGUIPass();
        if (CurrentType() == EventType::Used)
            return;
        mrt::Ref<GUILayoutCache> c = GUILayoutUtility::current();
        // Relies on another group lying below the area, normally the top-level one pushed when the
        // pass began, because Peek follows without an empty check.
        c->groupStack->Pop();
        c->currentGroup = AsGroup(c->groupStack->Peek());
        GUI::EndGroup();
    }

    Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, const GUILayoutOptions& options)
    {
        mrt::Ref<GUISkin> skin = GUI::get_skin();
        return BeginScrollView(scrollPosition, false, false, skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                               skin->get_scrollView(), options);
    }

    // Derives the scrollbar styles from the name of the given style: "list" looks up
    // "listverticalscrollbar" and "listhorizontalscrollbar". Each falls back to the skin's default
    // scrollbar on its own if the lookup yields null.
    Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        mrt::Ref<GUISkin> skin = GUI::get_skin();
        mrt::Ref<mrt::String> name = style->get_name();
        mrt::Ref<GUIStyle> vertical = skin->FindStyle(mrt::String::Concat(name, mrt::Str(u"verticalscrollbar")));
        if (!vertical)
            vertical = skin->get_verticalScrollbar();
        mrt::Ref<GUIStyle> horizontal = skin->FindStyle(mrt::String::Concat(name, mrt::Str(u"horizontalscrollbar")));
        if (!horizontal)
            horizontal = skin->get_horizontalScrollbar();
        return BeginScrollView(scrollPosition, false, false, horizontal, vertical, style, options);
    }

    // The overload the other two end up in. It opens a scroll group in the layout tree and a
    // scroll view in the GUI, and returns the scroll position reported by the latter.
    Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                       const mrt::Ref<GUIStyle>& horizontalScrollbar, const mrt::Ref<GUIStyle>& verticalScrollbar,
                                       const mrt::Ref<GUIStyle>& background, const GUILayoutOptions& options)
    {
        GUIUtility::EnsureInGUIPass();
        mrt::Ref<GUILayoutGroup> group = GUILayoutUtility::BeginLayoutGroup(background, nullptr, mrt::TypeOf<GUIScrollGroup>::Get());
        // Outside Layout the group comes from the recorded tree, where OpenGroup only guarantees
        // some kind of GUILayoutGroup. The class must match exactly before the static_cast below,
        // as the scroll fields exist only in GUIScrollGroup.
        if (group->GetClass() != mrt::TypeOf<GUIScrollGroup>::Get())
            mrt::Throw<mrt::InvalidCastException>("Specified cast is not valid.");
        GUIScrollGroup& g = static_cast<GUIScrollGroup&>(*group);
        if (CurrentType() == EventType::Layout)
        {
            g.resetCoords = true;
            g.isVertical = true;
            g.stretchWidth = 1;
            g.stretchHeight = 1;
            g.verticalScrollbar = verticalScrollbar;
            g.horizontalScrollbar = horizontalScrollbar;
            g.needsHorizontalScrollbar = alwaysShowHorizontal;
            g.needsVerticalScrollbar = alwaysShowVertical;
            // The options are applied here and not passed to BeginLayoutGroup, so that they come
            // after the stretch defaults above and are not overwritten by them.
            g.ApplyOptions(options);
        }
        return GUI::BeginScrollView(g.rect, scrollPosition, Rect(0.0f, 0.0f, g.clientWidth, g.clientHeight), alwaysShowHorizontal,
                                    alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
    }

    void GUILayout::EndScrollView(bool handleScrollWheel)
    {
        GUILayoutUtility::EndLayoutGroup();
        GUI::EndScrollView(handleScrollWheel);
    }

    // Option factories: the first argument is the option type, the second its boxed value. Sizes
    // are boxed as float, the expand flags as int32_t 1 or 0, and code that replaces a value has
    // to keep to the same type.
    mrt::Ref<GUILayoutOption> GUILayout::Width(float width) { return mrt::New<GUILayoutOption>(0, mrt::BoxValue(width)); }
    mrt::Ref<GUILayoutOption> GUILayout::Height(float height) { return mrt::New<GUILayoutOption>(1, mrt::BoxValue(height)); }
    mrt::Ref<GUILayoutOption> GUILayout::MinHeight(float minHeight) { return mrt::New<GUILayoutOption>(4, mrt::BoxValue(minHeight)); }
    mrt::Ref<GUILayoutOption> GUILayout::ExpandWidth(bool expand)
    {
        return mrt::New<GUILayoutOption>(6, mrt::BoxValue<int32_t>(expand ? 1 : 0));
    }
    mrt::Ref<GUILayoutOption> GUILayout::ExpandHeight(bool expand)
    {
        return mrt::New<GUILayoutOption>(7, mrt::BoxValue<int32_t>(expand ? 1 : 0));
    }

    void GUILayout::Bind(mrt::ClassBuilder<GUILayout>& c)
    {
        c.Method("Width", &GUILayout::Width);
        c.Method("Height", &GUILayout::Height);
        c.Method("EndHorizontal", &GUILayout::EndHorizontal);
        c.Method("EndVertical", &GUILayout::EndVertical);
    }
}
