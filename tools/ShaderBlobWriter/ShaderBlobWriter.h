#pragma once

// Writes what a shader asset carries of its compiled programs: sub-program
// entries (in the newest format the engine reads, or an older one for
// fixtures), the table blob of one compiler platform, and the LZ4 platform
// segments attached to a Shader for its build-time write.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/BinarySubProgram.h"

class Shader;
struct ShaderPlatformBlobs;

namespace ShaderBlobWriter
{
    typedef std::vector<uint8_t> Bytes;

    struct Parameter
    {
        std::string name;
        uint32_t type = 0;
        uint32_t rows = 1;
        uint32_t columns = 4;
        bool isMatrix = false;
        uint32_t arraySize = 0;
        uint32_t index = 0;
    };

    struct Struct
    {
        std::string name;
        uint32_t index = 0;
        uint32_t arraySize = 0;
        uint32_t structSize = 0;
        std::vector<Parameter> members;
    };

    // Block 0 holds the global parameters; each later one is a constant buffer.
    struct Block
    {
        std::string name;
        uint32_t size = 0;
        std::vector<Parameter> parameters;
        std::vector<Struct> structs;
    };

    // Kind 0 texture, 1 constant-buffer binding, 2 buffer, 3 random-access
    // buffer, 4 sampler. `more` is written for textures of newer formats.
    struct Binding
    {
        std::string name;
        uint32_t kind = 0;
        uint32_t index = 0;
        uint32_t extra = 0;
        uint32_t more = 0;
    };

    struct Entry
    {
        uint32_t version = kBinarySubProgramCurrentVersion;
        uint32_t programType = 0;
        std::vector<std::string> keywords;
        Bytes code;
        uint32_t sourceMap = 0;
        std::vector<std::pair<uint32_t, uint32_t> > channels;
        std::vector<Block> blocks;
        std::vector<Binding> bindings;
    };

    Bytes WriteEntry(const Entry& entry);
    // The entry count, a table of offset and length per entry, the entries.
    Bytes WriteSubProgramBlob(const std::vector<Bytes>& entries);

    struct Segment
    {
        uint32_t platform = 0;
        Bytes subProgramBlob;
    };
    // One LZ4 block per segment, laid end to end.
    std::unique_ptr<ShaderPlatformBlobs> WritePlatformBlobs(const std::vector<Segment>& segments);
    void AttachPlatformBlobs(Shader& shader, const std::vector<Segment>& segments);
}
