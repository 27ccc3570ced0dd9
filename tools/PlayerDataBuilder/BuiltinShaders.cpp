/*
 * Turns a folder of shader descriptions into Shader objects and hands them to the writers of the
 * default and the extra resources. MakeShaders passes the .shader files in path order to one
 * ShaderMaker, which parses each, loads the GLSL texts its passes name, builds the parsed form and
 * packs one program blob per platform. The results gather in build.shaders, sorted at the end with
 * the built-in shaders first. The Map and Add functions walk that list, so they need MakeShaders
 * to have finished. Shaders that are not built in have no stored id: their path ids come from
 * their place in the list, which must therefore not change between mapping and adding.
 */
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/opengles/GlslSource.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tools/PlayerDataBuilder/ShaderDescription.h"
#include "tools/ShaderBlobWriter/ShaderBlobWriter.h"

namespace fs = std::filesystem;

namespace PlayerDataBuild
{
    namespace
    {
        using namespace ShaderDescriptionFormat;

        // The two compiler platforms the OpenGL ES device reads, with the
        // program type of each and the file suffix of its texts.
        struct Platform
        {
            uint32_t platform;
            uint32_t programType;
            const char* suffix;
        };
        // The position in this table is the index used throughout: ProgramTexts, the entry lists
        // in Make and the blob segments all follow it. Row 0 must stay the ES 3.00 text, because
        // the Metal entries take their vertex channels from sourceMap[0].
        const Platform kPlatforms[] = {{9, 4, ".es300.glsl"}, {5, 5, ".es100.glsl"}};
        constexpr size_t kPlatformCount = sizeof(kPlatforms) / sizeof(kPlatforms[0]);
        // The Metal device's compiler platform, written into the render-check
        // data only: the player runs that data on the Metal device over the
        // stand-in, which reads the texts' functions and attributes and draws
        // nothing. Its vertex and fragment programs are types 23 and 24.
        constexpr uint32_t kMetalPlatform = 14;

        // Binary mode keeps the bytes as they are, with no newline translation. False means the
        // file did not open; an empty file gives true and an empty text.
        bool ReadText(const fs::path& path, std::string& text)
        {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                return false;
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        }

        // The number is kept even when a property is named, so the result then carries both.
        // Without a property the name stays as the constructor left it.
        SerializedShaderFloatValue Float(const StateValue& value)
        {
            SerializedShaderFloatValue out(value.value);
            if (!value.property.empty())
                FastPropertyName::Init(out.name, value.property.c_str());
            return out;
        }

        // Tag names and tag values go through the same id lookup, so the map holds ids on both
        // sides and no strings.
        void FillTags(const Tags& tags, SerializedTagMap& out)
        {
            for (const auto& tag : tags)
                out.tags.emplace(GetShaderTagID(tag.first.c_str()), GetShaderTagID(tag.second.c_str()));
        }

        // Builds the state in two layers: values that hold for any pass first, then what the
        // description says. Stencil needs this order, since its defaults are set for every pass
        // and replaced only where the pass enables it.
        SerializedShaderState PassState(const Pass& pass)
        {
            SerializedShaderState st;
            st.m_Name = pass.name.c_str();
            SerializedShaderRTBlendState& blend = st.rtBlend[0];
            blend.srcBlend = Float(pass.srcBlend);
            blend.destBlend = Float(pass.dstBlend);
            blend.srcBlendAlpha = Float(pass.srcBlendAlpha);
            blend.destBlendAlpha = Float(pass.dstBlendAlpha);
            blend.blendOp = Float(pass.blendOp);
            blend.blendOpAlpha = Float(pass.blendOpAlpha);
            blend.colMask = Float(pass.colorMask);
            // The description has one blend state, held by target 0; the other targets get copies
            // of it. The loop must come after the last write to blend, or the copies would miss
            // that field.
            for (int rt = 1; rt < kShaderRenderTargetBlendStates; ++rt)
                st.rtBlend[rt] = blend;
            st.zClip.val = 1.0f;
            st.zTest = Float(pass.zTest);
            st.zWrite = Float(pass.zWrite);
            st.culling = Float(pass.cull);
            st.offsetFactor = Float(pass.offsetFactor);
            st.offsetUnits = Float(pass.offsetUnits);
            // Stored passes without stencil carry comparisons "always" and full masks.
            for (SerializedStencilOp* op : {&st.stencilOp, &st.stencilOpFront, &st.stencilOpBack})
                op->comp.val = 8.0f;
            st.stencilReadMask.val = 255.0f;
            st.stencilWriteMask.val = 255.0f;
            // Overrides the defaults set just above, so it has to stay after them. Only the shared
            // stencilOp takes the description's values; the front and back ops keep comparison 8.
            if (pass.stencil.enabled)
            {
                const Stencil& s = pass.stencil;
                st.stencilRef = Float(s.ref);
                st.stencilReadMask = Float(s.readMask);
                st.stencilWriteMask = Float(s.writeMask);
                st.stencilOp.comp = Float(s.comp);
                st.stencilOp.pass = Float(s.pass);
                st.stencilOp.fail = Float(s.fail);
                st.stencilOp.zFail = Float(s.zFail);
            }
            FillTags(pass.tags, st.m_Tags);
            return st;
        }

        // All four default components are copied whatever the type.
        SerializedProperty MakeProperty(const Property& p)
        {
            SerializedProperty out;
            out.m_Name = p.name.c_str();
            out.m_Description = p.description.c_str();
            for (const std::string& a : p.attributes)
                out.m_Attributes.push_back(a.c_str());
            out.m_Type = p.type;
            out.m_Flags = p.flags;
            for (int i = 0; i < 4; ++i)
                out.m_DefValue[i] = p.defaults[i];
            // Type 4 is the one with a texture as its default; for other types m_DefTexture stays
            // as constructed.
            if (p.type == 4)
            {
                out.m_DefTexture.m_DefaultName = p.defaultTexture.c_str();
                out.m_DefTexture.m_TexDim = p.textureDimension;
            }
            return out;
        }

        // The program texts of one name, read once per build.
        struct ProgramTexts
        {
            std::string text[kPlatformCount];
            // Channels the vertex stage reads, per platform.
            uint32_t sourceMap[kPlatformCount] = {};
        };

        // Makes a valid identifier from a program name: "Sky/Box-2" at stage 1 becomes
        // "vs_Sky_Box_2". The prefix keeps the two stages apart and gives a leading letter even
        // when the program starts with a digit. The blob header and the Metal text both take the
        // name from here, so they agree on the entry point.
        std::string MetalEntryName(const std::string& program, int stage)
        {
            std::string name = (stage == 1 ? "vs_" : "fs_") + program;
            // The cast matters: std::isalnum is undefined for negative values, which a plain char
            // can hold for bytes above 127.
            for (char& c : name)
                if (!std::isalnum((unsigned char)c) && c != '_')
                    c = '_';
            return name;
        }

        // A Metal program blob: the source's offset, the entry point's name
        // with its terminating zero, the source.
        ShaderBlobWriter::Bytes MetalProgramBlob(const std::string& entryName, const std::string& source)
        {
            // Four bytes for the offset itself, then the name and its zero. For the name "vs_a"
            // that is 4 + 4 + 1 = 9: bytes 0 to 3 hold the number 9, bytes 4 to 8 the name, and
            // the source starts at byte 9.
            const uint32_t sourceOffset = (uint32_t)(4 + entryName.size() + 1);
            // Sized to the header only, so that the insert below appends the source exactly at
            // sourceOffset.
            ShaderBlobWriter::Bytes bytes(sourceOffset);
            std::memcpy(bytes.data(), &sourceOffset, 4);
            std::memcpy(bytes.data() + 4, entryName.c_str(), entryName.size() + 1);
            bytes.insert(bytes.end(), source.begin(), source.end());
            return bytes;
        }

        // The Metal text of one stage of a program variant, made from what
        // the GLSL ES texts say: the keywords as defines, and for the vertex
        // stage one input per vertex channel the GLSL ES 3.00 text reads, at
        // the attribute index of that channel.
        std::string MetalStageText(const std::string& program, int stage, uint32_t channels, const std::vector<std::string>& keywords)
        {
            std::string text = "// " + program + (stage == 1 ? ", vertex stage" : ", fragment stage") + "\n";
            for (const std::string& k : keywords)
                text += "#define " + k + " 1\n";
            // The fragment stage reads none of the vertex channels, so it is finished here and the
            // channel mask matters only further down.
            if (stage == 2)
            {
                text += "fragment half4 " + MetalEntryName(program, stage) + "(float4 position [[position]])\n{\n    return half4(1.0h);\n}\n";
                return text;
            }
            text += "struct VertexOutput\n{\n    float4 position [[position]];\n};\n";
            // With no channels the input struct would have no members, so this form takes just the
            // vertex id and puts every vertex at the origin.
            if (channels == 0)
            {
                text += "vertex VertexOutput " + MetalEntryName(program, stage) +
                        "(uint vertexID [[vertex_id]])\n{\n    VertexOutput output;\n    output.position = float4(0.0);\n    return output;\n}\n";
                return text;
            }
            text += "struct VertexInput\n{\n";
            // Ends up as the lowest channel in the mask, which becomes the position. For channels
            // 9 (bits 0 and 3) the struct gets channel0 and channel3 and the position reads
            // channel0. The start value 32 never reaches the text, because a zero mask has already
            // returned.
            uint32_t first = 32;
            for (uint32_t c = 0; c < 32; ++c)
                if ((channels >> c) & 1u)
                {
                    text += "    float4 channel" + std::to_string(c) + " [[attribute(" + std::to_string(c) + ")]];\n";
                    first = std::min(first, c);
                }
            text += "};\nvertex VertexOutput " + MetalEntryName(program, stage) + "(VertexInput input [[stage_in]])\n{\n" +
                    "    VertexOutput output;\n    output.position = input.channel" + std::to_string(first) + ";\n    return output;\n}\n";
            return text;
        }

        // Returns a bit mask in which bit c stands for vertex channel c. Only the vertex stage is
        // scanned, so the text must be split into its stages first.
        uint32_t VertexChannels(const std::string& text)
        {
            core::string stages[kGlslStageSlots];
            SplitGlslStages(core::string(text.c_str()), stages);
            dynamic_array<GlslAttributeLocation> found(kMemTempAlloc);
            bool overflow = false;
            return ScanVertexAttributes(stages[kGlslStageVertex], 16, found, overflow);
        }

        // One instance serves the whole folder, so that passes in different files naming the same
        // program share one read of its texts. It holds the Build by reference and must not
        // outlive it.
        class ShaderMaker
        {
        public:
            ShaderMaker(Build& build, const fs::path& folder) : m_Build(build), m_Folder(folder) {}

            // The shader joins m_Build.shaders as the very last step, so a false return leaves
            // that list as it was. The messages set here start with the file name.
            bool Make(const fs::path& file, std::string& error)
            {
                const std::string fileName = file.filename().string();
                std::string text;
                if (!ReadText(file, text))
                {
                    error = fileName + ": cannot be read";
                    return false;
                }
                ShaderDescriptionFormat::Shader description;
                if (!Parse(text, fileName, description, error))
                    return false;

                auto serialized = std::make_unique<SerializedShader>();
                serialized->m_Name = description.name.c_str();
                serialized->m_FallbackName = description.fallback.c_str();
                serialized->m_DisableNoSubshadersMessage = description.disableNoSubshadersMessage;
                for (const Property& p : description.properties)
                    serialized->m_PropInfo.m_Props.push_back(MakeProperty(p));

                // One list per row of kPlatforms and a last one for Metal. They live outside the
                // loops because all passes of all subshaders append to them: blob indices run on
                // through the whole shader and do not restart per pass.
                std::vector<ShaderBlobWriter::Bytes> entries[kPlatformCount + 1];
                for (const SubShader& sub : description.subShaders)
                {
                    SerializedSubShader out;
                    out.m_LOD = sub.lod;
                    FillTags(sub.tags, out.m_Tags);
                    for (const Pass& pass : sub.passes)
                    {
                        // On a null result Program has already written the error, with the line of
                        // the pass's program statement.
                        const ProgramTexts* texts = Program(fileName, pass, error);
                        if (texts == nullptr)
                            return false;
                        out.m_Passes.push_back(MakePass(pass, *texts, entries, m_Build.options.renderCheck));
                    }
                    serialized->m_SubShaders.push_back(std::move(out));
                }

                // The default resources hold the shaders first, before the meshes.
                if (description.builtin && description.localID >= kFirstBuiltinMeshID)
                {
                    error = fileName + ": a built-in shader's local id lies below " + std::to_string(kFirstBuiltinMeshID);
                    return false;
                }
                ::Shader* shader = m_Build.Make<::Shader>();
                shader->SetName(description.name.c_str());
                // The shader takes ownership of the parsed form here and serialized is empty
                // afterwards, so everything must be filled in before this line.
                shader->SetParsedForm(std::move(serialized));
                std::vector<ShaderBlobWriter::Segment> segments;
                for (size_t p = 0; p < kPlatformCount; ++p)
                    segments.push_back({kPlatforms[p].platform, ShaderBlobWriter::WriteSubProgramBlob(entries[p])});
                // This is the same condition that Make passes to MakePass as metal, so the last
                // list is filled exactly when it is written out.
                if (m_Build.options.renderCheck)
                    segments.push_back({kMetalPlatform, ShaderBlobWriter::WriteSubProgramBlob(entries[kPlatformCount])});
                ShaderBlobWriter::AttachPlatformBlobs(*shader, segments);

                // Names must be unique across all shaders, since FindBuiltShader returns the first
                // match. Local ids are compared among built-in shaders only; the others are
                // numbered later by their order.
                for (const BuiltShader& other : m_Build.shaders)
                {
                    if (other.name == description.name)
                    {
                        error = fileName + ": the shader \"" + description.name + "\" is described twice";
                        return false;
                    }
                    if (description.builtin && other.builtin && other.localID == description.localID)
                    {
                        error = fileName + ": local id " + std::to_string(description.localID) + " is taken";
                        return false;
                    }
                }
                m_Build.shaders.push_back(BuiltShader{shader, description.name, description.builtin, description.localID});
                return true;
            }

        private:
            // Returns a pointer into m_Programs. It stays valid while more programs are added,
            // because std::map does not move its elements. Texts that fail to load or to pass the
            // check are not cached. Both platforms' texts must be present, even if only one would
            // be drawn with.
            const ProgramTexts* Program(const std::string& fileName, const Pass& pass, std::string& error)
            {
                const auto found = m_Programs.find(pass.program);
                if (found != m_Programs.end())
                    return &found->second;
                ProgramTexts texts;
                for (size_t p = 0; p < kPlatformCount; ++p)
                {
                    const std::string name = pass.program + kPlatforms[p].suffix;
                    std::string reason;
                    if (!ReadText(m_Folder / name, texts.text[p]))
                        reason = "cannot be read";
                    // CheckProgramText may give its own reason. The second reason.empty() runs
                    // after that call, so the general wording is used only when the check failed
                    // without saying why.
                    if (reason.empty() && !CheckProgramText(texts.text[p], reason) && reason.empty())
                        reason = "not a program text";
                    if (!reason.empty())
                    {
                        // Reads like "Lit.shader:12: program Lit.es100.glsl: cannot be read",
                        // where 12 is the line in the description, not in the program text.
                        error = fileName + ":" + std::to_string(pass.programLine) + ": program " + name + ": " + reason;
                        return nullptr;
                    }
                    texts.sourceMap[p] = VertexChannels(texts.text[p]);
                }
                return &m_Programs.emplace(pass.program, std::move(texts)).first->second;
            }

            // One vertex sub-program per variant holding the whole text, and
            // an inert fragment sub-program of the same keywords; the entries
            // of every platform sit at the same blob indices.
            SerializedPass MakePass(const Pass& pass, const ProgramTexts& texts, std::vector<ShaderBlobWriter::Bytes>* entries, bool metal)
            {
                SerializedPass out;
                out.m_Type = 0;
                out.m_State = PassState(pass);
                // Bits 1 and 2, a mask of 6, matching the stage numbers 1 (vertex) and 2
                // (fragment) that the loop below fills.
                out.m_ProgramMask = (1u << 1) | (1u << 2);
                for (const std::vector<std::string>& keywords : pass.variants)
                {
                    // A variant of an instancing keyword marks the pass as
                    // drawing instances that way.
                    for (const std::string& k : keywords)
                    {
                        // Or-ed over all variants: one variant with the keyword is enough to mark
                        // the pass, and later ones cannot clear it.
                        out.m_HasInstancingVariant = out.m_HasInstancingVariant || k == "INSTANCING_ON";
                        out.m_HasProceduralInstancingVariant = out.m_HasProceduralInstancingVariant || k == "PROCEDURAL_INSTANCING_ON";
                    }
                    ShaderKeywordSet set;
                    for (const std::string& k : keywords)
                        set.Enable(GetShaderKeywordIndex(k.c_str(), 1));
                    for (int stage = 1; stage <= 2; ++stage)
                    {
                        SerializedSubProgram sub;
                        // Taken before the pushes below, so it is the index this stage's entry is
                        // about to get. List 0 can speak for all lists because every round adds
                        // exactly one entry to each list in use. A first pass with two variants
                        // takes 0 and 1 for the first variant's vertex and fragment stages, 2 and
                        // 3 for the second; the next pass starts at 4.
                        sub.m_BlobIndex = (uint32_t)entries[0].size();
                        // One sub-program record serves every platform, so the type that differs
                        // between them is stored in each blob entry instead.
                        sub.m_GpuProgramType = 0;
                        sub.m_KeywordSet = set;
                        out.m_Programs[stage].m_SubPrograms.push_back(sub);
                        for (size_t p = 0; p < kPlatformCount; ++p)
                        {
                            ShaderBlobWriter::Entry entry;
                            entry.programType = kPlatforms[p].programType;
                            entry.keywords = keywords;
                            // The fragment entry keeps empty code and no channels, but is still
                            // pushed: leaving it out would shift the blob indices that follow.
                            if (stage == 1)
                            {
                                const std::string code = VariantText(texts.text[p], keywords);
                                entry.code.assign(code.begin(), code.end());
                                entry.sourceMap = texts.sourceMap[p];
                                // Each channel in the mask is paired with its own number: a mask
                                // of 9 gives (0, 0) and (3, 3).
                                for (uint32_t channel = 0; channel < 32; ++channel)
                                    if ((texts.sourceMap[p] >> channel) & 1u)
                                        entry.channels.emplace_back(channel, channel);
                            }
                            entries[p].push_back(ShaderBlobWriter::WriteEntry(entry));
                        }
                        if (metal)
                        {
                            // The same channels as the GLSL ES 3.00 text, at
                            // attribute indices counted from 13.
                            ShaderBlobWriter::Entry entry;
                            entry.programType = stage == 1 ? 23 : 24;
                            entry.keywords = keywords;
                            // The entry name in the header and the one inside the text come from
                            // the same program and stage, which is what lets the function be found
                            // by name.
                            entry.code = MetalProgramBlob(MetalEntryName(pass.program, stage),
                                                          MetalStageText(pass.program, stage, texts.sourceMap[0], keywords));
                            if (stage == 1)
                            {
                                entry.sourceMap = texts.sourceMap[0];
                                for (uint32_t channel = 0; channel < 32; ++channel)
                                    if ((texts.sourceMap[0] >> channel) & 1u)
                                        entry.channels.emplace_back(channel, 13 + channel);
                            }
                            // Pushed once per stage like the GLSL entries, so m_BlobIndex is right
                            // for this list too.
                            entries[kPlatformCount].push_back(ShaderBlobWriter::WriteEntry(entry));
                        }
                    }
                }
                return out;
            }

            Build& m_Build;
            fs::path m_Folder;
            // Keyed by the program name without a platform suffix; one value holds the texts of
            // both platforms.
            std::map<std::string, ProgramTexts> m_Programs;
        };
    }

    ::Shader* FindBuiltShader(const Build& build, std::string_view name)
    {
        // Null when no description has this exact name, or when MakeShaders has not run yet.
        // PlanSpritesDefaultMaterial relies on the null to leave its material out.
        for (const BuiltShader& built : build.shaders)
            if (built.name == name)
                return built.shader;
        return nullptr;
    }

    // A missing shader folder is no error: the build goes on with an empty shader list. False
    // comes only from a description that could not be made, and the first such file ends the run.
    bool MakeShaders(Build& build, std::string& error)
    {
        fs::path folder = build.options.shaderFolder;
        if (folder.empty() && !build.options.contentFolder.empty())
        {
            // A trailing slash would make parent_path strip only the slash. "data/content/" has no
            // file name, so it is first cut to "data/content"; its parent is then "data" and the
            // folder becomes "data/shaders". Without the cut it would be "data/content/shaders".
            fs::path content = fs::path(build.options.contentFolder).lexically_normal();
            if (!content.has_filename())
                content = content.parent_path();
            folder = content.parent_path() / "shaders";
        }
        std::error_code failed;
        // The overload with an error code returns false instead of throwing when the path cannot
        // be examined.
        if (folder.empty() || !fs::is_directory(folder, failed))
            return true;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed))
            if (entry.is_regular_file() && entry.path().extension() == ".shader")
                files.push_back(entry.path());
        // Directory iteration has no defined order. Sorting makes the order of the objects, and
        // which error is reported first, the same on every run.
        std::sort(files.begin(), files.end());
        ShaderMaker maker(build, folder);
        for (const fs::path& file : files)
            if (!maker.Make(file, error))
                return false;
        // The built-in rows in ascending local ids, the others by name.
        std::stable_sort(build.shaders.begin(), build.shaders.end(), [](const BuiltShader& a, const BuiltShader& b) {
            // Comparing the kind first keeps the two groups apart, so ids are only compared with
            // ids and names with names. The order of the second group decides the extra shaders'
            // path ids.
            if (a.builtin != b.builtin)
                return a.builtin;
            return a.builtin ? a.localID < b.localID : a.name < b.name;
        });
        return true;
    }

    // The id advances only for shaders that are not built in: with a built-in A followed by B and
    // C, B gets 1 and C gets 2. AddExtraShaders must count the same way, or references would lead
    // to the wrong object. WriteBuiltinExtra passes file id 0 for references within the file
    // itself.
    void MapExtraShaders(const Build& build, SerializedFileWriter& writer, int32_t fileID)
    {
        int64_t pathID = 1;
        for (const BuiltShader& shader : build.shaders)
            if (!shader.builtin)
                writer.MapReference(shader.shader->GetInstanceID(), fileID, pathID++);
    }

    // Uses the local id given in the description, so unlike the extra shaders these do not depend
    // on the list's order.
    void MapBuiltinShaders(const Build& build, SerializedFileWriter& writer, int32_t fileID)
    {
        for (const BuiltShader& shader : build.shaders)
            if (shader.builtin)
                writer.MapReference(shader.shader->GetInstanceID(), fileID, shader.localID);
    }

    // Registers built-in and extra shaders alike, under the names from their descriptions.
    void SetScriptMapper(ScriptMapper& mapper, const Build& build)
    {
        for (const BuiltShader& shader : build.shaders)
            mapper.GetShaders().Add(shader.shader->GetInstanceID(), shader.name.c_str());
    }

    // Only collects the rows; WriteDefaultResources sorts them together with the font and cookie
    // rows before adding any object.
    void AddBuiltinShaderRows(const Build& build, std::vector<BuiltinRow>& rows)
    {
        for (const BuiltShader& shader : build.shaders)
            if (shader.builtin)
                rows.push_back({shader.localID, shader.shader});
    }

    // Repeats the count of MapExtraShaders from 1. The default sprite material takes the id after
    // the last one used here.
    void AddExtraShaders(const Build& build, SerializedFileWriter& writer)
    {
        int64_t pathID = 1;
        for (const BuiltShader& shader : build.shaders)
            if (!shader.builtin)
                writer.AddObject(pathID++, *shader.shader);
    }
}
