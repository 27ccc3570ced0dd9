#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/InternalCallList.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace
{
    int32_t GetPositionX(int32_t v) { return v + 100; }
    int32_t GetPositionY(int32_t v) { return v + 200; }
    float Twice(float v) { return v * 2; }

    std::map<std::string, std::pair<int, IcallFunction>>& Seen()
    {
        static std::map<std::string, std::pair<int, IcallFunction>> seen;
        return seen;
    }
    void RecordingHook(const char* name, IcallFunction fn)
    {
        auto& entry = Seen()[name];
        ++entry.first;
        entry.second = fn;
    }

    int s_Order = 0;
    int s_SetupAt = 0, s_CleanupAt = 0, s_LookupAt = 0, s_ProxyCleanupAt = 0;
    void TableSetup() { s_SetupAt = ++s_Order; }
    void TableCleanup() { s_CleanupAt = ++s_Order; }
    void ProxyLookup() { s_LookupAt = ++s_Order; }
    void ProxyCleanup() { s_ProxyCleanupAt = ++s_Order; }
}

TEST(InternalCallRegistryTests, HooksSeeEachRegistrationOnceWithTheRuntimesFunction)
{
    AddIcallHook(&RecordingHook);
    RegisterIcall("VezozEngine.RegistryTestShapes::get_position_Injected", &GetPositionX);
    RegisterIcall("VezozEngine.ParticleSystem/MainModule::GetMaxParticles", &GetPositionY);
    RegisterIcall("VezozEngine.Mathf::Twice", &Twice);
    RegisterAllInternalCalls();
    RegisterAllInternalCalls(); // once per process

    // The three above and the engine's own bindings, each seen once.
    ASSERT_GT(Seen().size(), 4u);
    for (const char* name : {"VezozEngine.RegistryTestShapes::get_position_Injected", "VezozEngine.Mathf::Twice",
                             "VezozEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", "VezozEngine.GameObject::GetComponent",
                             "VezozEngine.MonoBehaviour::StartCoroutineManaged"})
        EXPECT_EQ(Seen().count(name), 1u) << name;
    for (const auto& [name, entry] : Seen())
    {
        EXPECT_EQ(entry.first, 1) << name;
        EXPECT_EQ(entry.second, mrt::FindInternalCall(name)) << name;
    }
    CleanupIcallHooks();
    RegisterIcall("VezozEngine.Mathf::Other", &Twice);
    EXPECT_EQ(Seen().count("VezozEngine.Mathf::Other"), 0u);
}

TEST(InternalCallRegistryTests, EveryEntryOfTheCoreModuleListsIsRegisteredOnceWithItsListedType)
{
    struct Listed
    {
        const char* name;
        const std::type_info* type;
    };
    const Listed listed[] = {
#define MRT_ICALL(Class, Member, Parameters, ...) {MRT_ICALL_NAME(Class, Member), &typeid(std::add_pointer_t<__VA_ARGS__>)},
#include "managed/engine/InternalCalls/CoreModule.inc"
#undef MRT_ICALL
    };
    RegisterAllInternalCalls();
    std::set<std::string> names;
    for (const Listed& entry : listed)
    {
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice: " << entry.name;
        const std::type_info* type = nullptr;
        EXPECT_NE(mrt::FindInternalCall(entry.name, &type), nullptr) << entry.name;
        EXPECT_TRUE(type != nullptr && *type == *entry.type) << entry.name;
    }
}

TEST(InternalCallRegistryTests, ManagedNamesResolveByFullNameThenBareName)
{
    RegisterIcall("VezozEngine.RegistryTestShapes::get_position_Injected", &GetPositionX);
    // A full name with its parameter list wins over the bare registration.
    RegisterIcall("VezozEngine.RegistryTestShapes::get_position_Injected(System.Int32)", &GetPositionY);

    static mrt::InternalCall<int32_t(int32_t)> full("VezozEngine.RegistryTestShapes::get_position_Injected(System.Int32)");
    static mrt::InternalCall<int32_t(int32_t)> bare("VezozEngine.RegistryTestShapes::get_position_Injected(System.Int64)");
    EXPECT_FALSE(bare.IsResolved());
    EXPECT_EQ(full(1), 201);
    EXPECT_EQ(bare(1), 101);
    // The wrapper keeps what it found in its slot.
    EXPECT_TRUE(bare.IsResolved());
    EXPECT_EQ(bare.Get(), &GetPositionX);

    // Registering again keeps the last function.
    RegisterIcall("VezozEngine.RegistryTestShapes::get_position_Injected", &GetPositionY);
    EXPECT_EQ(mrt::FindInternalCall("VezozEngine.RegistryTestShapes::get_position_Injected"), reinterpret_cast<IcallFunction>(&GetPositionY));
}

TEST(InternalCallRegistryTests, MissingOrMistypedNamesRaiseMissingMethodExceptionNamingThem)
{
    RegisterIcall("VezozEngine.Mathf::Twice", &Twice);
    static mrt::InternalCall<int32_t(int32_t)> missing("VezozEngine.Mathf::Nowhere(System.Int32)");
    static mrt::InternalCall<int32_t(int32_t)> mistyped("VezozEngine.Mathf::Twice(System.Int32)");
    for (const mrt::InternalCall<int32_t(int32_t)>* call : {&missing, &mistyped})
    {
        try
        {
            (*call)(1);
            ADD_FAILURE() << call->Name();
        }
        catch (const mrt::MissingMethodException::Throwable& e)
        {
            EXPECT_EQ(mrt::ToUtf8(e.Get()->GetMessage()), call->Name());
        }
        EXPECT_FALSE(call->IsResolved());
    }
}

TEST(InternalCallRegistryTests, ClassTableCallbacksAreAddedOnceAndProxiesRunInOrder)
{
    CallbackArray<>& setup = GetScriptingClassesSetupCallbacks();
    CallbackArray<>& cleanup = GetScriptingClassesCleanupCallbacks();
    const uint32_t setupBefore = setup.GetCount(), cleanupBefore = cleanup.GetCount();
    RegisterScriptingClassesInitCleanup(&TableSetup, &TableCleanup);
    RegisterScriptingClassesInitCleanup(&TableSetup, &TableCleanup);
    EXPECT_EQ(setup.GetCount(), setupBefore + 1);
    EXPECT_EQ(cleanup.GetCount(), cleanupBefore + 1);

    ScriptingClassProxyRegistry registry(kMemScriptingNativeRuntime);
    RegisterScriptingClassProxy(registry, "::Scripting::VezozEngine::DetailPrototypeProxy", &ProxyLookup, nullptr);
    RegisterScriptingClassProxy(registry, "::Scripting::VezozEngine::Experimental::PlayerLoop::PostLateUpdateProxy", nullptr,
                                &ProxyCleanup);
    RunScriptingClassProxyLookups(registry);
    RunScriptingClassProxyCleanups(registry);
    setup.Invoke();
    cleanup.Invoke();
    EXPECT_EQ(s_LookupAt, 1);
    EXPECT_EQ(s_ProxyCleanupAt, 2);
    EXPECT_EQ(s_SetupAt, 3);
    EXPECT_EQ(s_CleanupAt, 4);
    EXPECT_GE(GetScriptingClassProxyRegistry().capacity(), 128u);
}

namespace
{
    std::vector<std::string>& Order()
    {
        static std::vector<std::string> order;
        return order;
    }
    void OrderHook(const char* name, IcallFunction)
    {
        if (std::strncmp(name, "OrderTest.", 10) == 0)
            Order().push_back(name);
    }
    int32_t First(int32_t v) { return v + 1; }
    int32_t Second(int32_t v) { return v + 2; }
    void RegisterGuiUnit()
    {
        RegisterIcall("OrderTest.VezozEngine.GUI::DoLabel", &First);
        RegisterIcall("OrderTest.VezozEngine.JsonUtility::FromJson", &First);
        RegisterIcall("OrderTest.VezozEngine.GUI::DoButton", &First);
    }
    void RegisterMixedUnit()
    {
        RegisterIcall("OrderTest.VezozEngine.iOS.Device::get_generation", &First);
        RegisterIcall("OrderTest.VezozEngine.Gradient::Init", &First);
        RegisterIcall("OrderTest.VezozEngine.JsonUtility::FromJson", &Second);
    }
}

TEST(InternalCallRegistryTests, ThePassRegistersByClassNameWithoutCaseEachNameOnce)
{
    EXPECT_TRUE(InternalCallClassLess("VezozEngine.Gradient::Init", "VezozEngine.GUI::DoLabel"));
    EXPECT_TRUE(InternalCallClassLess("VezozEngine.iOS.Device::x", "VezozEngine.JsonUtility::y"));
    EXPECT_TRUE(InternalCallClassLess("VezozEngine.ParticleSystem::Play", "VezozEngine.ParticleSystem/MainModule::Get"));
    EXPECT_FALSE(InternalCallClassLess("VezozEngine.GUI::B", "VezozEngine.GUI::A"));

    AddIcallHook(&OrderHook);
    void (*const units[])() = {&RegisterGuiUnit, nullptr, &RegisterMixedUnit};
    RegisterInternalCallsInClassOrder(units, 3);
    EXPECT_EQ(Order(), (std::vector<std::string>{
                           "OrderTest.VezozEngine.Gradient::Init",
                           "OrderTest.VezozEngine.GUI::DoLabel",
                           "OrderTest.VezozEngine.GUI::DoButton",
                           "OrderTest.VezozEngine.iOS.Device::get_generation",
                           "OrderTest.VezozEngine.JsonUtility::FromJson",
                       }));
    // The name given twice keeps its last function.
    mrt::InternalCall<int32_t(int32_t)> fromJson("OrderTest.VezozEngine.JsonUtility::FromJson");
    EXPECT_EQ(fromJson(1), 3);
    CleanupIcallHooks();
}
