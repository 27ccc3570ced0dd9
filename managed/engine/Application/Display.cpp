#include "managed/engine/Application/Display.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Display.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        struct DisplayList
        {
            mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays;
            mrt::Ref<Display> main;
        };

        // The class's static initialisation, on first use.
        DisplayList& List()
        {
            static DisplayList s_List = [] {
                DisplayList list;
                list.displays = mrt::Array<mrt::Ref<Display>>::New(1);
                (*list.displays)[0] = mrt::New<Display>();
                list.main = (*list.displays)[0];
                return list;
            }();
            return s_List;
        }
    }

    mrt::Ref<Display::DisplaysUpdatedDelegate> Display::onDisplaysUpdated;

    int32_t Display::get_renderingWidth() const
    {
        int32_t w = 0, h = 0;
        icall::Display::GetRenderingExtImpl(m_NativeDisplay, &w, &h);
        return w;
    }

    int32_t Display::get_renderingHeight() const
    {
        int32_t w = 0, h = 0;
        icall::Display::GetRenderingExtImpl(m_NativeDisplay, &w, &h);
        return h;
    }

    int32_t Display::get_systemWidth() const
    {
        int32_t w = 0, h = 0;
        icall::Display::GetSystemExtImpl(m_NativeDisplay, &w, &h);
        return w;
    }

    int32_t Display::get_systemHeight() const
    {
        int32_t w = 0, h = 0;
        icall::Display::GetSystemExtImpl(m_NativeDisplay, &w, &h);
        return h;
    }

    mrt::Ref<mrt::Array<mrt::Ref<Display>>> Display::get_displays() { return List().displays; }
    mrt::Ref<Display> Display::get_main() { return List().main; }

    Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
    {
        int32_t rx = 0, ry = 0;
        const int32_t display = icall::Display::RelativeMouseAtImpl((int32_t)inputMouseCoordinates.x,
                                                                     (int32_t)inputMouseCoordinates.y, &rx, &ry);
        return Vector3((float)rx, (float)ry, (float)display);
    }

    void Display::RecreateDisplayList(mrt::Ref<mrt::Array<void*>> nativeDisplay)
    {
        const int32_t count = nativeDisplay->Length();
        if (count == 0)
            return;
        mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays = mrt::Array<mrt::Ref<Display>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*displays)[i] = mrt::New<Display>((*nativeDisplay)[i]);
        DisplayList& list = List();
        list.displays = displays;
        list.main = (*displays)[0];
    }

    void Display::FireDisplaysUpdated()
    {
        if (mrt::Ref<DisplaysUpdatedDelegate> handler = onDisplaysUpdated)
            handler->Invoke();
    }

    void Display::Bind(mrt::ClassBuilder<Display>& c)
    {
        c.Field("nativeDisplay", &Display::m_NativeDisplay).Private();
        c.Method("get_renderingWidth", &Display::get_renderingWidth);
        c.Method("get_renderingHeight", &Display::get_renderingHeight);
        c.Method("get_systemWidth", &Display::get_systemWidth);
        c.Method("get_systemHeight", &Display::get_systemHeight);
        c.Method("get_displays", &Display::get_displays);
        c.Method("get_main", &Display::get_main);
        c.Method("RelativeMouseAt", &Display::RelativeMouseAt);
        c.Method("RecreateDisplayList", &Display::RecreateDisplayList);
        c.Method("FireDisplaysUpdated", &Display::FireDisplaysUpdated);
    }

    void RegisterDisplayClass(mrt::Assembly& coreModule)
    {
        coreModule.Register<Display>("VezozEngine", "Display");
    }
}
