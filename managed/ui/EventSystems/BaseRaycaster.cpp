/*
 * Keeps one process-wide list of enabled raycasters, which they join in OnEnable and leave in
 * OnDisable. A subclass that overrides either method has to call the base version, or the list no
 * longer matches what is enabled.
 */
#include "managed/ui/EventSystems/BaseRaycaster.h"

#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"

namespace VezozEngine::UI
{
    namespace
    {
        const mrt::Ref<mrt::List<mrt::Ref<BaseRaycaster>>>& Raycasters()
        {
            // Created on first use and deliberately not deleted, so raycasters disabled during
            // shutdown still find a valid list.
            static mrt::Ref<mrt::List<mrt::Ref<BaseRaycaster>>>* s_Raycasters =
                new mrt::Ref<mrt::List<mrt::Ref<BaseRaycaster>>>(mrt::New<mrt::List<mrt::Ref<BaseRaycaster>>>());
            return *s_Raycasters;
        }
    }

    void RaycasterManager::AddRaycaster(const mrt::Ref<BaseRaycaster>& baseRaycaster)
    {
        // Keeps entries unique, so the single Remove on disabling is enough.
        if (!Raycasters()->Contains(baseRaycaster))
            Raycasters()->Add(baseRaycaster);
    }

    // Hands out the live list and not a copy: enabling or disabling a raycaster while iterating
    // changes it.
    const mrt::Ref<mrt::List<mrt::Ref<BaseRaycaster>>>& RaycasterManager::GetRaycasters() { return Raycasters(); }

    void RaycasterManager::RemoveRaycasters(const mrt::Ref<BaseRaycaster>& baseRaycaster) { Raycasters()->Remove(baseRaycaster); }

    void BaseRaycaster::OnEnable() { RaycasterManager::AddRaycaster(mrt::RefTo(this)); }
    void BaseRaycaster::OnDisable() { RaycasterManager::RemoveRaycasters(mrt::RefTo(this)); }

    mrt::Ref<mrt::String> BaseRaycaster::ToString() const
    {
        // The getters used below are not const, hence the cast.
        BaseRaycaster& self = const_cast<BaseRaycaster&>(*this);
        const mrt::Ref<Camera> camera = self.get_eventCamera();
        const mrt::Ref<GameObject> go = self.get_gameObject();
        return mrt::Format(u"Name: {0}\neventCamera: {1}\nsortOrderPriority: {2}\nrenderOrderPriority: {3}", go ? go->ToString() : nullptr,
                           camera ? camera->ToString() : nullptr, self.get_sortOrderPriority(), self.get_renderOrderPriority());
    }

    void BaseRaycaster::Bind(mrt::ClassBuilder<BaseRaycaster>& c)
    {
        c.Method("get_sortOrderPriority", &BaseRaycaster::get_sortOrderPriority);
        c.Method("get_renderOrderPriority", &BaseRaycaster::get_renderOrderPriority);
    }
}
