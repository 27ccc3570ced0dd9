/*
 * Keeps a process-wide map from canvas object to the set of graphics registered for it.
 * Registration creates a canvas's set on demand, and removal drops the entry as soon as its set
 * runs empty. Lookups hand out that set or one shared empty set. All access goes through a
 * singleton that is built on first use and built again after a reset.
 */
#include "managed/ui/Core/GraphicRegistry.h"

#include "managed/ui/Core/Graphic.h"

namespace VezozEngine::UI
{
    namespace
    {
        mrt::Ref<GraphicRegistry>& Singleton()
        {
            // The holder is allocated and never freed, so code that runs during static destruction
            // can still reach it.
            static mrt::Ref<GraphicRegistry>* s_Instance = new mrt::Ref<GraphicRegistry>();
            return *s_Instance;
        }
    }

    GraphicRegistry::GraphicRegistry() = default;

    mrt::Ref<GraphicRegistry> GraphicRegistry::get_instance()
    {
        mrt::Ref<GraphicRegistry>& instance = Singleton();
        if (instance == nullptr)
            instance = mrt::New<GraphicRegistry>();
        return instance;
    }

    void GraphicRegistry::ResetForTests() { Singleton() = nullptr; }

    const GraphicRegistry::GraphicSet& GraphicRegistry::EmptyList()
    {
        static const GraphicSet* s_EmptyList = new GraphicSet();
        return *s_EmptyList;
    }

    void GraphicRegistry::RegisterGraphicForCanvas(const mrt::Ref<Canvas>& c, const mrt::Ref<Graphic>& graphic)
    {
        if (!Alive(c))
            return;
        const mrt::Ref<GraphicRegistry> instance = get_instance();
        auto found = instance->m_Graphics.find(c.Get());
        if (found != instance->m_Graphics.end())
        {
            // A graphic that registers twice must be listed once, hence the unique add; the fresh
            // set below needs no such check.
            found->second.graphics->AddUnique(graphic);
            return;
        }
        auto graphics = std::make_shared<GraphicSet>();
        graphics->Add(graphic);
        // The raw pointer is only the key. The entry keeps a reference to the canvas beside it, so
        // the address cannot pass to another object while the entry exists.
        instance->m_Graphics.emplace(c.Get(), Entry{c, std::move(graphics)});
    }

    void GraphicRegistry::UnregisterGraphicForCanvas(const mrt::Ref<Canvas>& c, const mrt::Ref<Graphic>& graphic)
    {
        if (!Alive(c))
            return;
        const mrt::Ref<GraphicRegistry> instance = get_instance();
        auto found = instance->m_Graphics.find(c.Get());
        if (found == instance->m_Graphics.end())
            return;
        found->second.graphics->Remove(graphic);
        if (found->second.graphics->Count() == 0)
            instance->m_Graphics.erase(found);
    }

    GraphicRegistry::GraphicSet GraphicRegistry::GetGraphicsForCanvas(const mrt::Ref<Canvas>& canvas)
    {
        const mrt::Ref<GraphicRegistry> instance = get_instance();
        auto found = instance->m_Graphics.find(canvas.Get());
        if (canvas == nullptr || found == instance->m_Graphics.end())
            return EmptyList();
        return *found->second.graphics;
    }

    void GraphicRegistry::Bind(mrt::ClassBuilder<GraphicRegistry>& c) { c.Method("get_instance", &GraphicRegistry::get_instance); }
}
