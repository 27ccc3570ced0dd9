/*
 * Each field is bracketed by BeginTransfer and EndTransfer, with m_Current as the open node. Meta
 * flags pass down to a child when it opens; byte sizes and kFieldMetaAnyChildAligned pass up when
 * it closes. Align marks the last child of the open node, so it must follow that child's
 * EndTransfer.
 */
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

void TypeTreeBuildVisitor::BeginTransfer(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags)
{
    if (m_Current.IsNull())
    {
        m_Current = m_Tree.Root();
        Current().m_MetaFlag = metaFlags;
    }
    else
    {
        const uint32_t inherited = (Current().m_MetaFlag | metaFlags) & ~(uint32_t)kFieldMetaAnyChildAligned;
        m_Current = m_Tree.AddChildNode(m_Current);
        Current().m_MetaFlag = inherited;
    }
    const size_t index = m_Current.GetIndex();
    m_Tree.SetType(index, typeName);
    m_Tree.SetName(index, name);
    Current().m_ByteSize = 0;
    if ((Current().m_MetaFlag & kFieldMetaIgnoredIndex) && (m_Flags & kNumberIgnoredFieldsNegative))
        Current().m_Index = -1;
    else
        Current().m_Index = m_Index++;

    if (fieldAddress != nullptr && m_ObjectBase != nullptr)
    {
        // An offset in the second region carries the top bit: byte 16 there is stored as
        // 0x80000010. An address in neither region gets no offset.
        const int64_t d = (const uint8_t*)fieldAddress - (const uint8_t*)m_ObjectBase;
        const int64_t e = m_SecondBase ? (const uint8_t*)fieldAddress - (const uint8_t*)m_SecondBase : -1;
        if (d >= 0 && d < (int64_t)m_ObjectSize)
            m_Tree.SetByteOffset(index, (int32_t)d);
        else if (m_SecondBase != nullptr && e >= 0 && e < (int64_t)m_SecondSize)
            m_Tree.SetByteOffset(index, (int32_t)((uint32_t)e | 0x80000000u));
    }
}

void TypeTreeBuildVisitor::EndTransfer()
{
    const TypeTreeNode closed = Current();
    TypeTreeIterator parent = m_Current.Parent();
    m_Current = parent;
    if (parent.IsNull())
        return;
    TypeTreeNode& p = Current();
    // -1 means no fixed size and it sticks: children of 4 and 8 bytes give 12, but one child of -1
    // keeps the parent at -1.
    if (p.m_ByteSize != -1 && closed.m_ByteSize != -1)
        p.m_ByteSize += closed.m_ByteSize;
    else
        p.m_ByteSize = -1;
    if (closed.m_MetaFlag & kFieldMetaAnyChildAligned)
        p.m_MetaFlag |= kFieldMetaAnyChildAligned;
}

void TypeTreeBuildVisitor::BeginArrayTransfer(const char* name, const char* typeName, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    Current().m_TypeFlags = 1;
    int32_t size = 0;
    Transfer(size, "size");
}

void TypeTreeBuildVisitor::EndArrayTransfer()
{
    // Replaces the sum of "size" and one element, as the real length depends on the stored count.
    Current().m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeBuildVisitor::Align()
{
    if (m_Current.IsNull())
        return;
    TypeTreeIterator last = m_Current.LastChild();
    if (last.IsNull())
        return;
    m_Tree.GetNode(last.GetIndex()).m_MetaFlag |= kFieldMetaAlignBytes;
    // EndTransfer carries this flag to the ancestors, which tells the reader not to skip them by
    // byte size alone.
    Current().m_MetaFlag |= kFieldMetaAnyChildAligned;
}

void TypeTreeBuildVisitor::TransferTypelessDataHeader(int32_t&, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", metaFlags);
    uint8_t byte = 0;
    Transfer(byte, "data");
    EndArrayTransfer();
    Align();
}
