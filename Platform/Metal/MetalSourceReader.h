#pragma once

// The stand-in's shader source reader. It compiles nothing: it finds what a
// library answers about its source, in a small subset of the shading
// language's text:
//
//   vertex VOut vs_main(VIn in [[stage_in]], ...)   a vertex function
//   fragment half4 fs_main(...)                     a fragment function
//   kernel void cs_main(...)                        a compute function
//   float4 pos [[attribute(0)]];                    a vertex (or stage-in) attribute
//   [[patch(quad, 4)]] vertex ...                   a post-tessellation vertex function
//   #error text                                     fails the compilation with that text
//   #warning text                                   compiles, with that text as a warning
//
// Attributes belong to the functions that take `[[stage_in]]`: vertex
// attributes for vertex functions, stage-in attributes for kernels. Line and
// block comments are skipped. The text is outside input: any bytes give a
// library or an error, and nothing reads past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Metal/MetalTypes.h"

namespace mtl
{
    struct ParsedFunction
    {
        std::string name;
        FunctionType type = FunctionTypeVertex;
        bool stageIn = false;
        PatchType patchType = PatchTypeNone;
        int patchControlPoints = 0;
    };

    struct ParsedAttribute
    {
        std::string name;
        uint32_t index = 0;
        uint32_t dataType = 0;
    };

    struct ParsedLibrary
    {
        std::vector<ParsedFunction> functions;
        std::vector<ParsedAttribute> attributes;
        // The warnings' texts, one a line; a library comes with them.
        std::string warnings;
    };

    // False with the compiler's message in `error` when the text fails.
    bool ReadLibrarySource(const char* text, size_t length, ParsedLibrary& library, std::string& error);

    // The platform's data type number of a type name ("float3" is 5); 0 when unknown.
    uint32_t DataTypeOfName(std::string_view name);
}
