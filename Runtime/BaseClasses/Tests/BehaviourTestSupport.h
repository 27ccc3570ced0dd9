#pragma once

// A behaviour that records its registrations and calls, for the tests of the
// behaviour and its managers.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"

class TestBehaviour : public Behaviour
{
    DECLARE_RUNTIME_TYPE(TestBehaviour, Behaviour)
public:
    explicit TestBehaviour(MemLabelId label);
    ~TestBehaviour() override;

    void Update() override { Called("update"); }
    void FixedUpdate() override { Called("fixed"); }
    void LateUpdate() override { Called("late"); }
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;

    std::string name;
    int32_t executionOrder = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;
    // Run inside Update, after the call is logged.
    std::function<void(TestBehaviour&)> onUpdate;

    BehaviourListNode updateNode;
    BehaviourListNode fixedNode;
    BehaviourListNode lateNode;

private:
    void Called(const char* pass);
};

// "name" (or "name:pass" for the fixed and late passes) per call, in order.
std::vector<std::string>& BehaviourCallLog();

GameObject* NewTestGameObject(const char* name, bool active);
TestBehaviour* AddTestBehaviour(GameObject& gameObject, const char* name, int32_t order = 0);
// Removes the behaviour from its game object and destroys it.
void DestroyTestBehaviour(TestBehaviour* behaviour);
void DestroyTestGameObject(GameObject* gameObject);
