/*
 * Drives the managed material, shader, compute shader and blit calls, then checks the native side:
 * the global property sheet, logged text, raised exceptions and the targets a recording device was
 * given. Each test runs between a SetUp that loads two native shaders from one small serialized
 * form and a TearDown that destroys them. One shader stands in as the error shader, the other is
 * handed to the tests through its managed wrapper. Base set-up has to come first, because the
 * script manager it installs is what lets native objects have wrappers. Managed objects a test
 * makes go through Keep, so that they are destroyed before the shaders they use.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "managed/engine/Graphics/ComputeShader.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Graphics/Texture2DArray.h"

namespace MaterialApiTestsFile
{
    using VezozEngine::Color;
    using VezozEngine::ComputeShader;
    using VezozEngine::Graphics;
    using VezozEngine::Internal_DrawTextureArguments;
    using VezozEngine::Material;
    using VezozEngine::Rect;
    using VezozEngine::Shader;
    using VezozEngine::Texture2D;
    using VezozEngine::Vector4;
    using ManagedObject = VezozEngine::Object;
    using GraphicsApiTest::Raised;

    // The type numbers follow the serialized form: PlainShader passes 0 for a colour, 1 for a
    // vector, 2 for a float and 4 for a texture.
    SerializedProperty Property(const char* name, int32_t type)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = type;
        // Filled in whatever the type is, so that one helper serves the texture property and the
        // plain values alike.
        property.m_DefTexture.m_TexDim = 2;
        return property;
    }

    // One pass, and the properties the tests set: colour, texture, float, vector.
    std::unique_ptr<SerializedShader> PlainShader()
    {
        // Built on the heap because MakeShader moves the form into the native shader, which takes
        // it over.
        auto serialized = std::make_unique<SerializedShader>();
        serialized->m_Name = "Test/Plain";
        serialized->m_PropInfo.m_Props = {Property("_Color", 0), Property("_MainTex", 4), Property("_Steps", 2),
                                          Property("_Offset", 1)};
        SerializedPass pass = ShaderKitFixtures::Pass("", nullptr);
        // One subshader with one pass makes 0 the sole valid pass index; the blit and draw tests
        // use 3 and 5 as passes that do not exist.
        serialized->m_SubShaders.resize(1);
        serialized->m_SubShaders[0].m_Passes.push_back(pass);
        return serialized;
    }

    // Owns both native shaders and destroys them itself; they are not in the base fixture's peers
    // list. A material under test must not outlive them, which is why it should be passed to Keep.
    class MaterialApi : public GraphicsApiTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // Runs before the rest: it installs the script manager needed for the wrapper below
            // and fills in the graphics caps that the next lines add to.
            Fixture::SetUp();
            // A device whose programs the test shader's subshader can use.
            SetGfxDevice(&gles);
            // The program types, the tier and the LOD limit are in place before MakeShader runs,
            // so both shaders are loaded under them. The isSupported check in the first test
            // depends on this.
            GetGraphicsCaps().gles.gpuProgramTypes = {5};
            GetGraphicsCaps().activeTier = 2;
            // The largest 32-bit signed value, so the global limit cannot exclude a subshader
            // because of its LOD.
            SetGlobalMaximumShaderLOD(2147483647);
            errorShader = MakeShader("Hidden/Error");
            // Read before it is replaced, since TearDown has to put back whatever was there, which
            // may be null.
            previousError = ::Shader::GetErrorShaderIfLoaded();
            ::Shader::SetErrorShader(errorShader);
            nativeShader = MakeShader("Test/Plain");
            // The tests compare this reference by identity with what get_shader returns, so it
            // must be the wrapper the engine itself hands out and not a second one.
            shader = mrt::Cast<VezozEngine::Shader>(ScriptingWrapperForObject(nativeShader));
        }
        void TearDown() override
        {
            // The base goes first here too: it destroys the kept materials while their shaders
            // still exist. After that the error shader is put back before errorShader is
            // destroyed, so the engine is not left pointing at a dead object.
            Fixture::TearDown();
            ::Shader::SetErrorShader(previousError);
            // The managed reference is dropped before its native shader is destroyed.
            shader = nullptr;
            DestroySingleObject(nativeShader);
            DestroySingleObject(errorShader);
        }

        // Takes a shader through the load steps in order: parsed form, post-load work, awake. The
        // form has to be set first, as the later steps work on it. The caller destroys the result.
        static ::Shader* MakeShader(const char* name)
        {
            ::Shader* made = CreateObjectOfType<::Shader>(kMemShader);
            std::unique_ptr<SerializedShader> form = PlainShader();
            // Replaces the name PlainShader gave, so that one form can serve for both shaders.
            form->m_Name = name;
            made->SetParsedForm(std::move(form));
            made->PostLoadAssetWork();
            made->AwakeFromLoad();
            return made;
        }

        // Keeps the render targets it is given.
        RenderTargetRecordingDevice gles{kGfxRendererOpenGLES3x};

        ::Shader* nativeShader = nullptr;
        ::Shader* errorShader = nullptr;
        ::Shader* previousError = nullptr;
        mrt::Ref<VezozEngine::Shader> shader;
    };

    // Writes globals through the managed calls and reads them from the native sheet, which shows
    // that the name and the id lead to the same entry.
    TEST_F(MaterialApi, ShadersAreFoundByNameAndSetTheSameGlobalByNameAndId)
    {
        // A name that is not known gives a null reference and raises nothing.
        EXPECT_FALSE(VezozEngine::Shader::Find(mrt::Str("No/Such Shader")));
        EXPECT_EQ(VezozEngine::Shader::PropertyToID(mrt::Str("_Glow")), VezozEngine::Shader::PropertyToID(mrt::Str("_Glow")));

        ShaderPropertySheet& globals = GlobalShaderState::Get()->properties;
        const int32_t id = VezozEngine::Shader::PropertyToID(mrt::Str("_GlobalGlow"));
        VezozEngine::Shader::SetGlobalVector(mrt::Str("_GlobalGlow"), Vector4(1, 2, 3, 4));
        const int32_t offset = globals.FindVectorOffset(id);
        // Stops the test on a negative offset, because the next line adds it to a raw data
        // pointer.
        ASSERT_GE(offset, 0);
        EXPECT_EQ(*reinterpret_cast<const Vector4f*>(globals.GetValueData() + offset), Vector4f(1, 2, 3, 4));
        VezozEngine::Shader::SetGlobalVector(id, Vector4(5, 6, 7, 8));
        // The offset is looked up again, so the check does not depend on the sheet keeping its
        // layout across a second set.
        EXPECT_EQ(*reinterpret_cast<const Vector4f*>(globals.GetValueData() + globals.FindVectorOffset(id)), Vector4f(5, 6, 7, 8));

        // -1 is never built in; bit 30 is.
        VezozEngine::Shader::SetGlobalVector(-1, Vector4(9, 9, 9, 9));
        // In two's complement -1 has every bit set, bit 30 included, so a test of that bit alone
        // would take it for a built-in. Finding it in the sheet shows it was stored as an ordinary
        // property.
        EXPECT_GE(globals.FindVectorOffset(-1), 0);
        // Cleared first, so that the 1 expected below can come from this set alone. The id is the
        // mask with 3 in its low bits, and the value lands in vectors[3] of the device and not in
        // the sheet.
        gles.GetBuiltinParamValues().isDirty = 0;
        VezozEngine::Shader::SetGlobalVector((int32_t)kShaderPropBuiltinVectorMask | 3, Vector4(1, 0, 1, 0));
        EXPECT_EQ(gles.GetBuiltinParamValues().vectors[3], Vector4f(1, 0, 1, 0));
        EXPECT_EQ(gles.GetBuiltinParamValues().isDirty, 1);

        mrt::Ref<Texture2D> texture = Keep(Texture2D::New(2, 2));
        EXPECT_EQ(Raised([&] { VezozEngine::Shader::SetGlobalTexture(mrt::Str("_GlobalTex"), texture); }), "<none>");
        // Null is accepted as a global texture, where a null shader or material given to a
        // Material constructor raises.
        EXPECT_EQ(Raised([&] { VezozEngine::Shader::SetGlobalTexture(mrt::Str("_GlobalTex"), nullptr); }), "<none>");
        EXPECT_TRUE(shader->get_isSupported());
    }

    TEST_F(MaterialApi, MaterialsAreMadeFromShadersCopiesOrTheErrorShader)
    {
        // The typed null references select the overload: the shader one names its parameter
        // "shader", the copying one "source".
        EXPECT_EQ(Raised([] { Material::New(mrt::Ref<VezozEngine::Shader>()); }),
                  "ArgumentNullException:Value cannot be null.\nParameter name: shader");
        EXPECT_EQ(Raised([] { Material::New(mrt::Ref<Material>()); }), "ArgumentNullException:Value cannot be null.\nParameter name: source");

        // Shader source text no longer compiles into a material: the call logs once and still
        // yields a live material, which uses the error shader set by the fixture.
        mrt::Ref<Material> fromText = Keep(Material::New(mrt::Str("Shader \"Old\" {}")));
        EXPECT_EQ(Count("Trying to create a material from string - this is no longer supported."), 1);
        ASSERT_TRUE(ManagedObject::op_Implicit(fromText));
        EXPECT_EQ(fromText->get_shader()->GetCachedPtr(), errorShader);

        mrt::Ref<Material> material = Keep(Material::New(shader));
        EXPECT_EQ(material->get_shader().Get(), shader.Get());
        material->SetColor(mrt::Str("_Color"), Color(0.5f, 0.25f, 1.0f, 1.0f));
        mrt::Ref<Material> copy = Keep(Material::New(material));
        // The copy has a native material of its own but shares the shader wrapper with its source.
        EXPECT_NE(copy->GetCachedPtr(), material->GetCachedPtr());
        EXPECT_EQ(copy->get_shader().Get(), shader.Get());

        // Emptied so that the count belongs to the copy call. A null source is logged and not
        // raised; an exception would escape and fail the test.
        log->messages.clear();
        material->CopyPropertiesFromMaterial(nullptr);
        EXPECT_EQ(Count("Trying to copy properties from null material."), 1);
    }

    TEST_F(MaterialApi, PropertiesRoundTripByNameAndById)
    {
        mrt::Ref<Material> material = Keep(Material::New(shader));
        // _Steps is declared as a float, so the integer 3 is stored and read back as 3.0.
        material->SetInt(mrt::Str("_Steps"), 3);
        EXPECT_EQ(material->GetFloat(mrt::Str("_Steps")), 3.0f);
        material->SetFloat(VezozEngine::Shader::PropertyToID(mrt::Str("_Steps")), 4.5f);
        EXPECT_EQ(material->GetFloat(mrt::Str("_Steps")), 4.5f);

        const int32_t offsetId = VezozEngine::Shader::PropertyToID(mrt::Str("_Offset"));
        // Set by name and read by id, the reverse of _Steps above. The four components are exact
        // in binary, so plain equality holds.
        material->SetVector(mrt::Str("_Offset"), Vector4(1.5f, -2.0f, 3.25f, 8.0f));
        const Vector4 back = material->GetVector(offsetId);
        EXPECT_EQ(back.x, 1.5f);
        EXPECT_EQ(back.y, -2.0f);
        EXPECT_EQ(back.z, 3.25f);
        EXPECT_EQ(back.w, 8.0f);

        material->set_color(Color(0.1f, 0.2f, 0.3f, 0.4f));
        // The color property is a shorthand for the property named by kMainColorName, so both ways
        // of reading must agree; mainTexture below does the same with kMainTextureName.
        EXPECT_EQ(material->get_color(), material->GetColor(mrt::Str(Material::kMainColorName)));
        EXPECT_EQ(material->get_color(), Color(0.1f, 0.2f, 0.3f, 0.4f));

        mrt::Ref<Texture2D> texture = Keep(Texture2D::New(2, 2));
        material->set_mainTexture(texture);
        EXPECT_EQ(material->get_mainTexture().Get(), texture.Get());
        EXPECT_EQ(material->GetTexture(mrt::Str(Material::kMainTextureName)).Get(), texture.Get());

        log->messages.clear();
        // Reading a property the shader does not declare logs one error and returns zero.
        const float missing = material->GetFloat(mrt::Str("_Nowhere"));
        EXPECT_EQ(Count("Material doesn't have a float or range property '_Nowhere'"), 1);
        EXPECT_EQ(missing, 0.0f);
    }

    TEST_F(MaterialApi, KeywordsChangeOnlyWhenTheirBitChanges)
    {
        mrt::Ref<Material> material = Keep(Material::New(shader));
        ::Material* native = static_cast<::Material*>(static_cast<::Object*>(material->GetCachedPtr()));
        material->EnableKeyword(mrt::Str("GLOW_ON"));
        // Taken with the keyword already on: enabling it a second time must leave the checksum as
        // it is.
        const uint32_t crc = native->ComputeCRC();
        EXPECT_EQ(native->GetShaderKeywordString(), "GLOW_ON");
        material->EnableKeyword(mrt::Str("GLOW_ON"));
        EXPECT_EQ(native->ComputeCRC(), crc);
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> keywords = material->get_shaderKeywords();
        ASSERT_EQ(keywords->Length(), 1);
        EXPECT_EQ((*keywords)[0]->ToUtf8(), "GLOW_ON");
        material->DisableKeyword(mrt::Str("GLOW_ON"));
        EXPECT_EQ(native->GetShaderKeywordString(), "");
        // GLOW_ON was switched off just above, so a length of 2 means the list holds the two new
        // keywords and nothing left over.
        material->set_shaderKeywords(mrt::Array<mrt::Ref<mrt::String>>::From({mrt::Str("A"), mrt::Str("B")}));
        EXPECT_EQ(material->get_shaderKeywords()->Length(), 2);
        material->set_renderQueue(2450);
        EXPECT_EQ(native->GetCustomRenderQueue(), 2450);
    }

    // The compute shader is created without kernels, so any name is refused, with the name quoted
    // in the message.
    TEST_F(MaterialApi, KernelsAreFoundByNameOrRefused)
    {
        ::ComputeShader* native = CreateObjectOfType<::ComputeShader>(kMemShader);
        mrt::Ref<VezozEngine::ComputeShader> compute = mrt::Cast<VezozEngine::ComputeShader>(ScriptingWrapperForObject(native));
        EXPECT_EQ(Raised([&] { compute->FindKernel(mrt::Str("Blur")); }), "ArgumentException:Kernel 'Blur' not found.");
        // The wrapper outlives its native object. The same call then fails on the lost binding
        // before any kernel is looked up, and the exception carries an empty message, hence
        // nothing after the colon.
        DestroySingleObject(native);
        EXPECT_EQ(Raised([&] { compute->FindKernel(mrt::Str("Blur")); }), "NullReferenceException:");
    }

    TEST_F(MaterialApi, GraphicsChecksTheBlitMaterialAndCopiesTheDrawRecordBack)
    {
        EXPECT_EQ(Graphics::kMaxDrawMeshInstanceCount(), 1023);
        mrt::Ref<Texture2D> source = Keep(Texture2D::New(4, 4));
        // The destination is null as well, but the exception names the material.
        EXPECT_EQ(Raised([&] { Graphics::Blit(source, nullptr, nullptr); }), "ArgumentNullException:Value cannot be null.\nParameter name: mat");

        mrt::Ref<Material> material = Keep(Material::New(shader));
        mrt::Ref<VezozEngine::RenderTexture> target = Keep(VezozEngine::RenderTexture::New(8, 8, 0));
        // Without a pass the blit draws every pass (-1), which a one-pass
        // material has; a pass it lacks is refused by the engine.
        Graphics::Blit(source, target, material);
        EXPECT_EQ(Count("Invalid pass number"), 0);
        Graphics::Blit(source, target, material, 3);
        EXPECT_EQ(Count("Invalid pass number (3) for Graphics.Blit (Material \"Test/Plain\" with 1 passes)"), 1);

        Internal_DrawTextureArguments args{};
        args.screenRect = Rect(1, 2, 30, 40);
        args.sourceRect = Rect(0, 0, 1, 1);
        args.leftBorder = 1;
        args.rightBorder = 2;
        args.topBorder = 3;
        args.bottomBorder = 4;
        args.color = Color(0.5f, 0.5f, 0.5f, 1.0f);
        args.borderWidths = Vector4(1, 1, 1, 1);
        args.cornerRadiuses = Vector4(2, 2, 2, 2);
        // Past the material's single pass, so the draw ends in a logged error; the record must
        // come back whole even then.
        args.pass = 5;
        args.texture = source.Get();
        args.mat = material.Get();
        // A byte-for-byte comparison also catches a wrapper swapped for another one of the same
        // object, which comparing the objects behind them would not.
        const Internal_DrawTextureArguments before = args;
        Graphics::Internal_DrawTexture(args);
        EXPECT_EQ(std::memcmp(&args, &before, sizeof(args)), 0) << "every field copied back, the same wrappers";
        EXPECT_EQ(Count("Invalid pass number (5) for Graphics.DrawTexture. Material="), 1);

        args.texture = nullptr;
        Graphics::Internal_DrawTexture(args);
        EXPECT_EQ(Count("DrawGUITexture: texture is null"), 1);
        // The early exit on a null texture still leaves the material in the record.
        EXPECT_EQ(args.mat, material.Get());
    }

    // A blit from a 2D array source, a texture or an array render texture,
    // binds every slice of an array target (-1), with a material or with the
    // plain copy; any other source binds its first slice, and a plain target
    // always binds slice 0.
    TEST_F(MaterialApi, AnArraySourceIsBlittedIntoEverySlice)
    {
        using VezozEngine::RenderTextureDescriptor;
        using VezozEngine::RenderTextureFormat;
        using VezozEngine::Texture2DArray;
        using VezozEngine::TextureFormat;
        // The plain copy's shader, found by name as the player's data has it.
        Object* previousMapper = GetManagerFromSlotOrNull(kScriptMapperSlot);
        // Registers the plain test shader under the name the material-less blit looks up. The name
        // map is rebuilt after the entry is added, so that a lookup by name can find it.
        ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
        mapper->GetShaders().Add(nativeShader->GetInstanceID(), "Hidden/BlitCopy");
        mapper->GetShaders().RebuildNameMap();
        SetManagerInSlot(kScriptMapperSlot, mapper);

        // Makes a new two-slice target at each call, so no two cases share a surface.
        auto arrayTarget = [&] {
            RenderTextureDescriptor desc(8, 8, RenderTextureFormat::ARGB32, 0);
            desc.set_dimension(5);
            desc.set_volumeDepth(2);
            return Keep(VezozEngine::RenderTexture::New(desc));
        };
        const mrt::Ref<VezozEngine::Texture> arrayTexture = Keep(Texture2DArray::New(4, 4, 2, TextureFormat::RGBA32, false));
        const mrt::Ref<VezozEngine::Texture> arrayRenderTexture = arrayTarget();
        const mrt::Ref<VezozEngine::Texture> plainSource = Keep(Texture2D::New(4, 4));
        const mrt::Ref<Material> material = Keep(Material::New(shader));
        struct Case
        {
            // Goes into the failure label; slice is the depth slice the device is expected to be
            // given.
            const char* name;
            mrt::Ref<VezozEngine::Texture> source;
            mrt::Ref<VezozEngine::RenderTexture> target;
            int32_t slice;
        };
        // Four cases, each with and without a material, make eight blits. Only the first two rows
        // have an array on both sides, and so expect -1.
        const Case cases[] = {
            {"array texture into array", arrayTexture, arrayTarget(), -1},
            {"array render texture into array", arrayRenderTexture, arrayTarget(), -1},
            {"2D into array", plainSource, arrayTarget(), 0},
            {"array into 2D", arrayTexture, Keep(VezozEngine::RenderTexture::New(8, 8, 0)), 0},
        };
        for (const Case& c : cases)
            for (const bool withMaterial : {true, false})
            {
                // Without this a blit that set no target could be judged by the previous one's
                // record.
                gles.setups.clear();
                if (withMaterial)
                    Graphics::Blit(c.source, c.target, material);
                else
                    Graphics::Blit(c.source, c.target);
                const std::string label = std::string(c.name) + (withMaterial ? ", material" : ", plain");
                if (gles.setups.empty())
                {
                    // Reading back() of an empty list is undefined, so the case is reported and
                    // skipped while the others still run.
                    ADD_FAILURE() << label << ": no target set";
                    continue;
                }
                const ::RenderTexture* target = static_cast<::RenderTexture*>(static_cast<::Object*>(c.target->GetCachedPtr()));
                // Checks that the last target set is this case's own surface; the slice alone
                // would not tell one target from another.
                EXPECT_EQ(gles.setups.back().color[0], target->GetColorSurface()) << label;
                EXPECT_EQ(gles.setups.back().depthSlice, c.slice) << label;
            }
        // The log is not cleared inside the loop, so this covers all eight blits.
        EXPECT_EQ(Count("Unable to blit"), 0);

        // The blit materials are cleaned up while the mapper and the shader behind the plain copy
        // still exist. The slot then gets its former mapper back before this one is destroyed, so
        // it does not hold a dead object.
        CleanupBlitMaterials();
        SetManagerInSlot(kScriptMapperSlot, previousMapper);
        DestroySingleObject(mapper);
    }
}
