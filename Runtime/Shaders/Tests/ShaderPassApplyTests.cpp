/*
 * Applies shader passes on a recording device and checks which device calls were made, which
 * states ended up bound and which programs were chosen. A test makes a ShaderKitTest before it
 * loads a shader from a small serialized record, takes the pass through FirstPass, and hands
 * ApplyPass a GlobalShaderState that carries keywords and global properties. Results are read back
 * from the device's call names and bound states, or from the array of six program pointers that
 * ApplyPass and SelectSubPrograms fill. Tests that need fallback programs install the error shader
 * before they load their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ShaderPassApplyTestsFile
{
using namespace ShaderKitFixtures;

namespace
{
    // Takes pass 0 of subshader 0 with no checks, so the record must hold at least one subshader
    // with one pass.
    ShaderKitPass& FirstPass(Shader* shader) { return *shader->GetShaderKitShader()->GetSubShader(0).GetPass(0); }

    // Uses FastPropertyName::Init, the same call that names state values in the records, so one
    // name gives one id on both sides.
    int32_t Id(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        return id;
    }

    // The device calls of one application, after a first one has made the
    // programs.
    std::vector<std::string> SecondApplication(StateRecordingDevice& device, ShaderKitPass& pass, const GlobalShaderState& context,
                                               Shader* owner)
    {
        pass.ApplyPass(0, nullptr, context, owner, nullptr, nullptr, nullptr);
        // Without this clear the list would hold the calls of both applications and could not
        // equal the six expected names.
        device.calls.clear();
        pass.ApplyPass(0, nullptr, context, owner, nullptr, nullptr, nullptr);
        return device.Names();
    }
}

TEST(ShaderPassApply, DeviceCallsComeInTheirFixedOrder)
{
    ShaderKitTest test;
    Shader* shader = LoadShader(ShaderRecord("Test/Order", {SubShader({Pass("P", "ALWAYS")})}));
    GlobalShaderState context;
    // The whole list is compared, so an extra, missing or swapped call fails the test.
    const std::vector<std::string> withStencil = {"IncrementSetPassCount", "SetShadersOnRenderThread", "SetBlendState",
                                                  "SetDepthState", "SetRasterState", "SetStencilState"};
    EXPECT_EQ(SecondApplication(test.device, FirstPass(shader), context, shader), withStencil);
    // With this flag at zero the last call sends just the stencil reference; the five calls before
    // it stay the same.
    context.bindsStencilState = 0;
    std::vector<std::string> referenceOnly = withStencil;
    referenceOnly.back() = "SetStencilReference";
    EXPECT_EQ(SecondApplication(test.device, FirstPass(shader), context, shader), referenceOnly);
    // Two uses of SecondApplication, each applying the pass twice, make four. Clearing the call
    // list does not reset this counter.
    EXPECT_EQ(test.device.GetFrameStats().passChanges, 4u);

    test.device.MakeMainThreadDevice();
    std::vector<std::string> mainThread = referenceOnly;
    // The kind of device changes one call, the one that binds the programs at index 1. The order
    // stays.
    mainThread[1] = "SetShadersMainThread";
    EXPECT_EQ(SecondApplication(test.device, FirstPass(shader), context, shader), mainThread);
}

TEST(ShaderPassApply, StateValuesAreClampedIntoTheirRanges)
{
    ShaderKitTest test;
    // Set before the load, so that it holds from the loading of the shader to its application.
    GetGraphicsCaps().hasBlendAdvanced = true;
    SerializedPass pass = Pass("P", "ALWAYS");
    // Values beyond both ends of their ranges: blend op 40 ends as 35, cull mode 7 as 2, and the
    // negative source blend and depth test as 0. The colour mask is clamped and not cut to its low
    // bits: 20 gives 15, where 20 & 15 would give 4.
    pass.m_State.rtBlend[0].blendOp.val = 40;
    pass.m_State.rtBlend[0].blendOpAlpha.val = 40;
    pass.m_State.rtBlend[0].colMask.val = 20;
    pass.m_State.rtBlend[0].srcBlend.val = -2;
    pass.m_State.zTest.val = -3;
    pass.m_State.culling.val = 7;
    Shader* shader = LoadShader(ShaderRecord("Test/Clamp", {SubShader({pass})}));
    GlobalShaderState context;
    // An applied pass returns 0 here, while grab and skipped passes return -1 further down. So the
    // odd values were corrected and did not stop the pass.
    const int32_t mask = FirstPass(shader).ApplyPass(0, nullptr, context, shader, nullptr, nullptr, nullptr);
    EXPECT_EQ(mask, 0) << "the record's source map";
    EXPECT_EQ(test.device.BoundBlend().renderTargets[0].blendOp, 35);
    EXPECT_EQ(test.device.BoundBlend().renderTargets[0].writeMask, 15);
    EXPECT_EQ(test.device.BoundBlend().renderTargets[0].srcBlend, 0);
    EXPECT_EQ(test.device.BoundDepth().depthFunc, 0);
    // Reads the newest raster state the device made, not a bound one as the lines above do.
    // Another raster state made later in this test would change what is checked.
    EXPECT_EQ(test.device.rasters.back()->cullMode, 2);
}

TEST(ShaderPassApply, StencilFacesFollowTheCullMode)
{
    // One stencil set-up and the compare functions expected from it. When the shared block is set,
    // it replaces the front block with cull 2, the back block with cull 1 and both with cull 0. A
    // face that is not replaced keeps its own block, so cull 2 gives 3 in front and 5 at the back.
    struct Case
    {
        bool bothFaces;
        int32_t cull;
        uint8_t front;
        uint8_t back;
        uint8_t enabled;
    };
    // Compare functions 3 (both faces), 4 (front block), 5 (back block).
    const Case cases[] = {
        {true, 2, 3, 5, 1}, {true, 1, 4, 3, 1}, {true, 0, 3, 3, 1}, {false, 2, 4, 5, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh kit for each case, so that BoundStencil cannot answer with the state of the case
        // before.
        ShaderKitTest test;
        SerializedPass pass = Pass("P", "ALWAYS");
        // State values are held as floats, enumerated ones too, hence the cast.
        pass.m_State.culling.val = (float)c.cull;
        // When the shared block keeps its default, both faces use their own blocks, as in the last
        // case: 4 in front and 5 at the back.
        if (c.bothFaces)
            pass.m_State.stencilOp.comp.val = 3;
        pass.m_State.stencilOpFront.comp.val = 4;
        pass.m_State.stencilOpBack.comp.val = 5;
        Shader* shader = LoadShader(ShaderRecord("Test/Stencil", {SubShader({pass})}));
        GlobalShaderState context;
        FirstPass(shader).ApplyPass(0, nullptr, context, shader, nullptr, nullptr, nullptr);
        const GfxStencilState& bound = test.device.BoundStencil();
        EXPECT_EQ(bound.stencilFuncFront, c.front) << c.bothFaces << " " << c.cull;
        EXPECT_EQ(bound.stencilFuncBack, c.back) << c.bothFaces << " " << c.cull;
        EXPECT_EQ(bound.stencilEnable, c.enabled);
    }
    // A face whose block is default stays disabled.
    ShaderKitTest test;
    Shader* plain = LoadShader(ShaderRecord("Test/NoStencil", {SubShader({Pass("P", "ALWAYS")})}));
    GlobalShaderState context;
    FirstPass(plain).ApplyPass(0, nullptr, context, plain, nullptr, nullptr, nullptr);
    EXPECT_EQ(test.device.BoundStencil().stencilEnable, 0);
    // An untouched block reads back as compare function 8, so a zero here would mean that the
    // block was never translated.
    EXPECT_EQ(test.device.BoundStencil().stencilFuncFront, 8);
}

TEST(ShaderPassApply, NamedStateValuesPerMaterialOrPerApply)
{
    ShaderKitTest test;
    // zTest names a global: states are made at every application.
    SerializedPass global = Pass("P", "ALWAYS");
    // The record lists no property of this name, unlike the second record below, and that is what
    // makes the state dynamic.
    FastPropertyName::Init(global.m_State.zTest.name, "_KitGlobalZTest");
    Shader* dynamic = LoadShader(ShaderRecord("Test/Dynamic", {SubShader({global})}));
    ASSERT_TRUE(FirstPass(dynamic).state.IsDynamic());
    GlobalShaderState context;
    for (float value : {3.0f, 6.0f})
    {
        context.properties.SetFloat(Id("_KitGlobalZTest"), 0, value);
        // The number of depth states made tells making from reuse: it must grow by exactly one for
        // each application.
        const size_t before = test.device.depths.size();
        FirstPass(dynamic).ApplyPass(0, nullptr, context, dynamic, nullptr, nullptr, nullptr);
        EXPECT_EQ(test.device.depths.size(), before + 1);
        EXPECT_EQ(test.device.BoundDepth().depthFunc, (uint8_t)value);
    }

    // zTest names the shader's own property: the material's key picks its set.
    SerializedShader record = ShaderRecord("Test/PerMaterial", {SubShader({Pass("P", "ALWAYS")})});
    FastPropertyName::Init(record.m_SubShaders[0].m_Passes[0].m_State.zTest.name, "_KitZTest");
    SerializedProperty prop;
    prop.m_Name = "_KitZTest";
    prop.m_Type = 2;
    // The default of 4 is expected by neither check below: 7 comes from the material and 0 from
    // the first set. A mix-up with the default would therefore show.
    prop.m_DefValue[0] = 4;
    record.m_PropInfo.m_Props.push_back(prop);
    Shader* shader = LoadShader(record);
    ShaderKitShader* kit = shader->GetShaderKitShader();
    ShaderKitPass& pass = FirstPass(shader);
    EXPECT_FALSE(pass.state.IsDynamic());
    EXPECT_EQ(kit->statePropertyIds.size(), 1u);
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(Id("_KitZTest"), 0, 7);
    // The key is worked out from the shader's state property ids and the values in the two sheets.
    // Key 0 belongs to the first set, so the material's key must differ from it.
    const uint32_t key = ComputeStateKey(kit->statePropertyIds, &material, &context.properties);
    EXPECT_NE(key, 0u);
    // The set for a key must exist before the draw. The count is taken after this call, so it
    // shows that ApplyPass merely looks the set up.
    AddDeviceStateSetsForPasses(kit->subShaders, key, &material, &context.properties);
    const size_t made = test.device.depths.size();
    pass.ApplyPass(key, &material, context, shader, nullptr, nullptr, nullptr);
    EXPECT_EQ(test.device.depths.size(), made) << "no states made at draw time";
    EXPECT_EQ(test.device.BoundDepth().depthFunc, 7);
    // No set was added for 12345 and the material still holds 7. A depth function of 0 shows that
    // ApplyPass goes by the key and not by the sheet passed along with it.
    pass.ApplyPass(12345, &material, context, shader, nullptr, nullptr, nullptr);
    EXPECT_EQ(test.device.BoundDepth().depthFunc, 0) << "an unknown key takes the first set (key 0, no property value)";
}

TEST(ShaderPassApply, GrabPassesBindNoPrograms)
{
    ShaderKitTest test;
    GetGraphicsCaps().grabPassCount = 1;
    SerializedPass grab;
    grab.m_Type = 2;
    grab.m_TextureName = "_KitGrab";
    Shader* shader = LoadShader(ShaderRecord("Test/Grab", {SubShader({grab, Pass("P", "ALWAYS")})}));
    ShaderKitPass& pass = FirstPass(shader);
    EXPECT_EQ(pass.grabTextureName, Id("_KitGrab"));
    // The slots start with a non-null address that is only compared, never followed. Finding null
    // afterwards shows that ApplyPass cleared all six and did not just leave them alone.
    ShaderKitSubProgram* programs[6];
    for (ShaderKitSubProgram*& p : programs)
        p = reinterpret_cast<ShaderKitSubProgram*>(&pass);
    GlobalShaderState context;
    test.device.calls.clear();
    EXPECT_EQ(pass.ApplyPass(0, nullptr, context, shader, nullptr, programs, nullptr), -1);
    for (ShaderKitSubProgram* p : programs)
        EXPECT_EQ(p, nullptr);
    // A pass that binds nothing still counts as a pass change.
    EXPECT_EQ(test.device.Names(), std::vector<std::string>{"IncrementSetPassCount"});
}

TEST(ShaderPassApply, FailedVariantsGiveWayToTheNextBestThenToTheErrorShader)
{
    ShaderKitTest test;
    test.InstallErrorShader();
    // The keyword's own variant is of a type the device cannot make.
    SerializedPass pass = Pass("P", "ALWAYS");
    // The slot already holds a variant without keywords. With KIT_FAILS on, the added one matches
    // better and is tried first, and its failure leaves the plain one to bind.
    pass.m_Programs[1].m_SubPrograms.push_back(Variant(0, {"KIT_FAILS"}));
    Shader* shader = LoadShader(ShaderRecord("Test/Retry", {SubShader({pass})}));
    GlobalShaderState context;
    context.keywords = Keywords({"KIT_FAILS"});
    ShaderKitSubProgram* programs[6];
    GfxLogCapture log;
    FirstPass(shader).ApplyPass(0, nullptr, context, shader, nullptr, programs, nullptr);
    ASSERT_NE(programs[1], nullptr);
    EXPECT_TRUE(programs[1]->keywords.IsEmpty()) << "the next best variant is bound";
    // The program had two variants. Taking the failed one out means that a later draw does not try
    // it again.
    EXPECT_EQ(FirstPass(shader).state.GetProgram(1)->GetVariantCount(), 1) << "the failed variant left its program";

    // With no variant left that works, the error shader's programs are chosen and the pass skipped.
    SerializedPass broken = Pass("P", "ALWAYS");
    // This replaces the working variant instead of adding one beside it, so nothing is left to
    // fall back to.
    broken.m_Programs[1].m_SubPrograms[0] = Variant(0);
    Shader* hopeless = LoadShader(ShaderRecord("Test/Hopeless", {SubShader({broken})}));
    ShaderKitPass& hopelessPass = FirstPass(hopeless);
    // SelectSubPrograms is called directly because ApplyPass clears the array when it skips a
    // pass, as checked below. Here the error programs can still be seen.
    EXPECT_EQ(hopelessPass.state.SelectSubPrograms(hopeless, hopelessPass, programs, context), kShaderKitSkipPass);
    ASSERT_NE(programs[1], nullptr);
    EXPECT_EQ(static_cast<RecordingGpuProgram*>(programs[1]->gpuProgram)->source, "error");
    // The failure only queues the shader's instance id. Its supported state is looked at after the
    // queue is processed at the end.
    ASSERT_EQ(Shader::GetRecheckQueue().size(), 1u);
    EXPECT_EQ(Shader::GetRecheckQueue()[0], hopeless->GetInstanceID());
    EXPECT_TRUE(hopelessPass.state.programBroken);

    // A second shader is needed: the first one's pass is already marked broken, and this failure
    // has to happen inside ApplyPass.
    Shader* skipped = LoadShader(ShaderRecord("Test/Skipped", {SubShader({broken})}));
    test.device.calls.clear();
    EXPECT_EQ(FirstPass(skipped).ApplyPass(0, nullptr, context, skipped, nullptr, programs, nullptr), -1);
    EXPECT_EQ(programs[1], nullptr);
    const std::vector<std::string> names = test.device.Names();
    // Calling front() on an empty vector is undefined, so the test has to stop here if there are
    // no calls.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "IncrementSetPassCount");
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("SetBlendState")), 0) << "a skipped pass binds nothing";
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("SetShadersOnRenderThread")), 0);

    // Between frames the re-checks find no subshader left: both take the error form.
    ProcessQueuedShaderChanges();
    EXPECT_FALSE(hopeless->IsSupported());
    EXPECT_FALSE(skipped->IsSupported());
    // This shader lost one variant but kept one that works, so processing the queue must leave it
    // alone.
    EXPECT_TRUE(shader->IsSupported());
}


TEST(ShaderPassApply, AGlslFragmentProgramWithoutVertexProgramTakesTheErrorPrograms)
{
    ShaderKitTest test;
    test.InstallErrorShader();
    Shader* shader = LoadShader(ShaderRecord("Test/FragmentOnly", {SubShader({Pass("P", "ALWAYS")})}));
    ShaderKitPass& pass = FirstPass(shader);
    GlobalShaderState context;
    ShaderKitSubProgram* programs[6];
    // The vertex stage's only variant is excluded: it chooses none.
    pass.state.GetProgram(kShaderKitVertexStage)->AddExcludedSet(ShaderKeywordSet());

    // Another family's fragment program may run alone.
    ASSERT_EQ(pass.state.SelectSubPrograms(shader, pass, programs, context), kShaderKitProgramsChosen);
    ASSERT_NE(programs[kShaderKitFragmentStage], nullptr);
    EXPECT_EQ(programs[kShaderKitVertexStage], nullptr);
    // Kept so that its kind can be changed below and the later choice compared with it.
    GpuProgram* own = programs[kShaderKitFragmentStage]->gpuProgram;
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(Shader::GetErrorSwitchQueue().empty());

    // A GLSL one cannot: the error shader's pair is chosen and the shader
    // queued for its switch to the error form.
    own->m_Kind = kGpuProgramKindGLES;
    EXPECT_EQ(pass.state.SelectSubPrograms(shader, pass, programs, context), kShaderKitErrorPrograms);
    ASSERT_NE(programs[kShaderKitVertexStage], nullptr);
    ASSERT_NE(programs[kShaderKitFragmentStage], nullptr);
    EXPECT_EQ(static_cast<RecordingGpuProgram*>(programs[kShaderKitVertexStage]->gpuProgram)->source, "error");
    // The two stages are replaced as a pair. Keeping the shader's own fragment program beside the
    // error shader's vertex program would fail here.
    EXPECT_NE(programs[kShaderKitFragmentStage]->gpuProgram, own);
    ASSERT_EQ(Shader::GetErrorSwitchQueue().size(), 1u);
    EXPECT_EQ(Shader::GetErrorSwitchQueue()[0], shader->GetInstanceID());
    // Set back before the kit goes out of scope, so that clean-up does not meet a recording
    // program marked as GLES.
    own->m_Kind = kGpuProgramKindRecording;
}

}
