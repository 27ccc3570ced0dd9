/*
 * Supplies the engine's test start-up with native types and managed classes, and captures log
 * output for assertions. A static setup object hands FillOptions to the test environment;
 * FillOptions appends one callback that registers the native types and one that fills the managed
 * class registry. LogCapture works apart from that: it adds the log callback on construction and
 * removes it on destruction, with itself as the user pointer.
 */
#include "Runtime/Mono/Tests/MonoTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "testing/EngineTestEnvironment.h"

// The second argument links each record to its parent's. WrapperTestDerivedAsset leads to
// WrapperTestAsset and then NamedObject, the chain along which the nearest managed class is found.
RUNTIME_TYPE_RECORD(WrapperTestAsset, &NamedObject::s_TypeRecord, "WrapperTestAsset", "", 0x7FFF1001, 0, 0);
RUNTIME_TYPE_RECORD(WrapperTestDerivedAsset, &WrapperTestAsset::s_TypeRecord, "WrapperTestDerivedAsset", "", 0x7FFF1002, 0, 0);
RUNTIME_TYPE_RECORD(WrapperTestScriptHost, &EditorExtension::s_TypeRecord, "WrapperTestScriptHost", "", 0x7FFF1003, 0, 0);

namespace MonoTest
{
    namespace
    {
        void CaptureLog(void* user, const LogEntry& e, LogType, bool)
        {
            // A null message becomes an empty string, as a std::string must not be built from a
            // null pointer. The entry owns its text, so it stays valid after the callback returns.
            static_cast<LogCapture*>(user)->entries.push_back(CapturedLog{e.message ? e.message : "", e.mode, e.instanceID});
        }

        void RegisterMonoTestTypes()
        {
            // The leading :: is needed here: inside MonoTest the plain name WrapperTestAsset means
            // the managed class.
            RegisterTypeWithModule(::WrapperTestAsset::s_TypeRecord, "Core", ProduceHelper<::WrapperTestAsset>);
            RegisterTypeWithModule(::WrapperTestDerivedAsset::s_TypeRecord, "Core", ProduceHelper<::WrapperTestDerivedAsset>);
            RegisterTypeWithModule(::WrapperTestScriptHost::s_TypeRecord, "Core", ProduceHelper<::WrapperTestScriptHost>);
        }

        void RegisterMonoTestClasses()
        {
            mrt::Registry& r = mrt::Registry::Get();
            r.AddAssembly("VezozEngine.dll");
            mrt::Assembly& core = r.AddAssembly("VezozEngine.CoreModule.dll");
            core.Register<EngineObject>("VezozEngine", "Object");
            core.Register<Component>("VezozEngine", "Component");
            core.Register<Behaviour>("VezozEngine", "Behaviour");
            core.Register<MonoBehaviour>("VezozEngine", "MonoBehaviour");
            core.Register<ScriptableObject>("VezozEngine", "ScriptableObject");
            core.Register<WrapperTestAsset>("VezozEngine", "WrapperTestAsset");
            core.Register<TextAsset>("VezozEngine", "TextAsset");
            core.Register<VezozSynchronizationContext>("VezozEngine", "VezozSynchronizationContext");
            mrt::Assembly& game = r.AddAssembly("Game.dll");
            game.Register<Player>("", "Player");
            game.Register<FastPlayer>("Game", "FastPlayer");
            game.Register<BadScript>("Game", "BadScript");
            game.Register<AudioScript>("Game", "AudioScript");
            game.Register<BadAudio>("Game", "BadAudio");
            game.Register<Settings>("Game", "Settings");
            game.Register<NotAScript>("Game", "NotAScript");
            game.Register<Outer>("Game", "Outer");
            // Nesting exists in the registered name alone, as enclosing classes joined by slashes;
            // the C++ classes sit side by side.
            game.Register<Middle>("Game", "Outer/Middle");
            game.Register<Inner>("Game", "Outer/Middle/Inner");
        }

        void FillOptions(EngineStartOptions& options)
        {
            options.registerNativeTypes.push_back(&RegisterMonoTestTypes);
            options.registerManagedClasses.push_back(&RegisterMonoTestClasses);
        }
        // Constructed during static initialisation, so a test program gets these types by linking
        // this file, with no call of its own.
        const EngineTestSetup s_Setup(&FillOptions);
    }

    LogCapture::LogCapture()
    {
        RegisterLogCallback(&CaptureLog, this);
    }

    LogCapture::~LogCapture()
    {
        // Must pass the same function and user pointer as the constructor; otherwise later log
        // calls would reach a destroyed object.
        UnregisterLogCallback(&CaptureLog, this);
    }

    bool LogCapture::Contains(const std::string& fragment) const
    {
        // Case-sensitive substring search. An empty fragment matches as soon as there is one
        // entry, and nothing matches while there are none.
        for (const CapturedLog& e : entries)
            if (e.message.find(fragment) != std::string::npos)
                return true;
        return false;
    }
}
