// The Metal stand-in's shader source reader on arbitrary text: shader texts
// in the player data are outside bytes. It must give a library or an error,
// and leave no object behind.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalSourceReader.h"
#include "Platform/Metal/MetalValidation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mtl::ParsedLibrary parsed;
    std::string error;
    const bool ok = mtl::ReadLibrarySource(reinterpret_cast<const char*>(data), size, parsed, error);
    if (!ok && error.empty())
        std::abort();

    static mtl::Device* device = mtl::Device::Create();
    const int before = mtl::LiveObjectCount();
    {
        mtl::AutoreleasePool pool;
        mtl::Error* compileError = nullptr;
        mtl::Library* library = device->newLibraryWithSource(std::string(reinterpret_cast<const char*>(data), size), nullptr, &compileError);
        // A library comes alone or with its warnings; no library comes with its error.
        if (library == nullptr && compileError == nullptr)
            std::abort();
        if (library != nullptr)
        {
            for (const std::string& name : library->functionNames())
            {
                mtl::Function* f = library->newFunctionWithName(name);
                if (f == nullptr || f->name() != name)
                    std::abort();
                f->release();
            }
            library->release();
        }
    }
    if (mtl::LiveObjectCount() != before)
        std::abort();
    return 0;
}
