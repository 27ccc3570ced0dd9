#pragma once

// The engine's shaders as the data builder reads them: one small text per
// shader (data/shaders/<file>.shader) that names it, says where it goes, and
// lists its properties, subshaders and passes with their render state and
// keyword variants; each pass names a program whose GLSL ES texts sit beside
// it as <program>.es300.glsl and <program>.es100.glsl. The format is the
// builder's own; tools/PlayerDataBuilder/README.md describes it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ShaderDescriptionFormat
{
    // A render-state number, or the float property that gives it ("[_Name]").
    struct StateValue
    {
        float value = 0.0f;
        std::string property;
    };

    struct Property
    {
        std::string name;
        std::string description;
        std::vector<std::string> attributes;
        // 0 colour, 1 vector, 2 float, 3 range, 4 texture.
        int32_t type = 0;
        uint32_t flags = 0;
        // Range: value, minimum, maximum.
        float defaults[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::string defaultTexture;
        // 2 2D, 3 3D, 4 cube, 5 array, 6 cube array, 1 any.
        int32_t textureDimension = 2;
    };

    struct Stencil
    {
        bool enabled = false;
        StateValue ref;
        StateValue readMask{255.0f, {}};
        StateValue writeMask{255.0f, {}};
        StateValue comp{8.0f, {}};
        StateValue pass;
        StateValue fail;
        StateValue zFail;
    };

    typedef std::vector<std::pair<std::string, std::string> > Tags;

    struct Pass
    {
        int line = 0;
        std::string name;
        Tags tags;
        StateValue srcBlend{1.0f, {}}, dstBlend{0.0f, {}};
        StateValue srcBlendAlpha{1.0f, {}}, dstBlendAlpha{0.0f, {}};
        bool separateAlpha = false;
        StateValue blendOp, blendOpAlpha;
        StateValue colorMask{15.0f, {}};
        StateValue zTest{4.0f, {}};
        StateValue zWrite{1.0f, {}};
        StateValue cull{2.0f, {}};
        StateValue offsetFactor, offsetUnits;
        Stencil stencil;
        std::string program;
        int programLine = 0;
        // Each variant's keywords; a pass without variant lines has one, empty.
        std::vector<std::vector<std::string> > variants;
    };

    struct SubShader
    {
        int32_t lod = 0;
        Tags tags;
        std::vector<Pass> passes;
    };

    struct Shader
    {
        std::string name;
        std::string fallback;
        // Built-in: a row of the default resources at this local id, under
        // that resource name; otherwise an extra resource found by name.
        bool builtin = false;
        int64_t localID = 0;
        std::string resourceName;
        bool disableNoSubshadersMessage = false;
        std::vector<Property> properties;
        std::vector<SubShader> subShaders;
    };

    // Reads one description; false with "<file>:<line>: <reason>".
    bool Parse(std::string_view text, const std::string& file, Shader& shader, std::string& error);

    // A pass's program text for one variant: the keywords defined after the
    // version line of each stage (or at the start of each stage when the text
    // has no version line, as GLSL ES 1.00 texts have none).
    std::string VariantText(const std::string& text, const std::vector<std::string>& keywords);

    // False with the reason when a program text lacks a vertex or fragment stage.
    bool CheckProgramText(const std::string& text, std::string& reason);
}
