/*
 * Checks the internal call table that joins managed graphics classes to the engine, from two
 * sides. The first test turns the rows of the included lists into names and looks each one up in
 * the runtime, so a row without a registered function shows up by name. The second calls members
 * on managed objects that have no engine object behind them and expects the same exception from
 * each, with nothing logged. Both work from tables, so a failure prints the name or member it
 * belongs to and the remaining entries still run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/InternalCallList.h"
#include "managed/engine/Graphics/ComputeShader.h"
#include "managed/engine/Graphics/Cubemap.h"
#include "managed/engine/Graphics/CubemapArray.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Graphics/Texture2DArray.h"
#include "managed/engine/Graphics/Texture3D.h"

namespace BindingTableTestsFile
{
    using GraphicsApiTest::Raised;
    namespace VE = VezozEngine;

    // Every row of the lists, by the name the managed side looks it up by.
    const std::vector<const char*>& RowNames()
    {
        // The included lists hold MRT_ICALL rows. Here the macro keeps only the class and member
        // of a row and ends in a comma, so the includes expand into the elements of this
        // initializer; parameters and whatever follows them are dropped. The #undef after the
        // lists frees the macro name for another expansion. A list that is not included here is
        // not covered by the test below.
        static const std::vector<const char*> s_Names = {
#define MRT_ICALL(Class, Member, Parameters, ...) MRT_ICALL_NAME(Class, Member),
#include "managed/engine/InternalCalls/ComputeShader.icalls.inc"
#include "managed/engine/InternalCalls/Cubemap.icalls.inc"
#include "managed/engine/InternalCalls/CubemapArray.icalls.inc"
#include "managed/engine/InternalCalls/Graphics.icalls.inc"
#include "managed/engine/InternalCalls/GraphicsFormatUtility.icalls.inc"
#include "managed/engine/InternalCalls/ImageConversion.icalls.inc"
#include "managed/engine/InternalCalls/Material.icalls.inc"
#include "managed/engine/InternalCalls/RenderTexture.icalls.inc"
#include "managed/engine/InternalCalls/Shader.icalls.inc"
#include "managed/engine/InternalCalls/SkinnedMeshRenderer.icalls.inc"
#include "managed/engine/InternalCalls/Texture.icalls.inc"
#include "managed/engine/InternalCalls/Texture2D.icalls.inc"
#include "managed/engine/InternalCalls/Texture2DArray.icalls.inc"
#include "managed/engine/InternalCalls/Texture3D.icalls.inc"
#undef MRT_ICALL
        };
        // The vector is a function-local static, built on the first call, so the reference stays
        // valid for the rest of the run.
        return s_Names;
    }

    // Adds nothing to the shared fixture except a suite name of its own; the log read at the end
    // of the second test is inherited from it.
    class BindingTable : public GraphicsApiTest::Fixture
    {
    };

    TEST_F(BindingTable, EveryRowIsRegisteredUnderItsName)
    {
        // EXPECT rather than ASSERT lets the loop go on after a failed lookup, so one run lists
        // all the names that have no function.
        for (const char* name : RowNames())
            EXPECT_NE(mrt::FindInternalCall(name), nullptr) << name;
        // The loop above gets its names from MRT_ICALL_NAME, so it cannot vouch for the spelling
        // that macro produces. These are written out by hand to pin it: namespaces joined by dots,
        // two colons before the member, and the _Injected ending where the name has one.
        for (const char* name : {"VezozEngine.Texture2D::GetPixelBilinearImpl_Injected", "VezozEngine.Material::SetColorImpl_Injected",
                                 "VezozEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat",
                                 "VezozEngine.Graphics::Internal_BlitMaterial", "VezozEngine.RenderTexture::GetTemporary_Internal_Injected"})
            EXPECT_NE(mrt::FindInternalCall(name), nullptr) << name;
    }

    // Each instance member once on a peer the engine never bound: the engine
    // refuses before anything else happens.
    TEST_F(BindingTable, EveryInstanceMemberRefusesAnUnboundPeer)
    {
        // mrt::New makes only the managed object; no engine object is created or attached. The
        // rows share these peers, which works because each call is expected to throw, so no row
        // depends on what an earlier one did.
        mrt::Ref<VE::Texture2D> texture = mrt::New<VE::Texture2D>();
        mrt::Ref<VE::RenderTexture> target = mrt::New<VE::RenderTexture>();
        mrt::Ref<VE::Material> material = mrt::New<VE::Material>();
        mrt::Ref<VE::Shader> shader = mrt::New<VE::Shader>();
        mrt::Ref<VE::ComputeShader> compute = mrt::New<VE::ComputeShader>();
        mrt::Ref<VE::Cubemap> cube = mrt::New<VE::Cubemap>();
        mrt::Ref<VE::CubemapArray> cubes = mrt::New<VE::CubemapArray>();
        mrt::Ref<VE::Texture3D> volume = mrt::New<VE::Texture3D>();
        mrt::Ref<VE::Texture2DArray> slices = mrt::New<VE::Texture2DArray>();
        // A real string, so that in the rows using it a null name cannot be the cause of the
        // exception.
        const mrt::Ref<mrt::String> name = mrt::Str("_Color");
        // The member text is only a label for failure messages. std::function gives lambdas of
        // different closure types one common type, so they fit in one array. They capture by
        // reference, so the peers and the name have to outlive the rows.
        struct Row
        {
            const char* member;
            std::function<void()> call;
        };
        // A label may name the internal member while the lambda goes through a public method that
        // leads to it, as SetFloat does for Material.SetFloatImpl. The qualified call to
        // Texture::get_isReadable picks the base version, since Texture2D has a row for its own.
        // Array arguments are sized to match, such as one colour for a 1 by 1 block, to keep
        // argument checks from answering first.
        const Row rows[] = {
            {"Texture.GetDataWidth", [&] { texture->GetDataWidth(); }},
            {"Texture.GetDataHeight", [&] { texture->GetDataHeight(); }},
            {"Texture.get_isReadable", [&] { texture->VE::Texture::get_isReadable(); }},
            {"Texture.get_wrapMode", [&] { texture->get_wrapMode(); }},
            {"Texture.set_wrapMode", [&] { texture->set_wrapMode(VE::TextureWrapMode::Clamp); }},
            {"Texture.set_filterMode", [&] { texture->set_filterMode(VE::FilterMode::Point); }},
            {"Texture.set_anisoLevel", [&] { texture->set_anisoLevel(2); }},
            {"Texture.get_texelSize", [&] { texture->get_texelSize(); }},
            {"Texture2D.get_format", [&] { texture->get_format(); }},
            {"Texture2D.get_isReadable", [&] { texture->get_isReadable(); }},
            {"Texture2D.ApplyImpl", [&] { texture->ApplyImpl(true, false); }},
            {"Texture2D.SetPixelImpl", [&] { texture->SetPixelImpl(0, 0, 0, VE::Color()); }},
            {"Texture2D.GetPixelImpl", [&] { texture->GetPixelImpl(0, 0, 0); }},
            {"Texture2D.GetPixelBilinearImpl", [&] { texture->GetPixelBilinearImpl(0, 0.5f, 0.5f); }},
            {"Texture2D.ReadPixelsImpl", [&] { texture->ReadPixelsImpl(VE::Rect(0, 0, 1, 1), 0, 0, false); }},
            {"Texture2D.SetPixelsImpl", [&] { texture->SetPixelsImpl(0, 0, 1, 1, mrt::Array<VE::Color>::New(1), 0, 0); }},
            {"Texture2D.SetAllPixels32", [&] { texture->SetPixels32(mrt::Array<VE::Color32>::New(1)); }},
            {"Texture2D.GetRawTextureData", [&] { texture->GetRawTextureData(); }},
            {"Texture2D.GetPixels32", [&] { texture->GetPixels32(); }},
            {"Cubemap.get_isReadable", [&] { cube->get_isReadable(); }},
            {"CubemapArray.get_isReadable", [&] { cubes->get_isReadable(); }},
            {"Texture3D.get_isReadable", [&] { volume->get_isReadable(); }},
            {"Texture2DArray.get_isReadable", [&] { slices->get_isReadable(); }},
            {"RenderTexture.Create", [&] { target->Create(); }},
            {"RenderTexture.Release", [&] { target->Release(); }},
            {"RenderTexture.get_width", [&] { target->get_width(); }},
            {"RenderTexture.set_width", [&] { target->set_width(4); }},
            {"RenderTexture.get_height", [&] { target->get_height(); }},
            {"RenderTexture.set_height", [&] { target->set_height(4); }},
            {"RenderTexture.get_format", [&] { target->get_format(); }},
            {"RenderTexture.set_format", [&] { target->set_format(VE::RenderTextureFormat::ARGB32); }},
            {"RenderTexture.set_antiAliasing", [&] { target->set_antiAliasing(1); }},
            {"RenderTexture.set_depth", [&] { target->set_depth(16); }},
            {"RenderTexture.GetDescriptor", [&] { target->get_descriptor(); }},
            {"RenderTexture.DiscardContents", [&] { target->DiscardContents(); }},
            {"Shader.get_isSupported", [&] { shader->get_isSupported(); }},
            {"Material.get_shader", [&] { material->get_shader(); }},
            {"Material.HasProperty", [&] { material->HasProperty(name); }},
            {"Material.set_renderQueue", [&] { material->set_renderQueue(2000); }},
            {"Material.EnableKeyword", [&] { material->EnableKeyword(name); }},
            {"Material.DisableKeyword", [&] { material->DisableKeyword(name); }},
            {"Material.get_passCount", [&] { material->get_passCount(); }},
            {"Material.CopyPropertiesFromMaterial", [&] { material->CopyPropertiesFromMaterial(nullptr); }},
            {"Material.GetShaderKeywords", [&] { material->get_shaderKeywords(); }},
            {"Material.SetShaderKeywords", [&] { material->set_shaderKeywords(nullptr); }},
            {"Material.SetFloatImpl", [&] { material->SetFloat(name, 1.0f); }},
            {"Material.SetColorImpl", [&] { material->SetColor(name, VE::Color()); }},
            {"Material.SetMatrixImpl", [&] { material->SetMatrix(1, VE::Matrix4x4()); }},
            {"Material.SetTextureImpl", [&] { material->SetTexture(name, nullptr); }},
            {"Material.GetFloatImpl", [&] { material->GetFloat(name); }},
            {"Material.GetColorImpl", [&] { material->GetColor(name); }},
            {"Material.GetTextureImpl", [&] { material->GetTexture(name); }},
            {"ComputeShader.FindKernel", [&] { compute->FindKernel(name); }},
        };
        // The whole string is compared, so another exception type, a message after the colon or a
        // call that returns normally fails the row.
        for (const Row& row : rows)
            EXPECT_EQ(Raised(row.call), "NullReferenceException:") << row.member;
        // Checked once after all rows: the refusal has to come as an exception alone, with no
        // message written to the log by any of them.
        EXPECT_TRUE(log->messages.empty());
    }
}
