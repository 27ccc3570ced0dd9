#pragma once

// The introspective sort of the particle renderer's sort records: median of
// three (of three medians above 65 elements) moved to the end, a two-ended
// partition, the smaller part sorted first with its own budget, the budget
// cut to three quarters each round, heap sort once it runs out, insertion
// sort for 31 elements or fewer. Not stable. before(a, b) is true when a
// belongs in front of b.

#include <cstdint>
#include <utility>

namespace particlesort
{
template<class Record, class Before>
void InsertionSort(Record* first, Record* last, Before before)
{
    for (Record* i = first + 1; i < last; ++i)
    {
        Record moving = *i;
        Record* j = i;
        for (; j > first && before(moving, *(j - 1)); --j)
            *j = *(j - 1);
        *j = moving;
    }
}

// The heap keeps at its root the record that belongs last.
template<class Record, class Before>
void SiftDown(Record* heap, std::int64_t root, std::int64_t count, Before before)
{
    for (;;)
    {
        std::int64_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && before(heap[child], heap[child + 1]))
            ++child;
        if (!before(heap[root], heap[child]))
            return;
        std::swap(heap[root], heap[child]);
        root = child;
    }
}

template<class Record, class Before>
void HeapSort(Record* first, Record* last, Before before)
{
    const std::int64_t n = last - first;
    for (std::int64_t parent = n / 2 - 1; parent >= 0; --parent)
        SiftDown(first, parent, n, before);
    for (std::int64_t end = n - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, before);
    }
}

// The index of the middle one of three.
template<class Record, class Before>
std::int64_t MedianOfThree(const Record* r, std::int64_t a, std::int64_t b, std::int64_t c, Before before)
{
    if (before(r[a], r[b]))
    {
        if (before(r[b], r[c]))
            return b;
        return before(r[a], r[c]) ? c : a;
    }
    if (before(r[a], r[c]))
        return a;
    return before(r[b], r[c]) ? c : b;
}

template<class Record, class Before>
void IntroSort(Record* first, Record* last, std::int64_t budget, Before before)
{
    std::int64_t n = last - first;
    while (n > 31 && budget >= 1)
    {
        const std::int64_t L = n - 1, m = L / 2;
        std::int64_t pivot;
        if (L > 64)
        {
            const std::int64_t d = L / 8;
            pivot = MedianOfThree(first, MedianOfThree(first, 0, d, 2 * d, before), MedianOfThree(first, m - d, m, m + d, before),
                                  MedianOfThree(first, L - 2 * d, L - d, L, before), before);
        }
        else
            pivot = MedianOfThree(first, std::int64_t(0), m, L, before);
        std::swap(first[pivot], first[L]);
        const Record pivotRecord = first[L];
        // The median leaves at least one record on either side of the
        // pivot that stops each scan, so neither needs a bound.
        std::int64_t i = 0, j = L - 1;
        for (;;)
        {
            while (before(first[i], pivotRecord))
                ++i;
            while (before(pivotRecord, first[j]))
                --j;
            if (i >= j)
                break;
            std::swap(first[i], first[j]);
            ++i;
            --j;
        }
        std::swap(first[i], first[L]);
        budget = budget / 2 + budget / 4;
        const std::int64_t before_ = i, after = L - i;
        if (before_ < after)
        {
            IntroSort(first, first + before_, before_, before);
            first += i + 1;
            n = after;
        }
        else
        {
            IntroSort(first + i + 1, last, after, before);
            last = first + i;
            n = before_;
        }
    }
    if (n > 31)
        HeapSort(first, last, before);
    else if (n >= 2)
        InsertionSort(first, last, before);
}

template<class Record, class Before>
void Sort(Record* first, Record* last, Before before)
{
    IntroSort(first, last, last - first, before);
}
}
