/*
 * Compares the sizes of managed value types with those of their engine counterparts, first through
 * a table of sizes and then through the check that logs mismatches. Three types are registered in
 * the managed registry beforehand; the other names in the table stay unregistered and show how an
 * absent type is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/ManagedValueTypeSizes.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
    // Managed stand-ins: one that matches the engine, one a float short, and
    // one registered as a reference type.
    struct ManagedVector3
    {
        float x, y, z;
    };
    struct ShortRect
    {
        float x, y, width;
    };
    class ColorAsClass final : public mrt::Object
    {
        MRT_CLASS(ColorAsClass, mrt::Object)
    };

    // Returns null when no entry has the name. The result points into the vector, so it is valid
    // while the vector is neither resized nor destroyed.
    const ManagedValueTypeSize* Find(const std::vector<ManagedValueTypeSize>& sizes, const std::string& name)
    {
        for (const ManagedValueTypeSize& s : sizes)
            if (name == s.managedName)
                return &s;
        return nullptr;
    }
}

TEST(ManagedValueTypeSizes, MismatchesAndReferenceTypesAreReportedAndMissingTypesSkipped)
{
    mrt::Assembly& core = mrt::Registry::Get().AddAssembly("VezozEngine.CoreModule.dll");
    core.Register<ManagedVector3>("VezozEngine", "Vector3");
    core.Register<ShortRect>("VezozEngine", "Rect");
    core.Register<ColorAsClass>("VezozEngine", "Color");

    // A null buffer with capacity 0 yields the number of entries; the second call fills a buffer
    // of that size.
    std::vector<ManagedValueTypeSize> sizes(GetManagedValueTypeSizes(nullptr, 0));
    ASSERT_EQ(GetManagedValueTypeSizes(sizes.data(), sizes.size()), sizes.size());
    struct Case
    {
        // A managed size of -1 means the type was not found, and 0 that it is a reference type.
        const char* name;
        int32_t managed;
        int32_t native;
    } cases[] = {
        {"Vector3", 12, 12}, {"Rect", 12, 16}, {"Color", 0, 16}, {"Bounds", -1, 24}, {"Matrix4x4", -1, 64}, {"Color32", -1, 4},
    };
    for (const Case& c : cases)
    {
        const ManagedValueTypeSize* s = Find(sizes, c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->managedSize, c.managed) << c.name;
        EXPECT_EQ(s->nativeSize, c.native) << c.name;
    }

    ScriptingTest::LogCapture log;
    int compared = -1;
    // Vector3 matches, while Rect (12 against 16 bytes) and Color (a reference type) count as
    // faults. The three absent types are not among the compared.
    EXPECT_EQ(CheckManagedValueTypeSizes(&compared), 2);
    EXPECT_EQ(compared, 3);
    std::vector<std::string> messages;
    for (const ScriptingTest::CapturedLog& entry : log.entries)
        messages.push_back(entry.message);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Managed type VezozEngine.Color is not a value type; the engine passes ColorRGBAf (16 bytes) by address",
                            "Managed value type VezozEngine.Rect is 12 bytes, the engine's Rectf is 16 bytes",
                        }));
}
