/*
 * Runs materials, shaders and variant warm-up against recording devices and checks the constants
 * and draws that arrive there. ColorShader builds the serialized form, a Shader takes it over and
 * builds its passes in AwakeFromLoad, and applying a pass ends in SetShadersOnRenderThread, where
 * ValueDevice copies the vertex constants. The tests make their device current before creating
 * objects and destroy those objects while it is still current.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Graphics/ShaderVariantWarmUp.h"

namespace MaterialPassTestsFile
{

namespace
{
    // Keeps the values each pass application hands the threadable device.
    class ValueDevice : public RecordingGfxDevice
    {
    public:
        explicit ValueDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : RecordingGfxDevice(renderer) {}
        // One entry per pass application, in order, so the size also counts the applications.
        std::vector<std::vector<uint8_t> > vertexValues;
        void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* blocks, const void* data) override
        {
            // The base class still does its own recording; the bytes are then copied so that they
            // can be compared after the call has returned.
            RecordingGfxDevice::SetShadersOnRenderThread(programs, blocks, data);
            const ShaderParamData& values = *static_cast<const ShaderParamData*>(data);
            vertexValues.emplace_back(values.values[kShaderKitVertexStage].begin(), values.values[kShaderKitVertexStage].end());
        }
    };

    // The test device is the current one while it lives.
    struct CurrentDevice
    {
        // SetGfxDevice returns the device it replaces, which the destructor puts back. Declare
        // this after the device itself: locals are destroyed in reverse order, so the old device
        // is current again before the test device goes away.
        explicit CurrentDevice(GfxDevice& device) : previous(SetGfxDevice(&device)) {}
        ~CurrentDevice() { SetGfxDevice(previous); }
        GfxDevice* previous;
    };

    // Looks for the vector at every 4-byte step, so the tests need not know where the constant
    // lies in the block. With a 16-byte value and 32 bytes of data, the offsets tried are 0, 4, 8,
    // 12 and 16. Data shorter than the value gives false. The comparison is bitwise, so 0.0 and
    // -0.0 would differ.
    bool Holds(const std::vector<uint8_t>& bytes, const Vector4f& value)
    {
        for (size_t at = 0; at + sizeof(value) <= bytes.size(); at += 4)
            if (std::memcmp(bytes.data() + at, &value, sizeof(value)) == 0)
                return true;
        return false;
    }

    // A shader with one pass whose two stages read "_Color" (white by default).
    std::unique_ptr<SerializedShader> ColorShader(int subShaders = 1, const char* lightMode = nullptr)
    {
        auto serialized = std::make_unique<SerializedShader>();
        serialized->m_Name = "Test/MaterialPass";
        SerializedProperty color;
        color.m_Name = "_Color";
        color.m_Type = 0;
        for (float& v : color.m_DefValue)
            v = 1.0f;
        serialized->m_PropInfo.m_Props.push_back(color);
        SerializedProperty texture;
        texture.m_Name = "_MainTex";
        texture.m_Type = 4;
        texture.m_DefTexture.m_DefaultName = "white";
        serialized->m_PropInfo.m_Props.push_back(texture);
        SerializedPass pass;
        // The mask has one bit per stage and must agree with the stages filled in the loop below.
        pass.m_ProgramMask = (1u << kShaderKitVertexStage) | (1u << kShaderKitFragmentStage);
        for (int stage : {(int)kShaderKitVertexStage, (int)kShaderKitFragmentStage})
        {
            SerializedSubProgram sub;
            // The same number that SupportedProgramType adds to the GLES capabilities; change both
            // together.
            sub.m_GpuProgramType = 5;
            sub.AddVectorParam("_Color", 0, 0, 0, 4);
            pass.m_Programs[stage].m_SubPrograms.push_back(sub);
        }
        // Without a light mode the tag stays unset. The warm-up tests pass one so that a variant's
        // pass type can match the pass.
        if (lightMode != nullptr)
            pass.m_State.m_Tags.tags[kShaderTagLightMode] = GetShaderTagID(lightMode);
        serialized->m_SubShaders.resize((size_t)subShaders);
        // Every subshader gets its own copy of the finished pass, so the pass must be complete
        // before this loop.
        for (SerializedSubShader& sub : serialized->m_SubShaders)
            sub.m_Passes.push_back(pass);
        return serialized;
    }

    TEST(MaterialPass, SetPassBindsTheMaterialsValuesAndHoldersKeepTheirs)
    {
        ValueDevice device;
        CurrentDevice current(device);
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        // The shader takes ownership of the serialized form, which has to be in place before
        // AwakeFromLoad builds from it.
        shader->SetParsedForm(ColorShader());
        shader->AwakeFromLoad();
        ASSERT_NE(shader->GetShaderKitShader(), nullptr);
        // The shared error shader is not null either, so the check above alone would not show that
        // the test shader was built.
        ASSERT_NE(shader->GetShaderKitShader(), GetSharedErrorShaderKit());

        Material* material = Material::CreateMaterial(shader, 0);
        EXPECT_EQ(material->GetPassCount(), 1);
        const int32_t color = GetPropertyNameId("_Color");
        // Red differs from the property's white default, so finding it in the constants proves
        // that the material's own value was bound.
        material->SetColor(color, ColorRGBAf(1, 0, 0, 1));
        GlobalShaderState& state = *GlobalShaderState::Get();
        EXPECT_GE(material->SetPass(0, state, 0, false), 0);
        ASSERT_EQ(device.vertexValues.size(), 1u);
        EXPECT_TRUE(Holds(device.vertexValues[0], Vector4f(1, 0, 0, 1)));

        // A renderer's data from this frame keeps red after the change to green.
        SharedMaterialData* held = material->AcquireSharedMaterialData();
        material->SetColor(color, ColorRGBAf(0, 1, 0, 1));
        material->SetPass(0, state, 0, false);
        ASSERT_EQ(device.vertexValues.size(), 2u);
        EXPECT_TRUE(Holds(device.vertexValues[1], Vector4f(0, 1, 0, 1)));
        const Vector4f kept = held->properties.GetVector(held->properties.FindVectorIndex(color));
        EXPECT_EQ(kept.x, 1.0f);
        EXPECT_EQ(kept.y, 0.0f);
        // Pairs with the acquire above.
        held->Release();

        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
    TEST(MaterialPass, TexturesReachTheSheetThroughTheTextureArea)
    {
        ValueDevice device;
        CurrentDevice current(device);
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        shader->SetParsedForm(ColorShader());
        shader->AwakeFromLoad();
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        ASSERT_TRUE(texture->InitTexture(8, 4, 4, 0, 1, 1));
        Material* material = Material::CreateMaterial(shader, 0);
        const int32_t mainTex = GetPropertyNameId("_MainTex");
        // The texture is set by instance id but read back as a pointer. The checks below follow it
        // into the saved properties and into the property sheet.
        material->SetTexture(mainTex, texture->GetInstanceID());
        EXPECT_EQ(material->GetTexture(mainTex), texture);
        EXPECT_EQ(material->GetSavedProperties().m_TexEnvs[mainTex].m_Texture.GetInstanceID(), texture->GetInstanceID());
        const ShaderPropertySheet& sheet = material->GetProperties();
        const SheetTextureValue& value = sheet.GetTextureValue(sheet.FindProperty(mainTex));
        EXPECT_EQ(value.dimension, kTexDim2D);
        // The test never sets this vector itself; it comes from assigning the texture. For the 8
        // by 4 texture, x is 1 / 8 = 0.125 and w is the height, 4.
        const Vector4f texel = sheet.GetVector(sheet.FindVectorIndex(GetPropertyNameId("_MainTex_TexelSize")));
        EXPECT_EQ(texel.x, 0.125f);
        EXPECT_EQ(texel.w, 4.0f);

        // A copy of the material binds the same texture.
        Material* copy = Material::CreateMaterialCopy(*material, 0);
        EXPECT_EQ(copy->GetTexture(mainTex), texture);
        // Both materials refer to the texture, so they are destroyed before it, and the shader
        // goes last.
        DestroySingleObject(copy);
        DestroySingleObject(material);
        DestroySingleObject(texture);
        DestroySingleObject(shader);
    }

    // A GLES device with plain-memory buffers that counts draws.
    class DrawingDevice : public ValueDevice
    {
    public:
        // Warm-up draws on this renderer type, unlike on the null renderer that ValueDevice uses
        // by default.
        DrawingDevice() : ValueDevice(kGfxRendererOpenGLES3x) {}
        // Each buffer is held through a pointer because its address serves as the handle. Growing
        // the outer list moves the pointers but not the vectors they point to.
        std::vector<std::unique_ptr<std::vector<uint8_t> > > buffers;
        int draws = 0;
        GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
        {
            buffers.push_back(std::make_unique<std::vector<uint8_t> >(desc->size));
            return reinterpret_cast<GfxBuffer*>(buffers.back().get());
        }
        // Casts the handle back to the vector made in CreateBuffer. In a 64-byte buffer, 16 bytes
        // at offset 48 are accepted because they end exactly at its end, while 16 bytes at offset
        // 60 give null.
        void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
        {
            std::vector<uint8_t>& bytes = *reinterpret_cast<std::vector<uint8_t>*>(buffer);
            return offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
        }
        // The memory stays in the list until the device is destroyed, so a deleted handle still
        // points to a live vector.
        void DeleteBuffer(GfxBuffer*) override {}
        void DrawBuffers(GfxBuffer*, int32_t, const GfxVertexStream*, int32_t, const GfxDrawRange*, int32_t,
                         VertexDeclaration*) override
        {
            ++draws;
        }
    };

    // The GLES program type the test shaders use counts as supported meanwhile.
    struct SupportedProgramType
    {
        // The capabilities are global, so the entry must not outlast the test. The destructor
        // removes the last entry, which is this one only if nothing else was appended and left
        // there meanwhile.
        SupportedProgramType() { GetGraphicsCaps().gles.gpuProgramTypes.push_back(5); }
        ~SupportedProgramType() { GetGraphicsCaps().gles.gpuProgramTypes.pop_back(); }
    };

    TEST(ShaderWarmUp, DrawsEachListedPassOnceAndOnlyTheFirstTime)
    {
        // Comes before the shader is loaded, so its program type already counts as supported when
        // the passes are built.
        SupportedProgramType supported;
        DrawingDevice device;
        CurrentDevice current(device);
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        shader->SetParsedForm(ColorShader(2, "FORWARDBASE"));
        shader->AwakeFromLoad();
        ASSERT_EQ(shader->GetShaderKitShader()->GetSubShaderCount(), 2);

        struct Case
        {
            int32_t passType;
            int expectedDraws;
        };
        // A forward base entry matches the one pass in each of the two subshaders, which gives two
        // draws. The other two pass types match no pass, yet the collection still ends up marked
        // as warmed up.
        const Case cases[] = {{kLightModeForwardBase, 2}, {kLightModeForwardAdd, 0}, {15, 0}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.passType);
            // A new collection for each case, since one that is already warmed up would draw
            // nothing.
            ShaderVariantCollection collection;
            ShaderVariantEntry entry;
            entry.passType = c.passType;
            collection.GetShaders()[shader->GetInstanceID()].push_back(entry);
            // The device is shared by the cases, so its count restarts here. It is not reset
            // between the two warm-ups, so an unchanged total means that the second one added no
            // draws.
            device.draws = 0;
            collection.WarmUp();
            EXPECT_EQ(device.draws, c.expectedDraws);
            EXPECT_TRUE(collection.IsWarmedUp());
            collection.WarmUp();
            EXPECT_EQ(device.draws, c.expectedDraws) << "a second warm-up draws nothing";
            EXPECT_FALSE(device.GetInsideFrameFlag()) << "the frame it began is ended";
        }
        // Must run while the device still exists, because the dynamic vertex buffer is reached
        // through it.
        device.GetDynamicVBO().ReleaseThreadBuffers();
        DestroySingleObject(shader);
    }

    TEST(ShaderWarmUp, TheNullDeviceDrawsNothingButTheFlagIsSet)
    {
        ValueDevice device;
        CurrentDevice current(device);
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        shader->SetParsedForm(ColorShader(1, "FORWARDBASE"));
        shader->AwakeFromLoad();
        ShaderVariantCollection collection;
        ShaderVariantEntry entry;
        // The entry matches the light mode of the shader's pass, so the lack of applied passes is
        // not due to a pass type that matches nothing.
        entry.passType = kLightModeForwardBase;
        collection.GetShaders()[shader->GetInstanceID()].push_back(entry);
        collection.WarmUp();
        EXPECT_TRUE(collection.IsWarmedUp());
        EXPECT_TRUE(device.vertexValues.empty()) << "no pass was applied";
        DestroySingleObject(shader);
    }
}

}
