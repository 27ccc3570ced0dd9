// Arbitrary bytes read as the data builder's shader description format. A
// description that reads has a name, a place and programs for every pass,
// and each pass at least one variant; one that does not read says which file
// and line, and reading never crashes. The keyword defines of a variant keep
// every line of the program text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/PlayerDataBuilder/ShaderDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ShaderDescriptionFormat::Shader shader;
    std::string error;
    const bool ok = ShaderDescriptionFormat::Parse(text, "fuzz.shader", shader, error);
    if (ok)
    {
        if (shader.name.empty() || !error.empty())
            std::abort();
        for (const auto& sub : shader.subShaders)
        {
            if (sub.passes.empty())
                std::abort();
            for (const auto& pass : sub.passes)
            {
                if (pass.program.empty() || pass.variants.empty())
                    std::abort();
                for (const auto& keywords : pass.variants)
                {
                    const std::string source(text);
                    const std::string variant = ShaderDescriptionFormat::VariantText(source, keywords);
                    if (variant.size() < source.size())
                        std::abort();
                }
            }
        }
    }
    else if (error.rfind("fuzz.shader:", 0) != 0)
        std::abort();
    return 0;
}
