#pragma once

// For programs that register a small core module of their own (a few engine
// classes the code under test needs): every other class and callback method
// that the engine's core class table names is declared empty, so that the
// table fills at engine start without an "Unable to find" error per entry.
// Classes that are the managed peers of registered native types are left to
// the program (an empty class would become the class of their wrappers), and
// so are the value types whose size the engine checks against its own.
// Call it after the program's own core classes are registered and before the
// engine's start fills the table (from the options' managed-class
// registration, which runs after the native types are registered).

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include <cstring>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Scripting/ManagedValueTypeSizes.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace TestCoreModule
{
    inline void NoCallback() {}

    inline bool IsLeftToTheProgram(const char* ns, const char* name)
    {
        if (HasTypeRegistry() && GetTypeRegistry().FindTypeByName(name) != nullptr)
            return true;
        ManagedValueTypeSize sizes[32];
        const size_t count = GetManagedValueTypeSizes(sizes, 32);
        for (size_t i = 0; i < count && i < 32; ++i)
            if (std::strcmp(ns, "VezozEngine") == 0 && std::strcmp(sizes[i].managedName, name) == 0)
                return true;
        return false;
    }

    inline mrt::ClassInfo* DeclareClass(mrt::Assembly& core, const char* ns, const char* name)
    {
        if (mrt::ClassInfo* klass = core.FindClass(ns, name))
            return klass;
        if (IsLeftToTheProgram(ns, name))
            return nullptr;
        return &core.AddClass(ns, name, mrt::ClassKind::Class);
    }

    inline void DeclareMethod(mrt::Assembly& core, const char* ns, const char* name, const char* method)
    {
        mrt::ClassInfo* klass = DeclareClass(core, ns, name);
        if (klass != nullptr && klass->FindMethod(method, -1, 0) == nullptr)
            mrt::ClassBuilder<mrt::Object>(*klass).Method(method, &NoCallback);
    }

    // The core classes a program's own script classes derive from and hold,
    // for programs that read and write managed fields without the engine's
    // managed module: the object with its native pointer, the behaviour and
    // the vector.
    class EngineObject : public mrt::Object
    {
        MRT_CLASS(EngineObject, mrt::Object)
    public:
        void* m_CachedPtr = nullptr;
        static void Bind(mrt::ClassBuilder<EngineObject>& c) { c.Field("m_CachedPtr", &EngineObject::m_CachedPtr).Private(); }
    };
    class MonoBehaviour : public EngineObject
    {
        MRT_CLASS(MonoBehaviour, EngineObject)
    };
    struct Vector3
    {
        float x, y, z;
    };

    // Registers them under the engine's names.
    inline void RegisterScriptBases(mrt::Assembly& core)
    {
        core.Register<EngineObject>("VezozEngine", "Object");
        core.Register<MonoBehaviour>("VezozEngine", "MonoBehaviour");
        core.Register<Vector3>("VezozEngine", "Vector3");
    }

    // Declares what the core module lacks; what it has stays as it is.
    inline void DeclareAbsentEntries(const char* assembly = "VezozEngine.CoreModule.dll")
    {
        mrt::Assembly& core = mrt::Registry::Get().AddAssembly(assembly);
#define VZ_CORE_CLASS(kind, ns, name, member) DeclareClass(core, ns, name);
#define VZ_CORE_METHOD(kind, ns, name, method, member) DeclareMethod(core, ns, name, method);
#include "Runtime/Scripting/CoreScriptingClasses.inc"
#undef VZ_CORE_CLASS
#undef VZ_CORE_METHOD
    }
}
