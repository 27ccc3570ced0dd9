// Reads arbitrary bytes into the managed fields of a script instance, with
// the binary read visitor or the type-tree read visitor (under the class's
// own tree or a stored tree taken from the input): counts that do not fit
// are refused, nothing reads past the buffer, and nested classes, lists,
// fixed buffers, strings, curves and references are rebuilt safely.
//
// First byte: bit 0 type-tree read, bit 1 stored tree from the input,
// bits 2-3 its format. The rest is the stored object (after the tree).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/Serialization/CoreScriptingClasses.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace FuzzManaged
{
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
    class AnimationCurve final : public mrt::Object
    {
        MRT_CLASS(AnimationCurve, mrt::Object)
    public:
        ::AnimationCurve* m_Ptr = new ::AnimationCurve();
        ~AnimationCurve() override { delete m_Ptr; }
    };
    struct Pair
    {
        int32_t a;
        int16_t b[4];
        static void Bind(mrt::ClassBuilder<Pair>& c)
        {
            c.Serializable();
            c.Field("a", &Pair::a);
            c.FixedBuffer("b", &Pair::b);
        }
    };
    class Node final : public mrt::Object
    {
        MRT_CLASS(Node, mrt::Object)
    public:
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::List<Pair>> pairs;
        mrt::Ref<EngineObject> target;
        static void Bind(mrt::ClassBuilder<Node>& c)
        {
            c.Serializable();
            c.Field("name", &Node::name);
            c.Field("pairs", &Node::pairs);
            c.Field("target", &Node::target);
        }
    };
    class Script final : public MonoBehaviour
    {
        MRT_CLASS(Script, MonoBehaviour)
    public:
        bool flag = false;
        int32_t count = 0;
        mrt::Ref<mrt::String> title;
        Vector3 position{};
        mrt::Ref<mrt::Array<int32_t>> numbers;
        mrt::Ref<mrt::List<float>> ratios;
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> words;
        Pair pair{};
        mrt::Ref<mrt::Array<Pair>> pairArray;
        mrt::Ref<Node> node;
        mrt::Ref<mrt::List<mrt::Ref<Node>>> nodes;
        mrt::Ref<mrt::List<mrt::Ref<EngineObject>>> targets;
        mrt::Ref<AnimationCurve> curve;
        mrt::Ref<mrt::Array<mrt::Ref<AnimationCurve>>> curves;
        static void Bind(mrt::ClassBuilder<Script>& c)
        {
            c.Field("flag", &Script::flag);
            c.Field("count", &Script::count);
            c.Field("title", &Script::title);
            c.Field("position", &Script::position);
            c.Field("numbers", &Script::numbers);
            c.Field("ratios", &Script::ratios);
            c.Field("words", &Script::words);
            c.Field("pair", &Script::pair);
            c.Field("pairArray", &Script::pairArray);
            c.Field("node", &Script::node);
            c.Field("nodes", &Script::nodes);
            c.Field("targets", &Script::targets);
            c.Field("curve", &Script::curve);
            c.Field("curves", &Script::curves);
        }
    };

    ScriptingLoadedAssemblies* s_Loaded = nullptr;

    void Initialize()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        RunInitCallbacks();
        InitializeObjectRegistry();
        RegisterBaseClassesTypes();
        GetTypeRegistry().InitializeAllTypes();
        RegisterAllowedTypeConversions();
        mrt::Registry& r = mrt::Registry::Get();
        mrt::Assembly& core = r.AddAssembly("VezozEngine.CoreModule.dll");
        core.Register<EngineObject>("VezozEngine", "Object");
        core.Register<MonoBehaviour>("VezozEngine", "MonoBehaviour");
        core.Register<Vector3>("VezozEngine", "Vector3");
        core.Register<AnimationCurve>("VezozEngine", "AnimationCurve");
        mrt::Assembly& game = r.AddAssembly("FuzzGame.dll");
        game.Register<Pair>("Fuzz", "Pair");
        game.Register<Node>("Fuzz", "Node");
        game.Register<Script>("Fuzz", "Script");
        s_Loaded = new ScriptingLoadedAssemblies();
        s_Loaded->Add("FuzzGame.dll", 0, &game);
        SetScriptingLoadedAssemblies(s_Loaded);
        CreateManagedHandlerTables();
    }

    void BuildOwnTree(mrt::Object* instance, TypeTree& tree)
    {
        TypeTreeBuildVisitor visitor(tree);
        visitor.BeginTransfer("Base", "Script", nullptr, 0);
        TransferManagedFields(visitor, instance, instance->GetClass(), nullptr);
        visitor.EndTransfer();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzManaged;
    Initialize();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    mrt::Ref<Script> script = mrt::New<Script>();
    // Existing containers, so that reuse and replacement both happen.
    script->numbers = mrt::Array<int32_t>::New(2);
    script->ratios = mrt::List<float>::From({1, 2});

    TypeTree tree;
    if (mode & 1)
    {
        if (mode & 2)
        {
            const int versions[4] = {17, 10, 9, 3};
            if (!ReadTypeTree(tree, cursor, end, versions[(mode >> 2) & 3], false))
                return 0;
        }
        else
            BuildOwnTree(script.Get(), tree);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(cursor, end);
    MemoryCacheReader source(bytes);
    if (mode & 1)
    {
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.BeginTransfer("Base", "Script", nullptr, kAcceptAnyType);
        TransferManagedFields(reader, script.Get(), script->GetClass(), nullptr);
        reader.EndTransfer();
        reader.End();
    }
    else
    {
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        TransferManagedFields(reader, script.Get(), script->GetClass(), nullptr);
        reader.End();
    }
    return 0;
}
