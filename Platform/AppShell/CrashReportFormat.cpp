/*
 * Writes crash report fields to a file descriptor in wire format and reads such a report back into
 * CrashReportData. Written bytes go straight out through Bytes, with no buffer to return to, so a
 * nested message's length must be worked out with the size helpers before its head is written. For
 * reading, Parse runs ReadMessage over the whole report and a lambda for each message type stores
 * the fields it knows; a nested message gets a Reader bounded by its own length. The first failure
 * ends the parse, and its reason travels up through one shared string.
 */
#include "Platform/AppShell/CrashReportFormat.h"

#include <cstring>

#include "Platform/AppShell/CrashReporter.h"

namespace appshell
{
    // Counts the bytes that Varint writes for the value, seven bits to a byte: 0 and 127 take one,
    // 300 takes two because 300 >> 7 leaves 2. The loop must stay in step with the one in Varint,
    // or the lengths written ahead of nested messages would no longer match their contents.
    size_t CrashReportWriter::VarintSize(uint64_t value)
    {
        size_t n = 1;
        for (; value >= 0x80; value >>= 7)
            ++n;
        return n;
    }

    void CrashReportWriter::Varint(uint64_t value)
    {
        // Enough for the largest value: 64 bits in groups of seven make nine full groups and one
        // bit more.
        uint8_t bytes[10];
        size_t n = 0;
        // The low group goes first, and the top bit marks that another byte follows. 300 is
        // written as 0xAC, then 0x02.
        for (; value >= 0x80; value >>= 7)
            bytes[n++] = (uint8_t)(value | 0x80);
        bytes[n++] = (uint8_t)value;
        Bytes(bytes, n);
    }

    void CrashReportWriter::Bytes(const void* bytes, size_t size)
    {
        CrashReporter::WriteAll(m_Fd, bytes, size);
    }

    void CrashReportWriter::StringField(uint32_t field, const char* text, size_t length)
    {
        Tag(field, 2);
        Varint(length);
        Bytes(text, length);
    }

    void CrashReportWriter::VarintField(uint32_t field, uint64_t value)
    {
        Tag(field, 0);
        Varint(value);
    }

    // The caller must follow this with fields that add up to exactly `length` bytes, because a
    // reader looks for the next field's tag right after them.
    void CrashReportWriter::MessageHead(uint32_t field, size_t length)
    {
        Tag(field, 2);
        Varint(length);
    }

    namespace
    {
        // Reads one message's fields; every read is checked against its end.
        class Reader
        {
        public:
            Reader(const uint8_t* begin, const uint8_t* end) : m_At(begin), m_End(end) {}

            bool AtEnd() const { return m_At == m_End; }
            const char* Error() const { return m_Error; }

            bool Varint(uint64_t& value)
            {
                value = 0;
                // The shifts run 0, 7 and so on to 63, which allows ten bytes. 0xAC 0x02 gives
                // 0x2C + (2 << 7) = 300.
                for (int shift = 0; shift < 64; shift += 7)
                {
                    if (m_At == m_End)
                        return Fail("the report ends inside a number");
                    const uint8_t byte = *m_At++;
                    value |= (uint64_t)(byte & 0x7f) << shift;
                    if ((byte & 0x80) == 0)
                        return true;
                }
                return Fail("a number is longer than ten bytes");
            }

            // The field number and wire type of the next field.
            bool Key(uint64_t& field, uint32_t& wireType)
            {
                uint64_t key = 0;
                if (!Varint(key))
                    return false;
                // The low three bits are the wire type and the rest the number: 0x12 is field 2
                // with wire type 2.
                field = key >> 3;
                wireType = (uint32_t)(key & 7);
                if (field == 0)
                    return Fail("a field has the number 0");
                return true;
            }

            // Hands out the field's bytes as a reader of their own and moves this one past them,
            // so it continues at the next field however much of the inner message gets read.
            bool Delimited(Reader& inner)
            {
                uint64_t length = 0;
                if (!Varint(length))
                    return false;
                // The length is compared with the bytes left before it is added to m_At, so a huge
                // value is refused without forming a pointer beyond the end.
                if (length > (uint64_t)(m_End - m_At))
                    return Fail("a field is longer than the report");
                inner = Reader(m_At, m_At + length);
                m_At += length;
                return true;
            }

            // The text is copied, so it may outlive the report's bytes. Its length comes from the
            // field and not from a terminator: zero bytes are kept, and a length of 0 gives an
            // empty string.
            bool String(std::string& text)
            {
                Reader inner(nullptr, nullptr);
                if (!Delimited(inner))
                    return false;
                text.assign((const char*)inner.m_At, (size_t)(inner.m_End - inner.m_At));
                return true;
            }

            // A field this reader does not know, or one of the wrong wire type.
            bool Skip(uint32_t wireType)
            {
                uint64_t ignored = 0;
                Reader inner(nullptr, nullptr);
                // The wire type alone tells how far a value reaches, which lets a field be passed
                // over without knowing its meaning. Types without a case here fail the report,
                // since the start of the next field could not be found.
                switch (wireType)
                {
                    case 0: return Varint(ignored);
                    case 1: return Advance(8);
                    case 2: return Delimited(inner);
                    case 5: return Advance(4);
                    default: return Fail("a field has an unknown wire type");
                }
            }

            bool Fail(const char* error)
            {
                m_Error = error;
                return false;
            }

        private:
            bool Advance(size_t n)
            {
                if (n > (size_t)(m_End - m_At))
                    return Fail("the report ends inside a field");
                m_At += n;
                return true;
            }

            const uint8_t* m_At;
            const uint8_t* m_End;
            // Points at a string literal, not owned. It stays null while the failure lies in a
            // nested reader and not in this one.
            const char* m_Error = nullptr;
        };

        // Reads every field of a message, handing each to `read` (field,
        // wire type, reader) which answers false on an error, or reads
        // nothing and answers true for a field it leaves to be skipped.
        template<class Read>
        bool ReadMessage(Reader& reader, Read read, std::string* error)
        {
            // A message ends exactly where its reader does, so an empty one succeeds without a
            // call to `read`.
            while (!reader.AtEnd())
            {
                uint64_t field = 0;
                uint32_t wireType = 0;
                bool handled = false;
                // A field left unhandled must still be skipped, or the next round would take its
                // value for a key.
                if (!reader.Key(field, wireType) || !read(field, wireType, reader, handled) ||
                    (!handled && !reader.Skip(wireType)))
                {
                    // The innermost message fails first and records its reason. The messages
                    // around it then fail as well, and without this test they would replace that
                    // reason with "damaged report".
                    if (error != nullptr && error->empty())
                        *error = reader.Error() != nullptr ? reader.Error() : "damaged report";
                    return false;
                }
            }
            return true;
        }

        bool ReadNested(Reader& reader, Reader& inner) { return reader.Delimited(inner); }
    }

    bool CrashReportData::Parse(const uint8_t* bytes, size_t size, std::string* error)
    {
        *this = CrashReportData();
        std::string failure;
        Reader top(bytes, bytes + size);
        bool hasSignal = false;
        // Each nested field: its reader, then the inner message's fields.
        auto nested = [&failure](Reader& reader, auto readInner) {
            Reader inner(nullptr, nullptr);
            if (!ReadNested(reader, inner))
                return false;
            return ReadMessage(inner, readInner, &failure);
        };
        const bool ok = ReadMessage(
            top,
            [&](uint64_t field, uint32_t type, Reader& r, bool& handled) {
                // Known numbers with another wire type leave here too, with `handled` still false,
                // so ReadMessage skips them like unknown fields.
                if (type != 2 || (field != 1 && field != 2 && field != 3 && field != 10 && field != 11 && field != 12))
                    return true;
                handled = true;
                switch (field)
                {
                    case 1:
                        hasSignal = true;
                        return nested(r, [&](uint64_t f, uint32_t t, Reader& in, bool& h) {
                            h = (f == 1 || f == 2) ? t == 2 : f == 3 && t == 0;
                            return !h || (f == 1 ? in.String(signalName) : f == 2 ? in.String(signalCode) : in.Varint(signalAddress));
                        });
                    case 2:
                    {
                        // Each occurrence of the field adds an entry. The reference stays valid
                        // during the nested read because nothing else is added to `threads` until
                        // that returns; the images, log messages and metadata pairs below rely on
                        // the same.
                        Thread& thread = threads.emplace_back();
                        return nested(r, [&](uint64_t f, uint32_t t, Reader& in, bool& h) {
                            uint64_t value = 0;
                            if (f == 3 && t == 2)
                            {
                                h = true;
                                // The slot is added before the frame is read, so a frame without
                                // an address stays in the list as 0.
                                uint64_t& ip = thread.frames.emplace_back();
                                return nested(in, [&](uint64_t ff, uint32_t tt, Reader& frame, bool& hh) {
                                    hh = ff == 1 && tt == 0;
                                    return !hh || frame.Varint(ip);
                                });
                            }
                            h = (f == 1 || f == 2) && t == 0;
                            if (!h)
                                return true;
                            if (!in.Varint(value))
                                return false;
                            if (f == 1)
                                thread.number = (uint32_t)value;
                            else
                                thread.crashed = value != 0;
                            return true;
                        });
                    }
                    case 3:
                    {
                        Image& image = images.emplace_back();
                        return nested(r, [&](uint64_t f, uint32_t t, Reader& in, bool& h) {
                            // Key has already refused field 0, so `f <= 2` means 1 or 2 here.
                            h = f <= 2 ? t == 2 : f <= 4 && t == 0;
                            if (!h)
                                return true;
                            return f == 1 ? in.String(image.uuid) : f == 2 ? in.String(image.name)
                                 : f == 3 ? in.Varint(image.base) : in.Varint(image.size);
                        });
                    }
                    case 10:
                        hasManagedException = true;
                        return nested(r, [&](uint64_t f, uint32_t t, Reader& in, bool& h) {
                            h = f >= 1 && f <= 3 && t == 2;
                            return !h || in.String(f == 1 ? exceptionType : f == 2 ? exceptionMessage : exceptionStackTrace);
                        });
                    case 11:
                    {
                        LogMessage& message = logMessages.emplace_back();
                        return nested(r, [&](uint64_t f, uint32_t t, Reader& in, bool& h) {
                            h = f == 1 ? t == 2 : f >= 2 && f <= 4 && t == 0;
                            if (!h)
                                return true;
                            return f == 1 ? in.String(message.text) : in.Varint(f == 2 ? message.timeStamp : f == 3 ? message.frame : message.type);
                        });
                    }
                    // Only field 12 arrives here, given the test ahead of the switch.
                    default:
                    {
                        std::pair<std::string, std::string>& pair = metadata.emplace_back();
                        return nested(r, [&](uint64_t f, uint32_t t, Reader& in, bool& h) {
                            h = (f == 1 || f == 2) && t == 2;
                            return !h || in.String(f == 1 ? pair.first : pair.second);
                        });
                    }
                }
            },
            &failure);
        // Input of size 0 reads as a message without fields and fails at this point, not earlier.
        if (ok && !hasSignal)
            failure = "the report names no signal";
        // Fields read before the failure are dropped, so a caller finds either a whole report or
        // an empty one.
        if (!ok || !hasSignal)
        {
            if (error != nullptr)
                *error = failure;
            *this = CrashReportData();
        }
        return ok && hasSignal;
    }
}
