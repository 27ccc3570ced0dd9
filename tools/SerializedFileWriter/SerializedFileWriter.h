#pragma once

// Writes serialized files in every format version the player reads, in
// either byte order, with or without type trees: the data builder's output
// and the readers' test fixtures. Objects are written with the engine's own
// binary write visitor and described with its type-tree build visitor.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/TypeTree.h"

class Object;

struct SerializedFileWriterOptions
{
    uint32_t version = 17;
    bool bigEndian = false;
    bool typeTrees = true;
    int32_t targetPlatform = 9;
    core::string engineVersion = "6.4.24f1";
    core::string userText;
    // Object data starts on this boundary (versions 9 and later).
    uint32_t dataAlignment = 16;
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(const SerializedFileWriterOptions& options = SerializedFileWriterOptions());

    // A type-list entry; the tree is copied (may be null). Returns its index.
    int AddType(int32_t classID, const TypeTree* tree, bool stripped = false, int16_t scriptIndex = -1);
    void SetTypeHashes(int typeIndex, const uint32_t (&scriptHash)[4], const uint32_t (&typeHash)[4]);

    // Object data in machine byte order, laid out as the type's tree says;
    // it is swapped through that tree for a big-endian file. Path ids must
    // be added in ascending order. scriptIndex and stripped are what files
    // before version 17 store per object (-1: the type's).
    void AddObject(int64_t pathID, int typeIndex, const void* data, size_t size, int16_t scriptIndex = -2,
                   int stripped = -1);
    // Writes the object with the binary write visitor; its type entry (class
    // id and generated tree) is found or added. Returns the type index. A
    // script host passes the index of its script reference: hosts of
    // different scripts have type entries (and trees) of their own.
    int AddObject(int64_t pathID, Object& object, uint32_t transferFlags = 1, int16_t scriptIndex = -1);

    // How references to an object are stored: file id (0 this file, n the
    // external file n-1) and path id. Objects added afterwards store their
    // PPtrs this way; unmapped references are stored as null.
    void MapReference(int32_t instanceID, int32_t fileID, int64_t pathID);

    // File index 0 is this file, n the external file n-1.
    void AddScriptReference(int32_t fileIndex, int64_t localIdentifier);
    void AddExternal(const core::string& path, const uint32_t (&guid)[4] = {0, 0, 0, 0}, int32_t type = 0);

    // A sibling file written beside the serialized file: path + "." + extension.
    void AddResourceFile(const core::string& extension, const std::vector<uint8_t>& data);

    // The whole file in memory.
    std::vector<uint8_t> Write() const;
    // The file and its resource siblings; false when a write failed.
    bool WriteToFile(const core::string& path) const;

    const SerializedFileWriterOptions& GetOptions() const { return m_Options; }

    // Offsets of the header fields, for tests that damage files.
    static constexpr size_t kMetadataSizeOffset = 0;
    static constexpr size_t kFileSizeOffset = 4;
    static constexpr size_t kVersionOffset = 8;
    static constexpr size_t kDataOffsetOffset = 12;
    static constexpr size_t kEndianessOffset = 16;

private:
    struct Type
    {
        int32_t classID;
        bool stripped;
        int16_t scriptIndex;
        bool hasTree;
        TypeTree tree;
        uint32_t scriptHash[4];
        uint32_t typeHash[4];
    };
    struct ObjectRecord
    {
        int64_t pathID;
        int typeIndex;
        int16_t scriptIndex;
        bool stripped;
        std::vector<uint8_t> data;
    };
    struct External
    {
        core::string path;
        uint32_t guid[4];
        int32_t type;
    };
    struct ResourceFile
    {
        core::string extension;
        std::vector<uint8_t> data;
    };

    std::vector<uint8_t> BuildMetadata(const std::vector<uint32_t>& byteStarts) const;

    SerializedFileWriterOptions m_Options;
    std::vector<Type> m_Types;
    std::vector<ObjectRecord> m_Objects;
    std::vector<std::pair<int32_t, int64_t> > m_ScriptReferences;
    std::vector<External> m_Externals;
    std::vector<ResourceFile> m_ResourceFiles;
    std::vector<std::pair<int32_t, std::pair<int32_t, int64_t> > > m_References;
};

// The stored forms of a type tree, appended in the given byte order. Format 3
// stores no meta flags: trees of classes that align their fields lose the
// alignment marks there.
void WriteTypeTreeBlob(const TypeTree& tree, bool bigEndian, std::vector<uint8_t>& out);
void WriteTypeTreeLegacy(const TypeTree& tree, uint32_t formatVersion, bool bigEndian, std::vector<uint8_t>& out);

// Reverses the byte order of data laid out as the tree says (leaf values,
// array counts). False when the data does not match the tree.
bool SwapObjectDataByTypeTree(const TypeTree& tree, uint8_t* data, size_t size);

// The type tree of an object as the build describes it, root "Base".
void GenerateObjectTypeTree(Object& object, TypeTree& tree, uint32_t flags);
