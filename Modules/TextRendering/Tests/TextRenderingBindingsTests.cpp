/*
 * Calls the engine's text functions the way managed code does: by looking up the full managed
 * signature in the internal call registry and invoking the function pointer found. A small managed
 * class whose only field is a native pointer plays both the generator and the font wrapper. The
 * fixture creates a native generator through the registry before each test and destroys it the
 * same way afterwards. The tests check results, error codes and which exception a null argument
 * raises.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Modules/TextRendering/Tests/TextLayoutSupport.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextRenderingScriptingClasses.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/TestClasses.h"

namespace TextRenderingBindingsTestsFile
{
// A managed generator as the engine sees it: the native generator's address first.
class GeneratorHandle final : public mrt::Object
{
    MRT_CLASS(GeneratorHandle, mrt::Object)
public:
    // Has to remain the first field, because the engine finds the native object by position and
    // not by name. Null stands for a wrapper without a native object.
    void* m_Ptr = nullptr;
};

// Registers the managed class once, before the first test runs, so that mrt::New can create
// handles in SetUp. The static initializer below adds it ahead of main's test run, and googletest
// owns and deletes the object.
class HandleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        TestClasses::Register("TextRenderingBindingsTests.dll", [](mrt::Assembly& a) { a.Register<GeneratorHandle>("Tests", "GeneratorHandle"); });
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new HandleEnvironment);

// F cannot be deduced and is spelled out at each use. It lists self first, which the managed name
// leaves out, and takes by-reference parameters as pointers.
template<class F>
F Icall(const char* name)
{
    // Type-checked: a list entry of another signature raises MissingMethodException.
    return mrt::ResolveInternalCall<F>(name);
}

// The parameter name of an argument exception, else the message.
template<class E, class F>
std::string ThrownText(F f, bool paramName)
{
    // Each outcome becomes a distinct string, so one EXPECT_EQ covers both the exception type and
    // its text: a different type gives "<other exception>", and a normal return gives "<no
    // exception>".
    try
    {
        f();
    }
    catch (const typename E::Throwable& e)
    {
        mrt::Ref<mrt::String> text;
        if constexpr (std::is_base_of_v<mrt::ArgumentException, E>)
            text = paramName ? e.Get()->GetParamName() : e.Get()->GetMessage();
        else
            text = e.Get()->GetMessage();
        return text ? text->ToUtf8() : "<none>";
    }
    catch (...)
    {
        return "<other exception>";
    }
    return "<no exception>";
}

// Matches kPopulate position by position after the leading self: enums such as FontStyle and
// TextAnchor travel as int32_t, while Color& and UInt32& travel as void*. The two declarations
// have to change together, or the lookup raises.
typedef bool (*PopulateFn)(mrt::Object*, mrt::String*, mrt::Object*, void*, int32_t, float, float, int32_t, bool, bool, int32_t,
                           int32_t, int32_t, int32_t, bool, int32_t, float, float, float, float, bool, bool, void*);
const char kPopulate[] =
    "VezozEngine.TextGenerator::Populate_Internal_Injected(System.String,VezozEngine.Font,VezozEngine.Color&,System.Int32,"
    "System.Single,System.Single,VezozEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,"
    "System.Int32,System.Boolean,VezozEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,"
    "System.Boolean,System.UInt32&)";

class TextRenderingBindings : public TextLayoutTest
{
protected:
    // The base fixture comes first; then the handle receives the address returned by
    // Internal_Create, which every call taking the handle as self relies on.
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        generator = mrt::New<GeneratorHandle>();
        generator->m_Ptr = Icall<void* (*)()>("VezozEngine.TextGenerator::Internal_Create()")();
    }
    // Internal_Destroy takes the raw address, not the wrapper. The native generator is released
    // before the base fixture shuts down.
    void TearDown() override
    {
        Icall<void (*)(void*)>("VezozEngine.TextGenerator::Internal_Destroy(System.IntPtr)")(generator->m_Ptr);
        TextLayoutTest::TearDown();
    }
    // Fixes every setting except text, font and the error output: white colour, requested size 0,
    // extents of 100 by 50 and a pivot of 0.5, 0.5. The local Ref holds the managed string for the
    // length of the call.
    bool Populate(const char16_t* text, mrt::Object* font, uint32_t& error)
    {
        ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f);
        mrt::Ref<mrt::String> managed = mrt::String::New(text);
        return Icall<PopulateFn>(kPopulate)(generator.Get(), managed.Get(), font, &color, 0, 1.0f, 1.0f, 0, false, false, 0, 0, 1,
                                            1, false, 0, 100.0f, 50.0f, 0.5f, 0.5f, false, false, &error);
    }
    mrt::Ref<GeneratorHandle> generator;
};

TEST_F(TextRenderingBindings, PopulateThroughTheRegistryAndWithoutAFont)
{
    TextRendering::Font* font = MakeLayoutFont();
    // The engine reads a wrapper's first field as its native object.
    mrt::Ref<GeneratorHandle> managedFont = mrt::New<GeneratorHandle>();
    // The cast to Object* comes before the conversion to void*, since a void* keeps no type and
    // the engine reads the address back as an Object.
    managedFont->m_Ptr = static_cast<Object*>(font);
    // Starts at a value no check expects, so reading 0 afterwards proves that the call wrote it.
    uint32_t error = 99;
    {
        // A fixed font asked for size 0 keeps its own size and reports 0 as the size used.
        EXPECT_TRUE(Populate(u"ab", managedFont.Get(), error));
        EXPECT_EQ(error, 0u);
        // Two letters give a count of 3: the generator reports one entry more than the text has
        // characters.
        EXPECT_EQ(Icall<int32_t (*)(mrt::Object*)>("VezozEngine.TextGenerator::get_characterCount()")(generator.Get()), 3);
        EXPECT_EQ(Icall<int32_t (*)(mrt::Object*)>("VezozEngine.TextGenerator::get_lineCount()")(generator.Get()), 1);
        EXPECT_EQ(Icall<int32_t (*)(mrt::Object*)>("VezozEngine.TextGenerator::get_fontSizeUsedForBestFit()")(generator.Get()), 0);
    }
    // No font: error 4 alone, and the counts read 0.
    EXPECT_FALSE(Populate(u"ab", nullptr, error));
    // The same generator is reused, so the counts of 3 and 1 from the successful call must be
    // cleared by the failed one rather than linger.
    EXPECT_EQ(error, 4u);
    EXPECT_EQ(Icall<int32_t (*)(mrt::Object*)>("VezozEngine.TextGenerator::get_characterCount()")(generator.Get()), 0);
    EXPECT_EQ(Icall<int32_t (*)(mrt::Object*)>("VezozEngine.TextGenerator::get_lineCount()")(generator.Get()), 0);
    // Filled with nonzero values first, so the zeros show that the call overwrote the position.
    Rectf extents(1, 2, 3, 4);
    Icall<void (*)(mrt::Object*, void*)>("VezozEngine.TextGenerator::get_rectExtents_Injected(VezozEngine.Rect&)")(generator.Get(),
                                                                                                               &extents);
    EXPECT_EQ(extents.x, 0.0f);
    EXPECT_EQ(extents.y, 0.0f);
}

TEST_F(TextRenderingBindings, NullSelfAndNullListsRaise)
{
    const char* selfCalls[] = {"VezozEngine.TextGenerator::get_characterCount()", "VezozEngine.TextGenerator::get_lineCount()",
                               "VezozEngine.TextGenerator::get_fontSizeUsedForBestFit()"};
    // A handle whose m_Ptr was never set. It must raise the same exception as a null reference,
    // naming the same parameter.
    mrt::Ref<GeneratorHandle> gone = mrt::New<GeneratorHandle>();
    for (const char* name : selfCalls)
    {
        auto call = Icall<int32_t (*)(mrt::Object*)>(name);
        EXPECT_EQ(ThrownText<mrt::ArgumentNullException>([&] { call(nullptr); }, true), "_vezoz_self") << name;
        EXPECT_EQ(ThrownText<mrt::ArgumentNullException>([&] { call(gone.Get()); }, true), "_vezoz_self") << name;
    }
    uint32_t error = 0;
    // Text and font are null too, yet the exception names self, so self is the argument reported
    // when several are missing.
    EXPECT_EQ(ThrownText<mrt::ArgumentNullException>(
                  [&] {
                      ColorRGBAf color;
                      Icall<PopulateFn>(kPopulate)(nullptr, nullptr, nullptr, &color, 0, 1, 1, 0, false, false, 0, 0, 0, 0, false,
                                                   0, 0, 0, 0, 0, false, false, &error);
                  },
                  true),
              "_vezoz_self");

    const struct
    {
        const char* name;
        const char* message;
    } lists[] = {{"VezozEngine.TextGenerator::GetVerticesInternal(System.Object)", "The vertices list cannot be null"},
                 {"VezozEngine.TextGenerator::GetCharactersInternal(System.Object)", "The characters list cannot be null"},
                 {"VezozEngine.TextGenerator::GetLinesInternal(System.Object)", "The lines list cannot be null"}};
    for (const auto& list : lists)
    {
        auto fill = Icall<void (*)(mrt::Object*, mrt::Object*)>(list.name);
        // A valid self with a null list is told apart by message; with both null, the next check
        // expects self to be reported first.
        EXPECT_EQ(ThrownText<mrt::ArgumentException>([&] { fill(generator.Get(), nullptr); }, false), list.message);
        EXPECT_EQ(ThrownText<mrt::ArgumentNullException>([&] { fill(nullptr, nullptr); }, true), "_vezoz_self");
    }
}

TEST_F(TextRenderingBindings, FontAndTextMeshCallsOnNullRaiseNullReference)
{
    const auto raises = [](auto f) { return ThrownText<mrt::NullReferenceException>(f, false) != "<no exception>"; };
    // Self is null in all six calls; set_text also gets a null string, and HasCharacter asks for
    // 65, the letter A.
    EXPECT_TRUE(raises([] { Icall<mrt::Ref<mrt::String> (*)(mrt::Object*)>("VezozEngine.TextMesh::get_text()")(nullptr); }));
    EXPECT_TRUE(raises([] { Icall<void (*)(mrt::Object*, mrt::String*)>("VezozEngine.TextMesh::set_text(System.String)")(nullptr, nullptr); }));
    EXPECT_TRUE(raises([] { Icall<mrt::Ref<mrt::Object> (*)(mrt::Object*)>("VezozEngine.Font::get_material()")(nullptr); }));
    EXPECT_TRUE(raises([] { Icall<bool (*)(mrt::Object*)>("VezozEngine.Font::get_dynamic()")(nullptr); }));
    EXPECT_TRUE(raises([] { Icall<int32_t (*)(mrt::Object*)>("VezozEngine.Font::get_fontSize()")(nullptr); }));
    EXPECT_TRUE(raises([] { Icall<bool (*)(mrt::Object*, int32_t)>("VezozEngine.Font::HasCharacter(System.Int32)")(nullptr, 65); }));
}
}
