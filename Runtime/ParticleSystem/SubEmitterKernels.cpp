// The sub-emitter list's readers and the sort with which the module orders
// its live entries.

#include <utility>

#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// A stored element takes this many bytes of a plain stream: file id, path
// id, kind, properties and probability.
constexpr std::uint64_t kSubEmitterStreamBytes = 4 + 8 + 4 + 4 + 4;
// Above this many pointers (248 bytes of them) a range is partitioned.
constexpr std::ptrdiff_t kSubEmitterInsertionLimit = 31;

// Three compare-and-swap steps leave s[a] <= s[b] <= s[c] under less, so the median ends at b. The
// third step is needed because the second can bring a small value down to b.
void SubEmitterSortOfThree(const void** s, std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t c, SortPointerLess less)
{
    if (less(s[b], s[a]))
        std::swap(s[a], s[b]);
    if (less(s[c], s[b]))
        std::swap(s[b], s[c]);
    if (less(s[b], s[a]))
        std::swap(s[a], s[b]);
}

// Sinks s[hole] within the first n slots: value is held aside while larger children move up, and
// is written once at the end. Both subtrees of hole must already be heaps.
void SubEmitterSiftDown(const void** s, std::ptrdiff_t hole, std::ptrdiff_t n, SortPointerLess less)
{
    const void* value = s[hole];
    for (;;)
    {
        std::ptrdiff_t child = 2 * hole + 1;
        if (child >= n)
            break;
        if (child + 1 < n && less(s[child], s[child + 1]))
            ++child;
        if (less(s[child], value))
            break;
        s[hole] = s[child];
        hole = child;
    }
    s[hole] = value;
}

void SubEmitterHeapSort(const void** s, std::ptrdiff_t n, SortPointerLess less)
{
    // Starts at the last parent, slot 19 for n = 40, since the leaves are heaps already.
    for (std::ptrdiff_t i = (n - 2) / 2; i >= 0; --i)
        SubEmitterSiftDown(s, i, n, less);
    for (std::ptrdiff_t k = n - 1; k >= 1; --k)
    {
        // The largest remaining entry goes to its final slot k, and the heap shrinks to k entries.
        std::swap(s[0], s[k]);
        SubEmitterSiftDown(s, 0, k, less);
    }
}

void SubEmitterInsertionSort(const void** s, std::ptrdiff_t n, SortPointerLess less)
{
    for (std::ptrdiff_t i = 1; i < n; ++i)
        for (std::ptrdiff_t j = i; j > 0 && less(s[j], s[j - 1]); --j)
            std::swap(s[j], s[j - 1]);
}
} // namespace

void MoveMedianPivotToBack(const void** first, const void** lastSlot, std::ptrdiff_t lastIndex, SortPointerLess less)
{
    const std::ptrdiff_t l = lastIndex;
    const std::ptrdiff_t m = l / 2;
    if (l <= 64)
        SubEmitterSortOfThree(first, 0, m, l, less);
    else
    {
        // For l = 80, s is 10: the medians of slots 0/10/20, 30/40/50 and 60/70/80 land in 10, 40
        // and 70, and the last call leaves their median in 40.
        const std::ptrdiff_t s = l / 8;
        SubEmitterSortOfThree(first, 0, s, 2 * s, less);
        SubEmitterSortOfThree(first, m - s, m, m + s, less);
        SubEmitterSortOfThree(first, l - 2 * s, l - s, l, less);
        SubEmitterSortOfThree(first, s, m, l - s, less);
    }
    std::swap(first[m], *lastSlot);
}

// Partitions around a sampled pivot until few pointers remain or the budget runs out; the heap
// sort then bounds the work on inputs that keep splitting badly. Equal entries may change their
// order.
void SortPointerRange(const void** first, const void** last, std::ptrdiff_t budget, SortPointerLess less)
{
    std::ptrdiff_t n = last - first;
    while (budget >= 1 && n > kSubEmitterInsertionLimit)
    {
        const std::ptrdiff_t l = n - 1;
        MoveMedianPivotToBack(first, first + l, l, less);
        const void* pivot = first[l];
        std::ptrdiff_t i = 0;
        std::ptrdiff_t j = l - 1;
        for (;;)
        {
            // Both scans stop at entries equal to the pivot, so runs of duplicates are shared
            // between the sides instead of falling on one.
            while (i < l && less(first[i], pivot))
                ++i;
            while (j > 0 && less(pivot, first[j]))
                --j;
            if (i >= j)
                break;
            std::swap(first[i], first[j]);
            ++i;
            --j;
        }
        std::swap(first[i], first[l]);
        const std::ptrdiff_t p = i;
        // Three quarters, with each part rounded down: 100 gives 75, then 55. A budget of 1 gives
        // 0 and ends the partitioning.
        budget = budget / 2 + budget / 4;
        const std::ptrdiff_t left = p;
        const std::ptrdiff_t right = n - p - 1;
        // Recursing into the smaller side and looping on the larger keeps the call depth
        // logarithmic in n.
        if (left < right)
        {
            SortPointerRange(first, first + p, left, less);
            first += p + 1;
            n = right;
        }
        else
        {
            SortPointerRange(first + p + 1, first + n, right, less);
            n = left;
        }
    }
    if (n > kSubEmitterInsertionLimit)
        SubEmitterHeapSort(first, n, less);
    else
        SubEmitterInsertionSort(first, n, less);
}

void TransferSubEmitterList(TypeTreeReadVisitor& transfer, SubEmitterDataArray& list)
{
    if (transfer.BeginTransfer("subEmitters", "vector", nullptr, kAcceptAnyType) == kNotFound)
        return;
    std::int32_t count = std::int32_t(list.size());
    if (transfer.BeginArrayTransfer("Array", "Array", count) == 0)
    {
        transfer.EndTransfer();
        return;
    }
    // The stored element's size bounds the count before the list grows.
    const TypeTreeIterator sizeNode = transfer.GetCurrentStoredNode().FirstChild();
    const TypeTreeIterator element = sizeNode.IsNull() ? sizeNode : sizeNode.NextSibling();
    const std::int32_t elementBytes = element.IsNull() ? 0 : element.GetNode().m_ByteSize;
    // A missing element node or a non-positive size falls back to one byte per element, the
    // weakest bound.
    if (transfer.AcceptElementCount(count, elementBytes > 0 ? std::uint64_t(elementBytes) : 1u))
    {
        // Entries present before the read keep their values, and an element that is not found
        // leaves its entry as it is.
        const size_t before = list.size();
        list.resize_initialized(size_t(count));
        for (size_t i = before; i < list.size(); ++i)
            list[i] = SubEmitterData();
        for (std::int32_t i = 0; i < count; ++i)
        {
            const int found = transfer.BeginTransfer("data", "SubEmitterData", nullptr, kAcceptAnyType);
            if (found == kNotFound)
                continue;
            list[size_t(i)].Transfer(transfer);
            transfer.EndTransfer();
        }
    }
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}

void TransferSubEmitterList(BinaryReadVisitor& transfer, SubEmitterDataArray& list)
{
    std::int32_t count = 0;
    // A plain stream has no names to look up: the count comes first, checked at 24 bytes an entry,
    // so 10 entries stand for 240 bytes. A refused count leaves the list as it was.
    transfer.GetCachedReader().Read(count);
    if (!transfer.AcceptElementCount(count, kSubEmitterStreamBytes))
        return;
    const size_t before = list.size();
    list.resize_initialized(size_t(count));
    for (size_t i = before; i < list.size(); ++i)
        list[i] = SubEmitterData();
    for (SubEmitterData& entry : list)
    {
        if (transfer.HasError())
            break;
        entry.Transfer(transfer);
    }
}
