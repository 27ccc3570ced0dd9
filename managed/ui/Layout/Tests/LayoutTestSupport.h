/*
 * Supplies test doubles for the element, controller, group and self controller roles, and a
 * fixture that makes them usable. They all write to the one engine call log, so its order shows
 * the order in which the layout code visited different objects. Nothing here computes a layout: a
 * test sets fields, triggers a rebuild or a query and then reads the log or the result.
 */
#pragma once

// Layout components for the layout tests: each records its calls as
// "Object.Call" and reports the sizes a test gives it.

#include <string>

#include "managed/ui/Layout/ILayoutElement.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace LayoutTest
{
    namespace VE = VezozEngine;
    namespace LUI = VezozEngine::UI;

    // Two components of the same type on one object give identical entries, so the log tells them
    // apart by object and by call text only.
    inline void Note(VE::Component& c, const char* call)
    {
        EngineTest::Calls().push_back(mrt::ToUtf8(c.get_gameObject()->get_name()) + "." + call);
    }

    // The size getters return plain fields and are not logged; just the two calculate calls are,
    // and they change nothing.
    class Element : public VE::MonoBehaviour, public LUI::ILayoutElement
    {
        MRT_CLASS(Element, VE::MonoBehaviour)
    public:
        // The value -1 means unset, so a new element has no say about any size until a test fills
        // in a field.
        float minWidth = -1, preferredWidth = -1, flexibleWidth = -1, minHeight = -1, preferredHeight = -1, flexibleHeight = -1;
        int32_t priority = 1;
        void CalculateLayoutInputHorizontal() override { Note(*this, "CalcH"); }
        void CalculateLayoutInputVertical() override { Note(*this, "CalcV"); }
        float get_minWidth() override { return minWidth; }
        float get_preferredWidth() override { return preferredWidth; }
        float get_flexibleWidth() override { return flexibleWidth; }
        float get_minHeight() override { return minHeight; }
        float get_preferredHeight() override { return preferredHeight; }
        float get_flexibleHeight() override { return flexibleHeight; }
        int32_t get_layoutPriority() override { return priority; }
        // Declares the interface to the class builder as well, in addition to the C++ base.
        static void Bind(mrt::ClassBuilder<Element>& c) { c.Implements<LUI::ILayoutElement>(); }
    };

    class Controller : public VE::MonoBehaviour, public virtual LUI::ILayoutController
    {
        MRT_CLASS(Controller, VE::MonoBehaviour)
    public:
        void SetLayoutHorizontal() override { Note(*this, "SetH"); }
        void SetLayoutVertical() override { Note(*this, "SetV"); }
        static void Bind(mrt::ClassBuilder<Controller>& c) { c.Implements<LUI::ILayoutController>(); }
    };

    // The prefix in the call text separates it from a self controller on the same object, which
    // matters when a test checks which of them runs first.
    class Group : public VE::MonoBehaviour, public LUI::ILayoutGroup
    {
        MRT_CLASS(Group, VE::MonoBehaviour)
    public:
        void SetLayoutHorizontal() override { Note(*this, "Group.SetH"); }
        void SetLayoutVertical() override { Note(*this, "Group.SetV"); }
        static void Bind(mrt::ClassBuilder<Group>& c) { c.Implements<LUI::ILayoutGroup>(); }
    };

    class SelfController : public VE::MonoBehaviour, public LUI::ILayoutSelfController
    {
        MRT_CLASS(SelfController, VE::MonoBehaviour)
    public:
        void SetLayoutHorizontal() override { Note(*this, "Self.SetH"); }
        void SetLayoutVertical() override { Note(*this, "Self.SetV"); }
        static void Bind(mrt::ClassBuilder<SelfController>& c) { c.Implements<LUI::ILayoutSelfController>(); }
    };

    // Passed by address to the fixture's registration, so its signature must stay as it is. A new
    // component type for the tests needs a line here.
    inline void RegisterClasses(mrt::Assembly& a)
    {
        a.Register<Element>("LayoutTest", "Element");
        a.Register<Controller>("LayoutTest", "Controller");
        a.Register<Group>("LayoutTest", "Group");
        a.Register<SelfController>("LayoutTest", "SelfController");
    }

    class Fixture : public UiTest::UiTestWorld
    {
    protected:
        // The classes are announced before the world is set up, and the canvas is created last
        // because it needs that world.
        void SetUp() override
        {
            RegisterTestClasses(&RegisterClasses);
            UiTestWorld::SetUp();
            canvas = NewCanvas("Canvas");
        }
        template <class T> mrt::Ref<T> Add(const mrt::Ref<VE::RectTransform>& rect) { return rect->get_gameObject()->AddComponent<T>(); }

        // Parent for the rects of a test, made anew for each one.
        mrt::Ref<VE::Canvas> canvas;
    };
}
