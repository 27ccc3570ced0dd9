#pragma once

// VezozEngine.Resources: loads of the assets the build placed in the resource
// folders, by path and type, at once or in the background; searches of every
// loaded object; built-in engine resources; unloading. ResourceRequest is the
// background load's operation: its asset is a load by the stored path and
// type on every read, so a read before the load finished loads at once.

#include "managed/engine/Object.h"
#include "managed/engine/Scripting/CoreModulePeers.h"

namespace VezozEngine
{
    class ResourceRequest final : public AsyncOperation
    {
        MRT_CLASS(ResourceRequest, AsyncOperation)
    public:
        // Null until LoadAsync fills them.
        mrt::Ref<mrt::String> m_Path;
        mrt::Ref<mrt::Type> m_Type;

        // "Object" alone names the runtime's root class inside these classes.
        mrt::Ref<VezozEngine::Object> get_asset();
        static void Bind(mrt::ClassBuilder<ResourceRequest>& c);
    };

    class Resources final : public mrt::Object
    {
        MRT_CLASS(Resources, mrt::Object)
    public:
        typedef mrt::Array<mrt::Ref<VezozEngine::Object>> ObjectArray;

        static mrt::Ref<ObjectArray> FindObjectsOfTypeAll(mrt::Ref<mrt::Type> type);
        static mrt::Ref<VezozEngine::Object> Load(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> systemTypeInstance);
        static mrt::Ref<VezozEngine::Object> Load(mrt::Ref<mrt::String> path);
        static mrt::Ref<ResourceRequest> LoadAsync(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> type);
        static mrt::Ref<ResourceRequest> LoadAsync(mrt::Ref<mrt::String> path);
        static mrt::Ref<ObjectArray> LoadAll(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> systemTypeInstance);
        static mrt::Ref<ObjectArray> LoadAll(mrt::Ref<mrt::String> path);
        static mrt::Ref<VezozEngine::Object> GetBuiltinResource(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::String> path);
        static void UnloadAsset(mrt::Ref<VezozEngine::Object> assetToUnload);
        static mrt::Ref<AsyncOperation> UnloadUnusedAssets();

        // The typed forms: each element cast in index order, null staying
        // null, a mismatch thrown before the caller sees any array.
        template<class T>
        static mrt::Ref<mrt::Array<mrt::Ref<T>>> ConvertObjects(const mrt::Ref<ObjectArray>& rawObjects)
        {
            return ConvertObjectArray<T>(rawObjects);
        }
        template<class T>
        static mrt::Ref<mrt::Array<mrt::Ref<T>>> FindObjectsOfTypeAll()
        {
            return ConvertObjects<T>(FindObjectsOfTypeAll(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        template<class T>
        static mrt::Ref<mrt::Array<mrt::Ref<T>>> LoadAll(mrt::Ref<mrt::String> path)
        {
            return ConvertObjects<T>(LoadAll(std::move(path), mrt::TypeOf<T>::Get()->GetTypeObject()));
        }

        static void Bind(mrt::ClassBuilder<Resources>& c);

    private:
        static mrt::Ref<ResourceRequest> LoadAsyncInternal(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> type);
    };

    void RegisterResourcesClasses(mrt::Assembly& coreModule);
}
