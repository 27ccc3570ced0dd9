#pragma once

// Elements that clip their descendants register here; the canvas update
// registry asks each of them to clip once per frame, after layout and before
// any geometry is built. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/ui/Utility/IndexedSet.h"

namespace VezozEngine::UI
{
    class IClipper
    {
    public:
        virtual ~IClipper() = default;
        virtual void PerformClipping() = 0;
    };

    class ClipperRegistry final : public mrt::Object
    {
        MRT_CLASS(ClipperRegistry, mrt::Object)
    public:
        static mrt::Ref<ClipperRegistry> get_instance();

        // A clipper's exception is logged and the next clipper still clips.
        void Cull();
        static void Register(const mrt::Ref<IClipper>& c);
        static void Unregister(const mrt::Ref<IClipper>& c);

        int32_t Count() const { return m_Clippers.Count(); }
        const mrt::Ref<IClipper>& At(int32_t index) const { return m_Clippers[index]; }

        // Forgets the singleton. Never called by the player.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<ClipperRegistry>& c);

    private:
        IndexedSet<mrt::Ref<IClipper>> m_Clippers;
    };
}
