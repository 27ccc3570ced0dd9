#pragma once

// Shared by the tests of the settings records: a log capture and the
// round trips of a record through the binary and the type-tree visitors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

namespace SettingsTest
{
    class LogCapture
    {
    public:
        LogCapture() { RegisterLogCallback(&Capture, this); }
        ~LogCapture() { UnregisterLogCallback(&Capture, this); }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        int Count(const std::string& message) const
        {
            int count = 0;
            for (const std::string& m : messages)
                count += m == message ? 1 : 0;
            return count;
        }
        std::vector<std::string> messages;

    private:
        static void Capture(void* userData, const LogEntry& entry, LogType, bool)
        {
            static_cast<LogCapture*>(userData)->messages.push_back(entry.message ? entry.message : "");
        }
    };

    template<class T>
    T* Create()
    {
        return CreateObjectOfType<T>(kMemBaseObject);
    }

    inline dynamic_array<uint8_t> Bytes(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(object, bytes);
        return bytes;
    }

    // The names of a node's direct children, in order.
    inline std::vector<std::string> ChildNames(const TypeTreeIterator& node)
    {
        std::vector<std::string> names;
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            names.push_back(child.Name());
        return names;
    }

    struct FieldRow
    {
        const char* name;
        const char* type;
        bool aligned;
    };

    // Every direct child of the root against the table: name, type, the
    // align flag; fields are declared without meta flags of their own.
    template<size_t N>
    void ExpectFields(const TypeTree& tree, const FieldRow (&rows)[N])
    {
        std::vector<TypeTreeIterator> iterators;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            iterators.push_back(child);
        ASSERT_EQ(iterators.size(), N);
        for (size_t i = 0; i < N; ++i)
        {
            EXPECT_STREQ(iterators[i].Name(), rows[i].name) << i;
            EXPECT_STREQ(iterators[i].Type(), rows[i].type) << rows[i].name;
            const uint32_t flags = iterators[i].GetNode().m_MetaFlag;
            EXPECT_EQ((flags & kFieldMetaAlignBytes) != 0, rows[i].aligned) << rows[i].name;
            EXPECT_EQ(flags & ~(uint32_t)(kFieldMetaAlignBytes | kFieldMetaAnyChildAligned | kFieldMetaFlowStyle), 0u)
                << rows[i].name;
        }
    }
}
