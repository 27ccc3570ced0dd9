/*
 * Tells game objects about particle collisions and triggers. Sorting puts events of one body side
 * by side, which lets the sender compare each event with the last body served and send one pair of
 * messages per body, so the sort must come first.
 */
#include "Runtime/ParticleSystem/ParticleCollisionMessages.h"

#include <algorithm>
#include <bit>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

void SortCollisionEventsByBody(dynamic_array<ParticleCollisionEvent>& events)
{
    std::sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.bodyInstanceID < b.bodyInstanceID;
    });
}

void SendCollisionMessages(const dynamic_array<ParticleCollisionEvent>& events, ParticleSystem& system)
{
    // For sorted ids 7, 7, 9 two pairs go out; unsorted 7, 9, 7 would give three. Leading events
    // with id 0 are skipped.
    std::int32_t previous = 0;
    // Scripts may change the list while the messages go out.
    for (size_t i = 0; i < events.size(); ++i)
    {
        const std::int32_t id = events[i].bodyInstanceID;
        if (id == previous)
            continue;
        Vezoz::Component* body = dynamic_cast<Vezoz::Component*>(FindObjectInRegistry(InstanceID(id)));
        GameObject* other = body != nullptr ? body->GetGameObjectPtr() : nullptr;
        GameObject* own = system.GetGameObjectPtr();
        if (other == nullptr || own == nullptr)
            continue;
        MessageData toSystem;
        toSystem.type = GameObject::GetTypeStatic();
        toSystem.value.pointerValue = other;
        own->SendMessageAny(kMsgOnParticleCollision, toSystem);
        MessageData toBody;
        toBody.type = GameObject::GetTypeStatic();
        toBody.value.pointerValue = own;
        other->SendMessageAny(kMsgOnParticleCollision, toBody);
        // Set only after both messages, so events without a game object leave it unchanged.
        previous = id;
    }
}

void SendTriggerMessages(ParticleSystem& system, ParticleStorage& storage)
{
    MessageData data;
    system.SendMessageAny(kMsgOnParticleTrigger, data);
    // The first float above 100: an age of 250 is cut to it and still compares greater than 100,
    // while 40 stays. The ages are read after the message, so changes made by its handlers are
    // covered.
    const float most = std::bit_cast<float>(0x42C80001u);
    float* age = storage.Get(ParticleStorage::kAgePercent);
    for (size_t i = 0, n = storage.GetCount(); i < n; ++i)
        age[i] = std::min(age[i], most);
}
