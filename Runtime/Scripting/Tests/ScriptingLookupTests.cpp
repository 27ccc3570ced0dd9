/*
 * Checks finding managed classes, methods and fields by name, against the small set of classes
 * that the shared test support registers before the first test runs. Results are compared with
 * mrt::TypeOf handles or with a second lookup, so a pass means that both routes reach the same
 * class or method. The expected names, indexes and counts follow from the published assembly list
 * and from the Bind functions in the support code, and have to change together with them. Where
 * reports matter, a LogCapture is created first and its entries are read afterwards.
 */
#include <gtest/gtest.h>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingLookupTestsFile
{

using namespace ScriptingTest;

TEST(ScriptingLookupTests, ClassesByAssemblyNamespaceAndNestedName)
{
    struct Case
    {
        const char* assembly;
        const char* ns;
        const char* name;
        ScriptingClassPtr expected;
    };
    // The game's assembly is listed as "Managed/Game.dll" and answers to that full name or to
    // "Game", which is the name without folder and extension. A slash in the class name steps into
    // a nested class, and each step has to exist. The mscorlib.dll row resolves although the test
    // environment never adds that assembly to the list.
    const Case cases[] = {
        {"Managed/Game.dll", "Game", "Probe", mrt::TypeOf<Probe>::Get()},
        {"Game", "Game", "Probe", mrt::TypeOf<Probe>::Get()},
        {"Game.dll", "Game", "Probe", nullptr}, // neither the listed name nor its bare name
        {"Game", "Game", "Outer/Inner", mrt::TypeOf<Inner>::Get()},
        {"Game", "Game", "Outer", mrt::TypeOf<Outer>::Get()},
        {"Game", "Game", "Outer/Missing", nullptr},
        {"Game", "Game", "Outer/Inner/Deeper", nullptr},
        {"Game", "Other", "Probe", nullptr},
        {"mscorlib.dll", "System", "String", mrt::TypeOf<mrt::String>::Get()},
        // The engine's first assembly finds classes of its module assemblies...
        {"VezozEngine.dll", "VezozEngine", "ModuleThing", mrt::TypeOf<ModuleThing>::Get()},
        {"VezozEngine.dll", "VezozEngine", "StackTraceUtility", mrt::TypeOf<StackTraceUtility>::Get()},
        // ...but not of the game's, and other assemblies search only themselves.
        {"VezozEngine.dll", "Game", "Probe", nullptr},
        {"VezozEngine.CoreModule.dll", "VezozEngine", "ModuleThing", nullptr},
        {"Absent.dll", "Game", "Probe", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindScriptingClass(c.assembly, c.ns, c.name), c.expected) << c.assembly << " " << c.name;

    // Indexes follow the order of the Add calls in the test environment, counted from 0, so
    // inserting an assembly there shifts them. The five entries are 0 to 4, and an index past the
    // end, such as 99, gives an empty name.
    ScriptingLoadedAssemblies& list = GetTestAssemblies();
    EXPECT_EQ(list.GetName(2), "");  // an empty name loads nothing
    EXPECT_EQ(list.GetName(99), "");
    EXPECT_EQ(list.GetName(4), "Managed/Game.dll");
}

TEST(ScriptingLookupTests, ReportingFormsLogTheirTexts)
{
    // Capturing has to start before the lookups: each of the four failing calls below leaves one
    // entry, in call order.
    LogCapture log;
    EXPECT_EQ(FindScriptingClassOrReport("Game", "Game", "Nothing"), nullptr);
    EXPECT_EQ(FindCorlibClass("System", "Nothing"), nullptr);
    EXPECT_EQ(FindScriptingMethodOrReport("Game", "Game", "Probe", "Nothing"), nullptr);
    EXPECT_EQ(FindCorlibMethod("System", "String", "Nothing"), nullptr);
    // A wrong count ends the test here, because the indexed reads below need four entries.
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[0].message, "Unable to find type [Game]Game.Nothing");
    EXPECT_EQ(log.entries[1].message, "Unable to find corlib type System.Nothing");
    EXPECT_EQ(log.entries[2].message, "Unable to find method Nothing in [Game]Game.Probe");
    EXPECT_EQ(log.entries[3].message, "Unable to find method Nothing in corlib System.String");
    // A lookup that succeeds returns the same method as the silent form and logs nothing, so the
    // count stays at 4.
    EXPECT_EQ(FindScriptingMethodOrReport("Game", "Game", "Probe", "One"), ScriptingFindMethodByName(mrt::TypeOf<Probe>::Get(), "One", 1));
    EXPECT_EQ(log.entries.size(), 4u);
}

TEST(ScriptingLookupTests, MethodsByNameCountAndFlags)
{
    ScriptingClassPtr probe = mrt::TypeOf<Probe>::Get();
    ScriptingClassPtr derived = mrt::TypeOf<DerivedProbe>::Get();

    // A count of -1 accepts any overload, so this result is only checked for being found. Counts 0
    // and 1 choose between the two registered overloads, and 2 fits neither.
    ScriptingMethodPtr any = ScriptingFindMethodByName(probe, "Overload", -1);
    ScriptingMethodPtr none = ScriptingFindMethodByName(probe, "Overload", 0);
    ScriptingMethodPtr one = ScriptingFindMethodByName(probe, "Overload", 1);
    ASSERT_TRUE(any && none && one);
    EXPECT_EQ(ScriptingMethodGetParameterCount(none), 0);
    EXPECT_EQ(ScriptingMethodGetParameterCount(one), 1);
    EXPECT_EQ(ScriptingFindMethodByName(probe, "Overload", 2), nullptr);

    // Parents are searched unless flag 8 stops at the class.
    EXPECT_EQ(ScriptingFindMethodByName(derived, "One", 1), ScriptingFindMethodByName(probe, "One", 1));
    // DerivedProbe registers no methods of its own, so One is found only through its parent.
    EXPECT_EQ(ScriptingFindMethodWithFlags(derived, "One", kScriptingMethodDeclaredOnly), nullptr);
    // One is an instance method and Add is static, so each disappears under the flag that excludes
    // its kind, while Add survives the flag that excludes instance methods.
    EXPECT_EQ(ScriptingFindMethodWithFlags(probe, "One", kScriptingMethodNoInstance), nullptr);
    EXPECT_EQ(ScriptingFindMethodWithFlags(probe, "Add", kScriptingMethodNoStatic), nullptr);
    EXPECT_NE(ScriptingFindMethodWithFlags(probe, "Add", kScriptingMethodNoInstance), nullptr);
    // The overload taking an int32_t is registered first, so this result shows that the flag
    // chooses by parameter count and not by order.
    EXPECT_EQ(ScriptingFindMethodWithFlags(probe, "Overload", kScriptingMethodNoParameters), none);
    // The last argument is the class where the upward walk stops, and that class is not searched
    // itself: Probe declares One, yet stopping at Probe finds nothing. With nullptr the walk goes
    // on through the parents.
    EXPECT_EQ(ScriptingFindMethodInHierarchy("One", derived, probe), nullptr);
    EXPECT_NE(ScriptingFindMethodInHierarchy("One", derived, nullptr), nullptr);

    // Everything takes 12 parameters, numbered from 0: index 5 is the Vec passed by value, index
    // 11 the out string, and index 0 a plain bool.
    ScriptingMethodPtr everything = ScriptingFindMethodByName(probe, "Everything", 12);
    EXPECT_EQ(ScriptingMethodGetParameterType(everything, 5), mrt::TypeOf<Vec>::Get());
    EXPECT_TRUE(ScriptingMethodParameterIsOut(everything, 11));
    EXPECT_FALSE(ScriptingMethodParameterIsByRef(everything, 0));
    EXPECT_EQ(ScriptingMethodGetClass(everything), probe);
    EXPECT_STREQ(ScriptingMethodGetName(everything), "Everything");
}

TEST(ScriptingLookupTests, FieldsByNameWithTheirAttributes)
{
    ScriptingClassPtr derived = mrt::TypeOf<DerivedProbe>::Get();
    // All three fields are declared by Probe, so finding them through DerivedProbe shows that
    // field lookup climbs to parents.
    ScriptingFieldPtr cached = ScriptingClassGetFieldByName(derived, "m_CachedPtr");
    ScriptingFieldPtr count = ScriptingClassGetFieldByName(derived, "m_Count");
    ScriptingFieldPtr label = ScriptingClassGetFieldByName(derived, "m_Label");
    ASSERT_TRUE(cached && count && label);
    EXPECT_EQ(ScriptingFieldGetOffset(cached), 16);
    // The parent of a field is the class that declares it, not the class the lookup started from.
    EXPECT_EQ(ScriptingFieldGetParent(count), mrt::TypeOf<Probe>::Get());
    EXPECT_TRUE(ScriptingFieldHasAttribute(count, mrt::TypeOf<Marker>::Get()));
    EXPECT_FALSE(ScriptingFieldHasAttribute(label, mrt::TypeOf<Marker>::Get()));
    // The flags can hold more than the access level, so they are masked before the comparison.
    EXPECT_EQ(ScriptingFieldGetFlags(label) & mrt::FieldAttributes::AccessMask, mrt::FieldAttributes::Private);
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingFieldGetType(count)), mrt::TypeCode::I4);
    EXPECT_EQ(ScriptingClassGetFieldByName(derived, "m_Nothing"), nullptr);

    // Unlike the lookup by name, collecting stays within the class itself: the three fields of
    // Probe are left out and only m_Extra remains.
    std::vector<ScriptingFieldPtr> declared;
    ScriptingClassCollectFields(derived, declared);
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_STREQ(ScriptingFieldGetName(declared[0]), "m_Extra");
}

TEST(ScriptingLookupTests, ClassQueries)
{
    ScriptingClassPtr probe = mrt::TypeOf<Probe>::Get();
    ScriptingClassPtr derived = mrt::TypeOf<DerivedProbe>::Get();
    EXPECT_TRUE(ScriptingClassHasParent(derived, probe));
    EXPECT_FALSE(ScriptingClassHasParent(probe, derived));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, mrt::TypeOf<mrt::Object>::Get()));
    // Inner and Outer are separate C++ classes side by side; the nesting comes from registering
    // Inner under the name "Outer/Inner".
    EXPECT_EQ(ScriptingClassGetDeclaringType(mrt::TypeOf<Inner>::Get()), mrt::TypeOf<Outer>::Get());
    // The image name is the one given to the registry, not the "Managed/Game.dll" of the
    // loaded-assembly list.
    EXPECT_STREQ(ScriptingClassGetImageName(probe), "Game.dll");
    EXPECT_TRUE(ScriptingClassIsValueType(mrt::TypeOf<Vec>::Get()));
    EXPECT_TRUE(ScriptingClassIsEnum(mrt::TypeOf<Kind>::Get()));
    EXPECT_EQ(ScriptingClassFromSystemType(ScriptingClassGetSystemType(probe).Get()), probe);
    EXPECT_EQ(ScriptingClassFromSystemType(nullptr), nullptr);
    ScriptingClassPtr floats = ScriptingArrayClassGet(mrt::TypeOf<float>::Get(), 1);
    EXPECT_EQ(ScriptingClassGetElementType(floats), mrt::TypeOf<float>::Get());
    // A class that is not an array has no element type and gives null.
    EXPECT_EQ(ScriptingClassGetElementType(probe), nullptr);
    EXPECT_TRUE(ScriptingClassIsGenericList(mrt::TypeOf<mrt::List<int32_t>>::Get()));
    EXPECT_FALSE(ScriptingClassIsGenericList(probe));
    EXPECT_TRUE(ScriptingClassIsGenericDictionary(mrt::TypeOf<mrt::Dictionary<int32_t, int32_t>>::Get()));
    EXPECT_STREQ(ScriptingTypeGetName(mrt::TypeOf<Inner>::Get()).c_str(), "Game.Outer/Inner");
    EXPECT_STREQ(ScriptingTypeGetName(floats).c_str(), "System.Single[]");
}

TEST(ScriptingLookupTests, CommonClassesFillWhatTheCoreLibraryHas)
{
    // The capture is created before the setup call so that it records whatever the setup logs.
    LogCapture log;
    CommonScriptingClasses classes;
    SetupCommonScriptingClasses(classes);
    EXPECT_EQ(classes.string, mrt::TypeOf<mrt::String>::Get());
    EXPECT_EQ(classes.int32, mrt::TypeOf<int32_t>::Get());
    EXPECT_EQ(classes.floatSingleArray, ScriptingArrayClassGet(mrt::TypeOf<float>::Get(), 1));
    EXPECT_NE(classes.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(classes.iDisposableDispose, nullptr);
    EXPECT_NE(classes.attributeUsageAttribute, nullptr);
    EXPECT_NE(classes.hashtable, nullptr);
    EXPECT_NE(classes.arrayList, nullptr);
    EXPECT_NE(classes.iList, nullptr);
    EXPECT_NE(classes.iDictionary, nullptr);
    // The class library has every common class, so the fill is quiet. (The
    // pass also refills the module class tables, which report their own
    // missing entries.)
    for (const CapturedLog& e : log.entries)
    {
        if (e.message.find("[VezozEngine.CoreModule.dll]") == std::string::npos)
        {
            // This failure does not end the test, so every unexpected message is listed in one
            // run.
            ADD_FAILURE() << e.message;
        }
    }
    CleanupCommonScriptingClasses(classes);
    EXPECT_EQ(classes.string, nullptr);
}

namespace
{
    // Giving every key the same hash forces all entries to collide, so only the comparison of keys
    // can tell classes and names apart.
    struct CollidingHash
    {
        size_t operator()(const mrt::MethodCacheKey&) const noexcept { return 7; }
    };
}

TEST(ScriptingLookupTests, MethodCacheKeepsCollidingNamesApart)
{
    ScriptingClassPtr probe = mrt::TypeOf<Probe>::Get();
    BasicScriptingMethodCache<CollidingHash> cache;
    ScriptingMethodPtr one = cache.FindInstanceMethod(probe, "One");
    ScriptingMethodPtr name = cache.FindInstanceMethod(probe, "Name");
    EXPECT_EQ(one, ScriptingFindMethodByName(probe, "One", 1));
    EXPECT_EQ(name, ScriptingFindMethodByName(probe, "Name", 0));
    EXPECT_EQ(cache.FindInstanceMethod(probe, "One"), one);
    // Misses are cached; another class gets its own entry; statics are not message methods.
    EXPECT_EQ(cache.FindInstanceMethod(probe, "Absent"), nullptr);
    // The inherited method is the same one Probe gives, but it is stored under DerivedProbe as a
    // further entry.
    EXPECT_EQ(cache.FindInstanceMethod(mrt::TypeOf<DerivedProbe>::Get(), "One"), one);
    EXPECT_EQ(cache.FindInstanceMethod(probe, "Add"), nullptr);
    // The five entries are One, Name, Absent and Add for Probe, and One for DerivedProbe. Asking
    // for One on Probe twice adds nothing, and the rejected static Add is stored as a miss like
    // Absent.
    EXPECT_EQ(cache.Size(), 5u);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace ScriptingLookupTestsFile
