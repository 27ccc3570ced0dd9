/*
 * Checks the serialized form of the six constraint types. Each type is filled with non-default
 * values and written to bytes, then read back by the plain binary reader and by the type tree
 * reader, and the result is written again and compared with the first bytes. References are run
 * through the remap visitor as well. A second test damages the stored source count and expects
 * both readers to fail without growing the list; on request it also writes seed files for fuzzing
 * from the same data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/constraints/Tests/ConstraintTestSupport.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/FuzzSeedFile.h"

namespace constraint_stored_form_tests
{
using namespace constraint_test_support;

// Reads the object in place and reports success only if the reader has no error and did not end
// beyond the buffer. On failure the object may be partly filled, so callers must not rely on its
// fields.
bool ReadConstraintBinary(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryReadVisitor reader(0, object.GetMemoryLabel());
    reader.Begin(&source, 0, bytes.size());
    object.TransferBinaryRead(reader);
    const uint64_t end = reader.End();
    return !reader.HasError() && end <= bytes.size();
}

// Records each ID it is asked about and shifts it by 1000, so a reference that was visited and
// written back can be told from one that was skipped. The ID 0 means no object and must stay 0.
struct CountingRemap : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id == 0 ? 0 : id + 1000;
    }
};

// One of the six with every field away from its default.
struct StoredCase
{
    const char* className;
    const RuntimeTypeRecord* type;
    std::function<void(ConstraintComponent&, Transform*)> fill;
    // The least number of references the remap must visit: two sources for each type, and one more
    // for the world up object of the aim and look-at constraints.
    size_t references;
};

// Serves as a landmark in the written bytes. It is exactly representable as a float and must not
// appear in another field, or the search for it would stop at the wrong place.
const float kMarkedWeight = 1234.5f;

std::vector<StoredCase> StoredCases()
{
    // Fills what all six types share. Each case captures this lambda by value, because the
    // returned functions outlive this call.
    auto common = [](ConstraintComponent& c, Transform* source) {
        c.SetWeight(0.625f);
        c.SetEvaluationMode(3);
        c.SetActive(false);
        c.SetAppliesSettings(false);
        c.AddSource(source, kMarkedWeight);
        // A source without a transform is stored too, so that a null reference goes through each
        // reader and through the remap.
        c.AddSource(nullptr, 0.25f);
    };
    return {
        {"PositionConstraint", PositionConstraint::GetTypeStatic(),
         [common](ConstraintComponent& c, Transform* s) {
             common(c, s);
             auto& p = static_cast<PositionConstraint&>(c);
             p.m_TranslationAtRest = Vector3f(1, 2, 3);
             p.m_TranslationOffset = Vector3f(4, 5, 6);
             p.m_TranslationAxes = 5;
         },
         2},
        {"RotationConstraint", RotationConstraint::GetTypeStatic(),
         [common](ConstraintComponent& c, Transform* s) {
             common(c, s);
             auto& r = static_cast<RotationConstraint&>(c);
             r.m_RotationAtRest = Vector3f(10, 20, 30);
             r.m_RotationOffset = Vector3f(-1, -2, -3);
             r.m_RotationAxes = 3;
         },
         2},
        {"ScaleConstraint", ScaleConstraint::GetTypeStatic(),
         [common](ConstraintComponent& c, Transform* s) {
             common(c, s);
             auto& k = static_cast<ScaleConstraint&>(c);
             k.m_ScaleAtRest = Vector3f(2, 2, 2);
             k.m_ScaleOffset = Vector3f(-1, 0.5f, 3);
             k.m_ScaleAxes = 6;
         },
         2},
        {"ParentConstraint", ParentConstraint::GetTypeStatic(),
         [common](ConstraintComponent& c, Transform* s) {
             common(c, s);
             auto& p = static_cast<ParentConstraint&>(c);
             p.m_TranslationAtRest = Vector3f(7, 8, 9);
             p.m_RotationAtRest = Vector3f(0, 45, 0);
             // Index 1 is the null source added by the shared part, so the shared part has to run
             // first.
             p.SetTranslationOffset(1, Vector3f(1, 1, 1));
             p.SetRotationOffset(0, Vector3f(0, 0, 90));
             // Binary 101 010: the low three bits give translation mask 2, the next three rotation
             // mask 5.
             p.m_AffectedAxes = 0x2A;
         },
         2},
        {"AimConstraint", AimConstraint::GetTypeStatic(),
         [common](ConstraintComponent& c, Transform* s) {
             common(c, s);
             auto& a = static_cast<AimConstraint&>(c);
             a.m_RotationAtRest = Vector3f(1, 0, 0);
             a.m_RotationOffset = Vector3f(0, 1, 0);
             a.m_AimVector = Vector3f(1, 0, 0);
             a.m_UpVector = Vector3f(0, 0, 1);
             a.m_WorldUpVector = Vector3f(0, -1, 0);
             a.m_WorldUpObject = PPtr<Transform>(s);
             a.m_WorldUpType = 2;
             a.m_RotationAxes = 1;
         },
         3},
        {"LookAtConstraint", LookAtConstraint::GetTypeStatic(),
         [common](ConstraintComponent& c, Transform* s) {
             common(c, s);
             auto& l = static_cast<LookAtConstraint&>(c);
             l.m_RotationAtRest = Vector3f(3, 2, 1);
             l.m_RotationOffset = Vector3f(5, 5, 5);
             l.m_UpVector = Vector3f(1, 1, 0);
             l.m_WorldUpObject = PPtr<Transform>(s);
             l.m_UseUpObject = 1;
         },
         3},
    };
}

dynamic_array<uint8_t> BytesOf(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(object, bytes);
    return bytes;
}

// Copies into a standard vector, which the test macros can compare by content and print when it
// differs.
std::vector<uint8_t> Plain(const dynamic_array<uint8_t>& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// The caller owns the new object and has to destroy it; the tests do so at the end of each loop
// pass.
ConstraintComponent* NewConstraint(const RuntimeTypeRecord* type)
{
    return static_cast<ConstraintComponent*>(
        ProduceObjectOfType(ConstraintComponent::GetTypeStatic(), type, 0, kMemBaseObject, kCreateObjectDefault));
}

// Where the stored source count sits: just before the first source, whose
// reference (12 bytes) precedes the marked weight.
size_t SourceCountOffset(const dynamic_array<uint8_t>& bytes)
{
    // The count takes 4 bytes and the reference 12, so a weight found at byte 40 puts the count at
    // 24. Starting at 16 keeps the subtraction from wrapping below zero.
    for (size_t i = 16; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &kMarkedWeight, 4) == 0)
            return i - 16;
    // Zero stands for not found, which the caller has to check before it overwrites anything.
    return 0;
}

TEST(ConstraintStoredForm, EachTypeRoundTripsThroughEveryVisitor)
{
    ConstraintScene scene;
    Transform* source = scene.Add("Source");
    for (const StoredCase& k : StoredCases())
    {
        SCOPED_TRACE(k.className);
        ConstraintComponent* original = NewConstraint(k.type);
        ASSERT_NE(original, nullptr);
        k.fill(*original, source);
        const dynamic_array<uint8_t> bytes = BytesOf(*original);

        ConstraintComponent* binary = NewConstraint(k.type);
        ASSERT_TRUE(ReadConstraintBinary(*binary, bytes));
        // Comparing the rewritten bytes covers all stored fields at once. A field left out of both
        // writing and reading would still match, which is why some values are also read through
        // getters below.
        EXPECT_EQ(Plain(BytesOf(*binary)), Plain(bytes));
        EXPECT_FALSE(binary->IsActive());
        EXPECT_EQ(binary->GetEvaluationMode(), 3);
        ASSERT_EQ(binary->GetSources().size(), 2u);
        EXPECT_EQ(binary->GetSources()[0].sourceTransform.GetInstanceID(), source->GetInstanceID());

        TypeTree tree;
        // The tree describes the layout of the bytes, and the second reader follows it instead of
        // assuming the current layout.
        GenerateTypeTree(*original, tree);
        ConstraintComponent* typed = NewConstraint(k.type);
        ASSERT_TRUE(ReadObjectFromBufferWithTypeTree(*typed, tree, bytes));
        EXPECT_EQ(Plain(BytesOf(*typed)), Plain(bytes));

        CountingRemap remap;
        PPtrRemapVisitor visitor(0, true);
        visitor.SetFunctor(&remap);
        // This changes the references inside the object, so it must come after the byte comparison
        // above.
        typed->TransferRemapPPtrs(visitor);
        size_t references = 0;
        for (int32_t id : remap.seen)
            if (id == source->GetInstanceID() || id == 0)
                ++references;
        // The game object reference of the component is visited as well.
        EXPECT_GE(remap.seen.size(), k.references);
        // A lower bound and not an exact count, since the component's empty game object reference
        // is counted here as well.
        EXPECT_GE(references, k.references);
        EXPECT_EQ(typed->GetSources()[0].sourceTransform.GetInstanceID(), source->GetInstanceID() + 1000);

        for (ConstraintComponent* c : {original, binary, typed})
            DestroySingleObject(c);
    }
}

TEST(ConstraintStoredForm, ASourceListLongerThanTheBytesLeftFailsBothReaders)
{
    ConstraintScene scene;
    Transform* source = scene.Add("Source");
    for (const StoredCase& k : StoredCases())
    {
        SCOPED_TRACE(k.className);
        ConstraintComponent* original = NewConstraint(k.type);
        k.fill(*original, source);
        dynamic_array<uint8_t> bytes = BytesOf(*original);
        const size_t at = SourceCountOffset(bytes);
        ASSERT_NE(at, 0u);
        // Confirms that the offset found really holds the count of two sources before it is
        // replaced.
        int32_t stored = 0;
        std::memcpy(&stored, bytes.data() + at, 4);
        ASSERT_EQ(stored, 2);
        // About 268 million entries, still positive as a signed integer. At 16 bytes each they
        // would need 4 GiB, so the count has to be rejected against the bytes left before memory
        // is reserved.
        const int32_t huge = 0x10000000;
        std::memcpy(bytes.data() + at, &huge, 4);

        ConstraintComponent* binary = NewConstraint(k.type);
        EXPECT_FALSE(ReadConstraintBinary(*binary, bytes));
        EXPECT_LE(binary->GetSources().size(), 2u) << "nothing was grown for the count";
        TypeTree tree;
        // Only the count's value was changed and not the layout, so a tree made from the intact
        // object still describes the damaged bytes.
        GenerateTypeTree(*original, tree);
        ConstraintComponent* typed = NewConstraint(k.type);
        EXPECT_FALSE(ReadObjectFromBufferWithTypeTree(*typed, tree, bytes));
        EXPECT_LE(typed->GetSources().size(), 2u);

        // The fuzz target's seeds: VZ_WRITE_CONSTRAINT_SEEDS=<dir> writes
        // them (fuzz/corpus/ConstraintRead is made this way). The mode
        // byte: bit 0 the type tree, bits 2 and up the type.
        if (const char* dir = std::getenv("VZ_WRITE_CONSTRAINT_SEEDS"))
        {
            // Written again from the intact object, because the other buffer now holds the damaged
            // count.
            const dynamic_array<uint8_t> good = BytesOf(*original);
            const uint8_t type = (uint8_t)(std::string(k.className) == "PositionConstraint"   ? 0
                                           : std::string(k.className) == "RotationConstraint" ? 1
                                           : std::string(k.className) == "ScaleConstraint"    ? 2
                                           : std::string(k.className) == "ParentConstraint"   ? 3
                                           : std::string(k.className) == "AimConstraint"      ? 4
                                                                                               : 5);
            const std::string name = k.className;
            // For the aim constraint, type 4, the mode byte is 16 for the binary form and 17 with
            // the type tree bit.
            EXPECT_TRUE(WriteFuzzSeed(dir, name + "_binary", (uint8_t)(type << 2), good.data(), good.size()));
            EXPECT_TRUE(WriteFuzzSeed(dir, name + "_tree", (uint8_t)((type << 2) | 1), good.data(), good.size()));
            EXPECT_TRUE(WriteFuzzSeed(dir, name + "_long_sources", (uint8_t)(type << 2), bytes.data(), bytes.size()));
        }
        for (ConstraintComponent* c : {original, binary, typed})
            DestroySingleObject(c);
    }
}
} // namespace constraint_stored_form_tests
