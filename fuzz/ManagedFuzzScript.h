/*
 * Gives the stored-field readers a managed class graph to fill and makes it known to the runtime.
 * Script is the root: it holds plain values, a Pair by value, and Node and AnimationCurve objects
 * through references, singly and in containers. The static Bind functions describe the fields to
 * the class builder under the names given there. Initialize has to run before a Script is created,
 * since it starts the engine with RegisterClasses as the callback that registers these types.
 */
#pragma once

// A script class with every kind of managed field the fuzz targets fill
// (numbers, strings, vectors, arrays and lists, nested structs with fixed
// buffers, nested classes, engine references, curves), and its registration.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/TypeConversions.h"
#include "testing/ProgramEngine.h"
#include "testing/TestCoreModule.h"

namespace FuzzManaged
{
    using TestCoreModule::EngineObject;
    using TestCoreModule::MonoBehaviour;
    using TestCoreModule::Vector3;
    // Managed wrapper that owns one native curve from construction until its destructor deletes
    // it. Inside this namespace the plain name means the wrapper, so the native type needs the
    // leading colons.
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
            // The inline array is bound as a fixed buffer of four int16_t, not as a reference to a
            // managed array.
            c.FixedBuffer("b", &Pair::b);
        }
    };
    // Holds no Node of its own, so nesting ends after Script, Node and Pair.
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
        // Pair has no member initializers; the braces are what zero a and all four elements of b.
        Pair pair{};
        mrt::Ref<mrt::Array<Pair>> pairArray;
        mrt::Ref<Node> node;
        mrt::Ref<mrt::List<mrt::Ref<Node>>> nodes;
        mrt::Ref<mrt::List<mrt::Ref<EngineObject>>> targets;
        mrt::Ref<AnimationCurve> curve;
        mrt::Ref<mrt::Array<mrt::Ref<AnimationCurve>>> curves;
        // A new member needs its own line here, as the declaration alone does not bind it.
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

    // The engine's start registers the classes (so that it fills the core
    // class table from them); then the handler tables of the built-in kinds.
    inline void RegisterClasses()
    {
        mrt::Registry& r = mrt::Registry::Get();
        mrt::Assembly& core = r.AddAssembly("VezozEngine.CoreModule.dll");
        TestCoreModule::RegisterScriptBases(core);
        // Registered under the engine's namespace string, although the C++ type lives in
        // FuzzManaged.
        core.Register<AnimationCurve>("VezozEngine", "AnimationCurve");
        TestCoreModule::DeclareAbsentEntries();
        mrt::Assembly& game = r.AddAssembly("FuzzGame.dll");
        game.Register<Pair>("Fuzz", "Pair");
        game.Register<Node>("Fuzz", "Node");
        game.Register<Script>("Fuzz", "Script");
    }

    // Callers run this for every input; the guard keeps the engine start and class registration to
    // the first call.
    inline void Initialize()
    {
        RunOncePerProcess([] {
            StartProgramEngine(nullptr, &RegisterClasses);
            CreateManagedHandlerTables();
        });
    }
}
