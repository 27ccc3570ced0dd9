/*
 * Runs PPtrRemapVisitor over a small object and checks which instance ids and meta flags reach the
 * functor, and whether the ids it returns are stored back. Recorder logs each call and returns id
 * + 1000, so a written-back reference differs from an untouched one. The last test drives the meta
 * flag stack directly, without an object.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/Tests/SerializeTestTypes.h"

namespace
{
struct References
{
    PPtr<Object> plain;
    PPtr<Object> owned;
    dynamic_array<PPtr<Object> > children;
    // Guards against plain integers being treated as references: a remapped 7 would become 1007
    // under write-back.
    int32_t notAReference = 7;
    static const char* GetTypeString() { return "References"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(plain);
        transfer.Transfer(owned, "owned", 0x41);
        transfer.Transfer(children, "children", 0x41);
        TRANSFER(notAReference);
    }
};

class Recorder : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(id, metaFlags));
        return id + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t> > seen;
};

References MakeReferences()
{
    References r;
    r.plain = PPtr<Object>(2);
    r.owned = PPtr<Object>(4);
    r.children.push_back(PPtr<Object>(6));
    r.children.push_back(PPtr<Object>(8));
    return r;
}

TEST(RemapVisitor, FunctorSeesEveryReferenceWithItsFieldFlags)
{
    for (bool writeBack : {false, true})
    {
        References r = MakeReferences();
        Recorder recorder;
        PPtrRemapVisitor visitor(0, writeBack);
        visitor.SetFunctor(&recorder);
        visitor.TransferBase(r);
        // The order follows Transfer, and both array elements carry the 0x41 given for the
        // children field.
        const std::vector<std::pair<int32_t, uint32_t> > expected = {{2, 0}, {4, 0x41}, {6, 0x41}, {8, 0x41}};
        EXPECT_EQ(recorder.seen, expected);
        EXPECT_EQ(visitor.GetCurrentMetaFlags(), 0u);
        // The functor runs in both modes, but its result is kept only with writeBack: 2 becomes
        // 1002, otherwise it stays 2.
        const int32_t offset = writeBack ? 1000 : 0;
        EXPECT_EQ(r.plain.GetInstanceID(), 2 + offset);
        EXPECT_EQ(r.owned.GetInstanceID(), 4 + offset);
        EXPECT_EQ(r.children[1].GetInstanceID(), 8 + offset);
        EXPECT_EQ(r.notAReference, 7);
    }
}

TEST(RemapVisitor, MetaFlagStackCombinesNestedPushes)
{
    PPtrRemapVisitor visitor(0, false);
    visitor.PushMetaFlags(0x40);
    visitor.PushMetaFlags(0x1);
    // Nested pushes are ORed, 0x40 | 0x1 = 0x41, and each pop restores the previous value.
    EXPECT_EQ(visitor.GetCurrentMetaFlags(), 0x41u);
    visitor.PopMetaFlags();
    EXPECT_EQ(visitor.GetCurrentMetaFlags(), 0x40u);
    visitor.PopMetaFlags();
    EXPECT_EQ(visitor.GetCurrentMetaFlags(), 0u);
}
}
