/*
 * Checks the operation list in GfxDeviceOperations.inc against itself and against the virtual
 * table of GfxDevice. A macro turns each row of the list into an Operation record, taking the slot
 * from a pointer to the member of that name. The tests then walk the resulting table to compare
 * numbering, slots, missing base bodies and the columns that describe client recording. A virtual
 * member inserted, removed or moved without the matching change in the list shows up as a slot
 * mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
    struct Operation
    {
        int32_t number;
        const char* name;
        // Computed from the class rather than written in the list; -1 stands for a member that is
        // not virtual.
        int64_t slot;
        bool pure;
        int32_t group;
        // First letter of the list's column: S, T, E or a dash, tied to the group by a test below.
        char tested;
        int32_t published;
        int32_t waits;
        // Zero means that the operation has no command.
        int32_t commandId;
    };

    // The virtual-table slot a pointer to a virtual member names: the
    // Itanium ABI stores one plus the slot's byte offset.
    template<typename F>
    int64_t VirtualSlot(F member)
    {
        // The decoding needs a member pointer of two words, the function word and the adjustment
        // to this; another layout stops the build here.
        static_assert(sizeof(F) == 2 * sizeof(void*));
        uintptr_t words[2];
        std::memcpy(words, &member, sizeof(words));
        // The lowest bit marks a virtual member; when it is clear the word is an ordinary function
        // address.
        if ((words[0] & 1) == 0)
            return -1;
        // With 8-byte pointers, slot 3 is stored as 1 + 24 = 25, and (25 - 1) / 8 gives 3 again.
        return (int64_t)((words[0] - 1) / sizeof(void*));
    }

    // Looks at the text of the body column, which starts with P for an operation without a base
    // body.
    constexpr bool IsPure(const char* body) { return body[0] == 'P'; }

// The name is used both as text and as a member of GfxDevice, so a row naming no member fails to
// compile. The trailing comma lets the included rows form the vector's initializer.
#define VZ_GFX_OPERATION(no, name, result, params, args, body, group, tested, published, waits, failed, commandId) \
    Operation{no, #name, VirtualSlot(&GfxDevice::name), IsPure(#body), kGfxClient##group, #tested[0], published, waits, commandId},
    const std::vector<Operation> kOperations = {
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
    };
#undef VZ_GFX_OPERATION

    // Slots 0 and 1 are the destructor; 197 to 205 are left out, so the
    // operations after them sit nine slots earlier.
    int64_t ExpectedSlot(int32_t number) { return number < 197 ? number : number - 9; }
}

TEST(GfxDeviceOperations, TheListNumbersEveryOperationInOrder)
{
    ASSERT_FALSE(kOperations.empty());
    EXPECT_EQ(kOperations.front().number, 2) << "0 and 1 are the destructor";
    EXPECT_EQ(kOperations.back().number, 278);
    for (size_t i = 1; i < kOperations.size(); ++i)
    {
        // Number 196 is followed by 206, the one gap in the list; every other step is one.
        const int32_t expected = kOperations[i - 1].number == 196 ? 206 : kOperations[i - 1].number + 1;
        EXPECT_EQ(kOperations[i].number, expected) << kOperations[i].name;
    }
    std::set<std::string> names;
    for (const Operation& op : kOperations)
        EXPECT_TRUE(names.insert(op.name).second) << op.name << " is declared twice";
}

TEST(GfxDeviceOperations, TheClassKeepsTheListsOrder)
{
    for (const Operation& op : kOperations)
        EXPECT_EQ(op.slot, ExpectedSlot(op.number)) << op.number << " " << op.name;
    // The list ends at 278, in slot 269, so members that the derived class adds take slots 270 and
    // 271. An override keeps the slot of the base operation, as the check on 62 shows.
    EXPECT_EQ(VirtualSlot(&GfxThreadableDevice::FinishCreation), ExpectedSlot(279));
    EXPECT_EQ(VirtualSlot(&GfxThreadableDevice::SetShadersOnRenderThread), ExpectedSlot(280));
    EXPECT_EQ(VirtualSlot(&GfxThreadableDevice::SetShadersMainThread), ExpectedSlot(62)) << "replaced, not added";
}

TEST(GfxDeviceOperations, FiftyEightOperationsHaveNoBaseBody)
{
    std::vector<int32_t> pure;
    for (const Operation& op : kOperations)
    {
        if (op.pure)
        {
            pure.push_back(op.number);
        }
    }
    EXPECT_EQ(pure.size(), 58u);
    // A sample of the numbers, so that a swap between pure and ordinary operations can be noticed
    // even when the total stays 58.
    for (int32_t number : {8, 13, 62, 70, 111, 147, 162, 163, 165, 170, 186, 273})
        EXPECT_NE(std::find(pure.begin(), pure.end(), number), pure.end()) << number;
}

TEST(GfxDeviceOperations, ClientColumnsAgreeWithEachOther)
{
    std::set<int32_t> commandIds;
    for (const Operation& op : kOperations)
    {
        EXPECT_GE(op.group, 1) << op.name;
        EXPECT_LE(op.group, 7) << op.name;
        // Groups 4 and 5 carry S, 6 carries T, 7 carries E, and groups 1 to 3 carry a dash.
        const char expectedFlag = op.group == 4 || op.group == 5 ? 'S' : op.group == 6 ? 'T' : op.group == 7 ? 'E' : '-';
        EXPECT_EQ(op.tested, expectedFlag) << op.name;
        if (op.group <= 4)
        {
            EXPECT_EQ(op.published, 0) << op.name;
        }
        // Group 6 is left out on purpose of both checks, so its published column may hold either
        // value.
        if (op.group == 5 || op.group == 7)
        {
            EXPECT_EQ(op.published, 1) << op.name;
        }
        if (op.commandId != 0)
        {
            EXPECT_GE(op.commandId, 10001) << op.name;
            EXPECT_LE(op.commandId, 10215) << op.name;
            // Two pairs share one command: the buffer write window, and the
            // present with and without a hint.
            if (op.number != 78 && op.number != 166)
            {
                EXPECT_TRUE(commandIds.insert(op.commandId).second) << op.name << " repeats " << op.commandId;
            }
        }
    }
}

TEST(GfxDeviceOperations, RecordedGroupsWriteACommand)
{
    // A recorded operation needs a command. The constant-buffer blocks are
    // only handed out; their end writes the command.
    for (const Operation& op : kOperations)
    {
        // Number 68 is the exception described above; a new recorded operation without a command
        // needs its own reason to join it.
        if (op.group >= 4 && op.group <= 7 && op.number != 68)
        {
            EXPECT_NE(op.commandId, 0) << op.number << " " << op.name;
        }
    }
}
