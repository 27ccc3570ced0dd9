// The default font every font falls back to: "Arial.ttf", a dynamic font
// over the bytes of DejaVu Sans (its family name stands first in the font's
// names once loaded), its material on "Font.shader" and its glyph texture.

#include <fstream>
#include <iterator>

#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr int64_t kFontMaterialID = 10100;
        constexpr int64_t kFontShaderID = 10101;
        constexpr int64_t kFontTextureID = 10103;
        constexpr const char* kFontResourceName = "Arial.ttf";
    }

    bool ReadDefaultFont(Build& build, std::string& error)
    {
        std::ifstream in(build.options.defaultFontFile, std::ios::binary);
        build.defaultFontBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            build.defaultFontBytes.clear();
        if (build.defaultFontBytes.empty())
        {
            error = "cannot read the default font " + build.options.defaultFontFile;
            return false;
        }
        return true;
    }

    void AddBuiltinFontRows(Build& build, SerializedFileWriter& writer, std::vector<BuiltinRow>& rows)
    {
        // "Font.shader" is written with the engine's shaders; the material
        // reaches it by its built-in id, and takes its texture slots from it
        // when this build has it (builds without the shader folder do not).
        Shader* shader = nullptr;
        for (const BuiltShader& built : build.shaders)
            if (built.builtin && built.localID == kFontShaderID)
                shader = built.shader;
        if (shader == nullptr)
            shader = build.Make<Shader>();
        writer.MapReference(shader->GetInstanceID(), 0, kFontShaderID);

        Material* material = build.Make<Material>();
        material->SetName(kFontResourceName);
        material->SetShader(shader);

        Texture2D* texture = build.Make<Texture2D>();
        texture->SetName(kFontResourceName);
        texture->InitTexture(256, 256, 1, 0);

        TextRendering::Font* font = build.Make<TextRendering::Font>();
        font->SetName(kFontResourceName);
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_ConvertCase = -2;
        impl.m_FontData.assign(reinterpret_cast<const char*>(build.defaultFontBytes.data()),
                               reinterpret_cast<const char*>(build.defaultFontBytes.data()) + build.defaultFontBytes.size());
        impl.m_FontNames.push_back(core::string("Arial", kMemFont));
        font->m_FontSize = 16;
        font->m_DefaultMaterial = material;
        font->m_Texture = texture;

        writer.MapReference(material->GetInstanceID(), 0, kFontMaterialID);
        writer.MapReference(font->GetInstanceID(), 0, kBuiltinFontID);
        writer.MapReference(texture->GetInstanceID(), 0, kFontTextureID);
        rows.push_back({kFontMaterialID, material});
        rows.push_back({kBuiltinFontID, font});
        rows.push_back({kFontTextureID, texture});
    }
}
