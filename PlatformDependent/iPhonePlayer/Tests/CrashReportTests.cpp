/*
 * Takes crash reports through the whole path after a restart: a report is written in the on-disk
 * format, read back as the pending report, converted to a crash record and deleted. The reading
 * tests share a fixture that points the crash reporter at a caches folder of their own and
 * captures standard output, because the reader explains its result there. Damaged, oversized and
 * missing reports must give no record, and an existing file must stay in place. The conversion and
 * image lookup tests skip the file and start from report data in memory. The last test covers
 * installing the crash callback more than once.
 */
#include "PlatformDependent/iPhonePlayer/CrashReport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Platform/AppShell/CrashReporter.h"

namespace
{
    namespace fs = std::filesystem;
    using appshell::CrashReportWriter;

    // The reports folder in a caches folder of the test's own.
    class PendingCrashReport : public ::testing::Test
    {
    protected:
        fs::path m_Caches;

        void SetUp() override
        {
            // The process id in the name keeps test programs running at the same time out of each
            // other's folder.
            m_Caches = fs::temp_directory_path() / ("vezoz-pending-crash-" + std::to_string(::getpid()));
            // The shared reporter has to know the folder before the reports path is asked for, or
            // the directories would be created somewhere else.
            appshell::CrashReporter::Shared().SetCachesFolderForTests(m_Caches.string());
            fs::create_directories(IosPlayerCrashReportsPath());
        }
        void TearDown() override
        {
            // The overload with an error code does not throw, so a failed cleanup cannot end the
            // test program.
            std::error_code ignored;
            fs::remove_all(m_Caches, ignored);
        }

        static void WriteBytes(const std::string& bytes) { std::ofstream(IosPlayerPendingCrashReportPath(), std::ios::binary) << bytes; }

        // The output of reading the pending report, and the record.
        static std::string Read(std::unique_ptr<CrashReport>& record)
        {
            ::testing::internal::CaptureStdout();
            // Runs between starting and ending the capture, so the returned text holds just what
            // this one read printed.
            record = IosPlayerReadPendingCrashReport();
            return ::testing::internal::GetCapturedStdout();
        }
    };


    // A report as the crash reporter and the crash callback write it.
    void WriteReport(const std::string& path, const std::string& metadataKey)
    {
        // O_TRUNC drops an earlier report, so no old bytes can trail behind the new ones.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        CrashReportWriter w(fd);
        auto string = [&w](uint32_t field, const std::string& text) { w.StringField(field, text.data(), text.size()); };
        // The size of a whole string field, with what precedes the text, as an enclosing message
        // has to count it.
        auto stringSize = [](const std::string& text) { return CrashReportWriter::DelimitedSize(text.size()); };

        // A message's length is written before its content, so it is summed up first from the same
        // fields that follow. A field added below must be added to this sum too, or the reader
        // would split the report at the wrong place.
        w.MessageHead(1, stringSize("SIGSEGV") + stringSize("SEGV_MAPERR") + CrashReportWriter::VarintFieldSize(0xdead));
        string(1, "SIGSEGV");
        string(2, "SEGV_MAPERR");
        w.VarintField(3, 0xdead);

        // One address for each outcome of the image lookup: 0x1800 lies in the first image below,
        // 0x5010 in the second and 0x9000 in neither.
        const uint64_t frames[] = {0x1800, 0x5010, 0x9000};
        size_t framesSize = 0;
        for (uint64_t ip : frames)
            framesSize += CrashReportWriter::DelimitedSize(CrashReportWriter::VarintFieldSize(ip));
        // Frames are messages inside the thread message, so each one counts with its own head and
        // not just with its address.
        w.MessageHead(2, CrashReportWriter::VarintFieldSize(0) + CrashReportWriter::VarintFieldSize(1) + framesSize);
        w.VarintField(1, 0);
        w.VarintField(2, 1);
        for (uint64_t ip : frames)
        {
            w.MessageHead(3, CrashReportWriter::VarintFieldSize(ip));
            w.VarintField(1, ip);
        }
        // The second thread writes its number only; with no crashed field and no frames it must
        // read back as not crashed and empty.
        w.MessageHead(2, CrashReportWriter::VarintFieldSize(3));
        w.VarintField(1, 3);

        // The images cover 0x1000 up to 0x2000 and 0x5000 up to 0x5100, the ends not included.
        const struct
        {
            const char* uuid;
            const char* name;
            uint64_t base, size;
        } images[] = {{"aa01", "/bin/player", 0x1000, 0x1000}, {"bb02", "/lib/libc.so", 0x5000, 0x100}};
        for (const auto& image : images)
        {
            w.MessageHead(3, stringSize(image.uuid) + stringSize(image.name) + CrashReportWriter::VarintFieldSize(image.base) +
                                 CrashReportWriter::VarintFieldSize(image.size));
            string(1, image.uuid);
            string(2, image.name);
            w.VarintField(3, image.base);
            w.VarintField(4, image.size);
        }

        // The managed exception, the log line and the metadata pair use field numbers 10 to 12,
        // well apart from the signal, threads and images at 1 to 3.
        w.MessageHead(10, stringSize("Type") + stringSize("Msg") + stringSize("at A"));
        string(1, "Type");
        string(2, "Msg");
        string(3, "at A");
        w.MessageHead(11, stringSize("line") + CrashReportWriter::VarintFieldSize(1700000000123) + CrashReportWriter::VarintFieldSize(42) +
                              CrashReportWriter::VarintFieldSize(2));
        string(1, "line");
        w.VarintField(2, 1700000000123);
        w.VarintField(3, 42);
        w.VarintField(4, 2);
        w.MessageHead(12, stringSize(metadataKey) + stringSize("v"));
        string(1, metadataKey);
        string(2, "v");
        ::close(fd);
    }
}

TEST_F(PendingCrashReport, AReportIsConvertedFrameByFrameAndThenDeleted)
{
    // At 130 characters the key's length no longer fits in the 7 bits one varint byte carries, so
    // the length takes two bytes and both writer and reader have to handle that.
    const std::string key(130, 'k');
    WriteReport(IosPlayerPendingCrashReportPath(), key);
    std::unique_ptr<CrashReport> record;
    const std::string output = Read(record);
    ASSERT_NE(record, nullptr) << output;
    EXPECT_EQ(output, "CrashReporter: Successfully deleted pending crash report after sending it: " + IosPlayerPendingCrashReportPath() + "\n");
    EXPECT_FALSE(fs::exists(IosPlayerPendingCrashReportPath()));

    EXPECT_TRUE(record->nativeCrashPresent);
    EXPECT_STREQ(record->signalName.c_str(), "SIGSEGV");
    EXPECT_STREQ(record->signalCode.c_str(), "SEGV_MAPERR");
    EXPECT_EQ(record->signalAddress, 0xdead);
    // The report written above carries no program counter for the signal, so the record keeps 0.
    EXPECT_EQ(record->signalPc, 0);
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(record->threads.size(), 2u);
    EXPECT_EQ(record->threads[0].number, 0u);
    EXPECT_TRUE(record->threads[0].crashed);
    EXPECT_EQ(record->threads[1].number, 3u);
    EXPECT_FALSE(record->threads[1].crashed);
    EXPECT_TRUE(record->threads[1].frames.empty());

    // The relative address is the absolute one minus the image base: 0x1800 - 0x1000 = 0x800 and
    // 0x5010 - 0x5000 = 0x10. A frame in no image gets the name "Unknown" and 0 for both base and
    // relative address. Only the frame in the first listed image, the program itself, counts as
    // user code.
    const struct
    {
        const char* uuid;
        const char* name;
        int64_t base;
        bool user;
        int64_t absolute, relative;
    } frames[] = {
        {"aa01", "/bin/player", 0x1000, true, 0x1800, 0x800},
        {"bb02", "/lib/libc.so", 0x5000, false, 0x5010, 0x10},
        {"", "Unknown", 0, false, 0x9000, 0},
    };
    const dynamic_array<CrashFrame>& got = record->threads[0].frames;
    ASSERT_EQ(got.size(), std::size(frames));
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(got[i].imageUuid.c_str(), frames[i].uuid);
        EXPECT_STREQ(got[i].imageName.c_str(), frames[i].name);
        EXPECT_EQ(got[i].imageBaseAddress, frames[i].base);
        EXPECT_EQ(got[i].isUserImage, frames[i].user);
        EXPECT_EQ(got[i].absolutePc, frames[i].absolute);
        EXPECT_EQ(got[i].relativePc, frames[i].relative);
        EXPECT_TRUE(got[i].pdbName.empty());
        EXPECT_FALSE(got[i].managed);
        EXPECT_TRUE(got[i].managedFrameDesc.empty());
    }

    EXPECT_TRUE(record->managedExceptionPresent);
    EXPECT_STREQ(record->exceptionType.c_str(), "Type");
    EXPECT_STREQ(record->exceptionMessage.c_str(), "Msg");
    EXPECT_STREQ(record->exceptionStackTrace.c_str(), "at A");
    ASSERT_EQ(record->logMessages.size(), 1u);
    EXPECT_STREQ(record->logMessages[0].message.c_str(), "line");
    EXPECT_EQ(record->logMessages[0].timeStamp, 1700000000123);
    EXPECT_EQ(record->logMessages[0].frame, 42u);
    EXPECT_EQ(record->logMessages[0].logType, 2);
    ASSERT_EQ(record->userMetadata.size(), 1u);
    EXPECT_EQ(std::string(record->userMetadata[0].key.c_str()), key);
    EXPECT_STREQ(record->userMetadata[0].value.c_str(), "v");
}

TEST_F(PendingCrashReport, AMissingOrDamagedReportGivesNoRecordAndIsKept)
{
    // Texts with a zero byte are given a length, since a literal would otherwise end there. In the
    // row with "ab" the literal is split, because a and b are hex digits and would be taken into
    // the escape before them.
    const struct
    {
        const char* what;
        bool file;
        std::string bytes;
        std::string message; // after "CrashReporter: "
    } cases[] = {
        {"no file", false, "", "No pending report exists at " + IosPlayerPendingCrashReportPath() + "\n"},
        {"empty", true, "", "Could not parse crash report: the report names no signal\n"},
        {"cut inside a number", true, "\x0a\x85", "Could not parse crash report: the report ends inside a number\n"},
        {"a length beyond the end", true, "\x0a\x05" "ab", "Could not parse crash report: a field is longer than the report\n"},
        {"an unknown wire type", true, "\x0f", "Could not parse crash report: a field has an unknown wire type\n"},
        {"a damaged frame", true, std::string("\x0a\x00\x12\x03\x1a\x01\x08", 7), "Could not parse crash report: the report ends inside a number\n"},
        {"field number 0", true, std::string("\x02\x00", 2), "Could not parse crash report: a field has the number 0\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.file)
            WriteBytes(c.bytes);
        // Starts as null and is assigned by Read, so the check below sees the reader's own answer.
        std::unique_ptr<CrashReport> record;
        EXPECT_EQ(Read(record), "CrashReporter: " + c.message);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(fs::exists(IosPlayerPendingCrashReportPath()), c.file) << "a damaged report is not deleted";
        std::error_code ignored;
        // Clears the folder for the next row; where there was no file the error is simply dropped.
        fs::remove(IosPlayerPendingCrashReportPath(), ignored);
    }
    // Fields the reader does not know, of every wire type, are skipped.
    WriteBytes(std::string("\x0a\x00" "\x20\x01" "\x29" "12345678" "\x35" "1234" "\x3a\x01x", 21));
    // The explicit length of 21 in the line above keeps the zero byte and everything after it in
    // the report.
    std::unique_ptr<CrashReport> record;
    Read(record);
    EXPECT_NE(record, nullptr);
}

TEST_F(PendingCrashReport, AReportLargerThanAnyCrashCanWriteIsRefusedAndKept)
{
    WriteBytes("\x0a\x00");
    // Growing the file fills it with zeros, so a report one byte over the limit needs no such
    // buffer in the test. The expected message names the size, which shows that the refusal comes
    // from it and not from parsing.
    fs::resize_file(IosPlayerPendingCrashReportPath(), kMaxPendingCrashReportBytes + 1);
    std::unique_ptr<CrashReport> record;
    EXPECT_EQ(Read(record), "CrashReporter: Could not read crash report: it is " + std::to_string(kMaxPendingCrashReportBytes + 1) +
                                " bytes, more than " + std::to_string(kMaxPendingCrashReportBytes) + "\n");
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(fs::exists(IosPlayerPendingCrashReportPath()));
}

TEST(CrashReportConversion, OnlyTheNewestLogMessagesTheRingHoldsAreKept)
{
    appshell::CrashReportData report;
    // Three more than the ring holds, so messages 0, 1 and 2 must go, message 3 comes first and
    // the last one is count - 1.
    const int count = CrashLogBuffer::kMaxCapacity + 3;
    for (int i = 0; i < count; ++i)
        report.logMessages.push_back({std::to_string(i), 0, (uint64_t)i, 3});
    const std::unique_ptr<CrashReport> record = IosPlayerConvertCrashReport(report);
    ASSERT_EQ(record->logMessages.size(), (size_t)CrashLogBuffer::kMaxCapacity);
    EXPECT_STREQ(record->logMessages[0].message.c_str(), "3");
    EXPECT_EQ(record->logMessages[CrashLogBuffer::kMaxCapacity - 1].frame, (uint32_t)count - 1);
}

TEST(CrashImage, TheFirstImageHoldingTheAddressWithoutItsTagBitsIsFound)
{
    appshell::CrashReportData report;
    // The first two ranges overlap from 0x1800 to 0x1fff, which makes the order of the list
    // matter; the third starts at 0x4000 and is empty.
    report.images = {{"a", "program", 0x1000, 0x1000}, {"b", "library", 0x1800, 0x1000}, {"c", "empty", 0x4000, 0}};
    const struct
    {
        uint64_t address;
        const char* image; // null: none
        bool first;
    } cases[] = {
        {0x1000, "program", true},
        {0x1fff, "program", true}, // overlapping ranges: the first listed
        {0x2000, "library", false},
        {0x27ff, "library", false},
        {0x2800, nullptr, false},  // the end is outside
        {0x0fff, nullptr, false},
        {0x4000, nullptr, false},  // an image of size 0 holds nothing
        {(0xabcdull << 48) | 0x1004, "program", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        // Set to the opposite of the expected value, so the case passes only if the lookup writes
        // the flag, also when it finds no image.
        bool first = !c.first;
        const appshell::CrashReportData::Image* image = IosPlayerFindCrashImage(report, c.address, first);
        // EXPECT_STREQ treats two null pointers as equal, which covers the rows that expect no
        // image.
        EXPECT_STREQ(image != nullptr ? image->name.c_str() : nullptr, c.image);
        EXPECT_EQ(first, c.first);
    }
}

TEST(CrashImage, ATaggedFrameIsPlacedInItsImageWithoutItsTagBits)
{
    appshell::CrashReportData report;
    report.images = {{"a", "program", 0x1000, 0x1000}};
    // The top 16 bits hold a tag above the plain address 0x1004.
    const uint64_t tagged = (0xabcdull << 48) | 0x1004;
    report.threads.push_back({0, true, {tagged}});
    const std::unique_ptr<CrashReport> record = IosPlayerConvertCrashReport(report);
    ASSERT_EQ(record->threads.size(), 1u);
    ASSERT_EQ(record->threads[0].frames.size(), 1u);
    const CrashFrame& frame = record->threads[0].frames[0];
    EXPECT_STREQ(frame.imageName.c_str(), "program");
    EXPECT_EQ(frame.absolutePc, (int64_t)tagged) << "the frame keeps what was recorded";
    // Computed without the tag: 0x1004 - 0x1000 = 4. Subtracting the base from the recorded value
    // would leave the tag in the result.
    EXPECT_EQ(frame.relativePc, 0x4);
}

TEST(CrashCallback, ASecondInstallationOnlyLogs)
{
    // Static, because the log function below is a lambda without captures and can only reach
    // variables that outlive the call.
    static std::vector<std::string> s_Lines;
    // Static lines survive a repeated run of the test, so they are emptied at the start.
    s_Lines.clear();
    IosPlayerSetCrashSystemLog([](const char* line) { s_Lines.push_back(line); });
    IosPlayerInstallCrashCallback();
    s_Lines.clear(); // whether this program installed it before does not matter
    IosPlayerInstallCrashCallback();
    IosPlayerInstallCrashCallback();
    // Takes the test's log function out again before the lines are compared, so later tests do not
    // write into this list.
    IosPlayerSetCrashSystemLog(nullptr);
    EXPECT_EQ(s_Lines, (std::vector<std::string>{"Crash callback already added!", "Crash callback already added!"}));
}
