/*
 * Compares and slices byte arrays, checking references and bounds before touching raw memory, and
 * registers these helpers for reflection.
 */
#include "game/foundation/core/ByteArrayHelpers.h"

#include <cstring>

namespace Game
{
    bool ByteArrayHelpers::BytesEqual(const mrt::Ref<Bytes>& a, const mrt::Ref<Bytes>& b)
    {
        // Covers two nulls as well, so past this point a null on either side means a difference.
        if (a == b)
            return true;
        if (!a || !b || a->Length() != b->Length())
            return false;
        // The length test comes first so that memcmp is not called for empty arrays.
        return a->Length() == 0 || std::memcmp(a->begin(), b->begin(), static_cast<size_t>(a->Length())) == 0;
    }

    mrt::Ref<ByteArrayHelpers::Bytes> ByteArrayHelpers::Slice(const mrt::Ref<Bytes>& array, int32_t start, int32_t count)
    {
        if (!array)
            mrt::Throw<mrt::ArgumentNullException>("array");
        // A start equal to the length is refused, so an empty array cannot be sliced at all.
        if (start < 0 || start >= array->Length())
            mrt::Throw<mrt::ArgumentOutOfRangeException>("start", "The start lies outside the array.");
        // Subtracting avoids the overflow that start + count could cause. With length 10 and start
        // 4, count may be at most 6.
        if (count < 0 || count > array->Length() - start)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("count", "The count runs past the end of the array.");
        // No copy here: writes through the result also change the original, unlike with the
        // partial slices below.
        if (start == 0 && count == array->Length())
            return array;
        mrt::Ref<Bytes> slice = Bytes::New(count);
        if (count > 0)
            std::memcpy(slice->begin(), array->begin() + start, static_cast<size_t>(count));
        return slice;
    }

    void ByteArrayHelpers::Bind(mrt::ClassBuilder<ByteArrayHelpers>& c)
    {
        c.Method("BytesEqual", &ByteArrayHelpers::BytesEqual, {"a", "b"});
        c.Method("Slice", &ByteArrayHelpers::Slice, {"array", "start", "count"});
    }

    void NumberChecks::Bind(mrt::ClassBuilder<NumberChecks>& c) { c.Method("IsPositive", &NumberChecks::IsPositive, {"number"}); }

    void RegisterByteArrayHelpersClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ByteArrayHelpers>("Game", "ByteArrayHelpers");
        assembly.Register<NumberChecks>("Game", "NumberChecks");
    }
}
