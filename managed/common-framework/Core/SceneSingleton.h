#pragma once

// A behaviour base that gives its concrete class T one process-wide
// instance: found in the loaded scenes, or instantiated from a registered
// prefab, the first time it is asked for. Instances register when they wake
// up and unregister when destroyed; a second live instance is reported and
// the first stays registered. The first registered instance's game object
// receives the message "OnSingletonInit" once.
//
//     class Sender final : public SceneSingleton<Sender> { MRT_CLASS(Sender, SceneSingleton<Sender>) };
//     RegisterSceneSingletonBase<Sender>(assembly);
//     assembly.Register<Sender>("Game", "Sender");

#include <string>

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Debug.h"

namespace TallowinCommonCore
{
    template<class T>
    class SceneSingleton : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(SceneSingleton, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kInitMessage = "OnSingletonInit";

        static mrt::Ref<T> get_Instance() { return GetInstance(true, true); }
        static mrt::Ref<T> get_Current() { return GetInstance(true, true); }
        // Never reports and never instantiates the prefab.
        static mrt::Ref<T> get_InstanceIfPresent() { return GetInstance(false, false); }
        static void set_SearchType(mrt::Ref<mrt::Type> type) { searchType = std::move(type); }
        static void set_Prefab(mrt::Ref<T> value) { prefab = std::move(value); }

        static mrt::Ref<T> GetInstance(bool reportMissing, bool createFromPrefab)
        {
            if (!IsNull(instance))
                return instance;
            mrt::Ref<VezozEngine::Object> found = VezozEngine::Object::FindObjectOfType(SearchType());
            if (!IsNull(found))
            {
                mrt::Ref<T> typed = mrt::Cast<T>(found);
                typed->SendInitMessageOnce();
                instance = typed;
                return instance;
            }
            if (createFromPrefab && !IsNull(prefab))
            {
                mrt::Ref<T> clone = VezozEngine::Object::Instantiate<T>(prefab);
                clone->set_name(prefab->get_name());
                found = VezozEngine::Object::FindObjectOfType(SearchType());
                if (!IsNull(found))
                {
                    instance = mrt::Cast<T>(found);
                    return instance;
                }
                VezozEngine::Debug::LogError(mrt::Str("SceneSingleton: the prefab holds no object of type " + TypeName()));
                return nullptr;
            }
            if (reportMissing)
                VezozEngine::Debug::LogError(mrt::Str("SceneSingleton: no object of type " + TypeName() + " is loaded and no prefab is set."));
            return nullptr;
        }

        static void Register(mrt::Ref<T> candidate)
        {
            ++liveCount;
            if (liveCount < 2)
                instance = candidate;
            else
                VezozEngine::Debug::LogError(mrt::Str("SceneSingleton: a second instance of " + mrt::TypeOf<T>::Get()->FullName() +
                                                      " woke up; the first stays the instance."));
            candidate->SendInitMessageOnce();
        }

        static void Unregister()
        {
            if (liveCount <= 0)
                return;
            if (--liveCount == 0)
            {
                initMessageSent = false;
                instance = nullptr;
            }
        }

        void SendInitMessageOnce()
        {
            if (initMessageSent)
                return;
            initMessageSent = true;
            SendMessage(mrt::Str(kInitMessage), VezozEngine::SendMessageOptions::DontRequireReceiver);
        }

        void Awake() { Register(mrt::Cast<T>(mrt::RefTo(this))); }
        void OnDestroy() { Unregister(); }

        static void Bind(mrt::ClassBuilder<SceneSingleton>& c)
        {
            c.Method("Awake", &SceneSingleton::Awake);
            c.Method("OnDestroy", &SceneSingleton::OnDestroy);
        }

        // For tests and hosts that start over.
        static int32_t get_LiveCount() { return liveCount; }

    protected:
        static inline mrt::Ref<T> instance;
        static inline mrt::Ref<mrt::Type> searchType;
        static inline mrt::Ref<T> prefab;
        static inline int32_t liveCount = 0;
        static inline bool initMessageSent = false;

    private:
        static mrt::Ref<mrt::Type> SearchType()
        {
            if (!searchType)
                searchType = mrt::TypeOf<T>::Get()->GetTypeObject();
            return searchType;
        }
        static std::string TypeName() { return SearchType()->ToString()->ToUtf8(); }
    };

    // The base of one concrete singleton class; registered before the class itself.
    template<class T>
    void RegisterSceneSingletonBase(mrt::Assembly& assembly)
    {
        if (mrt::TypeOf<SceneSingleton<T>>::Find() == nullptr)
            assembly.Register<SceneSingleton<T>>("TallowinCommonCore", "SceneSingleton`1");
    }
}
