/*
 * Opens the system's maths library through OpenFunctions, looks up two functions by name and
 * checks both outcomes: a table that can be called, or no table and a reason that names what was
 * missing.
 */
#include "Platform/AppShell/LibraryFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    struct MathFunctions
    {
        double (*cos)(double) = nullptr;
        double (*sqrt)(double) = nullptr;
    };

    // The second name is a parameter so that a test can ask for a function the library lacks. Each
    // field's signature must match the library's function, as the call goes through it.
    appshell::OpenedFunctions<MathFunctions> OpenMath(const char* file, const char* secondName)
    {
        return appshell::OpenFunctions<MathFunctions>(file, "the maths library", [secondName](appshell::LibraryOpening& library, MathFunctions& f) {
            library.Find("cos", f.cos);
            library.Find(secondName, f.sqrt);
        });
    }
}

TEST(LibraryFunctions, AnOpenedTableCallsTheLibrary)
{
    const appshell::OpenedFunctions<MathFunctions> opened = OpenMath("libm.so.6", "sqrt");
    // A marker, since success must leave the reason alone.
    std::string reason = "untouched";
    const MathFunctions* math = opened.Get(&reason);
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(reason, "untouched");
    EXPECT_DOUBLE_EQ(math->sqrt(16.0), 4.0);
    EXPECT_DOUBLE_EQ(opened.GetOrEnd().cos(0.0), 1.0);
}

TEST(LibraryFunctions, AMissingLibraryOrFunctionGivesNoTableAndTheReason)
{
    struct Case
    {
        const char* file;
        const char* secondName;
        const char* reason;
    };
    const Case cases[] = {
        {"libvz-no-such-library.so.1", "sqrt", "the maths library cannot be opened: libvz-no-such-library.so.1"},
        {"libm.so.6", "vz_no_such_function", "the maths library has no vz_no_such_function"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const appshell::OpenedFunctions<MathFunctions> opened = OpenMath(c.file, c.secondName);
        std::string reason;
        EXPECT_EQ(opened.Get(&reason), nullptr);
        // Only the start is compared, which leaves room for further detail after it.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        // The statement runs in a child process, so the abort does not end the test program.
        EXPECT_EXIT(opened.GetOrEnd(), testing::KilledBySignal(SIGABRT), c.reason);
    }
}
