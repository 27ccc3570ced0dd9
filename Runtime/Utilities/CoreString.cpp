/*
 * Implements a string that keeps its text in one of three places. A null m_Data means the inline
 * buffer, m_Data with a nonzero m_Capacity means a heap block the string owns, and m_Data with
 * capacity 0 means external text that it only points to. Writing methods go through Reserve,
 * Resize or MutableData, which give external text storage of its own first. Heap blocks are freed
 * with the string's own label, so a block changes hands only together with its label or between
 * equal labels. The free functions at the end build on these methods.
 */
#include "Runtime/Utilities/CoreString.h"

#include <cctype>
#include <ostream>

namespace core
{
    typedef basic_string<char, StringStorageDefault<char> > str;

    char* str::AllocateBlock(size_t capacity, MemLabelId label)
    {
        // Capacity counts characters only; the extra byte holds the terminator.
        return static_cast<char*>(AllocateWithLabel(capacity + 1, label, 16, "", 0));
    }

    str::basic_string(basic_string&& other) noexcept
    {
        InitEmpty(other.m_Label);
        if (other.m_Data != nullptr)
        {
            // Heap and external text move by pointer; the label goes along.
            m_Data = other.m_Data;
            m_Capacity = other.m_Capacity;
            m_Size = other.m_Size;
            other.m_Data = nullptr;
            // The source becomes an empty inline string, so a later Destroy on it frees nothing.
            std::memset(other.m_Inline, 0, sizeof(other.m_Inline));
            other.m_Size = 0;
        }
        else
        {
            std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
            m_Size = other.m_Size;
        }
    }

    str& str::operator=(basic_string&& other) noexcept
    {
        if (this == &other)
            return *this;
        // A heap block may only change owner between strings of one label,
        // since it is freed with the owner's label.
        if (other.m_Data != nullptr && other.m_Capacity != 0 && other.m_Label.identifier == m_Label.identifier)
        {
            Destroy();
            m_Data = other.m_Data;
            m_Capacity = other.m_Capacity;
            m_Size = other.m_Size;
            other.m_Data = nullptr;
            std::memset(other.m_Inline, 0, sizeof(other.m_Inline));
            other.m_Size = 0;
            return *this;
        }
        // Inline text, external text and blocks under another label are assigned as from a
        // constant string, so the source keeps its text on this path.
        AssignString(other);
        return *this;
    }

    void str::Destroy()
    {
        // Capacity 0 marks external text, which belongs to someone else and must not be freed.
        if (m_Data != nullptr && m_Capacity != 0)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        std::memset(m_Inline, 0, sizeof(m_Inline));
        m_Size = 0;
    }

    str& str::Assign(const char* chars, size_t length)
    {
        const char* own = c_str();
        if (chars >= own && chars < own + m_Size)
        {
            // Part of our own text: move it down in place. Only the
            // characters up to our end exist, so the length stops there.
            const size_t available = (size_t)(own + m_Size - chars);
            // With the text "abcdef", chars at the 'c' and length 10, only 4 characters are left,
            // so length becomes 4.
            if (length > available)
                length = available;
            if (m_Data != nullptr && m_Capacity == 0)
            {
                // External text is never written through: copy the piece out.
                const char* piece = chars;
                // The pointer is dropped, not freed. The external text itself stays as it was, so
                // piece can still be read after the reset.
                m_Data = nullptr;
                std::memset(m_Inline, 0, sizeof(m_Inline));
                m_Size = 0;
                if (length > (size_t)kInlineCapacity)
                {
                    m_Data = AllocateBlock(length, m_Label);
                    m_Capacity = length;
                }
                std::memcpy(WritableChars(), piece, length);
                SetSizeAndTerminate(length);
                return *this;
            }
            // The ranges may overlap, hence memmove. The piece is never longer than the present
            // text, so no allocation is needed: taking 3 characters from the 'c' of "abcdef"
            // leaves "cde".
            std::memmove(WritableChars(), chars, length);
            SetSizeAndTerminate(length);
            return *this;
        }

        if (m_Data != nullptr && m_Capacity == 0)
        {
            // Leave the external text alone and take fresh storage.
            m_Data = nullptr;
            std::memset(m_Inline, 0, sizeof(m_Inline));
            if (length > (size_t)kInlineCapacity)
            {
                m_Data = AllocateBlock(length, m_Label);
                m_Capacity = length;
            }
        }
        else if (length > capacity())
        {
            // The old text is about to be replaced, so the block is freed and a new one taken;
            // reallocating could copy characters nobody needs.
            if (m_Data != nullptr)
                FreeWithLabel(m_Data, m_Label);
            m_Data = AllocateBlock(length, m_Label);
            m_Capacity = length;
        }
        // With length 0, chars may be null, and memcpy must not be given a null pointer.
        if (length != 0)
            std::memcpy(WritableChars(), chars, length);
        SetSizeAndTerminate(length);
        return *this;
    }

    str& str::AssignString(const basic_string& other)
    {
        if (this == &other)
            return *this;
        // Both strings then point to the same characters, which must outlive them both.
        if (other.is_external())
        {
            // Static text is shared, never copied.
            if (m_Data != nullptr && m_Capacity != 0)
                FreeWithLabel(m_Data, m_Label);
            m_Data = other.m_Data;
            m_Capacity = 0;
            m_Size = other.m_Size;
            return *this;
        }
        return Assign(other.c_str(), other.size());
    }

    str& str::AssignExternal(StaticText text)
    {
        if (m_Data != nullptr && m_Capacity != 0)
            FreeWithLabel(m_Data, m_Label);
        // The const is cast away only to fit the field: Resize and MutableData move external text
        // into the string's own storage before it is written.
        m_Data = const_cast<char*>(text.c_str());
        m_Capacity = 0;
        m_Size = text.size();
        return *this;
    }

    // Sets the capacity to exactly n, so it can shrink storage as well as grow it, and moves the
    // text between inline buffer and heap as n requires. After it returns, the text is no longer
    // external.
    void str::Reserve(size_t n)
    {
        // Never drop characters: a request below the size keeps the text.
        if (n < m_Size)
            n = (size_t)m_Size;
        const size_t size = (size_t)m_Size;
        if (m_Data == nullptr)
        {
            if (n <= (size_t)kInlineCapacity)
                return;
            char* block = AllocateBlock(n, m_Label);
            // The count of size + 1 takes the terminator along.
            std::memcpy(block, m_Inline, size + 1);
            m_Data = block;
            m_Capacity = n;
            return;
        }
        // External text is copied even when n equals the present size; MutableData relies on this
        // to get writable characters. Only the characters are copied, and SetSizeAndTerminate adds
        // the terminator.
        if (m_Capacity == 0)
        {
            const char* external = m_Data;
            if (n <= (size_t)kInlineCapacity)
            {
                m_Data = nullptr;
                std::memset(m_Inline, 0, sizeof(m_Inline));
                std::memcpy(m_Inline, external, size);
            }
            else
            {
                char* block = AllocateBlock(n, m_Label);
                std::memcpy(block, external, size);
                m_Data = block;
                m_Capacity = n;
            }
            SetSizeAndTerminate(size);
            return;
        }
        // The text fits because n is at least m_Size here. The block's address is saved first, as
        // the characters are still read from it after m_Data is cleared.
        if (n <= (size_t)kInlineCapacity)
        {
            char* block = m_Data;
            m_Data = nullptr;
            std::memset(m_Inline, 0, sizeof(m_Inline));
            std::memcpy(m_Inline, block, size + 1);
            FreeWithLabel(block, m_Label);
            return;
        }
        if (n == m_Capacity)
            return;
        m_Data = static_cast<char*>(ReallocateWithLabel(m_Data, n + 1, 16, m_Label, 0, "", 0));
        m_Capacity = n;
    }

    // Unlike Reserve, this never shrinks: an n below the capacity does nothing.
    void str::EnsureCapacity(size_t n)
    {
        if (n >= capacity())
            Reserve(n);
    }

    void str::Resize(size_t n, bool geometric)
    {
        size_t cap = capacity();
        // Geometric growth doubles the capacity so that a run of short appends reallocates rarely.
        // From capacity 40, a request for 50 gives 80, while a request for 100 gives 100, since
        // doubling would not be enough. Without the flag, 50 gives 50.
        if (cap < n)
            Reserve(geometric && n < cap * 2 ? cap * 2 : n);
        else if (is_external())
            Reserve(cap);
        // When the text grows, the new characters are for the caller to fill, as ResizeFill and
        // Append do.
        SetSizeAndTerminate(n);
    }

    void str::ResizeFill(size_t n, char fill)
    {
        // Read before Resize changes it. When the text shrinks, there is nothing to fill.
        const size_t old = (size_t)m_Size;
        Resize(n, false);
        if (n > old)
            std::memset(WritableChars() + old, fill, n - old);
    }

    // The pointer holds only until a later call moves the text, for example by growing it.
    char* str::MutableData()
    {
        if (is_external())
            Reserve((size_t)m_Size);
        return WritableChars();
    }

    str& str::Append(const char* chars, size_t length)
    {
        if (length == 0)
            return *this;
        const char* oldData = c_str();
        const size_t oldSize = (size_t)m_Size;
        // The characters to append may be part of this text, and Resize may move it. Their offset
        // is then applied to the new storage: appending 2 characters from the 'b' of "abc" uses
        // offset 1 and gives "abcbc".
        const bool fromSelf = chars >= oldData && chars < oldData + oldSize;
        Resize(oldSize + length, true);
        const char* source = chars;
        if (fromSelf)
            source = c_str() + (chars - oldData);
        std::memmove(WritableChars() + oldSize, source, length);
        return *this;
    }

    str& str::append(size_t count, char c)
    {
        if (count == 0)
            return *this;
        const size_t old = (size_t)m_Size;
        Resize(old + count, true);
        std::memset(WritableChars() + old, c, count);
        return *this;
    }

    void str::Swap(basic_string& other)
    {
        if (this == &other)
            return;
        // Pointers can be exchanged only when neither text is inline and both labels match, since
        // each string frees its block with its own label. Other pairs are exchanged by three
        // assignments through a temporary.
        if (m_Label.identifier == other.m_Label.identifier && m_Data != nullptr && other.m_Data != nullptr)
        {
            std::swap(m_Data, other.m_Data);
            std::swap(m_Capacity, other.m_Capacity);
            std::swap(m_Size, other.m_Size);
            return;
        }
        basic_string temp(kMemTempAlloc);
        temp.AssignString(*this);
        AssignString(other);
        other.AssignString(temp);
    }

    str str::substr(size_t position, size_t count) const
    {
        if (position > m_Size)
            position = (size_t)m_Size;
        // Compared with the remaining length, because position + count could overflow for a huge
        // count. On "hello", position 3 and count 10 give "lo"; a position past the end gives an
        // empty string.
        if (count > m_Size - position)
            count = (size_t)m_Size - position;
        return basic_string(c_str() + position, count, m_Label);
    }

    str& str::erase(size_t position, size_t count)
    {
        EraseInString(*this, position, count);
        return *this;
    }

    str& str::insert(size_t position, const char* chars, size_t length)
    {
        if (position > m_Size)
            position = (size_t)m_Size;
        // Replacing zero characters is an insertion, and a position past the end appends.
        return replace(position, 0, chars, length);
    }

    str& str::replace(size_t position, size_t count, const char* chars, size_t length)
    {
        if (position > m_Size)
            position = (size_t)m_Size;
        if (count > m_Size - position)
            count = (size_t)m_Size - position;
        // Build into a temporary so that chars may point into our own text.
        basic_string result(kMemTempAlloc);
        // The final size is known, so one reservation is enough. Replacing 3 characters at
        // position 2 of "abcdef" with "XY" reserves 5 and joins "ab", "XY" and "f".
        result.Reserve((size_t)m_Size - count + length);
        result.Append(c_str(), position);
        result.Append(chars, length);
        result.Append(c_str() + position + count, (size_t)m_Size - position - count);
        // Copied back and not moved, so this string keeps its own label and the temporary block is
        // released with result.
        Assign(result.c_str(), result.size());
        return *this;
    }

    size_t str::rfind(const char* needle, size_t position, size_t needleLength) const
    {
        if (needleLength > m_Size)
            return npos;
        // The last index where the needle still fits; the check above keeps the subtraction from
        // wrapping. A smaller position lowers it, as position is the last start allowed, not the
        // end of the match.
        size_t start = (size_t)m_Size - needleLength;
        if (position < start)
            start = position;
        const char* text = c_str();
        // Counts down through 0 with an unsigned index: the test comes before the decrement, so
        // the body sees start first and 0 last. An empty needle matches at start.
        for (size_t i = start + 1; i-- > 0;)
        {
            if (std::memcmp(text + i, needle, needleLength) == 0)
                return i;
        }
        return npos;
    }

    size_t str::find_first_of(const char* set, size_t position) const
    {
        const char* text = c_str();
        // strchr also finds the set's terminator, so without the second test a zero character in
        // the text would count as a member.
        for (size_t i = position; i < m_Size; ++i)
            if (std::strchr(set, text[i]) != nullptr && text[i] != 0)
                return i;
        return npos;
    }

    size_t str::find_first_not_of(const char* set, size_t position) const
    {
        const char* text = c_str();
        // A zero character is never in the set, so it ends the search here.
        for (size_t i = position; i < m_Size; ++i)
            if (text[i] == 0 || std::strchr(set, text[i]) == nullptr)
                return i;
        return npos;
    }

    size_t str::find_last_of(const char* set, size_t position) const
    {
        // Without this, m_Size - 1 below would wrap around for an empty text.
        if (m_Size == 0)
            return npos;
        const char* text = c_str();
        size_t i = position < m_Size ? position : (size_t)m_Size - 1;
        // The increment is undone by the first test, so the scan starts at the clamped position
        // and still reaches index 0.
        for (++i; i-- > 0;)
            if (text[i] != 0 && std::strchr(set, text[i]) != nullptr)
                return i;
        return npos;
    }

    size_t str::find_last_not_of(const char* set, size_t position) const
    {
        if (m_Size == 0)
            return npos;
        const char* text = c_str();
        size_t i = position < m_Size ? position : (size_t)m_Size - 1;
        for (++i; i-- > 0;)
            if (text[i] == 0 || std::strchr(set, text[i]) == nullptr)
                return i;
        return npos;
    }

    bool str::Equals(const basic_string& a, const basic_string& b)
    {
        // The sizes are compared first, so memcmp stays within both texts, and zero characters
        // inside them are compared like others.
        return a.m_Size == b.m_Size && std::memcmp(a.c_str(), b.c_str(), (size_t)a.m_Size) == 0;
    }

    bool str::Less(const basic_string& a, const basic_string& b)
    {
        const size_t common = (size_t)(a.m_Size < b.m_Size ? a.m_Size : b.m_Size);
        const int c = common ? std::memcmp(a.c_str(), b.c_str(), common) : 0;
        if (c != 0)
            return c < 0;
        // When one text begins with the other, the shorter one comes first: "ab" is less than
        // "abc".
        return a.m_Size < b.m_Size;
    }

    static inline int MapChar(unsigned char c, int mode)
    {
        // Mode 1 ignores case and other modes compare the bytes as they are. The argument must be
        // unsigned, as tolower is undefined for negative values other than EOF, and its result
        // follows the C locale.
        return mode == 1 ? std::tolower(c) : c;
    }

    int str::Compare(const basic_string& s, const char* cstr, int mode)
    {
        const unsigned char* a = reinterpret_cast<const unsigned char*>(s.c_str());
        const unsigned char* b = reinterpret_cast<const unsigned char*>(cstr);
        size_t i = 0;
        for (; i < s.m_Size; ++i)
        {
            const int ca = MapChar(a[i], mode);
            const int cb = MapChar(b[i], mode);
            if (ca != cb)
                return (int)(unsigned char)ca - (int)(unsigned char)cb;
            // Both characters are zero here: cstr ends while this text goes on after a zero
            // character, so this text is greater. Stopping also keeps the loop from reading past
            // the terminator.
            if (b[i] == 0)
                return 1;
        }
        // The text has ended. If cstr ends as well, the result is 0; otherwise it is negative:
        // "ab" against "abc" gives -99, from the code of 'c'.
        return -(int)b[i];
    }

    int str::CompareString(const basic_string& a, const basic_string& b, int mode)
    {
        const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.c_str());
        const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.c_str());
        const size_t common = (size_t)(a.m_Size < b.m_Size ? a.m_Size : b.m_Size);
        for (size_t i = 0; i < common; ++i)
        {
            const int ca = MapChar(pa[i], mode);
            const int cb = MapChar(pb[i], mode);
            if (ca != cb)
                return (int)(unsigned char)ca - (int)(unsigned char)cb;
        }
        // Only the sign is returned, since a difference of 64-bit sizes may not fit an int.
        const int64_t diff = (int64_t)a.m_Size - (int64_t)b.m_Size;
        return diff < 0 ? -1 : (diff > 0 ? 1 : 0);
    }

    str str::ConcatString(const basic_string& a, const basic_string& b)
    {
        basic_string result(a.m_Label);
        // Room for both parts is made up front, so neither the Assign nor the Append has to grow
        // the block.
        result.EnsureCapacity(a.size() + b.size());
        result.Assign(a.c_str(), a.size());
        result.Append(b.c_str(), b.size());
        return result;
    }

    str str::ConcatCString(const basic_string& a, const char* b)
    {
        const size_t bLength = std::strlen(b);
        basic_string result(a.m_Label);
        result.EnsureCapacity(a.size() + bLength);
        result.Assign(a.c_str(), a.size());
        result.Append(b, bLength);
        return result;
    }

    str str::ConcatChar(const basic_string& a, char c)
    {
        basic_string result(a.m_Label);
        result.EnsureCapacity(a.size() + 1);
        result.Assign(a.c_str(), a.size());
        result.Append(&c, 1);
        return result;
    }
}

static core::string ConcatChars(const char* a, size_t aLength, const char* b, size_t bLength, MemLabelId label)
{
    core::string result(label);
    result.EnsureCapacity(aLength + bLength);
    result.Assign(a, aLength);
    result.Append(b, bLength);
    return result;
}

std::ostream& core::operator<<(std::ostream& stream, const core::string& s)
{
    // Written by size, so zero characters in the text reach the stream too.
    return stream.write(s.c_str(), (std::streamsize)s.size());
}

core::string core::operator+(const char* a, const core::string& b)
{
    return StringConcat(a, b);
}

core::string StringConcat(const char* a, const char* b)
{
    return ConcatChars(a, std::strlen(a), b, std::strlen(b), kMemString);
}

core::string StringConcat(const char* a, const core::string& b)
{
    // The result takes the label of b, the only operand that has one.
    return ConcatChars(a, std::strlen(a), b.c_str(), b.size(), b.get_memory_label());
}

core::string StringConcat(const core::string& a, const char* b)
{
    return ConcatChars(a.c_str(), a.size(), b, std::strlen(b), kMemString);
}

core::string ConcatWithSeparator(const core::string& a, const char* separator, const core::string& b)
{
    // The separator is used only between two non-empty texts: "a" and an empty b give "a", with
    // nothing trailing.
    const size_t separatorLength = (!a.empty() && !b.empty()) ? std::strlen(separator) : 0;
    core::string result(a.get_memory_label());
    result.EnsureCapacity(a.size() + separatorLength + b.size());
    result.Assign(a.c_str(), a.size());
    result.Append(separator, separatorLength);
    result.Append(b.c_str(), b.size());
    return result;
}

void EraseInString(core::string& s, size_t position, size_t count)
{
    if (position > s.size())
        return;
    // Written as a subtraction so that a huge count means "to the end" and cannot overflow.
    if (count > s.size() - position)
        count = s.size() - position;
    if (count == 0)
        return;
    // Fetched before any character moves, since external text must be copied first.
    char* chars = s.MutableData();
    const size_t size = s.size();
    // Closes the gap with the tail: erasing 2 characters at position 1 of "abcdef" moves the 3
    // characters "def" down and leaves "adef".
    std::memmove(chars + position, chars + position + count, size - position - count);
    s.Resize(size - count, false);
}

core::string Trim(const core::string& s, const char* characters)
{
    const size_t first = s.find_first_not_of(characters, 0);
    const size_t last = s.find_last_not_of(characters, core::string::npos);
    // Nothing is left when the text is empty or consists only of the given characters.
    if (first == core::string::npos || last == core::string::npos)
        return core::string(kMemString);
    // Both indexes are inclusive, hence the + 1: trimming spaces from "  ab " finds 2 and 3 and
    // keeps 2 characters.
    return core::string(s.c_str() + first, last - first + 1, kMemString);
}

static void ReplaceAllImpl(core::string& s, const char* find, size_t findLength, const char* replacement,
    size_t replacementLength, size_t start, MemLabelId workLabel)
{
    // An empty find text would match everywhere without moving the search forward.
    if (findLength == 0 || start > s.size())
        return;
    if (findLength == replacementLength)
    {
        // Looks for a match first, so external text is not copied when there is nothing to
        // replace.
        if (s.find(find, start, findLength) == core::string::npos)
            return;
        char* chars = s.MutableData();
        if (findLength == 1)
        {
            for (size_t i = start; i < s.size(); ++i)
                if (chars[i] == find[0])
                    chars[i] = replacement[0];
            return;
        }
        // The search goes on behind each replacement, so replaced text is not searched again.
        for (size_t pos = s.find(find, start, findLength); pos != core::string::npos;
             pos = s.find(find, pos + findLength, findLength))
            std::memcpy(chars + pos, replacement, replacementLength);
        return;
    }
    core::string work(workLabel);
    work.Reserve(s.size());
    work.Append(s.c_str(), start);
    // Marks the end of the source text already handled. Replacing "--" with "+" in "a--b" appends
    // "a" and "+", sets from to 3, and the final append adds "b".
    size_t from = start;
    for (size_t pos = s.find(find, start, findLength); pos != core::string::npos;
         pos = s.find(find, pos + findLength, findLength))
    {
        work.Append(s.c_str() + from, pos - from);
        work.Append(replacement, replacementLength);
        from = pos + findLength;
    }
    work.Append(s.c_str() + from, s.size() - from);
    s = work;
}

void ReplaceAll(core::string& s, const core::string& find, const core::string& replacement, size_t start)
{
    ReplaceAllImpl(s, find.c_str(), find.size(), replacement.c_str(), replacement.size(), start, kMemString);
}

void ReplaceAll(core::string& s, const char* find, const char* replacement, size_t start)
{
    ReplaceAllImpl(s, find, std::strlen(find), replacement, std::strlen(replacement), start, kMemString);
}

void ReplaceAllTemp(core::string& s, const char* find, const char* replacement, size_t start)
{
    // Only the working string uses the temporary label; s keeps its own.
    ReplaceAllImpl(s, find, std::strlen(find), replacement, std::strlen(replacement), start, kMemTempAlloc);
}

core::string StringToLowerCopy(const core::string& s)
{
    core::string result(s);
    StringToLowerInPlace(result);
    return result;
}

void StringToLowerInPlace(core::string& s)
{
    size_t i = 0;
    const char* text = s.c_str();
    // Looks for the first capital before asking for writable characters, so text without one is
    // left untouched, external text included. Only the ASCII letters A to Z are changed.
    while (i < s.size() && !(text[i] >= 'A' && text[i] <= 'Z'))
        ++i;
    if (i == s.size())
        return;
    // MutableData may move the text, so from here on chars is used and no longer text.
    char* chars = s.MutableData();
    for (; i < s.size(); ++i)
        if (chars[i] >= 'A' && chars[i] <= 'Z')
            chars[i] = (char)(chars[i] + 32);
}

core::string StringToUpperCopy(const core::string& s)
{
    core::string result(s);
    // Taken before the loop, so that a copy sharing external text gets characters of its own.
    char* chars = result.MutableData();
    for (size_t i = 0; i < result.size(); ++i)
        if (chars[i] >= 'a' && chars[i] <= 'z')
            chars[i] = (char)(chars[i] - 32);
    return result;
}
