#pragma once

// Static managed methods that the game marks to run when it starts, before
// or after the first scene is loaded. The player data lists them already in
// call order; at run time they are only found by name and called. Manager
// slot 16.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializeTraits.h"

class LoadedObjectAwakeQueue;

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    // Kept for the file format only.
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsVezozClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
        transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Align();
        transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
        transfer.Transfer(m_MethodIndex, "m_MethodIndex");
        transfer.Transfer(m_IsVezozClass, "m_IsVezozClass");
        transfer.Align();
    }
};

struct RuntimeInitializeClassMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    // Kept for the file format only.
    int32_t m_OrderNumber = 0;

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ClassIndex, "m_ClassIndex");
        transfer.Transfer(m_MethodName, "m_MethodName");
        transfer.Align();
        transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    }
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(RuntimeInitializeOnLoadManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RuntimeInitializeOnLoadManager(MemLabelId label);
    ~RuntimeInitializeOnLoadManager() override;

    // Calls the methods of the list in order. An index outside its array and
    // a class or method that is not found are skipped; an exception is
    // logged and the next method runs.
    void RunMethodList(const dynamic_array<int32_t>& list) const;
    // The engine's, then the game's after-load methods.
    void RunAfterSceneLoadMethods() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<RuntimeInitializeClassInfo> m_ClassInfos;
    dynamic_array<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    dynamic_array<int32_t> m_BeforeVezozMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterVezozMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;
};

// Null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

// The scene-load callback: for a first-scene load (mode 2) or mode 4, runs
// the before-load lists once the scene's objects exist and before they
// awake; the game's list finds the transform hierarchies built.
void RuntimeInitializeOnLoadBeforeSceneAwake(int32_t sceneHandle, LoadedObjectAwakeQueue& queue, int32_t loadMode);
// Called by the scene load once it has integrated a scene loaded in mode 2
// or 4.
void RunAfterSceneLoadMethods();

void RegisterRuntimeInitializeOnLoadManagerType();

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Transfer(m_BeforeVezozMethodExecutionOrders, "m_BeforeVezozMethodExecutionOrders");
    transfer.Transfer(m_AfterVezozMethodExecutionOrders, "m_AfterVezozMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
}
