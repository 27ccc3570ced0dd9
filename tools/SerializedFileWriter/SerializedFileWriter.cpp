/*
 * Builds a serialized file in memory, in a chosen format version and byte order, and saves it with
 * its resource files beside it. Raw objects are added with the index of a type already registered,
 * while live objects find or add their own type and are turned into bytes at once, so their
 * references must be mapped beforehand. Write swaps copies of the object data if the file is
 * big-endian, settles where each object starts, has BuildMetadata describe everything with those
 * starts, and fills in the header last.
 */
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace
{
// Appends integers in one byte order; alignment counts from the first byte.
class ByteSink
{
public:
    // The base is the vector's size at this moment, so a sink opened on a vector that already
    // holds data aligns from its own start and not from the vector's.
    ByteSink(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_Base(out.size()), m_BigEndian(bigEndian) {}

    // Callers name T outright, because it sets the number of bytes in the file. The host is taken
    // to be little-endian: a big-endian sink reverses the bytes, so the uint32_t 0x01020304 goes
    // out as 01 02 03 04. For one-byte types the loop does not run.
    template<class T>
    void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    // The closing zero byte is written too; it is what ends the string, as no length is stored.
    void Text(const char* text) { m_Out.insert(m_Out.end(), text, text + std::strlen(text) + 1); }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), p, p + size);
    }
    // Pads with zeros to a multiple of 4 from the base: after 25 bytes it adds 3, after 28 none.
    void Align()
    {
        while ((m_Out.size() - m_Base) % 4)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    size_t m_Base;
    bool m_BigEndian;
};

// Header fields are big-endian whatever the file's own byte order is. The four bytes are
// overwritten in place, so the vector must already reach offset + 4.
void PutBigEndianU32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    out[offset] = (uint8_t)(value >> 24);
    out[offset + 1] = (uint8_t)(value >> 16);
    out[offset + 2] = (uint8_t)(value >> 8);
    out[offset + 3] = (uint8_t)value;
}

// Writes a node, then its children, depth first. The integers per node depend on the version:
// seven in version 2, four in version 3 and six in the others, with the child count as the last of
// them.
void WriteLegacyNode(const TypeTree& tree, const TypeTreeIterator& node, uint32_t version, ByteSink& sink)
{
    const TypeTreeNode& n = node.GetNode();
    sink.Text(node.Type());
    sink.Text(node.Name());
    sink.Put<int32_t>(n.m_ByteSize);
    if (version == 2)
        sink.Put<int32_t>(0);
    if (version != 3)
        sink.Put<int32_t>(n.m_Index);
    sink.Put<int32_t>(n.m_TypeFlags);
    sink.Put<int32_t>(n.m_Version);
    if (version != 3)
        sink.Put<uint32_t>(n.m_MetaFlag);
    // The count stands ahead of the children in the file, so the siblings are walked once to count
    // them and again to write them.
    int32_t childCount = 0;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        ++childCount;
    sink.Put<int32_t>(childCount);
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        WriteLegacyNode(tree, child, version, sink);
}

// T gives just the width. Working byte by byte means p needs no alignment.
template<class T>
void SwapInPlace(uint8_t* p)
{
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(p[i], p[sizeof(T) - 1 - i]);
}

// Walks the data in step with the type tree and reverses the numbers it passes. position is shared
// by the whole recursion and marks the next unread byte. False means that data and tree do not fit
// together; what was passed until then stays swapped.
bool SwapNode(const TypeTreeIterator& node, uint8_t* data, size_t size, size_t& position)
{
    const TypeTreeNode& n = node.GetNode();
    TypeTreeIterator first = node.FirstChild();
    if (n.IsArray())
    {
        // Children: "size" then "data".
        TypeTreeIterator element = first.IsNull() ? first : first.NextSibling();
        if (element.IsNull() || position + 4 > size)
            return false;
        // The count must be read before its bytes are reversed, while they are still in host
        // order: 03 00 00 00 is read as 3 and then becomes 00 00 00 03.
        int32_t count;
        std::memcpy(&count, data + position, 4);
        SwapInPlace<int32_t>(data + position);
        position += 4;
        if (count < 0)
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (!SwapNode(element, data, size, position))
                return false;
    }
    else if (first.IsNull())
    {
        // A leaf's size picks the swap. Sizes other than 2, 4 and 8, such as single bytes, are
        // stepped over unchanged, and a negative size is refused because it gives no distance to
        // move.
        const int32_t bytes = n.m_ByteSize;
        if (bytes < 0 || position + (size_t)bytes > size)
            return false;
        if (bytes == 2)
            SwapInPlace<uint16_t>(data + position);
        else if (bytes == 4)
            SwapInPlace<uint32_t>(data + position);
        else if (bytes == 8)
            SwapInPlace<uint64_t>(data + position);
        position += (size_t)bytes;
    }
    else
    {
        for (TypeTreeIterator child = first; !child.IsNull(); child = child.NextSibling())
            if (!SwapNode(child, data, size, position))
                return false;
    }
    // Padding after an aligned field is skipped, counted from the start of the data: position 5
    // becomes 8. If the data ends at 5 without that padding, the check below fails.
    if (n.m_MetaFlag & kFieldMetaAlignBytes)
        position = (position + 3) & ~(size_t)3;
    return position <= size;
}
// Answers the reference mapping of one write from the writer's table and
// passes everything else to the manager it stands in for; installed only
// while an object is written.
class ReferenceMapper : public IPersistentManager
{
public:
    ReferenceMapper(const std::vector<std::pair<int32_t, std::pair<int32_t, int64_t> > >& table, IPersistentManager* next)
        : m_Table(table), m_Next(next) {}

    // The first entry for an ID wins. An ID missing from the table gets a default identifier and
    // is not passed on to m_Next.
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) override
    {
        for (const auto& entry : m_Table)
            if (entry.first == instanceID)
                return LocalSerializedObjectIdentifier{entry.second.first, entry.second.second};
        return LocalSerializedObjectIdentifier();
    }
    // m_Next is null when no manager was installed before. The forwarding methods then answer 0,
    // null or false, LoadFileCompletely answers 1, and those without a result do nothing.
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        return m_Next ? m_Next->FileAndPathIDToInstanceID(fileID, pathID) : 0;
    }
    int32_t InstanceIDForPathAndLocalID(const core::string& path, int64_t local) override
    {
        return m_Next ? m_Next->InstanceIDForPathAndLocalID(path, local) : 0;
    }
    Object* FindLoadingObject(int32_t id) override { return m_Next ? m_Next->FindLoadingObject(id) : nullptr; }
    bool IsObjectLoadable(int32_t id) override { return m_Next && m_Next->IsObjectLoadable(id); }
    Object* LoadObjectByInstanceID(int32_t id, int lockFlags) override
    {
        return m_Next ? m_Next->LoadObjectByInstanceID(id, lockFlags) : nullptr;
    }
    Object* LoadObjectForPPtr(int32_t id) override { return m_Next ? m_Next->LoadObjectForPPtr(id) : nullptr; }
    int LoadFileCompletely(const core::string& path) override { return m_Next ? m_Next->LoadFileCompletely(path) : 1; }
    void LoadObjectList(const int32_t* ids, size_t count) override
    {
        if (m_Next)
            m_Next->LoadObjectList(ids, count);
    }
    void MakeObjectUnpersistent(int32_t id, int mode) override
    {
        if (m_Next)
            m_Next->MakeObjectUnpersistent(id, mode);
    }

private:
    const std::vector<std::pair<int32_t, std::pair<int32_t, int64_t> > >& m_Table;
    IPersistentManager* m_Next;
};
} // namespace

// Flat form: two counts, 24 bytes per node, then the string buffer. With 3 nodes the strings begin
// 8 + 72 = 80 bytes in. Nesting is carried by m_Level instead of child counts, and the type and
// name offsets point into the string buffer, which therefore goes out unchanged.
void WriteTypeTreeBlob(const TypeTree& tree, bool bigEndian, std::vector<uint8_t>& out)
{
    ByteSink sink(out, bigEndian);
    sink.Put<uint32_t>((uint32_t)tree.NodeCount());
    sink.Put<uint32_t>((uint32_t)tree.StringBuffer().size());
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        sink.Put<int16_t>(n.m_Version);
        sink.Put<uint8_t>(n.m_Level);
        sink.Put<uint8_t>(n.m_TypeFlags);
        sink.Put<uint32_t>(n.m_TypeStrOffset);
        sink.Put<uint32_t>(n.m_NameStrOffset);
        sink.Put<int32_t>(n.m_ByteSize);
        sink.Put<int32_t>(n.m_Index);
        sink.Put<uint32_t>(n.m_MetaFlag);
    }
    sink.Bytes(tree.StringBuffer().data(), tree.StringBuffer().size());
}

void WriteTypeTreeLegacy(const TypeTree& tree, uint32_t formatVersion, bool bigEndian, std::vector<uint8_t>& out)
{
    ByteSink sink(out, bigEndian);
    WriteLegacyNode(tree, tree.Root(), formatVersion, sink);
}

// Succeeds if the tree uses up the data exactly; bytes left over count as a mismatch. The data
// must be in host order on entry, since array counts are read from it, so a second call does not
// undo the first where there are arrays.
bool SwapObjectDataByTypeTree(const TypeTree& tree, uint8_t* data, size_t size)
{
    size_t position = 0;
    return SwapNode(tree.Root(), data, size, position) && position == size;
}

// Fields reported by the object land under one root named Base, so its transfer has to run between
// BeginTransfer and EndTransfer. An object without a type record gets the class name "Object" and
// size 0.
void GenerateObjectTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const RuntimeTypeRecord* type = object.GetTypeRecord();
    TypeTreeBuildVisitor visitor(tree, flags, &object, type ? (uint32_t)type->size : 0);
    visitor.BeginTransfer("Base", type ? type->className : "Object", &object, 0);
    object.TransferTypeTreeBuild(visitor);
    visitor.EndTransfer();
}

SerializedFileWriter::SerializedFileWriter(const SerializedFileWriterOptions& options) : m_Options(options) {}

// Returns the index that AddObject and SetTypeHashes expect. The tree is copied, equal types are
// not merged, and the hashes start as zeros. With a null tree, objects of this type are written
// without byte swapping.
int SerializedFileWriter::AddType(int32_t classID, const TypeTree* tree, bool stripped, int16_t scriptIndex)
{
    Type type{classID, stripped, scriptIndex, tree != nullptr, TypeTree(), {0, 0, 0, 0}, {0, 0, 0, 0}};
    if (tree)
        type.tree = *tree;
    m_Types.push_back(type);
    return (int)m_Types.size() - 1;
}

void SerializedFileWriter::SetTypeHashes(int typeIndex, const uint32_t (&scriptHash)[4], const uint32_t (&typeHash)[4])
{
    std::memcpy(m_Types[typeIndex].scriptHash, scriptHash, sizeof(scriptHash));
    std::memcpy(m_Types[typeIndex].typeHash, typeHash, sizeof(typeHash));
}

// Copies the data. It should be in host order if the type has a tree, as Write swaps it for
// big-endian files. A scriptIndex of -2 takes the type's own, while -1 is stored as it is; a
// negative stripped also takes the type's value. typeIndex must come from AddType.
void SerializedFileWriter::AddObject(int64_t pathID, int typeIndex, const void* data, size_t size, int16_t scriptIndex,
                                     int stripped)
{
    ObjectRecord record;
    record.pathID = pathID;
    record.typeIndex = typeIndex;
    record.scriptIndex = scriptIndex == -2 ? m_Types[typeIndex].scriptIndex : scriptIndex;
    record.stripped = stripped < 0 ? m_Types[typeIndex].stripped : stripped != 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    record.data.assign(p, p + size);
    m_Objects.push_back(std::move(record));
}

int SerializedFileWriter::AddObject(int64_t pathID, Object& object, uint32_t transferFlags, int16_t scriptIndex)
{
    const RuntimeTypeRecord* record = object.GetTypeRecord();
    const int32_t classID = record ? record->persistentTypeID : -1;
    TypeTree tree;
    // Tree and data are made with the same transferFlags, so that the tree describes the bytes
    // written below. A matching type keeps the tree it already has, so objects sharing a type need
    // the same flags.
    GenerateObjectTypeTree(object, tree, transferFlags);
    int typeIndex = -1;
    // Stripped types are passed over. If several match, the last one is used.
    for (size_t i = 0; i < m_Types.size(); ++i)
        if (m_Types[i].classID == classID && m_Types[i].scriptIndex == scriptIndex && !m_Types[i].stripped)
            typeIndex = (int)i;
    if (typeIndex < 0)
        typeIndex = AddType(classID, &tree, false, scriptIndex);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryWriteVisitor writer(transferFlags);
    writer.GetCachedWriter().Begin(&sink);
    IPersistentManager* previous = GetPersistentManagerPtr();
    ReferenceMapper mapper(m_References, previous);
    // The mapper is global just for this transfer. It lives on the stack and refers to
    // m_References, so the previous manager must be back before the method returns.
    SetPersistentManager(&mapper);
    object.TransferBinaryWrite(writer);
    SetPersistentManager(previous);
    writer.GetCachedWriter().End();
    AddObject(pathID, typeIndex, bytes.data(), bytes.size());
    return typeIndex;
}

// Takes effect for objects added afterwards, as references are resolved while the object is
// written. For a repeated instanceID the first mapping counts.
void SerializedFileWriter::MapReference(int32_t instanceID, int32_t fileID, int64_t pathID)
{
    m_References.push_back({instanceID, {fileID, pathID}});
}

void SerializedFileWriter::AddScriptReference(int32_t fileIndex, int64_t localIdentifier)
{
    m_ScriptReferences.emplace_back(fileIndex, localIdentifier);
}

// The guid is copied word by word because an array member cannot be initialized from another
// array.
void SerializedFileWriter::AddExternal(const core::string& path, const uint32_t (&guid)[4], int32_t type)
{
    External external{path, {guid[0], guid[1], guid[2], guid[3]}, type};
    m_Externals.push_back(external);
}

void SerializedFileWriter::AddResourceFile(const core::string& extension, const std::vector<uint8_t>& data)
{
    m_ResourceFiles.push_back(ResourceFile{extension, data});
}

// byteStarts holds one entry per object, in the order of m_Objects. Each is a fixed four bytes, so
// the size of the result does not depend on their values. The version checks decide which fields
// exist; a field written for the wrong version shifts all that follows it.
std::vector<uint8_t> SerializedFileWriter::BuildMetadata(const std::vector<uint32_t>& byteStarts) const
{
    const uint32_t version = m_Options.version;
    const bool big = m_Options.bigEndian;
    std::vector<uint8_t> out;
    ByteSink sink(out, big);
    if (version >= 7)
        sink.Text(m_Options.engineVersion.c_str());
    if (version >= 8)
        sink.Put<int32_t>(m_Options.targetPlatform);
    // Before version 13 there is no flag to say that trees are left out, so they are written
    // whatever the option says.
    const bool trees = version < 13 || m_Options.typeTrees;
    if (version >= 13)
        sink.Put<uint8_t>(m_Options.typeTrees ? 1 : 0);
    sink.Put<int32_t>((int32_t)m_Types.size());
    for (const Type& type : m_Types)
    {
        sink.Put<int32_t>(type.classID);
        if (version >= 16)
            sink.Put<uint8_t>(type.stripped ? 1 : 0);
        if (version >= 17)
            sink.Put<int16_t>(type.scriptIndex);
        if (version >= 13)
        {
            // The reader decides on the script hash from what it has read so far.
            const int32_t classID = (version <= 15 && type.classID < 0) ? -1 : type.classID;
            const int16_t scriptIndex = version >= 17 ? type.scriptIndex : (int16_t)-1;
            // The hash takes 16 bytes, so this test must agree with the reader's or the rest is
            // read from the wrong place. In version 15, class -5 counts as -1 and gets a script
            // hash; in version 16 it does not. Script indexes count from version 17, where they
            // are part of the type record.
            if (classID == -1 || classID == 114 || scriptIndex >= 0)
                for (uint32_t word : type.scriptHash)
                    sink.Put<uint32_t>(word);
            for (uint32_t word : type.typeHash)
                sink.Put<uint32_t>(word);
        }
        if (trees)
        {
            static const TypeTree kEmptyTree;
            const TypeTree& tree = type.hasTree ? type.tree : kEmptyTree;
            // Both functions append to out through a sink of their own. The outer sink refers to
            // the same vector and keeps its base, so later alignment still counts from the start
            // of the metadata.
            if (version == 10 || version >= 12)
                WriteTypeTreeBlob(tree, big, out);
            else
                WriteTypeTreeLegacy(tree, version, big, out);
        }
    }
    if (version >= 7 && version <= 13)
        sink.Put<int32_t>(0);
    sink.Put<int32_t>((int32_t)m_Objects.size());
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const ObjectRecord& object = m_Objects[i];
        const Type& type = m_Types[object.typeIndex];
        if (version >= 14)
        {
            // Entries can end off a 4-byte boundary: in version 15 one takes 25 bytes, so 3 zeros
            // precede the next.
            sink.Align();
            sink.Put<int64_t>(object.pathID);
        }
        else
            sink.Put<int32_t>((int32_t)object.pathID);
        sink.Put<uint32_t>(byteStarts[i]);
        sink.Put<uint32_t>((uint32_t)object.data.size());
        // Version 16 changes the meaning of this field from class ID to index into the types
        // written above, so their order must match m_Types.
        sink.Put<uint32_t>(version >= 16 ? (uint32_t)object.typeIndex : (uint32_t)type.classID);
        if (version <= 15)
            sink.Put<int16_t>((int16_t)type.classID);
        if (version <= 10)
            sink.Put<int16_t>(0);
        if (version >= 11 && version <= 16)
            sink.Put<int16_t>(object.scriptIndex);
        if (version == 15 || version == 16)
            sink.Put<uint8_t>(object.stripped ? 1 : 0);
    }
    if (version >= 11)
    {
        sink.Put<int32_t>((int32_t)m_ScriptReferences.size());
        for (const auto& reference : m_ScriptReferences)
        {
            sink.Put<int32_t>(reference.first);
            if (version >= 14)
            {
                sink.Align();
                sink.Put<int64_t>(reference.second);
            }
            else
                sink.Put<int32_t>((int32_t)reference.second);
        }
    }
    sink.Put<int32_t>((int32_t)m_Externals.size());
    for (const External& external : m_Externals)
    {
        if (version >= 6)
            sink.Text("");
        if (version >= 5)
        {
            for (uint32_t word : external.guid)
                sink.Put<uint32_t>(word);
            sink.Put<int32_t>(external.type);
        }
        sink.Text(external.path.c_str());
    }
    if (version >= 5)
        sink.Text(m_Options.userText.c_str());
    return out;
}

std::vector<uint8_t> SerializedFileWriter::Write() const
{
    const uint32_t version = m_Options.version;
    // Object data in the file's byte order.
    std::vector<std::vector<uint8_t> > payloads;
    payloads.reserve(m_Objects.size());
    for (const ObjectRecord& object : m_Objects)
    {
        // A copy is swapped, so the stored data stays in host order and Write can be called again.
        payloads.push_back(object.data);
        const Type& type = m_Types[object.typeIndex];
        if (m_Options.bigEndian && type.hasTree && !payloads.back().empty())
            SwapObjectDataByTypeTree(type.tree, payloads.back().data(), payloads.back().size());
    }

    // Room for the header is reserved as zeros, and its fields are filled in once the sizes are
    // known.
    std::vector<uint8_t> file(kEndianessOffset + 4, 0);
    std::vector<uint32_t> byteStarts(m_Objects.size(), 0);
    if (version >= 9)
    {
        // Byte starts are relative to the data offset, so the metadata size
        // does not depend on them.
        uint32_t relative = 0;
        for (size_t i = 0; i < payloads.size(); ++i)
        {
            // Starts are rounded up to multiples of 8: payloads of 5, 12 and 4 bytes start at 0, 8
            // and 24.
            relative = (relative + 7) & ~7u;
            byteStarts[i] = relative;
            relative += (uint32_t)payloads[i].size();
        }
        const std::vector<uint8_t> metadata = BuildMetadata(byteStarts);
        file.insert(file.end(), metadata.begin(), metadata.end());
        // A setting of 0 means no alignment; using 1 avoids a remainder by zero.
        const uint32_t alignment = m_Options.dataAlignment ? m_Options.dataAlignment : 1;
        while (file.size() % alignment)
            file.push_back(0);
        const uint32_t dataOffset = (uint32_t)file.size();
        for (size_t i = 0; i < payloads.size(); ++i)
        {
            // Growing the file to the object's start fills the gap after the previous payload with
            // zeros.
            file.resize(dataOffset + byteStarts[i], 0);
            file.insert(file.end(), payloads[i].begin(), payloads[i].end());
        }
        PutBigEndianU32(file, kMetadataSizeOffset, (uint32_t)metadata.size());
        PutBigEndianU32(file, kFileSizeOffset, (uint32_t)file.size());
        PutBigEndianU32(file, kVersionOffset, version);
        PutBigEndianU32(file, kDataOffsetOffset, dataOffset);
        file[kEndianessOffset] = m_Options.bigEndian ? 1 : 0;
    }
    else
    {
        // Old layout: absolute byte starts, metadata at the end behind the
        // endianness byte.
        for (size_t i = 0; i < payloads.size(); ++i)
        {
            while (file.size() % 8)
                file.push_back(0);
            // Starts count from the beginning of the file here, so the payloads must be placed
            // before the metadata that records them can be built.
            byteStarts[i] = (uint32_t)file.size();
            file.insert(file.end(), payloads[i].begin(), payloads[i].end());
        }
        const std::vector<uint8_t> metadata = BuildMetadata(byteStarts);
        file.push_back(m_Options.bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        // The extra 1 is the endianness byte in front of the metadata. Counting this size back
        // from the end of the file leads to that byte: with 60 bytes of metadata the field holds
        // 61.
        PutBigEndianU32(file, kMetadataSizeOffset, (uint32_t)metadata.size() + 1);
        PutBigEndianU32(file, kFileSizeOffset, (uint32_t)file.size());
        PutBigEndianU32(file, kVersionOffset, version);
        PutBigEndianU32(file, kDataOffsetOffset, 0);
    }
    return file;
}

// Resource files go beside the main file under its full name plus a dot and the extension, so
// extensions are given without a dot: "level" with "res" becomes "level.res".
bool SerializedFileWriter::WriteToFile(const core::string& path) const
{
    const std::vector<uint8_t> bytes = Write();
    bool ok = WriteBytesToFile(bytes.data(), bytes.size(), path);
    for (const ResourceFile& resource : m_ResourceFiles)
    {
        core::string siblingPath = path;
        siblingPath += ".";
        siblingPath += resource.extension;
        // The write stands left of && so that it is tried even after an earlier failure; one
        // failed write still makes the result false.
        ok = WriteBytesToFile(resource.data.data(), resource.data.size(), siblingPath) && ok;
    }
    return ok;
}
