/*
 * Registers the native types and managed classes of the transfer tests and makes the MonoManager
 * they run under. The static EngineTestSetup passes FillOptions to the test environment, and the
 * two functions that FillOptions adds do the registering when the engine starts. Managed classes
 * are found by assembly, namespace and name, so the strings here count and the C++ names do not.
 * LogCapture ties a log callback to the lifetime of an object.
 */
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/TextAsset.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/TestCoreModule.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// The base record given here repeats the C++ base class from the header; the two must stay in
// step.
RUNTIME_TYPE_RECORD(MFTexture, &NamedObject::s_TypeRecord, "MFTexture", "", 0x7FFF2001, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(MFScriptHost, &EditorExtension::s_TypeRecord, "MFScriptHost", "", 0x7FFF2003, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
// Goes with DECLARE_OBJECT_SERIALIZE in the header. MFTexture and MFMaterial add no fields of
// their own and have no such pair.
IMPLEMENT_OBJECT_SERIALIZE(MFScriptHost)
RUNTIME_TYPE_RECORD(MFMaterial, &NamedObject::s_TypeRecord, "MFMaterial", "", 0x7FFF2002, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace MFTest
{
    // Both classes of the cycle are marked Serializable, so the builder goes from one into the
    // other until the depth limit stops it.
    void CycleA::Bind(mrt::ClassBuilder<CycleA>& c)
    {
        c.Serializable();
        c.Field("b", &CycleA::b);
    }

    namespace
    {
        // The user pointer is the LogCapture given at registration. The text is copied into the
        // entry, so it stays valid after the callback returns, and a null message becomes empty
        // text.
        void CaptureLog(void* user, const LogEntry& e, LogType, bool)
        {
            static_cast<LogCapture*>(user)->entries.push_back(CapturedLog{e.message ? e.message : "", e.mode, e.instanceID});
        }

        void RegisterManagedFieldTestTypes()
        {
            RegisterTypeWithModule(::MFTexture::s_TypeRecord, "Core", ProduceHelper<::MFTexture>);
            RegisterTypeWithModule(::MFMaterial::s_TypeRecord, "Core", ProduceHelper<::MFMaterial>);
            RegisterTypeWithModule(::MFScriptHost::s_TypeRecord, "Core", ProduceHelper<::MFScriptHost>);
        }

        void RegisterManagedFieldTestClasses()
        {
            mrt::Registry& r = mrt::Registry::Get();
            mrt::Assembly& core = r.AddAssembly("VezozEngine.CoreModule.dll");
            core.Register<EngineObject>("VezozEngine", "Object");
            core.Register<MonoBehaviour>("VezozEngine", "MonoBehaviour");
            core.Register<ScriptableObject>("VezozEngine", "ScriptableObject");
            // Texture and Material are registered under the names of the native types recorded
            // above, not under their C++ names.
            core.Register<Texture>("VezozEngine", "MFTexture");
            core.Register<Material>("VezozEngine", "MFMaterial");
            core.Register<SerializeField>("VezozEngine", "SerializeField");
            core.Register<SerializePrivateVariables>("VezozEngine", "SerializePrivateVariables");
            // The transfer knows the attribute by this namespace and name; the C++ name FormerName
            // plays no part.
            core.Register<FormerName>("VezozEngine.Serialization", "FormerlySerializedAsAttribute");
            core.Register<ISerializationCallbackReceiver>("VezozEngine", "ISerializationCallbackReceiver");
            core.Register<Vector3>("VezozEngine", "Vector3");
            // Vector2Int and the plain structs after it, up to PropertyName, bind no fields in the
            // header. In a command list a field of such a type is one command with nothing nested
            // below it.
            core.Register<Vector2Int>("VezozEngine", "Vector2Int");
            core.Register<Color>("VezozEngine", "Color");
            core.Register<Matrix4x4>("VezozEngine", "Matrix4x4");
            core.Register<Color32>("VezozEngine", "Color32");
            core.Register<LayerMask>("VezozEngine", "LayerMask");
            core.Register<PropertyName>("VezozEngine", "PropertyName");
            core.Register<AnimationCurve>("VezozEngine", "AnimationCurve");
            core.Register<Gradient>("VezozEngine", "Gradient");
            core.Register<RectOffset>("VezozEngine", "RectOffset");
            r.AddAssembly("VezozEngine.IMGUIModule.dll").Register<GUIStyle>("VezozEngine", "GUIStyle");
            // Relies on the line above having added the assembly, since the result is used at
            // once.
            r.FindAssembly("VezozEngine.IMGUIModule.dll")->Register<BareStyle>("VezozEngine", "BareStyle");

            mrt::Assembly& game = r.AddAssembly("Game.dll");
            // The namespace shows up in log texts that tests compare, such as 'Game.Huge' and
            // 'Game::CycleB.a', so changing it here breaks those.
            game.Register<Mode>("Game", "Mode");
            game.Register<Huge>("Game", "Huge");
            game.Register<Stats>("Game", "Stats");
            game.Register<Buffers>("Game", "Buffers");
            game.Register<Item>("Game", "Item");
            game.Register<Plain>("Game", "Plain");
            game.Register<BaseScript>("Game", "BaseScript");
            game.Register<Everything>("Game", "Everything");
            game.Register<CycleA>("Game", "CycleA");
            game.Register<CycleB>("Game", "CycleB");
            game.Register<CycleScript>("", "CycleScript");
            game.Register<PrivateScript>("Game", "PrivateScript");
            game.Register<CallbackOnly>("Game", "CallbackOnly");
            game.Register<AbstractScript>("Game", "AbstractScript");
            game.Register<Linked>("Game", "Linked");
            game.Register<Older>("Game", "Older");
            game.Register<RenamedStats>("Game", "RenamedStats");
            game.Register<Renamed>("Game", "Renamed");
            game.Register<OldStats>("Game", "OldStats");
            game.Register<BeforeRename>("Game", "BeforeRename");
            game.Register<Skinned>("Game", "Skinned");
            game.Register<BareSkinned>("Game", "BareSkinned");
            TestCoreModule::DeclareAbsentEntries();
        }

        void FillOptions(EngineStartOptions& options)
        {
            // Appends to the lists instead of assigning them, so entries put there by other setups
            // are kept.
            options.registerNativeTypes.push_back(&RegisterManagedFieldTestTypes);
            options.registerManagedClasses.push_back(&RegisterManagedFieldTestClasses);
        }
        // Nothing calls this object; its construction during static initialization is what hands
        // FillOptions over.
        const EngineTestSetup s_Setup(&FillOptions);
    }

    // The function and this together identify the registration, so the destructor passes the same
    // pair, and the object must stay at its address in between.
    LogCapture::LogCapture() { RegisterLogCallback(&CaptureLog, this); }
    LogCapture::~LogCapture() { UnregisterLogCallback(&CaptureLog, this); }

    // Counts entries that contain the fragment, not occurrences: a message with the fragment in it
    // twice adds one.
    int LogCapture::Count(const std::string& fragment) const
    {
        int n = 0;
        for (const CapturedLog& e : entries)
            if (e.message.find(fragment) != std::string::npos)
                ++n;
        return n;
    }

    MonoManager* CreateTestMonoManager()
    {
        MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
        // The names go in before AwakeAfterLoad, so that the manager has them when it loads. The
        // caller owns the manager; the fixture destroys it in TearDown.
        manager->GetAssemblyNames() = {"VezozEngine.CoreModule.dll", "Game.dll"};
        manager->AwakeAfterLoad(0);
        return manager;
    }
}
