#pragma once

// For every canvas, the enabled graphics that draw into it, so that the
// raycaster asks for its canvas's graphics instead of searching the
// hierarchy. Main thread only.

#include <memory>
#include <unordered_map>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Utility/IndexedSet.h"

namespace VezozEngine::UI
{
    class Graphic;

    class GraphicRegistry final : public mrt::Object
    {
        MRT_CLASS(GraphicRegistry, mrt::Object)
    public:
        using GraphicSet = IndexedSet<mrt::Ref<Graphic>>;

        GraphicRegistry();

        static mrt::Ref<GraphicRegistry> get_instance();

        static void RegisterGraphicForCanvas(const mrt::Ref<Canvas>& c, const mrt::Ref<Graphic>& graphic);
        static void UnregisterGraphicForCanvas(const mrt::Ref<Canvas>& c, const mrt::Ref<Graphic>& graphic);
        // The live set of the canvas (a handle sharing the registry's lists),
        // or the shared empty set; callers never add to it.
        static GraphicSet GetGraphicsForCanvas(const mrt::Ref<Canvas>& canvas);
        static const GraphicSet& EmptyList();

        int32_t CanvasCount() const { return static_cast<int32_t>(m_Graphics.size()); }

        // Forgets the singleton. Never called by the player.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<GraphicRegistry>& c);

    private:
        struct Entry
        {
            mrt::Ref<Canvas> canvas;
            std::shared_ptr<GraphicSet> graphics;
        };
        // Keyed by the canvas object: a destroyed canvas keeps its entry.
        std::unordered_map<const mrt::Object*, Entry> m_Graphics;
    };
}
