#pragma once

// Shader variant warm-up: every listed variant (keyword set and pass type)
// is applied and drawn once with a degenerate triangle, so that its GPU
// programs exist before the first real frame needs them.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
class ShaderKitPass;
class DynamicVBO;
struct GlobalShaderState;

struct ShaderVariantEntry
{
    ShaderKeywordSet keywords;
    // A light-mode index; 15 and above name no pass.
    int32_t passType = 0;
};

// The part of a variant collection that warm-up uses: per shader (by
// instance id, in id order) the variants to draw, and whether it was warmed.
class ShaderVariantCollection
{
public:
    typedef std::map<InstanceID, std::vector<ShaderVariantEntry> > ShaderMap;

    ShaderMap& GetShaders() { return m_Shaders; }
    bool IsWarmedUp() const { return m_WarmedUp; }
    // Once: later calls do nothing.
    void WarmUp();

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

// Applies the pass with the entry's keywords and draws the warm-up geometry
// once; false when the pass selected no programs (nothing drawn).
bool WarmUpVariant(Shader& shader, int32_t subShaderIndex, ShaderKitPass& pass, const ShaderVariantEntry& entry,
                   DynamicVBO& geometry, GlobalShaderState& context);
