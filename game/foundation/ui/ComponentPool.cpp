/*
 * Supplies the engine-dependent half of pooling: the container copies prefabs and gathers
 * behaviours to inject through the host installed here, and ComponentPool's CanStack reports a
 * repeated release through the logger.
 */
#include "game/foundation/ui/ComponentPool.h"

#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        class EnginePrefabHost final : public injection::IPrefabHost
        {
        public:
            mrt::Ref<mrt::Object> Instantiate(const mrt::Ref<mrt::Object>& prefab) override
            {
                return VE::Object::Instantiate(mrt::Cast<VE::Object>(prefab));
            }
            void CollectInjectables(const mrt::Ref<mrt::Object>& gameObject, std::vector<mrt::Ref<mrt::Object>>& out) override
            {
                // Anything but a GameObject adds nothing to out.
                mrt::Ref<VE::GameObject> go = mrt::As<VE::GameObject>(gameObject);
                if (!go)
                    return;
                mrt::Ref<mrt::List<mrt::Ref<VE::MonoBehaviour>>> found = mrt::New<mrt::List<mrt::Ref<VE::MonoBehaviour>>>();
                // The true takes in inactive children, so parts that start hidden are injected
                // too.
                go->GetComponentsInChildren<VE::MonoBehaviour>(true, found);
                for (int32_t i = 0; i < found->Count(); ++i)
                    out.push_back((*found)[i]);
            }
        };
    }

    void ReportDoubleRelease(const mrt::Ref<VE::Object>& item)
    {
        // A stacked item may have been destroyed meanwhile; its name is then not asked for.
        mrt::Ref<mrt::String> name = VE::Object::op_Implicit(item) ? item->get_name() : mrt::Str("(destroyed)");
        TallowinCommonCore::Logger::For<VE::GameObject>()->Error(mrt::Str("ComponentPool: ") + name + mrt::Str(" is released already."));
    }

    void InstallEnginePrefabHost()
    {
        // The container gets a bare pointer, so the host is static and outlives this call.
        static EnginePrefabHost s_Host;
        injection::Container::SetPrefabHost(&s_Host);
    }
}
