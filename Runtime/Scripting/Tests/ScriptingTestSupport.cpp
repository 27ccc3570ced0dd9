/*
 * Supplies the bodies, name bindings and registration behind the managed classes that the tests of
 * this folder look up and call. A global test environment, created during static initialisation,
 * registers the classes with the runtime and then publishes the assembly list, so both are ready
 * before the first test. Bind functions decide which members can be found by name. Several classes
 * keep their settings or call counts in static members, which last for the whole program and carry
 * over from one test to the next unless a test resets them.
 */
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace ScriptingTest
{
    // Records the arguments as one line of text in seen, so a caller can check a whole call with a
    // single comparison. The object and the pointer are reduced to 1 or 0, for being this object
    // and for being 0x1234, because real addresses differ between runs. A null array prints -1,
    // which keeps it apart from an empty one printing 0, and a Vec of 1, 2, 3 contributes its sum,
    // 6.
    void Probe::Everything(bool b, int32_t i, float f, mrt::Ref<mrt::String> s, mrt::Ref<mrt::Object> o, Vec v,
                           mrt::Ref<mrt::Array<int32_t>> a, Kind k, int64_t l, void* p, uint64_t u, mrt::Out<mrt::Ref<mrt::String>> out)
    {
        ++calls;
        seen = mrt::Format(u"{0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10}", b, i, f, s, o == mrt::RefTo<mrt::Object>(this) ? 1 : 0,
                           v.Sum(), a ? a->Length() : -1, static_cast<int32_t>(k), l, reinterpret_cast<uintptr_t>(p) == 0x1234 ? 1 : 0, u)
                   ->ToUtf8();
        out = mrt::Str("filled");
    }

    void Probe::Fail(int32_t code)
    {
        // Counted before the throw, so a caller can see that the method was entered even though it
        // never returns normally.
        ++calls;
        mrt::Throw<mrt::InvalidOperationException>(std::string_view(code == 1 ? "first failure" : "other failure"));
    }

    // Makes members visible to lookups by name. The members seen and calls are not bound; C++ code
    // reads them directly.
    void Probe::Bind(mrt::ClassBuilder<Probe>& c)
    {
        c.Field("m_CachedPtr", &Probe::m_CachedPtr);
        c.Field("m_Count", &Probe::m_Count).Attr<Marker>();
        c.Field("m_Label", &Probe::m_Label).Private();
        c.Method("Everything", &Probe::Everything);
        c.Method("Fail", &Probe::Fail);
        c.Method("One", &Probe::One);
        c.Method("IsPositive", &Probe::IsPositive);
        c.Method("Name", &Probe::Name);
        // The casts are needed because the address of an overloaded member is ambiguous by itself.
        // Both overloads share one name and differ only in their parameters.
        c.Method("Overload", static_cast<void (Probe::*)(int32_t)>(&Probe::Overload));
        c.Method("Overload", static_cast<void (Probe::*)()>(&Probe::Overload));
        c.Method("Add", &Probe::Add);
    }

    void DerivedProbe::Bind(mrt::ClassBuilder<DerivedProbe>& c)
    {
        c.Field("m_Extra", &DerivedProbe::m_Extra);
    }

    void StackTraceUtility::ExtractStringFromExceptionInternal(mrt::Ref<mrt::Object> exception, mrt::Out<mrt::Ref<mrt::String>> message,
                                                               mrt::Out<mrt::Ref<mrt::String>> stackTrace)
    {
        // Throws before either out parameter is written, so the caller gets no partial result.
        if (s_Fail)
            mrt::Throw<mrt::FormatException>(std::string_view("cannot format"));
        mrt::Ref<mrt::Exception> e = mrt::Cast<mrt::Exception>(exception);
        // Builds the class name, a colon with a space, and then the exception's own message.
        message = mrt::String::Concat(mrt::Str(e->GetClass()->Name() + ": "), e->GetMessage());
        stackTrace = mrt::Str(s_ExceptionTrace);
    }

    mrt::Ref<mrt::String> StackTraceUtility::ExtractStackTrace()
    {
        if (s_Fail)
            mrt::Throw<mrt::FormatException>(std::string_view("cannot extract"));
        return mrt::Str(s_CallerTrace);
    }

    void StackTraceUtility::Bind(mrt::ClassBuilder<StackTraceUtility>& c)
    {
        c.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal);
        c.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    }

    // Compares for the exact class: DerivedProbe gives Probe, and any other type, Probe included,
    // gives null. As in the two methods below, the count rises on every call, which lets a test
    // tell whether a call reached this class.
    mrt::Ref<mrt::Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(mrt::Ref<mrt::Type> type)
    {
        ++s_Calls;
        return type->GetClassInfo() == mrt::TypeOf<DerivedProbe>::Get() ? mrt::TypeOf<Probe>::Get()->GetTypeObject() : nullptr;
    }

    mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> AttributeHelperEngine::GetRequiredComponents(mrt::Ref<mrt::Type> type)
    {
        ++s_Calls;
        if (type->GetClassInfo() != mrt::TypeOf<Probe>::Get())
            return nullptr;
        // Slot 0 is deliberately left null and slot 1 holds DerivedProbe, so callers have to cope
        // with a null element. Other types get a null array rather than an empty one.
        auto types = mrt::Array<mrt::Ref<mrt::Type>>::New(2);
        types->SetReference(1, mrt::TypeOf<DerivedProbe>::Get()->GetTypeObject());
        return types;
    }

    int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(mrt::Ref<mrt::Type> type)
    {
        ++s_Calls;
        // The match is exact, so DerivedProbe gets 0 and does not inherit the 5.
        return type->GetClassInfo() == mrt::TypeOf<Probe>::Get() ? 5 : 0;
    }

    void AttributeHelperEngine::Bind(mrt::ClassBuilder<AttributeHelperEngine>& c)
    {
        c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
        c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
        c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
    }

    // Creates the list on the first call and returns the same one afterwards. It is never deleted,
    // so the pointer published by the environment stays valid until the process ends.
    ScriptingLoadedAssemblies& GetTestAssemblies()
    {
        static ScriptingLoadedAssemblies* s = new ScriptingLoadedAssemblies();
        return *s;
    }

    namespace
    {
        // Receives the LogCapture through the user pointer given at registration. The values are
        // filled in by position, so their order has to match the members of CapturedLog.
        void CaptureLog(void* user, const LogEntry& e, LogType, bool)
        {
            static_cast<LogCapture*>(user)->entries.push_back(CapturedLog{e.message, e.exceptionClassName, e.strippedStackTrace,
                                                                          e.stackTrace, e.file, e.line, e.mode, e.instanceID});
        }

        class Environment : public ::testing::Environment
        {
        public:
            void SetUp() override
            {
                mrt::Registry& r = mrt::Registry::Get();
                // No class is registered in this assembly, so whatever a lookup finds under its
                // name comes from the module assemblies.
                mrt::Assembly& engine = r.AddAssembly("VezozEngine.dll");
                mrt::Assembly& core = r.AddAssembly("VezozEngine.CoreModule.dll");
                core.Register<StackTraceUtility>("VezozEngine", "StackTraceUtility");
                core.Register<AttributeHelperEngine>("VezozEngine", "AttributeHelperEngine");
                core.Register<VezozException>("VezozEngine", "VezozException");
                mrt::Assembly& module = r.AddAssembly("VezozEngine.ThingModule.dll");
                module.Register<ModuleThing>("VezozEngine", "ModuleThing");
                mrt::Assembly& game = r.AddAssembly("Game.dll");
                // Types come before their users: Marker, Vec and Kind before Probe, Probe before
                // the class derived from it, and Outer before the class nested in it.
                game.Register<Marker>("Game", "Marker");
                game.Register<Vec>("Game", "Vec");
                game.Register<Kind>("Game", "Kind");
                game.Register<Probe>("Game", "Probe");
                game.Register<DerivedProbe>("Game", "DerivedProbe");
                game.Register<Outer>("Game", "Outer");
                game.Register<Inner>("Game", "Outer/Inner");

                ScriptingLoadedAssemblies& list = GetTestAssemblies();
                list.Add("VezozEngine.dll", 1, &engine);
                list.Add("VezozEngine.CoreModule.dll", 2, &core);
                // The entry without a name or assembly takes up index 2, which moves the game's
                // assembly to index 4; the lookup tests rely on both positions.
                list.Add("", 0, nullptr);
                list.Add("VezozEngine.ThingModule.dll", 4, &module);
                list.Add("Managed/Game.dll", 1, &game);
                SetScriptingLoadedAssemblies(&list);
            }
        };

        ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new Environment);
    }

    LogCapture::LogCapture()
    {
        // The object's own address is registered, so it has to stay in place while it captures.
        RegisterLogCallback(&CaptureLog, this);
    }

    LogCapture::~LogCapture()
    {
        // Passes the same function and address pair as the constructor, so that no log call
        // reaches the object after its lifetime.
        UnregisterLogCallback(&CaptureLog, this);
    }
}
