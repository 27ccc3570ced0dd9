/*
 * Walks the stored tree and the stored bytes together, keeping a stack of open fields in
 * m_Positions and one of open arrays in m_Arrays. BeginTransfer finds a child of the top record by
 * name, works out its position by skipping the siblings before it, and pushes a record;
 * EndTransfer pops it. Begin must run first, and each BeginTransfer that does not return kNotFound
 * needs one EndTransfer. Positions are absolute in the source, while alignment counts from
 * m_Start. A refused array count sets m_Refused, which stays set until the next Begin.
 */
#include "Runtime/serialize/TypeTreeReadVisitor.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/StringFormat.h"

namespace
{
bool FixedElement(const TypeTreeNode& node)
{
    // Only then do elements lie at a constant stride; padding depends on where each element ends.
    return node.m_ByteSize != -1 && (node.m_MetaFlag & (kFieldMetaAlignBytes | kFieldMetaAnyChildAligned)) == 0;
}
}

TypeTreeReadVisitor::TypeTreeReadVisitor()
    : m_Flags(0), m_Allocator(nullptr), m_Label(kMemDefault), m_Start(0), m_Length(0), m_Positions(kMemTempAlloc),
      m_Arrays(kMemTempAlloc), m_LastFieldRead(false), m_Refused(false)
{
    m_Positions.reserve(64);
    m_Arrays.reserve(64);
}

void TypeTreeReadVisitor::Begin(CacheReaderBase* source, const TypeTreeIterator& storedRoot, uint64_t start, uint64_t length,
                                uint32_t flags, MemLabelId label)
{
    m_OldBaseType = storedRoot;
    m_Start = start;
    m_Length = length;
    m_Flags = flags;
    m_Label = label;
    m_Positions.clear();
    m_Arrays.clear();
    m_Refused = false;
    m_RefusedEnd = start;
    m_Cache.Begin(source, start, length);
}

uint64_t TypeTreeReadVisitor::StoredLayoutSize()
{
    // After a refusal the data cannot be walked any further: the refused
    // count's demand stands for the rest.
    uint64_t position = m_Start;
    if (!HasError())
        SkipStoredField(m_OldBaseType, position);
    // With a start of 100, a refusal at position 120 for 1000 one-byte elements gives 1020.
    return std::max(position, m_RefusedEnd) - m_Start;
}

void TypeTreeReadVisitor::ReadValueAt(uint64_t position, void* destination, size_t size)
{
    m_Cache.SetPosition(position);
    m_Cache.Read(destination, size);
    // The whole buffer is reversed as one value, so this suits single scalars, not runs of
    // elements.
    if (SwapsBytes() && size > 1)
        std::reverse(static_cast<uint8_t*>(destination), static_cast<uint8_t*>(destination) + size);
}

bool TypeTreeReadVisitor::AcceptStoredCount(int32_t count, uint64_t elementSize)
{
    if (m_Refused || m_Cache.HasError())
        return false;
    const uint64_t position = GetCurrentPosition();
    const uint64_t left = position < DataEnd() ? DataEnd() - position : 0;
    // With 10 bytes left, 3 elements of 4 bytes need 12 and are refused; a negative count is
    // refused too. Callers that pass an elementSize of 1 only check for one byte per element.
    if (count >= 0 && (uint64_t)count * elementSize <= left)
        return true;
    ErrorString(FormatString("Serialized count %d does not fit in the %llu bytes left of the stored object", count,
                             (unsigned long long)left));
    if (count >= 0)
        m_RefusedEnd = std::max(m_RefusedEnd, position + (uint64_t)count * elementSize);
    m_Refused = true;
    m_Cache.CheckBounds(DataEnd(), 1);
    return false;
}

// Moves position past one stored field. Only array counts are read from the data, but those reads
// also move the cache's cursor.
void TypeTreeReadVisitor::SkipStoredField(const TypeTreeIterator& node, uint64_t& position)
{
    const TypeTreeNode& n = node.GetNode();
    // One jump is enough when no descendant is padded; the node's own padding is added at the end.
    if (n.m_ByteSize != -1 && (n.m_MetaFlag & kFieldMetaAnyChildAligned) == 0)
        position += (uint64_t)(uint32_t)n.m_ByteSize;
    else if (n.IsArray())
    {
        int32_t count = 0;
        ReadValueAt(position, &count, 4);
        position += 4;
        TypeTreeIterator sizeNode = node.FirstChild();
        TypeTreeIterator element = sizeNode.IsNull() ? sizeNode : sizeNode.NextSibling();
        // A count beyond the bytes left cannot be real data: stop at the end
        // rather than loop over elements that are not there.
        const uint64_t left = position < DataEnd() ? DataEnd() - position : 0;
        if (count > 0 && !element.IsNull())
        {
            // The jump is not clamped to DataEnd, so StoredLayoutSize can report more than the
            // object's length.
            if (FixedElement(element.GetNode()))
                position += (uint64_t)count * (uint64_t)(uint32_t)element.GetNode().m_ByteSize;
            else if ((uint64_t)count > left || m_Cache.HasError())
            {
                m_Cache.CheckBounds(DataEnd(), 1);
                position = DataEnd();
            }
            else
            {
                for (int32_t i = 0; i < count && !m_Cache.HasError(); ++i)
                    SkipStoredField(element, position);
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull() && !m_Cache.HasError(); child = child.NextSibling())
            SkipStoredField(child, position);
    }
    if (n.m_MetaFlag & kFieldMetaAlignBytes)
    {
        // Padding counts from the start of the object's data.
        const uint64_t relative = position - m_Start;
        // Rounds up to a multiple of 4: a relative 5 becomes 8, and 8 stays 8.
        position = m_Start + ((relative + 3) & ~(uint64_t)3);
    }
}

int TypeTreeReadVisitor::BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion, int options)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    m_LastFieldRead = false;

    // The first call opens the root. A wrong name is logged but reading goes on, and the type is
    // not compared.
    if (m_Positions.empty())
    {
        if (std::strcmp(m_OldBaseType.Name(), name) != 0)
            ErrorString("name != m_OldBaseType.Name()");
        m_Positions.push_back(PositionRecord{m_OldBaseType, typeName, m_Start, 1, m_Start, m_OldBaseType.FirstChild()});
        return kMatchesType;
    }

    PositionRecord& parent = m_Positions.back();
    TypeTreeIterator found;
    uint64_t foundPosition = 0;

    // Fields are nearly always asked for in stored order: start behind the last one found.
    uint64_t position = parent.nextChildPosition;
    for (TypeTreeIterator child = parent.nextChild; !child.IsNull(); child = child.NextSibling())
    {
        if (std::strcmp(child.Name(), name) == 0)
        {
            found = child;
            foundPosition = position;
            break;
        }
        SkipStoredField(child, position);
    }
    // The second pass starts again at the first child, for fields asked for out of stored order,
    // and also accepts names registered as renamed for the parent's requested type.
    if (found.IsNull())
    {
        position = parent.position;
        for (TypeTreeIterator child = parent.node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            const char* storedName = child.Name();
            if (std::strcmp(storedName, name) == 0 ||
                (parent.requestedType != nullptr && IsRenamedField(parent.requestedType, name, storedName)))
            {
                found = child;
                foundPosition = position;
                break;
            }
            SkipStoredField(child, position);
        }
        if (found.IsNull())
            return kNotFound;
    }
    // The cursor stays on the found child, not after it, so repeated requests for "data" match at
    // once. It is saved before the element offset is added, so it keeps the position of element 0.
    parent.nextChild = found;
    parent.nextChildPosition = foundPosition;

    // An element is being asked for, unless the child is the first one, "size". Each such request
    // advances elementCounter, so elements come in order without the caller passing an index.
    if (parent.node.GetNode().IsArray() && !(found == parent.node.FirstChild()) && !m_Arrays.empty())
    {
        ArrayRecord& array = m_Arrays.back();
        const int32_t n = array.elementCounter;
        const TypeTreeNode& element = found.GetNode();
        if (!FixedElement(element))
        {
            int32_t index = 0;
            uint64_t at = foundPosition;
            // Going on from the cached element costs one skip per request in a forward run. The
            // starting cachedIndex of 0x7FFFFFFF fails this test unless n is as large, so the
            // first request walks from element 0.
            if (array.cachedIndex <= n)
            {
                index = array.cachedIndex;
                at = array.cachedPosition;
            }
            for (; index < n && !m_Cache.HasError(); ++index)
                SkipStoredField(found, at);
            array.cachedIndex = n;
            array.cachedPosition = at;
            foundPosition = at;
        }
        else
            foundPosition += (uint64_t)n * (uint64_t)(uint32_t)element.m_ByteSize;
        ++array.elementCounter;
    }

    // The push may move the stack's storage, so the parent reference must not be used after it.
    m_Positions.push_back(PositionRecord{found, typeName, foundPosition, 1, foundPosition, found.FirstChild()});

    const TypeTreeNode& stored = found.GetNode();
    if ((options & kAcceptAnyType) || TypeNamesEqual(found.Type(), typeName))
    {
        if (stored.m_ByteSize == -1)
            return kMatchesType;
        // The fast path promises a fixed size without padding, which lets ReadElementRun step by
        // stride instead of searching.
        return (stored.m_MetaFlag & (kFieldMetaAlignBytes | kFieldMetaAnyChildAligned)) == 0 ? kFastPathMatchesType : kMatchesType;
    }
    // The record is already pushed, so the caller still owes an EndTransfer, even when no
    // conversion was found.
    if (conversion != nullptr)
        *conversion = FindConversion(found.Type(), typeName);
    return kNeedConversion;
}

void TypeTreeReadVisitor::EndTransfer()
{
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_LastFieldRead = true;
}

int TypeTreeReadVisitor::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    // Returns 0 with nothing left open when the array is not stored; otherwise returns 1 and
    // EndArrayTransfer must follow. The count keeps the caller's value if "size" is not found.
    if (BeginTransfer(name, typeName, nullptr, 0) == kNotFound)
        return 0;
    ConversionFunction conversion = nullptr;
    const int result = BeginTransfer("size", "int", &conversion, 0);
    if (result > 0)
        ReadValueAt(GetCurrentPosition(), &count, 4);
    else if (result < 0 && conversion != nullptr)
        conversion(&count, *this);
    if (result != kNotFound)
        EndTransfer();
    // Pushed after "size" is closed, so m_Arrays.back() belongs to this array once its elements
    // are read.
    m_Arrays.push_back(ArrayRecord{0, 0, 0x7FFFFFFF});
    return 1;
}

void TypeTreeReadVisitor::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

void TypeTreeReadVisitor::OverrideCurrentTypeName(const char* typeName)
{
    // Later child lookups pass this name to IsRenamedField, so set it before asking for renamed
    // children.
    if (!m_Positions.empty())
        m_Positions.back().requestedType = typeName;
}

void TypeTreeReadVisitor::SetVersion(int version)
{
    if (!m_Positions.empty())
        m_Positions.back().version = version;
}

bool TypeTreeReadVisitor::IsCurrentVersion() const
{
    // Compares the version in the stored tree with the one given to SetVersion, or 1 by default.
    // With no field open this returns true, while IsVersion and IsVersionAtMost return false.
    return m_Positions.empty() || m_Positions.back().node.GetNode().m_Version == m_Positions.back().version;
}

bool TypeTreeReadVisitor::IsVersion(int version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version == version;
}

bool TypeTreeReadVisitor::IsVersionAtMost(int version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version <= version;
}

void TypeTreeReadVisitor::TransferTypelessDataHeader(int32_t& byteCount, const char* name, uint32_t)
{
    byteCount = 0;
    if (BeginArrayTransfer(name, "TypelessData", byteCount) == 0)
    {
        byteCount = 0;
        return;
    }
    // A refused count becomes 0, so TransferTypelessData then reads nothing.
    if (!AcceptStoredCount(byteCount, 1))
        byteCount = 0;
    EndArrayTransfer();
}

// Call it straight after the header: another field read or an array skipped in between would move
// the cursor. Bytes are copied as stored, whatever the swap flag.
void TypeTreeReadVisitor::TransferTypelessData(int32_t byteCount, void* data)
{
    // Reading "size" left the cursor at the first stored byte.
    if (byteCount > 0 && data != nullptr)
        m_Cache.Read(data, (size_t)byteCount);
}
