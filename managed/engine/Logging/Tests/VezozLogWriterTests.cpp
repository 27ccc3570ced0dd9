/*
 * Checks which texts the log writer passes to the engine, with the native write replaced by a
 * recorder that keeps one entry per call. The tests write directly, by character range and through
 * the console, then compare the recorded list, which is emptied before each test.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Console.h"
#include "managed/engine/Logging/VezozLogWriter.h"

// This file's own names: its test program compiles as one unit.
namespace VezozLogWriterTestsFile
{

using VezozEngine::VezozLogWriter;

namespace
{
    std::vector<std::string> s_Written;

    // A null that got through would show up as its own entry instead of passing for empty text.
    void RecordWrite(mrt::String* text) { s_Written.push_back(text ? text->ToUtf8() : "<null>"); }

    class LogWriter : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            mrt::RegisterInternalCall("VezozEngine.VezozLogWriter::WriteStringToVezozLogImpl(System.String)", &RecordWrite);
        }
        void SetUp() override { s_Written.clear(); }
        mrt::Ref<VezozLogWriter> writer = mrt::New<VezozLogWriter>();
    };
}

TEST_F(LogWriter, NullTextsWriteNothingAndOneCharacterIsOneText)
{
    writer->Write(mrt::Ref<mrt::String>());
    VezozLogWriter::WriteStringToVezozLog(nullptr);
    EXPECT_TRUE(s_Written.empty());
    writer->Write(u'x');
    writer->Write(mrt::Str("line"));
    EXPECT_EQ(s_Written, (std::vector<std::string>{"x", "line"}));
    EXPECT_EQ(writer->get_Encoding(), mrt::Encoding::UTF8());
}

TEST_F(LogWriter, ACharacterRangeIsCheckedThenWrittenAsOneText)
{
    mrt::Ref<mrt::Array<char16_t>> chars = mrt::Array<char16_t>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        (*chars)[i] = static_cast<char16_t>(u'a' + i);
    // Index 1 and count 3 take b, c and d out of abcde.
    writer->Write(chars, 1, 3);
    EXPECT_EQ(s_Written, (std::vector<std::string>{"bcd"}));
    // Only two characters remain from index 3, so a count of 3 is refused.
    EXPECT_THROW(writer->Write(chars, 3, 3), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(writer->Write(chars, -1, 1), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(writer->Write(mrt::Ref<mrt::Array<char16_t>>(), 0, 0), mrt::ArgumentNullException::Throwable);
    // Still the one entry from the valid range: a refused call writes nothing.
    EXPECT_EQ(s_Written.size(), 1u);
}

TEST_F(LogWriter, TheClassLibraryStartRoutesConsoleOutputToTheLog)
{
    // SetHook returns the hook it replaces, so this call fetches the current one for restoring
    // before Init installs its own.
    mrt::ConsoleHook previous = mrt::Console::SetHook({});
    VezozEngine::ClassLibraryInitializer::Init();
    mrt::Console::WriteLine(mrt::Str("from the console"));
    mrt::Console::SetHook(previous);
    EXPECT_EQ(s_Written, (std::vector<std::string>{"from the console\n"}));
}

}  // namespace VezozLogWriterTestsFile
