#pragma once

// A small world for the tests of the layout groups, the element and the
// fitters: rectangles under a root, layout elements that report fixed
// sizes, the edges of a placed child, and one layout rebuild of a root.

#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/Layout/GridLayoutGroup.h"
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace LayoutComponentsTest
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using VE::Vector2;

    // What the driven-properties tracker was told, in order.
    struct Driven
    {
        mrt::Object* rect;
        int32_t mask;
    };
    inline std::vector<Driven>& DrivenLog()
    {
        static std::vector<Driven> s_Log;
        return s_Log;
    }

    class LayoutFixture : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            DrivenLog().clear();
            VE::DrivenRectTransformTracker::s_AddHookForTests = +[](mrt::Object*, mrt::Object* rect, int32_t mask) {
                DrivenLog().push_back({rect, mask});
            };
        }
        void TearDown() override
        {
            VE::DrivenRectTransformTracker::s_AddHookForTests = nullptr;
            UiTestWorld::TearDown();
        }

        // A rectangle of the given size, centred on its parent (or the root
        // of the scene).
        mrt::Ref<VE::RectTransform> Box(const char* name, Vector2 size, const mrt::Ref<VE::RectTransform>& parent = nullptr)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
            if (parent)
                rect->SetParent(parent, false);
            rect->set_anchorMin(Vector2(0.5f, 0.5f));
            rect->set_anchorMax(Vector2(0.5f, 0.5f));
            rect->set_pivot(Vector2(0.5f, 0.5f));
            rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
            rect->set_sizeDelta(size);
            return rect;
        }
        // A child whose layout element reports these sizes (negative: unset).
        mrt::Ref<VE::RectTransform> NewElement(const char* name, const mrt::Ref<VE::RectTransform>& parent, float minWidth, float preferredWidth,
                                               float minHeight = -1.0f, float preferredHeight = -1.0f)
        {
            mrt::Ref<VE::RectTransform> rect = Box(name, Vector2(10.0f, 10.0f), parent);
            mrt::Ref<VUI::LayoutElement> element = rect->get_gameObject()->AddComponent<VUI::LayoutElement>();
            element->set_minWidth(minWidth);
            element->set_preferredWidth(preferredWidth);
            element->set_minHeight(minHeight);
            element->set_preferredHeight(preferredHeight);
            return rect;
        }
        template <class T> mrt::Ref<T> Add(const mrt::Ref<VE::RectTransform>& rect) { return rect->get_gameObject()->AddComponent<T>(); }
        static void Rebuild(const mrt::Ref<VE::RectTransform>& root) { VUI::LayoutRebuilder::ForceRebuildLayoutImmediate(root); }

        // Edges of a child placed by a group, measured from the parent's
        // left and top edges (the group moves the anchors there).
        static float Left(const mrt::Ref<VE::RectTransform>& r) { return r->get_anchoredPosition().x - r->get_pivot().x * r->get_sizeDelta().x; }
        static float Top(const mrt::Ref<VE::RectTransform>& r)
        {
            return -r->get_anchoredPosition().y - (1.0f - r->get_pivot().y) * r->get_sizeDelta().y;
        }
        static float Width(const mrt::Ref<VE::RectTransform>& r) { return r->get_rect().get_width(); }
        static float Height(const mrt::Ref<VE::RectTransform>& r) { return r->get_rect().get_height(); }
        static void SetPadding(const mrt::Ref<VUI::LayoutGroup>& group, int32_t left, int32_t right, int32_t top, int32_t bottom)
        {
            mrt::Ref<VE::RectOffset> padding = mrt::New<VE::RectOffset>();
            padding->set_left(left);
            padding->set_right(right);
            padding->set_top(top);
            padding->set_bottom(bottom);
            group->set_padding(padding);
        }
    };
}
