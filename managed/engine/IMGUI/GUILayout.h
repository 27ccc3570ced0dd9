/*
 * Keeps the record of open groups apart from the functions that work on it and from the control
 * calls OnGUI code makes. Groups nest, so an End call pairs with the latest group begun. Entries
 * are handed back in the order they were recorded, with no key to match them by, so OnGUI code has
 * to make the same layout calls in the Layout event and in the events after it. The functions of
 * GUILayoutUtility and GUILayout are static, so nested code shares one current state.
 */
#pragma once

// Automatic layout for OnGUI code: GUILayoutUtility keeps one layout state
// per behaviour and per window, records entries during Layout events and
// hands out their rectangles in the events that follow; GUILayout is the
// front end that OnGUI code calls.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUILayoutEntry.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{

    // The references belong together: currentGroup and groupStack describe the same nesting, so
    // code that swaps one has to swap the other with it.
    class GUILayoutCache final : public mrt::Object
    {
        MRT_CLASS(GUILayoutCache, mrt::Object)
    public:
        GUILayoutCache();

        mrt::Ref<GUILayoutGroup> currentGroup;
        mrt::Ref<mrt::Stack> groupStack;
        // The container is itself a GUILayoutGroup, so groups can sit in its entries list and
        // LayoutIndependentGroups can take it as an ordinary group reference.
        mrt::Ref<GUILayoutGroup> independentGroups;

        static void Bind(mrt::ClassBuilder<GUILayoutCache>& c);
    };

    class GUILayoutUtility final : public mrt::Object
    {
        MRT_CLASS(GUILayoutUtility, mrt::Object)
    public:
        // The one state every layout call works on; selecting a cache copies
        // its references in.
        static mrt::Ref<GUILayoutCache> current();
        static Rect placeholderRect() { return Rect(0.0f, 0.0f, 1.0f, 1.0f); }
        static mrt::Ref<GUIStyle> get_spaceStyle();

        // The id alone does not pick a cache: behaviour 7 and window 7 have separate layout state,
        // and isWindow tells them apart.
        static mrt::Ref<GUILayoutCache> SelectCache(int32_t id, bool isWindow);
        static void Begin(int32_t instanceID);
        static void BeginWindow(int32_t windowID, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        static void Layout();
        static void LayoutScreenFill();
        static void LayoutIndependentGroups(const mrt::Ref<GUILayoutGroup>& group);
        static void LayoutIndependentGroup(const mrt::Ref<GUILayoutGroup>& group);
        // The class to create is chosen at run time but the result has the base type, so a caller
        // that asks for GUIScrollGroup has to cast to reach members such as clientWidth.
        static mrt::Ref<GUILayoutGroup> CreateGroup(mrt::ClassInfo* groupType);
        static mrt::Ref<GUILayoutGroup> BeginLayoutGroup(const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options,
                                                         mrt::ClassInfo* groupType);
        static void EndLayoutGroup();
        static mrt::Ref<GUILayoutGroup> BeginLayoutArea(const mrt::Ref<GUIStyle>& style, mrt::ClassInfo* groupType);

        static Rect GetRect(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        static Rect GetRect(float width, float height, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        static Rect GetRectForContent(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style,
                                      const GUILayoutOptions& options);
        static Rect GetRectForSize(float minWidth, float maxWidth, float minHeight, float maxHeight, const mrt::Ref<GUIStyle>& style,
                                   const GUILayoutOptions& options);
        static Rect Internal_GetWindowRect(int32_t windowID);
        static void Internal_MoveWindow(int32_t windowID, Rect r);

        static void Bind(mrt::ClassBuilder<GUILayoutUtility>& c);
    };

    class GUILayout final : public mrt::Object
    {
        MRT_CLASS(GUILayout, mrt::Object)
    public:
        // A null option list means no options: GUILayoutEntry::ApplyOptions returns at once on it
        // and leaves the entry as it was.
        static void Label(mrt::Ref<mrt::String> text, const GUILayoutOptions& options = nullptr);
        static void DoLabel(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        static bool Button(mrt::Ref<mrt::String> text, const GUILayoutOptions& options = nullptr);
        static bool DoButton(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        // The caller has to store the returned string and pass it in again next time, because the
        // parameter is taken by value and cannot carry an edit back.
        static mrt::Ref<mrt::String> TextField(mrt::Ref<mrt::String> text, const GUILayoutOptions& options = nullptr);
        static mrt::Ref<mrt::String> TextField(mrt::Ref<mrt::String> text, const mrt::Ref<GUIStyle>& style,
                                               const GUILayoutOptions& options = nullptr);
        static mrt::Ref<mrt::String> TextArea(mrt::Ref<mrt::String> text, const GUILayoutOptions& options = nullptr);
        static mrt::Ref<mrt::String> DoTextField(mrt::Ref<mrt::String> text, int32_t maxLength, bool multiline,
                                                 const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        static void Space(float pixels);
        static void FlexibleSpace();
        static void BeginHorizontal(const GUILayoutOptions& options = nullptr);
        static void BeginHorizontal(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style,
                                    const GUILayoutOptions& options);
        static void EndHorizontal();
        static void BeginVertical(const GUILayoutOptions& options = nullptr);
        static void BeginVertical(const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options);
        static void EndVertical();
        static void BeginArea(Rect screenRect);
        static void BeginArea(Rect screenRect, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style);
        static void EndArea();
        // The scroll position goes in by value and comes out as the result, so the caller keeps it
        // between events.
        static Vector2 BeginScrollView(Vector2 scrollPosition, const GUILayoutOptions& options = nullptr);
        static Vector2 BeginScrollView(Vector2 scrollPosition, const mrt::Ref<GUIStyle>& style, const GUILayoutOptions& options = nullptr);
        static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                       const mrt::Ref<GUIStyle>& horizontalScrollbar, const mrt::Ref<GUIStyle>& verticalScrollbar,
                                       const mrt::Ref<GUIStyle>& background, const GUILayoutOptions& options);
        static void EndScrollView() { EndScrollView(true); }
        static void EndScrollView(bool handleScrollWheel);

        static mrt::Ref<GUILayoutOption> Width(float width);
        static mrt::Ref<GUILayoutOption> Height(float height);
        static mrt::Ref<GUILayoutOption> MinHeight(float minHeight);
        // An option of a stretch kind must carry a boxed int32, since GUILayoutEntry reads it
        // through IntValue, which throws on a boxed float or bool.
        static mrt::Ref<GUILayoutOption> ExpandWidth(bool expand);
        static mrt::Ref<GUILayoutOption> ExpandHeight(bool expand);

        // An option list from the options given.
        static GUILayoutOptions Options(std::initializer_list<mrt::Ref<GUILayoutOption>> options)
        {
            // Order matters, because options are applied front to back. A fixed width of 50
            // followed by a minimum of 100 ends at 100 to 100; the reverse order ends at 50 to 50.
            return mrt::Array<mrt::Ref<GUILayoutOption>>::From(options);
        }

        static void Bind(mrt::ClassBuilder<GUILayout>& c);

    private:
        // The vertical flag picks the axis along which the children are lined up; across the other
        // axis they share the group's extent.
        static void BeginGroup(bool vertical, const mrt::Ref<GUIContent>& content, const mrt::Ref<GUIStyle>& style,
                               const GUILayoutOptions& options);
    };
}
