/*
 * Chooses between deferred and immediate destruction of an engine object; null and already
 * destroyed objects both fail the inequality test and are ignored.
 */
#include "managed/ui/Utility/Misc.h"

#include "managed/engine/Application/Application.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::UI
{
    void Misc::Destroy(const mrt::Ref<Object>& obj)
    {
        if (!Object::op_Inequality(obj, nullptr))
            return;
        if (Application::get_isPlaying())
        {
            // Deferred destruction leaves the object alive for a while, so detaching it makes it
            // leave its parent's children at once.
            if (auto* go = dynamic_cast<GameObject*>(obj.Get()))
                go->get_transform()->set_parent(nullptr);
            Object::Destroy(obj);
        }
        else
            Object::DestroyImmediate(obj);
    }

    void Misc::DestroyImmediate(const mrt::Ref<Object>& obj)
    {
        if (!Object::op_Inequality(obj, nullptr))
            return;
        if (Application::get_isEditor())
            Object::DestroyImmediate(obj);
        else
            Object::Destroy(obj);
    }
}
