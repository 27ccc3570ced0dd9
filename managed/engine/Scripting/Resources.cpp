/*
 * Forwards asset lookups, loads and unloads to the engine's internal calls and checks the type of
 * single objects and operations before handing them out. Overloads without a type fall back to the
 * base engine object type. An asynchronous load has two halves: LoadAsync starts it and records
 * path and type in the request, and get_asset later uses these two for an ordinary Load.
 */
#include "managed/engine/Scripting/Resources.h"

#include "managed/engine/Scripting/GameObject.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Resources.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        mrt::Ref<mrt::Type> ObjectType() { return mrt::TypeOf<VezozEngine::Object>::Get()->GetTypeObject(); }

        mrt::Ref<VezozEngine::Object> AsEngineObject(const mrt::Ref<mrt::Object>& o)
        {
            // The type test has to come before the static_cast, which checks nothing at run time;
            // an object of another class becomes null instead of a wrongly typed reference.
            return o && mrt::TypeOf<VezozEngine::Object>::Get()->IsInstance(o.Get()) ? mrt::Ref<VezozEngine::Object>(static_cast<VezozEngine::Object*>(o.Get())) : nullptr;
        }

        // The engine makes operations of the core module's classes; anything
        // else is no operation of ours.
        template<class T>
        mrt::Ref<T> AsOperation(const mrt::Ref<mrt::Object>& o)
        {
            // T is the class the caller expects. A null or an object that is no instance of it
            // gives null, so callers must test the result before using it.
            return o && mrt::TypeOf<T>::Get()->IsInstance(o.Get()) ? mrt::Ref<T>(static_cast<T*>(o.Get())) : nullptr;
        }
    }

    // Nothing is cached: each call runs the synchronous Load again with the recorded path and
    // type, and gives null if that load does.
    mrt::Ref<VezozEngine::Object> ResourceRequest::get_asset() { return Resources::Load(m_Path, m_Type); }

    void ResourceRequest::Bind(mrt::ClassBuilder<ResourceRequest>& c)
    {
        c.Field("m_Path", &ResourceRequest::m_Path).Private();
        c.Field("m_Type", &ResourceRequest::m_Type).Private();
        c.Method("get_asset", &ResourceRequest::get_asset);
    }

    mrt::Ref<Resources::ObjectArray> Resources::FindObjectsOfTypeAll(mrt::Ref<mrt::Type> type)
    {
        return ArrayAs<VezozEngine::Object>(icall::Resources::FindObjectsOfTypeAll(type.Get()));
    }

    mrt::Ref<VezozEngine::Object> Resources::Load(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> systemTypeInstance)
    {
        return AsEngineObject(icall::Resources::Load(path.Get(), systemTypeInstance.Get()));
    }

    mrt::Ref<VezozEngine::Object> Resources::Load(mrt::Ref<mrt::String> path) { return Load(path, ObjectType()); }

    mrt::Ref<ResourceRequest> Resources::LoadAsyncInternal(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> type)
    {
        return AsOperation<ResourceRequest>(icall::Resources::LoadAsyncInternal(path.Get(), type.Get()));
    }

    mrt::Ref<ResourceRequest> Resources::LoadAsync(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> type)
    {
        mrt::Ref<ResourceRequest> request = LoadAsyncInternal(path, type);
        // Null only when the engine could not make the request object.
        if (request)
        {
            // get_asset loads by these two fields, so they are filled before the caller gets the
            // request; LoadAsyncInternal does not set them itself.
            request->m_Path = path;
            request->m_Type = type;
        }
        return request;
    }

    mrt::Ref<ResourceRequest> Resources::LoadAsync(mrt::Ref<mrt::String> path) { return LoadAsync(path, ObjectType()); }

    mrt::Ref<Resources::ObjectArray> Resources::LoadAll(mrt::Ref<mrt::String> path, mrt::Ref<mrt::Type> systemTypeInstance)
    {
        return ArrayAs<VezozEngine::Object>(icall::Resources::LoadAll(path.Get(), systemTypeInstance.Get()));
    }

    mrt::Ref<Resources::ObjectArray> Resources::LoadAll(mrt::Ref<mrt::String> path) { return LoadAll(path, ObjectType()); }

    mrt::Ref<VezozEngine::Object> Resources::GetBuiltinResource(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::String> path)
    {
        return AsEngineObject(icall::Resources::GetBuiltinResource(type.Get(), path.Get()));
    }

    // There is no null check on this side: the engine receives whatever pointer the reference
    // holds.
    void Resources::UnloadAsset(mrt::Ref<VezozEngine::Object> assetToUnload) { icall::Resources::UnloadAsset(assetToUnload.Get()); }

    mrt::Ref<AsyncOperation> Resources::UnloadUnusedAssets()
    {
        return AsOperation<AsyncOperation>(icall::Resources::UnloadUnusedAssets());
    }

    void Resources::Bind(mrt::ClassBuilder<Resources>& c)
    {
        // The casts pick one overload by its signature, since the bare name of an overloaded
        // function does not say which one is meant. The forms that take only a path are not bound.
        c.Method("FindObjectsOfTypeAll", static_cast<mrt::Ref<ObjectArray> (*)(mrt::Ref<mrt::Type>)>(&Resources::FindObjectsOfTypeAll));
        c.Method("Load", static_cast<mrt::Ref<VezozEngine::Object> (*)(mrt::Ref<mrt::String>, mrt::Ref<mrt::Type>)>(&Resources::Load));
        c.Method("LoadAsync", static_cast<mrt::Ref<ResourceRequest> (*)(mrt::Ref<mrt::String>, mrt::Ref<mrt::Type>)>(&Resources::LoadAsync));
        c.Method("LoadAll", static_cast<mrt::Ref<ObjectArray> (*)(mrt::Ref<mrt::String>, mrt::Ref<mrt::Type>)>(&Resources::LoadAll));
        c.Method("GetBuiltinResource", &Resources::GetBuiltinResource);
        c.Method("UnloadAsset", &Resources::UnloadAsset);
        c.Method("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
    }

    void RegisterResourcesClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<ResourceRequest>("VezozEngine", "ResourceRequest");
        coreModule.Register<Resources>("VezozEngine", "Resources");
    }
}
