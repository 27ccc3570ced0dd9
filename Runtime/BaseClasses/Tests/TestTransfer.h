/*
 * A type's own Transfer member lists its fields once, and each visitor here runs that list for a
 * different end: writing, reading or remapping references. Composite values call back into the
 * visitor for their members, and the depth counters of the writer and the reader tell top-level
 * fields from nested ones. The writer's bytes feed the sequential reader and its topLevel map
 * feeds the keyed one, so Encode and Decode must change together.
 */
#pragma once

// Small transfer visitors for the tests: a writer that records every field
// (name, type name, meta flags) and encodes values into a little-endian
// stream, a sequential reader of that stream, and a reader by field name over
// the top-level fields (fields may be absent, the stored version is chosen).

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace testtransfer
{
    template<class T, class = void>
    struct IsComposite : std::false_type {};
    // Chosen when T has an accessible member GetTypeString. For a type such as int the expression
    // is ill-formed, so this specialization drops out and the false case above applies.
    template<class T>
    struct IsComposite<T, std::void_t<decltype(&T::GetTypeString)> > : std::true_type {};

    template<class T> struct IsArray : std::false_type {};
    template<class T, size_t A> struct IsArray<dynamic_array<T, A> > : std::true_type {};

    template<class T>
    const char* TypeName()
    {
        // The last branch needs T::GetTypeString, so a type that is neither listed nor composite,
        // such as uint8_t, stops the build here instead of getting a wrong name.
        if constexpr (std::is_same_v<T, int32_t>) return "int";
        else if constexpr (std::is_same_v<T, uint32_t>) return "unsigned int";
        else if constexpr (std::is_same_v<T, int64_t>) return "SInt64";
        else if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, core::string>) return "string";
        else if constexpr (IsArray<T>::value) return "vector";
        else return T::GetTypeString();
    }

    struct FieldRecord
    {
        int depth;
        std::string name;
        std::string typeName;
        uint32_t metaFlags;
    };

    class WriteVisitor
    {
    public:
        static constexpr bool IsRemapPPtrTransfer() { return false; }
        explicit WriteVisitor(uint32_t flags = 0) : m_Flags(flags) {}

        bool IsReading() const { return false; }
        bool IsWriting() const { return true; }
        uint32_t GetFlags() const { return m_Flags; }
        // Only a version set at depth 0, by the object being written itself, is kept. A nested
        // composite runs at depth 1 or more, and its version must not replace the outer one.
        void SetVersion(int version) { if (m_Depth == 0) version_ = version; }
        bool IsVersionAtMost(int) const { return false; }
        // Pads with zeros, counted from the start of the whole stream: 5 bytes grow to 8, while 8
        // stay 8.
        void Align() { while (bytes.size() % 4 != 0) bytes.push_back(0); }

        template<class T>
        bool Transfer(T& value, const char* name, uint32_t metaFlags = 0)
        {
            // Recorded before the value is encoded, so a parent comes before its children in
            // fields, and depth together with order gives back the tree.
            fields.push_back(FieldRecord{m_Depth, name, TypeName<T>(), metaFlags});
            const size_t start = bytes.size();
            ++m_Depth;
            Encode(value);
            --m_Depth;
            // Back at depth 0 the slice from start holds the whole field, nested members and
            // string padding included. A second top-level field of the same name replaces the
            // first.
            if (m_Depth == 0)
                topLevel[name] = std::vector<uint8_t>(bytes.begin() + start, bytes.end());
            return true;
        }

        std::vector<uint8_t> bytes;
        std::vector<FieldRecord> fields;
        std::map<std::string, std::vector<uint8_t> > topLevel;
        int version_ = 1;

    private:
        void Raw(const void* p, size_t n)
        {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            bytes.insert(bytes.end(), b, b + n);
        }
        template<class T>
        void Encode(T& value)
        {
            if constexpr (std::is_arithmetic_v<T>)
                Raw(&value, sizeof(T));
            else if constexpr (std::is_same_v<T, core::string>)
            {
                // The length prefix does not count the padding: "abc" at an aligned position takes
                // 4 + 3 + 1 = 8 bytes.
                int32_t length = (int32_t)value.size();
                Raw(&length, 4);
                Raw(value.c_str(), value.size());
                Align();
            }
            else if constexpr (IsArray<T>::value)
            {
                int32_t count = (int32_t)value.size();
                Raw(&count, 4);
                // Elements go through Transfer and not Encode, so each leaves its own "data"
                // record one level deeper. An empty array writes a zero count and no such record.
                for (auto& element : value)
                    Transfer(element, "data");
            }
            else
                value.Transfer(*this);
        }

        uint32_t m_Flags;
        int m_Depth = 0;
    };

    // Reads values back in order; with keyed set, top-level fields are looked
    // up by name and may be absent.
    class ReadVisitor
    {
    public:
        static constexpr bool IsRemapPPtrTransfer() { return false; }

        // Sequential (binary) form.
        ReadVisitor(const std::vector<uint8_t>& stream, uint32_t flags = 0) : m_Flags(flags), m_Keyed(false), m_Stream(stream) {}
        // Keyed (type-tree) form.
        ReadVisitor(const std::map<std::string, std::vector<uint8_t> >& fieldsByName, int storedVersion, uint32_t flags = 0)
            : m_Flags(flags), m_Keyed(true), m_Fields(fieldsByName), m_StoredVersion(storedVersion) {}

        bool IsReading() const { return true; }
        bool IsWriting() const { return false; }
        uint32_t GetFlags() const { return m_Flags; }
        void SetVersion(int) {}
        // False for every version in the sequential form. In the keyed form a stored version of 2
        // answers true for 2 or 3 and false for 1.
        bool IsVersionAtMost(int version) const { return m_Keyed && m_StoredVersion <= version; }
        void Align() { while (m_Position % 4 != 0) ++m_Position; }

        template<class T>
        bool Transfer(T& value, const char* name, uint32_t = 0)
        {
            if (m_Keyed && m_Depth == 0)
            {
                // Each top-level field gets its own bytes and starts at position 0, so fields may
                // be asked for in another order than they were written. Members below it are read
                // in sequence from those bytes.
                auto it = m_Fields.find(name);
                // An absent field leaves the value as the caller had it, and does not count as a
                // failure.
                if (it == m_Fields.end())
                    return false;
                m_Stream = it->second;
                m_Position = 0;
            }
            ++m_Depth;
            Decode(value);
            --m_Depth;
            return true;
        }

        // Stays set once a read has failed. Transfer still returns true then, so a test has to
        // look here to learn of a short or malformed stream.
        bool failed = false;

    private:
        void Raw(void* p, size_t n)
        {
            // A short read takes nothing: with 2 bytes left, a 4-byte read yields 0 and the
            // position stays where it was.
            if (m_Position + n > m_Stream.size())
            {
                failed = true;
                std::memset(p, 0, n);
                return;
            }
            std::memcpy(p, m_Stream.data() + m_Position, n);
            m_Position += n;
        }
        template<class T>
        void Decode(T& value)
        {
            if constexpr (std::is_arithmetic_v<T>)
                Raw(&value, sizeof(T));
            else if constexpr (std::is_same_v<T, core::string>)
            {
                int32_t length = 0;
                Raw(&length, 4);
                // The sign is tested first because a negative length cast to size_t would become
                // huge. On failure the string keeps its former contents.
                if (length < 0 || m_Position + (size_t)length > m_Stream.size())
                {
                    failed = true;
                    return;
                }
                value.assign(reinterpret_cast<const char*>(m_Stream.data() + m_Position), (size_t)length);
                m_Position += (size_t)length;
                Align();
            }
            else if constexpr (IsArray<T>::value)
            {
                int32_t count = 0;
                Raw(&count, 4);
                value.clear();
                // Stopping at the first failure bounds the loop when the count is wrong. A count
                // of 5 with bytes for two ints gives three elements, the last one 0, and then
                // ends.
                for (int32_t i = 0; i < count && !failed; ++i)
                {
                    value.emplace_back();
                    Transfer(value.back(), "data");
                }
            }
            else
                value.Transfer(*this);
        }

        uint32_t m_Flags;
        bool m_Keyed;
        // A copy owned by the reader, so the source may go away. In the keyed form it is replaced
        // for each top-level field found.
        std::vector<uint8_t> m_Stream;
        std::map<std::string, std::vector<uint8_t> > m_Fields;
        int m_StoredVersion = 0;
        size_t m_Position = 0;
        int m_Depth = 0;
    };

    // Passes every object reference through a function.
    template<class Function>
    class RemapVisitor
    {
    public:
        // Being constexpr, this can select a branch at compile time, so a Transfer template may
        // call RemapInstanceID although the other visitors have no such member.
        static constexpr bool IsRemapPPtrTransfer() { return true; }
        explicit RemapVisitor(Function function) : m_Function(function) {}
        bool IsReading() const { return false; }
        bool IsWriting() const { return false; }
        uint32_t GetFlags() const { return 0; }
        void SetVersion(int) {}
        bool IsVersionAtMost(int) const { return false; }
        void Align() {}
        // The result is written back in place, so the function must return the same id for a
        // reference it wants to keep.
        void RemapInstanceID(int32_t& id, uint32_t metaFlags) { id = m_Function(id, metaFlags); }

        template<class T>
        bool Transfer(T& value, const char*, uint32_t = 0)
        {
            if constexpr (IsComposite<T>::value)
                value.Transfer(*this);
            return true;
        }

    private:
        Function m_Function;
    };
}
