/*
 * Checks the text that stack frames and exceptions are turned into for the log. Each test runs
 * with a fixed capture function in place of the real one, so the reporter's stack is one known
 * frame. Some tests format hand-built frames directly; others go through the current stack or an
 * exception and expect that known frame in the result. The capture function and the project folder
 * are state of the utility that outlives a test, so the fixture sets both again in TearDown.
 */
#include <gtest/gtest.h>

#include "managed/engine/Logging/StackTraceUtility.h"

// This file's own names: its test program compiles as one unit.
namespace StackTraceUtilityTestsFile
{

using VezozEngine::StackFrameList;
using VezozEngine::StackFrameRecord;
using VezozEngine::StackTraceUtility;

namespace
{
    // Leaves hasMethod and hasDeclaringClass at their defaults; a test that wants a frame without
    // one of them clears the flag itself.
    StackFrameRecord Frame(std::string ns, std::string cls, std::string method, std::vector<std::string> parameters = {},
                           std::string file = {}, int32_t line = 0)
    {
        StackFrameRecord f;
        f.declaringNamespace = std::move(ns);
        f.declaringClass = std::move(cls);
        f.method = std::move(method);
        f.parameterTypes = std::move(parameters);
        f.fileName = std::move(file);
        f.line = line;
        return f;
    }

    std::string Format(const StackFrameList& frames) { return mrt::ToUtf8(StackTraceUtility::ExtractFormattedStackTrace(frames)); }

    // The reporting code's own stack, as the capture hands it over.
    StackFrameList ReporterStack(int32_t skip)
    {
        // The utility has to ask for exactly one skipped frame on each path that reaches the
        // capture. EXPECT is used because a fatal ASSERT returns without a value and would not
        // compile in a function that returns a list.
        EXPECT_EQ(skip, 1);
        return {Frame("Game", "Reporter", "Report")};
    }

    class StackTraces : public ::testing::Test
    {
    protected:
        // SetStackCapture returns the function it replaces, which TearDown needs to put it back.
        void SetUp() override { previous = StackTraceUtility::SetStackCapture(&ReporterStack); }
        void TearDown() override
        {
            StackTraceUtility::SetStackCapture(previous);
            StackTraceUtility::SetProjectFolder(mrt::Str(""));
        }
        VezozEngine::StackCaptureFunction previous = nullptr;
    };
}

TEST_F(StackTraces, FrameLinesFromTheirRecords)
{
    struct Case
    {
        StackFrameRecord frame;
        const char* line;
    };
    // An empty namespace leaves no leading dot, and parameter types are joined by a comma and a
    // space. The file and line are added only when the frame has a file. Debug:Log and
    // MonoBehaviour:print are logging entry points whose location is left out even though their
    // frames carry one, while MonoBehaviour:Invoke keeps its own, so the class alone does not
    // decide it.
    const Case cases[] = {
        {Frame("", "Spawner", "Run"), "Spawner:Run()\n"},
        {Frame("Game.Staff", "Hiring", "Offer", {"Int32", "String"}), "Game.Staff.Hiring:Offer(Int32, String)\n"},
        {Frame("Game", "Hiring", "Offer", {"Single"}, "/src/Hiring.cs", 42), "Game.Hiring:Offer(Single) (at /src/Hiring.cs:42)\n"},
        {Frame("VezozEngine", "Debug", "Log", {"Object"}, "/engine/Debug.cs", 7), "VezozEngine.Debug:Log(Object)\n"},
        {Frame("VezozEngine", "MonoBehaviour", "print", {"Object"}, "/engine/MonoBehaviour.cs", 9), "VezozEngine.MonoBehaviour:print(Object)\n"},
        {Frame("VezozEngine", "MonoBehaviour", "Invoke", {}, "/engine/MonoBehaviour.cs", 9), "VezozEngine.MonoBehaviour:Invoke() (at /engine/MonoBehaviour.cs:9)\n"},
    };
    // Each record is formatted as a list of one, so the expected text includes the line break that
    // ends every frame.
    for (const Case& c : cases)
        EXPECT_EQ(Format({c.frame}), c.line);
}

TEST_F(StackTraces, FramesWithoutMethodOrClassGiveNoLineAndANullFrameIsAnError)
{
    StackFrameRecord noMethod = Frame("Game", "A", "B");
    noMethod.hasMethod = false;
    StackFrameRecord noClass = Frame("Game", "A", "B");
    noClass.hasDeclaringClass = false;
    // The dropped frames stand on both sides of the kept one, which shows that they leave no blank
    // line and do not end the walk.
    EXPECT_EQ(Format({noMethod, Frame("", "Kept", "Run"), noClass}), "Kept:Run()\n");
    // A null entry differs from a frame without a method: it fails the whole call, even after a
    // good frame.
    EXPECT_THROW(Format({Frame("", "Kept", "Run"), std::nullopt}), mrt::NullReferenceException::Throwable);
}

TEST_F(StackTraces, TheProjectFolderIsCutOffOnlyWhereItPrefixesThePath)
{
    StackTraceUtility::SetProjectFolder(mrt::Str("C:\\work\\game\\"));
    // The folder is stored with forward slashes, whichever kind it was given with.
    EXPECT_EQ(StackTraceUtility::GetProjectFolder(), "C:/work/game/");
    // The match ignores the kind of slash, but what remains keeps the frame's own: cutting the
    // folder from C:\work\game\Assets\A.cs leaves Assets\A.cs with its backslash.
    EXPECT_EQ(Format({Frame("", "A", "B", {}, "C:\\work\\game\\Assets\\A.cs", 3)}), "A:B() (at Assets\\A.cs:3)\n");
    EXPECT_EQ(Format({Frame("", "A", "B", {}, "C:/work/game/Assets/A.cs", 3)}), "A:B() (at Assets/A.cs:3)\n");
    EXPECT_EQ(Format({Frame("", "A", "B", {}, "/elsewhere/A.cs", 3)}), "A:B() (at /elsewhere/A.cs:3)\n");
    // A null folder switches the cutting off, so the same path that was shortened above is now
    // printed whole.
    StackTraceUtility::SetProjectFolder(nullptr);
    EXPECT_EQ(Format({Frame("", "A", "B", {}, "C:/work/game/Assets/A.cs", 3)}), "A:B() (at C:/work/game/Assets/A.cs:3)\n");
}

TEST_F(StackTraces, TheCurrentStackComesFromTheCapture)
{
    EXPECT_EQ(mrt::ToUtf8(StackTraceUtility::ExtractStackTrace()), "Game.Reporter:Report()\n");
    // Without a capture function the trace is empty text, not an error.
    StackTraceUtility::SetStackCapture(nullptr);
    EXPECT_EQ(mrt::ToUtf8(StackTraceUtility::ExtractStackTrace()), "") << "the runtime records no stack of its own";
}

TEST_F(StackTraces, AnInnerExceptionComesFirstThenTheRethrowTheOuterStackAndTheReporter)
{
    mrt::Ref<mrt::Exception> inner = mrt::New<mrt::InvalidOperationException>(mrt::Str("inner failed"));
    inner->SetStackTrace(mrt::Str("Game.Inner:Throw()"));
    mrt::Ref<mrt::Exception> outer = mrt::New<mrt::Exception>(mrt::Str("outer failed"), inner);
    outer->SetStackTrace(mrt::Str("Game.Outer:Catch()"));
    mrt::Ref<mrt::String> message;
    mrt::Ref<mrt::String> trace;
    // The message comes from the innermost exception, because the chain is unwound from the inside
    // out. The outer exception appears only in the trace, as a rethrow line with its type and
    // message ahead of its own stack.
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, mrt::Out<mrt::Ref<mrt::String>>(&message), mrt::Out<mrt::Ref<mrt::String>>(&trace));
    EXPECT_EQ(mrt::ToUtf8(message), "InvalidOperationException: inner failed");
    EXPECT_EQ(mrt::ToUtf8(trace), "Game.Inner:Throw()\n"
                                  "Rethrow as Exception: outer failed\n"
                                  "Game.Outer:Catch()\n"
                                  "Game.Reporter:Report()\n");
}

TEST_F(StackTraces, ABlankMessageGivesTheBareTypeNameAndBadArgumentsAreRefused)
{
    mrt::Ref<mrt::String> message;
    mrt::Ref<mrt::String> trace;
    // Takes a plain Object so that null and a string can be passed as well as an exception.
    auto extract = [&](mrt::Ref<mrt::Object> e) {
        StackTraceUtility::ExtractStringFromExceptionInternal(e, mrt::Out<mrt::Ref<mrt::String>>(&message), mrt::Out<mrt::Ref<mrt::String>>(&trace));
    };
    // Spaces alone count as no message, so the colon after the type name is dropped too.
    extract(mrt::New<mrt::InvalidOperationException>(mrt::Str("   ")));
    EXPECT_EQ(mrt::ToUtf8(message), "InvalidOperationException");
    // The missing stack still takes up its line, hence the break before the reporter's frame.
    EXPECT_EQ(mrt::ToUtf8(trace), "\nGame.Reporter:Report()\n") << "no recorded stack of its own";
    // Cleared so that the last check can tell an untouched output from the text of the call above.
    message = nullptr;
    EXPECT_THROW(extract(nullptr), mrt::ArgumentException::Throwable);
    EXPECT_THROW(extract(mrt::Str("not an exception")), mrt::ArgumentException::Throwable);
    EXPECT_EQ(message, nullptr) << "nothing is written for a refused argument";
}

}  // namespace StackTraceUtilityTestsFile
