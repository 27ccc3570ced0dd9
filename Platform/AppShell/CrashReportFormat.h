#pragma once

// The crash reporter's report: one Protocol Buffers message. The reporter
// writes its own fields while the process dies (1 the signal, 2 each thread
// with its frames, 3 each executable image); whoever registered the crash
// callback appends further top-level fields (10, 11 and 12 are read here).
//
//   1 signal    { 1 name: string, 2 code: string, 3 address: varint }
//   2 thread    { 1 number: varint, 2 crashed: varint, 3 frame { 1 ip: varint } }
//   3 image     { 1 uuid: string, 2 name: string, 3 base: varint, 4 size: varint }
//   10 managed exception { 1 type, 2 message, 3 stack trace: string }
//   11 log message { 1 text: string, 2 time stamp, 3 frame, 4 type: varint }
//   12 metadata pair { 1 key, 2 value: string }

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace appshell
{
    // Writes the wire format to a file descriptor without allocating, as a
    // crash callback may.
    class CrashReportWriter
    {
    public:
        explicit CrashReportWriter(int fd) : m_Fd(fd) {}

        static size_t VarintSize(uint64_t value);
        // A length-delimited field holding `length` bytes: its tag, its
        // length varint and the bytes.
        static size_t DelimitedSize(size_t length) { return 1 + VarintSize(length) + length; }
        static size_t VarintFieldSize(uint64_t value) { return 1 + VarintSize(value); }

        void Varint(uint64_t value);
        void Bytes(const void* bytes, size_t size);
        // Tags of fields 1 to 15.
        void Tag(uint32_t field, uint32_t wireType) { Byte((uint8_t)(field * 8 + wireType)); }
        void StringField(uint32_t field, const char* text, size_t length);
        void VarintField(uint32_t field, uint64_t value);
        // The head of a nested message of `length` bytes.
        void MessageHead(uint32_t field, size_t length);

    private:
        void Byte(uint8_t byte) { Bytes(&byte, 1); }
        int m_Fd;
    };

    struct CrashReportData
    {
        // Addresses keep the bits of this platform's user address space;
        // the bits above them are tags, not address.
        static constexpr int kAddressBits = 47;
        static constexpr uint64_t Untagged(uint64_t address) { return address & ((1ull << kAddressBits) - 1); }

        struct Thread
        {
            uint32_t number = 0;
            bool crashed = false;
            std::vector<uint64_t> frames;
        };
        struct Image
        {
            std::string uuid;
            std::string name;
            uint64_t base = 0;
            uint64_t size = 0;
        };
        struct LogMessage
        {
            std::string text;
            uint64_t timeStamp = 0;
            uint64_t frame = 0;
            uint64_t type = 0;
        };

        std::string signalName;
        std::string signalCode;
        uint64_t signalAddress = 0;
        std::vector<Thread> threads;
        std::vector<Image> images;

        bool hasManagedException = false;
        std::string exceptionType;
        std::string exceptionMessage;
        std::string exceptionStackTrace;

        std::vector<LogMessage> logMessages;
        std::vector<std::pair<std::string, std::string>> metadata;

        // False, with the reason, when the bytes are not such a report;
        // unknown fields are skipped.
        bool Parse(const uint8_t* bytes, size_t size, std::string* error);

    };
}
