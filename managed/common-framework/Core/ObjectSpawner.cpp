/*
 * Spawns or activates scene objects, looks up named entries and corrects an object's scale. Spawn
 * does the placing and, when timeActive is positive, starts Lifetime on the object that was
 * activated; SpawnAt adds only the parenting. The entry lookups report each kind of miss through
 * the log and return null. Apply first settles on a reference object, then derives one scale from
 * it. The Bind functions hand fields and callbacks to the runtime by name.
 */
#include "managed/common-framework/Core/ObjectSpawner.h"

#include <cmath>
#include <limits>
#include <string>

// Names the list of engine calls that the next include turns into callable slots, so it has to
// stand before it. Apply uses one of them, NameToLayer.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/LayerMask.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace TallowinCommonCore
{
    using VezozEngine::Transform;
    using VezozEngine::Vector3;

    namespace
    {
        // One logger per class T, created on first use and kept for the life of the process.
        template<class T>
        const mrt::Ref<Logger>& LogOf()
        {
            static const mrt::Ref<Logger> s_Log = Logger::For<T>();
            return s_Log;
        }
        // Comparing with a strict greater-than against this rejects zero and the smallest denormal
        // itself.
        constexpr float kSmallestFloat = std::numeric_limits<float>::denorm_min();
    }

    void ObjectSpawner::Awake()
    {
        if (hideOnAwake)
            get_CachedGameObject()->SetActive(false);
    }

    mrt::Ref<ObjectSpawner> ObjectSpawner::Spawn(Vector3 position)
    {
        // The engine object can be gone while this managed object is still referenced, which is
        // why a method tests its own instance. The flag is static, so one report covers all
        // spawners until something sets it again.
        if (IsNull(mrt::RefTo(this)))
        {
            if (reportDestroyed)
            {
                LogOf<ObjectSpawner>()->Error(mrt::Str("ObjectSpawner: Spawn was called on a destroyed spawner."));
                reportDestroyed = false;
            }
            return nullptr;
        }
        mrt::Ref<ObjectSpawner> result;
        if (mode == 0)
        {
            mrt::Ref<VezozEngine::GameObject> copy = VezozEngine::Object::Instantiate<VezozEngine::GameObject>(get_CachedGameObject());
            result = copy->GetComponent<ObjectSpawner>();
            // The copy inherits hideOnAwake. If the original is inactive, the copy's Awake waits
            // until SetActive(true) below, and would hide it again at once were the flag still
            // set.
            result->hideOnAwake = false;
            // Position comes before activation, so the copy is already in place when it becomes
            // active.
            copy->get_transform()->set_position(position);
            copy->SetActive(true);
            // The copy runs its own countdown, and only after activation, because a coroutine
            // can't start on an inactive object.
            if (timeActive > 0.0f)
                result->StartCoroutine(result->Lifetime());
        }
        else if (mode == 1)
        {
            // The position argument isn't used here, and the result stays null, so SpawnAt doesn't
            // reparent the spawner itself.
            get_CachedGameObject()->SetActive(true);
            if (timeActive > 0.0f)
                StartCoroutine(Lifetime());
        }
        // Reached in every mode, after the spawning is done; a set name affects nothing but the
        // log.
        if (!mrt::String::IsNullOrEmpty(audioItemName))
            LogOf<ObjectSpawner>()->Error(mrt::Str("ObjectSpawner: no sound is played for \"") + audioItemName + mrt::Str("\"."));
        return result;
    }

    void ObjectSpawner::SpawnAt(const mrt::Ref<Transform>& target)
    {
        if (IsNull(target))
        {
            LogOf<ObjectSpawner>()->Error(mrt::Str("ObjectSpawner: SpawnAt was given no target."));
            return;
        }
        mrt::Ref<ObjectSpawner> spawned = Spawn(target->get_position());
        if (spawned)
            spawned->get_CachedTransform()->SetParent(target, keepWorldPosition);
    }

    mrt::Enumerator ObjectSpawner::Lifetime()
    {
        // Counts in scaled game time. Deactivating the object before the wait ends stops the
        // coroutine, and with it the destroy or hide step.
        co_yield mrt::Ref<mrt::Object>(mrt::New<VezozEngine::WaitForSeconds>(timeActive));
        if (destroyAfterTime)
            VezozEngine::Object::Destroy(get_CachedGameObject());
        else
            get_CachedGameObject()->SetActive(false);
    }

    void ObjectSpawner::Bind(mrt::ClassBuilder<ObjectSpawner>& c)
    {
        c.Field("mode", &ObjectSpawner::mode);
        c.Field("keepWorldPosition", &ObjectSpawner::keepWorldPosition);
        c.Field("timeActive", &ObjectSpawner::timeActive);
        c.Field("destroyAfterTime", &ObjectSpawner::destroyAfterTime);
        c.Field("audioItemName", &ObjectSpawner::audioItemName);
        c.Field("hideOnAwake", &ObjectSpawner::hideOnAwake);
        c.Method("Awake", &ObjectSpawner::Awake);
    }

    void NamedEntry::Bind(mrt::ClassBuilder<NamedEntry>& c)
    {
        c.Field("name", &NamedEntry::name);
        c.Field("value", &NamedEntry::value);
        // An entry is a plain object and no component, so it has to be marked for its data to be
        // stored inside the list that holds it.
        c.Serializable();
    }

    mrt::Ref<mrt::Object> NamedEntryList::GetByIndex(int32_t index)
    {
        if (index < 0 || index >= entries->Count())
        {
            LogOf<NamedEntryList>()->Error(mrt::Str("NamedEntryList: no entry at index " + std::to_string(index)));
            return nullptr;
        }
        mrt::Ref<NamedEntry> entry = (*entries)[index];
        // An empty slot is reported, whereas an entry whose value is null returns null without a
        // message.
        if (!entry)
        {
            LogOf<NamedEntryList>()->Error(mrt::Str("NamedEntryList: the entry at index " + std::to_string(index) + " is empty."));
            return nullptr;
        }
        return entry->value;
    }

    mrt::Ref<mrt::Object> NamedEntryList::GetByName(const mrt::Ref<mrt::String>& name)
    {
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            const mrt::Ref<NamedEntry>& entry = (*entries)[i];
            // Ordinal comparison makes the match case-sensitive, and the first of several equal
            // names wins. Empty slots are skipped.
            if (entry && mrt::String::CompareOrdinal(entry->name, name) == 0)
                return entry->value;
        }
        LogOf<NamedEntryList>()->Error(mrt::Str("NamedEntryList: no entry named \"") + (name ? name : mrt::String::Empty()) +
                                       mrt::Str("\"."));
        return nullptr;
    }

    void NamedEntryList::AttachTemplateToChild()
    {
        if (IsNull(componentTemplate))
        {
            LogOf<NamedEntryList>()->Error(mrt::Str("NamedEntryList: no component template is set."));
            return;
        }
        mrt::Ref<VezozEngine::RectTransform> child = GetComponentInChildren<VezozEngine::RectTransform>();
        // Only the template's class is used; the values set on the template aren't carried over to
        // the new component.
        mrt::Ref<VezozEngine::Component> added = child->get_gameObject()->AddComponent(componentTemplate->GetClass()->GetTypeObject());
        // The cast gives null for components that aren't behaviours, which have no enabled flag to
        // set.
        if (mrt::Ref<VezozEngine::Behaviour> behaviour = mrt::As<VezozEngine::Behaviour>(added))
            behaviour->set_enabled(true);
    }

    void NamedEntryList::Bind(mrt::ClassBuilder<NamedEntryList>& c)
    {
        c.Field("entries", &NamedEntryList::entries);
        c.Field("componentTemplate", &NamedEntryList::componentTemplate);
    }

    void UniformScaleFixer::Apply()
    {
        if (done)
            return;
        // Set before the work, so a run that ends in the error below also counts and isn't
        // repeated until the flag is reset.
        done = true;
        mrt::Ref<mrt::Array<mrt::Ref<VezozEngine::Camera>>> cameras = VezozEngine::Object::FindObjectsOfType<VezozEngine::Camera>();
        const int32_t layer = icall::LayerMask::NameToLayer(mrt::Str(kReferenceLayer).Get());
        // The first camera found on the layer wins. If none matches, a reference assigned earlier
        // stays in use, so one must exist from either source.
        for (int32_t i = 0; cameras && i < cameras->Length(); ++i)
        {
            mrt::Ref<VezozEngine::GameObject> cameraObject = (*cameras)[i]->get_gameObject();
            if (cameraObject->get_layer() == layer)
            {
                reference = cameraObject;
                break;
            }
        }
        const mrt::Ref<Transform> referenceTransform = reference->get_transform();
        mrt::Ref<Transform> own = get_transform();
        Vector3 s;
        if (multiplyParents)
        {
            s = Vector3::get_one();
            mrt::Ref<Transform> t = own->get_parent();
            // Multiplies the scales from the parent up to and including the reference, which has
            // to be an ancestor. A parent at 2 under a reference at 0.5 gives 1. The walk is
            // capped at 100 levels.
            for (int i = 0; i < 100; ++i)
            {
                s.Scale(t->get_localScale());
                if (t == referenceTransform)
                    break;
                t = t->get_parent();
            }
        }
        else
        {
            s = referenceTransform->get_localScale();
        }
        if (std::fabs(s.x) > kSmallestFloat && std::fabs(s.y) > kSmallestFloat && std::fabs(s.z) > kSmallestFloat)
        {
            // Cancels uneven scaling: s = (2, 4, 1) gives (1, 0.5, 2), and multiplied by s each
            // axis comes to 2. The test above keeps y and z usable as divisors.
            own->set_localScale(Vector3(1.0f, s.x / s.y, s.x / s.z));
            return;
        }
        LogOf<UniformScaleFixer>()->Error(mrt::Str("UniformScaleFixer: a scale component is zero, the scale is kept."));
        own->set_localScale(own->get_localScale());
    }

    void UniformScaleFixer::Bind(mrt::ClassBuilder<UniformScaleFixer>& c)
    {
        c.Field("reference", &UniformScaleFixer::reference);
        c.Field("done", &UniformScaleFixer::done);
        c.Field("multiplyParents", &UniformScaleFixer::multiplyParents);
    }

    void RegisterObjectSpawnerClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ObjectSpawner>("TallowinCommonCore", "ObjectSpawner");
        assembly.Register<NamedEntry>("TallowinCommonCore", "NamedEntry");
        assembly.Register<NamedEntryList>("TallowinCommonCore", "NamedEntryList");
        assembly.Register<UniformScaleFixer>("TallowinCommonCore", "UniformScaleFixer");
    }
}
