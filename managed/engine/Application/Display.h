#pragma once

// VezozEngine.Display: the device's displays as scripts see them. The engine
// hands over its table of native display handles by name
// ("RecreateDisplayList") and says when it changed ("FireDisplaysUpdated");
// sizes are asked of the engine on each read.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class Display final : public mrt::Object
    {
        MRT_CLASS(Display, mrt::Object)
    public:
        typedef mrt::Delegate<void()> DisplaysUpdatedDelegate;

        Display() = default;
        explicit Display(void* nativeDisplay) : m_NativeDisplay(nativeDisplay) {}

        void* GetNativeDisplay() const { return m_NativeDisplay; }
        int32_t get_renderingWidth() const;
        int32_t get_renderingHeight() const;
        int32_t get_systemWidth() const;
        int32_t get_systemHeight() const;

        // Until the engine's first list: one display with handle 0.
        static mrt::Ref<mrt::Array<mrt::Ref<Display>>> get_displays();
        static mrt::Ref<Display> get_main();
        // x and y truncated toward zero; the result's z is the display index.
        static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

        // Called by the engine. A null array raises NullReferenceException,
        // an empty one keeps the list; otherwise every display is new.
        static void RecreateDisplayList(mrt::Ref<mrt::Array<void*>> nativeDisplay);
        // A subscriber's exception goes on to the engine's caller.
        static void FireDisplaysUpdated();

        static mrt::Ref<DisplaysUpdatedDelegate> onDisplaysUpdated;

        static void Bind(mrt::ClassBuilder<Display>& c);

    private:
        void* m_NativeDisplay = nullptr;
    };

    void RegisterDisplayClass(mrt::Assembly& coreModule);
}
