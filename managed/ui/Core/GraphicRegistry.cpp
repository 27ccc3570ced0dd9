#include "managed/ui/Core/GraphicRegistry.h"

#include "managed/ui/Core/Graphic.h"

namespace VezozEngine::UI
{
    namespace
    {
        mrt::Ref<GraphicRegistry>& Singleton()
        {
            static mrt::Ref<GraphicRegistry>* s_Instance = new mrt::Ref<GraphicRegistry>();
            return *s_Instance;
        }
    }

    GraphicRegistry::GraphicRegistry() : m_Graphics(mrt::New<mrt::Dictionary<mrt::Ref<Canvas>, std::shared_ptr<GraphicSet>>>()) {}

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
        std::shared_ptr<GraphicSet> graphics;
        if (instance->m_Graphics->TryGetValue(c, graphics))
        {
            graphics->AddUnique(graphic);
            return;
        }
        graphics = std::make_shared<GraphicSet>();
        graphics->Add(graphic);
        instance->m_Graphics->Add(c, graphics);
    }

    void GraphicRegistry::UnregisterGraphicForCanvas(const mrt::Ref<Canvas>& c, const mrt::Ref<Graphic>& graphic)
    {
        if (!Alive(c))
            return;
        const mrt::Ref<GraphicRegistry> instance = get_instance();
        std::shared_ptr<GraphicSet> graphics;
        if (!instance->m_Graphics->TryGetValue(c, graphics))
            return;
        graphics->Remove(graphic);
        if (graphics->Count() == 0)
            instance->m_Graphics->Remove(c);
    }

    GraphicRegistry::GraphicSet GraphicRegistry::GetGraphicsForCanvas(const mrt::Ref<Canvas>& canvas)
    {
        std::shared_ptr<GraphicSet> graphics;
        if (canvas != nullptr && get_instance()->m_Graphics->TryGetValue(canvas, graphics))
            return *graphics;
        return EmptyList();
    }

    void GraphicRegistry::Bind(mrt::ClassBuilder<GraphicRegistry>& c) { c.Method("get_instance", &GraphicRegistry::get_instance); }
}
