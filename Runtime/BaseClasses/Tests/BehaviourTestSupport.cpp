/*
 * Implements the recording behaviour and the helpers that build and take down its game objects.
 * Adding a behaviour to an active object leads to RegisterWithManagers, the managers' passes then
 * end up in Called, and that writes to one log shared by the tests.
 */
#include "Runtime/BaseClasses/Tests/BehaviourTestSupport.h"

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

RUNTIME_TYPE_RECORD(TestBehaviour, &Behaviour::s_TypeRecord, "TestBehaviour", "", 900101, 0, 0);

TestBehaviour::TestBehaviour(MemLabelId label) : Behaviour(label), updateNode(this), fixedNode(this), lateNode(this) {}

TestBehaviour::~TestBehaviour()
{
    // Unlinks the nodes directly, so destruction doesn't raise unregisterCalls and no list keeps a
    // pointer to a dead behaviour.
    updateNode.RemoveFromList();
    fixedNode.RemoveFromList();
    lateNode.RemoveFromList();
}

void TestBehaviour::RegisterWithManagers()
{
    ++registerCalls;
    GetBehaviourManager().AddBehaviour(updateNode, executionOrder);
    GetFixedBehaviourManager().AddBehaviour(fixedNode, executionOrder);
    GetLateBehaviourManager().AddBehaviour(lateNode, executionOrder);
}

void TestBehaviour::UnregisterFromManagers()
{
    ++unregisterCalls;
    updateNode.RemoveFromList();
    fixedNode.RemoveFromList();
    lateNode.RemoveFromList();
}

void TestBehaviour::Called(const char* pass)
{
    // An update logs "A", a late update "A:late".
    BehaviourCallLog().push_back(std::string(pass) == "update" ? name : name + ":" + pass);
    if (onUpdate && std::string(pass) == "update")
        onUpdate(*this);
}

std::vector<std::string>& BehaviourCallLog()
{
    // Built on first use, so it doesn't depend on the order of static initialisation.
    static std::vector<std::string> s_Log;
    return s_Log;
}

GameObject* NewTestGameObject(const char* name, bool active)
{
    GameObject* gameObject = CreateObjectOfType<GameObject>();
    gameObject->Reset();
    gameObject->SetName(name);
    if (active)
        gameObject->Activate();
    return gameObject;
}

TestBehaviour* AddTestBehaviour(GameObject& gameObject, const char* name, int32_t order)
{
    TestBehaviour* behaviour = CreateObjectOfType<TestBehaviour>();
    // Name and order are set before the component is added, because adding it can register it at
    // once with executionOrder.
    behaviour->name = name;
    behaviour->executionOrder = order;
    gameObject.AddComponentInternal(behaviour);
    return behaviour;
}

void DestroyTestBehaviour(TestBehaviour* behaviour)
{
    // Deactivated while still attached, so it leaves the managers before its game object lets go
    // of it.
    behaviour->Deactivate(1);
    if (GameObject* gameObject = behaviour->GetGameObjectPtr())
    {
        const int index = gameObject->GetComponentIndex(behaviour);
        if (index >= 0)
            gameObject->RemoveComponentAtIndex((size_t)index);
    }
    DestroySingleObject(behaviour);
}

void DestroyTestGameObject(GameObject* gameObject)
{
    // Takes index 0 until none are left, as removal shrinks the list. The cast requires that the
    // object holds nothing but TestBehaviour components.
    while (gameObject->GetComponentCount() > 0)
        DestroyTestBehaviour(static_cast<TestBehaviour*>(gameObject->GetComponentAtIndex(0)));
    DestroySingleObject(gameObject);
}

namespace
{
    void RegisterBehaviourTestTypes()
    {
        RegisterTypeWithModule(TestBehaviour::s_TypeRecord, "Core", ProduceHelper<TestBehaviour>);
    }

    // Constructed during static initialisation, so the type is announced before the test
    // environment registers the classes.
    const TestTypeRegistrar s_Registrar(RegisterBehaviourTestTypes);
}
