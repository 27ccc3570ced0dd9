/*
 * Checks how serialized shader records become usable shaders, and how programs choose a variant
 * for a keyword set. Apart from the queue-name parsing, the tests build a ShaderKitTest before
 * they touch a shader or program. The shader tests then put a record together from passes and
 * subshaders, hand it to LoadShader and read the resulting ShaderKitShader, while the variant
 * tests drive ShaderKitProgram and ShaderKitSubProgram directly. The name table, the error shader,
 * the console text and the device module slots are shared through static functions, so captures
 * have to exist before the load they watch, and replaced hooks are put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ShaderKitTestsFile
{
using namespace ShaderKitFixtures;

namespace
{
    // Matches by substring, so a captured message may carry more text around the part looked for.
    // An empty list gives false.
    bool Contains(const std::vector<std::string>& messages, const std::string& text)
    {
        return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }

    // Copies the names into std::string so that a whole list can be compared by value with one
    // EXPECT_EQ, which checks the count and the order of the passes too.
    std::vector<std::string> PassNames(const ShaderKitSubShader& sub)
    {
        std::vector<std::string> names;
        for (const ShaderKitPass* pass : sub.passes)
            names.push_back(pass->name.c_str());
        return names;
    }
}

TEST(ShaderKitQueues, QueueNamesWithOffsets)
{
    struct Case
    {
        const char* text;
        bool parses;
        int32_t value;
    };
    // A name stands for a base number and an optional offset is added to it: "Geometry+1" is 2000
    // + 1 and "transparent-10" is 3000 - 10, which also shows that case is ignored. The plus sign
    // may be left out, so "Geometry1" is 2001 as well, but trailing text that is not a number, as
    // in "GeometryX", makes the whole name fail.
    const Case cases[] = {{"Geometry+1", true, 2001}, {"transparent-10", true, 2990}, {"AlphaTest", true, 2450},
                          {"Overlay", true, 4000},    {"Geometry1", true, 2001},      {"Background", true, 1000},
                          {"GeometryX", false, 0},    {"Opaque", false, 0},           {"", false, 0}};
    for (const Case& c : cases)
    {
        // The preset is a number none of the cases expects, so a parse that reports success
        // without writing its result is caught. After a failed parse the content of value is left
        // unchecked.
        int32_t value = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, value), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ShaderKitEvaluation, QueuesLodAndAnUndefinedQueue)
{
    ShaderKitTest test;
    // The two subshaders differ in LOD and queue, so the queue read from the shader also tells
    // which of them was chosen. Loading picks the first, and its queue is 3000 + 5 = 3005.
    SerializedSubShader high = SubShader({Pass("P", "ALWAYS")}, 300);
    high.m_Tags.tags[kShaderTagQueue] = Tag("Transparent+5");
    SerializedSubShader low = SubShader({Pass("P", "ALWAYS")}, 100);
    low.m_Tags.tags[kShaderTagQueue] = Tag("AlphaTest");
    Shader* shader = LoadShader(ShaderRecord("Test/Lod", {high, low}));
    ShaderKitShader* kit = shader->GetShaderKitShader();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->firstUsableSubShader, 0);
    EXPECT_EQ(kit->queue, 3005);

    kit->lod = 200;
    // The limit is a plain field, so the choice is made again by an explicit call. With 200, the
    // subshader of LOD 300 is passed over and the one of LOD 100 is taken, and the shader's queue
    // moves with it from 3005 to 2450.
    kit->EvaluateSubShaders(shader);
    EXPECT_EQ(kit->firstUsableSubShader, 1) << "LOD 300 is above the shader's 200";
    EXPECT_EQ(kit->queue, 2450);

    SerializedSubShader bad = SubShader({Pass("P", "ALWAYS")});
    bad.m_Tags.tags[kShaderTagQueue] = Tag("GeometryX");
    // The capture has to exist before the load, because the message about the queue is issued
    // while the shader is being loaded.
    GfxLogCapture log;
    Shader* badShader = LoadShader(ShaderRecord("Test/BadQueue", {bad}));
    // A queue name that does not parse leaves the shader usable with 2000, the number of plain
    // Geometry.
    EXPECT_EQ(badShader->GetShaderKitShader()->queue, 2000);
    EXPECT_TRUE(Contains(log.messages, "Shader Test/BadQueue uses undefined Queue: 'GeometryX'"));
}

// Covers the three outcomes of a pass that cannot run: its rendering path is removed, its
// subshader is dropped silently, or its subshader is dropped with a warning. One shader holds all
// three cases, so the exact console text also proves that the first two print nothing.
TEST(ShaderKitEvaluation, AnUnsupportedPassTakesItsRenderingPathWithIt)
{
    ShaderKitTest test;
    GetGraphicsCaps().grabPassCount = 1;
    // The forward-add pass lacks its fragment program.
    SerializedSubShader forward =
        SubShader({Pass("Base1", "FORWARDBASE"), Pass("Add", "FORWARDADD", false), Pass("Base2", "FORWARDBASE"), Pass("Always", "ALWAYS")});
    // A failing pass without a light mode drops its whole subshader, silently.
    SerializedSubShader untagged = SubShader({Pass("Plain", nullptr, false)});
    // A subshader left with a grab pass alone is dropped, with the warning.
    SerializedPass grab;
    grab.m_Type = 2;
    SerializedSubShader grabOnly = SubShader({Pass("Add", "FORWARDADD", false), grab});
    ConsoleCapture console;
    Shader* shader = LoadShader(ShaderRecord("Test/Paths", {forward, untagged, grabOnly}));
    const ShaderKitShader* kit = shader->GetShaderKitShader();
    ASSERT_EQ(kit->GetSubShaderCount(), 1);
    // "Add" fails, and both FORWARDBASE passes go with it although they could run themselves,
    // since forward lighting is treated as one path. "Always" belongs to no such path and stays,
    // so this is the one subshader left of three.
    EXPECT_EQ(PassNames(kit->GetSubShader(0)), std::vector<std::string>{"Always"});
    EXPECT_EQ(ConsoleCapture::Text(), "WARNING: Shader Unsupported: 'Test/Paths' - All passes removed\n");
}

// Index 2 of pathSubShader is the forward path and index 4 the deferred one; the value is a
// subshader index, or -1 for none. With deferred first, both paths get an entry: deferred 0 and
// forward 1. With forward first, the deferred subshader at index 1 is not recorded, because a
// subshader that comes earlier already serves the shader. Order in the record therefore outranks
// the path.
TEST(ShaderKitEvaluation, PathChoiceKeepsTheEarlierSubShaderOrder)
{
    ShaderKitTest test;
    GetGraphicsCaps().hasDeferredShading = true;
    const SerializedSubShader deferred = SubShader({Pass("D", "DEFERRED")});
    const SerializedSubShader forward = SubShader({Pass("F", "FORWARDBASE")});
    const ShaderKitShader* a = LoadShader(ShaderRecord("Test/DeferredFirst", {deferred, forward}))->GetShaderKitShader();
    EXPECT_EQ(a->pathSubShader[2], 1);
    EXPECT_EQ(a->pathSubShader[4], 0);
    const ShaderKitShader* b = LoadShader(ShaderRecord("Test/ForwardFirst", {forward, deferred}))->GetShaderKitShader();
    EXPECT_EQ(b->pathSubShader[2], 0);
    EXPECT_EQ(b->pathSubShader[4], -1);
}

TEST(ShaderKitConstruction, FallbacksUsePassesAndTheirMessages)
{
    ShaderKitTest test;
    // The passes named "ShadowCaster" and "SHADOWCASTER" sit in different subshaders. A use pass
    // collects both, so the name is matched without regard to case and across all subshaders of
    // the shader it names.
    SerializedShader base = ShaderRecord("Name/With", {SubShader({Pass("ShadowCaster", "SHADOWCASTER"), Pass("Other", "ALWAYS")}),
                                                       SubShader({Pass("SHADOWCASTER", "SHADOWCASTER")})});
    // Passing false leaves this shader loaded but not awakened. The use pass below must then get
    // it built on demand before its passes can be taken.
    LoadShader(base, false);

    SerializedPass use;
    use.m_Type = 1;
    // The text after the last slash is the pass name, and what comes before it is the shader name,
    // which may contain slashes itself: "Name/With" and "SHADOWCASTER".
    use.m_UseName = "Name/With/SHADOWCASTER";
    SerializedPass missingUse = use;
    missingUse.m_UseName = "Missing/Shader/PASS";
    ConsoleCapture console;
    Shader* user = LoadShader(ShaderRecord("Test/User", {SubShader({missingUse}), SubShader({use})}, "Test/Nowhere"));
    const ShaderKitShader* kit = user->GetShaderKitShader();
    ASSERT_EQ(kit->GetSubShaderCount(), 1) << "the subshader whose use pass finds nothing is dropped";
    const ShaderKitSubShader& sub = kit->GetSubShader(0);
    EXPECT_EQ(sub.GetPassCount(), 2) << "both passes of that name, built first while pending";
    EXPECT_EQ(ConsoleCapture::Text(), "Shader 'Test/User': fallback shader 'Test/Nowhere' not found\n");
    // Only the shader that was found is recorded as a dependency. The missing use-pass shader and
    // the missing fallback add no entry.
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    EXPECT_EQ(user->GetDependencies()[0].GetInstanceID(), NameTable()["Name/With"]->GetInstanceID());

    // A fallback appends copies of the other shader's subshaders sharing its passes.
    Shader* withFallback = LoadShader(ShaderRecord("Test/WithFallback", {SubShader({Pass("Own", "ALWAYS")})}, "Name/With"));
    const ShaderKitShader* fallbackKit = withFallback->GetShaderKitShader();
    // One subshader of its own plus the two of "Name/With", appended after it. The own one stays
    // at index 0, so the fallback's start at 1.
    ASSERT_EQ(fallbackKit->GetSubShaderCount(), 3);
    EXPECT_TRUE(fallbackKit->GetSubShader(1).fromFallback);
    // Compares pointers, not contents: the appended subshader is a copy, but the pass in it is the
    // very object the other shader holds. Code that changes such a pass changes it for both
    // shaders.
    EXPECT_EQ(fallbackKit->GetSubShader(1).GetPass(0), NameTable()["Name/With"]->GetShaderKitShader()->GetSubShader(0).GetPass(0));

    // A baked shader finds its use-pass shader among its stored dependencies only.
    SetShaderNameLookup(nullptr);
    // The baked shader is assembled by hand, in the order a load needs: parsed form, baked flag
    // and dependencies first, then PostLoadAssetWork, then AwakeFromLoad. With the name lookup
    // removed, the stored dependency is the only way to reach "Name/With", so it has to be pushed
    // before the passes are resolved.
    Shader* baked = CreateObjectOfType<Shader>(kMemShader);
    SerializedShader bakedRecord = ShaderRecord("Test/Baked", {SubShader({use})});
    baked->SetParsedForm(std::unique_ptr<SerializedShader>(new SerializedShader(bakedRecord)));
    baked->SetShaderIsBaked(true);
    baked->GetDependencies().push_back(PPtr<Shader>(NameTable()["Name/With"]));
    NameTable()["Test/Baked"] = baked;
    baked->PostLoadAssetWork();
    EXPECT_STREQ(baked->GetName(), "Test/Baked") << "the serialized name before awakening";
    baked->AwakeFromLoad();
    EXPECT_EQ(baked->GetParsedForm(), nullptr) << "the serialized form is released";
    EXPECT_STREQ(baked->GetName(), "Test/Baked");
    ASSERT_EQ(baked->GetShaderKitShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(baked->GetShaderKitShader()->GetSubShader(0).GetPassCount(), 2);
    // Resolving the use pass through a stored dependency does not add that dependency a second
    // time.
    EXPECT_EQ(baked->GetDependencies().size(), 1u);
    // The lookup has to be back before the next load, which again names its fallback by text.
    SetShaderNameLookup(&LookUp);

    // A fallback that names the shader itself is no fallback.
    ConsoleCapture quiet;
    LoadShader(ShaderRecord("Test/Self", {SubShader({Pass("P", "ALWAYS")})}, "Test/Self"));
    EXPECT_EQ(ConsoleCapture::Text(), "");
}

TEST(ShaderKitConstruction, AFallbackCycleEndsAtTheShaderBeingBuilt)
{
    ShaderKitTest test;
    // Neither subshader can run, so each looks to the other.
    Shader* a = LoadShader(ShaderRecord("Cycle/A", {SubShader({Pass("P", "ALWAYS", false)})}, "Cycle/B"), false);
    // Both shaders are registered before either is awakened. Awakening A then builds B for its
    // fallback, and B in turn looks for A, which is still under construction and counts as not
    // found. That is what ends the recursion, and it is why the message names B as the shader that
    // lacks its fallback.
    LoadShader(ShaderRecord("Cycle/B", {SubShader({Pass("P", "ALWAYS", false)})}, "Cycle/A"), false);
    ConsoleCapture console;
    a->AwakeFromLoad();
    // Searches for the line instead of comparing the whole text, so that other messages printed
    // while A fails do not matter here.
    EXPECT_NE(ConsoleCapture::Text().find("Shader 'Cycle/B': fallback shader 'Cycle/A' not found\n"), std::string::npos);
    EXPECT_FALSE(a->IsSupported());
}

TEST(ShaderKitAsset, AnUnsupportedShaderBorrowsTheErrorForm)
{
    ShaderKitTest test;
    // The error shader must be installed before the unsupported one is loaded, because its form is
    // borrowed during that load.
    Shader* error = test.InstallErrorShader();
    const SerializedSubShader unsupported = SubShader({Pass("P", nullptr, false)});
    {
        ConsoleCapture console;
        Shader* shader = LoadShader(ShaderRecord("Test/NoGpu", {unsupported}));
        EXPECT_EQ(ConsoleCapture::Text(),
                  "ERROR: Shader Test/NoGpu shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n");
        EXPECT_FALSE(shader->IsSupported());
        // The form is shared by pointer while the name stays the shader's own, so messages and
        // lookups still name the shader that failed.
        EXPECT_EQ(shader->GetShaderKitShader(), error->GetShaderKitShader());
        EXPECT_STREQ(shader->GetName(), "Test/NoGpu");

        // Its pass is the error shader's pass, with the error programs.
        ShaderKitSubProgram* programs[6];
        GlobalShaderState context;
        shader->GetShaderKitShader()->GetSubShader(0).GetPass(0)->ApplyPass(0, nullptr, context, shader, nullptr, programs, nullptr);
        ASSERT_NE(programs[1], nullptr);
        // The cast relies on the test device creating RecordingGpuProgram objects. Their source
        // text tells the error shader's program from any other.
        EXPECT_EQ(static_cast<RecordingGpuProgram*>(programs[1]->gpuProgram)->source, "error");
    }
    {
        ConsoleCapture console;
        SerializedShader quiet = ShaderRecord("Test/Quiet", {unsupported});
        quiet.m_DisableNoSubshadersMessage = true;
        EXPECT_FALSE(LoadShader(quiet)->IsSupported());
        EXPECT_EQ(ConsoleCapture::Text(), "");
    }
}

TEST(ShaderKitAsset, ANewShaderTakesTheErrorFormAndEvaluatesItUnlessMadeOffTheMainThread)
{
    ShaderKitTest test;
    // The error shader needs a shadow caster pass here. GetShadowCasterPass is derived when a
    // shader is evaluated, so a null or non-null result shows whether a new shader has only taken
    // the form or has evaluated it too.
    Shader* error = LoadShader(ShaderRecord("Hidden/InternalErrorShader",
                                            {SubShader({Pass("", nullptr), Pass("Caster", "SHADOWCASTER")})}));
    Shader::SetErrorShader(error);
    ASSERT_NE(error->GetShadowCasterPass(), nullptr);

    Shader* made = CreateObjectOfType<Shader>(kMemShader);
    EXPECT_EQ(made->GetShaderKitShader(), error->GetShaderKitShader());
    EXPECT_EQ(made->GetShadowCasterPass(), error->GetShadowCasterPass()) << "evaluated at once";
    // The flag alone decides this, as the call itself is made on the test's own thread. The form
    // is attached at once, but the evaluation waits until RefreshAfterParse is called.
    Shader* offThread = static_cast<Shader*>(
        ProduceObjectOfType(Shader::GetTypeStatic(), Shader::GetTypeStatic(), 0, kMemShader, kCreateObjectFromNonMainThread));
    ASSERT_NE(offThread, nullptr);
    EXPECT_EQ(offThread->GetShaderKitShader(), error->GetShaderKitShader());
    EXPECT_EQ(offThread->GetShadowCasterPass(), nullptr) << "left to its loader";
    offThread->RefreshAfterParse();
    EXPECT_EQ(offThread->GetShadowCasterPass(), error->GetShadowCasterPass());
    DestroySingleObject(made);
    DestroySingleObject(offThread);
}

// Loading threads make shaders while the main thread changes the error
// shader: each new shader takes the one form it read, the old or the new.
TEST(ShaderKitAsset, ShadersMadeOnTwoThreadsEachTakeOneErrorForm)
{
    ShaderKitTest test;
    Shader* error = LoadShader(ShaderRecord("Hidden/InternalErrorShader", {SubShader({Pass("", nullptr)})}));
    Shader::SetErrorShader(error);
    const ShaderKitShader* form = error->GetShaderKitShader();
    ASSERT_NE(form, nullptr);
    constexpr int kEach = 300;
    // Holds both loaders back until they have been started, so that their creations overlap with
    // the switching below instead of running before it.
    std::atomic<bool> go{false};
    // Each thread appends to its own vector, and the main thread reads them only after joining, so
    // no lock is needed.
    std::vector<Shader*> made[2];
    std::thread loaders[2];
    for (int t = 0; t < 2; ++t)
        loaders[t] = std::thread([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(static_cast<Shader*>(
                    ProduceObjectOfType(Shader::GetTypeStatic(), Shader::GetTypeStatic(), 0, kMemShader, kCreateObjectFromNonMainThread)));
        });
    go = true;
    // Even rounds clear the error shader and odd rounds set it, so a shader made meanwhile may
    // find either state.
    for (int i = 0; i < kEach; ++i)
        Shader::SetErrorShader(i % 2 == 0 ? nullptr : error);
    // Joining comes before the first ASSERT, because a failing ASSERT returns from the test and
    // destroying a thread that is still joinable ends the process.
    for (std::thread& loader : loaders)
        loader.join();
    Shader::SetErrorShader(error);
    for (const std::vector<Shader*>& shaders : made)
    {
        ASSERT_EQ(shaders.size(), (size_t)kEach);
        for (Shader* shader : shaders)
        {
            ASSERT_NE(shader, nullptr);
            // Null is a valid outcome for a shader made while no error shader was set. Any other
            // pointer than form would mean a value that was never installed.
            EXPECT_TRUE(shader->GetShaderKitShader() == nullptr || shader->GetShaderKitShader() == form);
            DestroySingleObject(shader);
        }
    }
}

TEST(ShaderKitAsset, QueuedErrorSwitchesAndRechecks)
{
    ShaderKitTest test;
    Shader* error = test.InstallErrorShader();
    Shader* a = LoadShader(ShaderRecord("Test/A", {SubShader({Pass("P", "ALWAYS")})}));
    Shader* b = LoadShader(ShaderRecord("Test/B", {SubShader({Pass("P", "ALWAYS")})}));
    ASSERT_TRUE(a->IsSupported());
    // Queueing changes nothing yet; both requests take effect in ProcessQueuedShaderChanges. That
    // is why the pass of b can be marked broken after b was queued and the re-check still sees it.
    // The shader a has no fault at all and is switched simply because it was asked for.
    Shader::QueueErrorShaderSwitch(a);
    Shader::QueueSubShaderRecheck(b);
    // The re-check finds the pass broken now: no subshader remains.
    b->GetShaderKitShader()->GetSubShader(0).GetPass(0)->state.programBroken = true;
    ProcessQueuedShaderChanges();
    EXPECT_FALSE(a->IsSupported());
    EXPECT_FALSE(b->IsSupported());
    EXPECT_EQ(b->GetShaderKitShader(), error->GetShaderKitShader());
    EXPECT_TRUE(Shader::GetErrorSwitchQueue().empty());
    EXPECT_TRUE(Shader::GetRecheckQueue().empty());
}

TEST(ShaderKitVariants, ScoresExclusionsAndTheCache)
{
    ShaderKitTest test;
    ShaderKitProgram* program = new ShaderKitProgram(2, 1);
    // Sub-programs keep the address of this array and append to it when their device program is
    // made, so it has to outlive them. Here the program is released before the array goes out of
    // scope.
    dynamic_array<int32_t> outputs;
    const ShaderKeywordSet a = Keywords({"KIT_A"}), ab = Keywords({"KIT_A", "KIT_B"});
    program->AddSubProgram(new ShaderKitSubProgram("S", 5, nullptr, 0, &outputs, a));
    program->AddSubProgram(new ShaderKitSubProgram("S", 5, nullptr, 0, &outputs, ab));
    program->AddSubProgram(new ShaderKitSubProgram("S", 5, nullptr, 0, &outputs, a));
    struct Case
    {
        ShaderKeywordSet request;
        int32_t chosen;
    };
    // Scores: {A} 1 and -15; {A,B} 1 and 2; {C} -16 and -32; equal scores keep the first.
    const Case cases[] = {{a, 0}, {ab, 1}, {Keywords({"KIT_C"}), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(program->FindBestVariant(c.request), c.chosen);

    // An excluded request still gets a variant whose own set is not excluded.
    program->AddExcludedSet(a);
    // Variants 0 and 2 both carry the excluded set {A}, so variant 1 wins although it scores only
    // -15.
    EXPECT_EQ(program->FindBestVariant(a), 1);

    // A set without a variant is answered as none from the cache.
    ShaderKitProgram* empty = new ShaderKitProgram(0, 2);
    empty->gpuProgramID = 3;
    // Starts at a value that is not the expected one, so the 0 checked below must have been
    // written by the call. Having no variant is not reported as a failure.
    int32_t status = -1;
    EXPECT_EQ(empty->GetSubProgram(a, nullptr, status), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(empty->GetSubProgram(a, nullptr, status), nullptr);
    empty->Release();
    program->Release();
}

TEST(ShaderKitVariants, AFailedProgramIsExcludedExceptOnTheNullDevice)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES3x, kGfxRendererNull})
    {
        // Built inside the loop so that each renderer gets its own fixture.
        ShaderKitTest test(renderer);
        ShaderKitProgram* program = new ShaderKitProgram(2, 1);
        dynamic_array<int32_t> outputs;
        // Type 0 makes no device program.
        program->AddSubProgram(new ShaderKitSubProgram("S", 0, nullptr, 0, &outputs, Keywords({"KIT_A"})));
        program->AddSubProgram(new ShaderKitSubProgram("S", 5, nullptr, 0, &outputs, ShaderKeywordSet()));
        ShaderKeywordSet failed;
        int32_t status = 0;
        GfxLogCapture log;
        // Variant 0 matches best but cannot make a device program. On the real renderer its set is
        // excluded, the choice is repeated and lands on the variant without keywords, and status 2
        // reports the replacement. The null device accepts the missing program, so nothing is
        // excluded and the status is 0.
        ShaderKitSubProgram* chosen = program->GetSubProgram(Keywords({"KIT_A"}), &failed, status);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(status, renderer == kGfxRendererNull ? 0 : 2) << renderer;
        EXPECT_EQ(program->GetExcludedSets().size(), renderer == kGfxRendererNull ? 0u : 1u) << renderer;
        program->Release();
    }
}

TEST(ShaderKitVariants, TheDeviceIsToldWhichShaderAProgramBelongsTo)
{
    ShaderKitTest test;
    dynamic_array<int32_t> outputs;
    const uint8_t code[] = {'x'};
    for (const char* name : {"Test/Named", ""})
    {
        ShaderKitSubProgram* sub = new ShaderKitSubProgram(name, 5, code, sizeof(code), &outputs, ShaderKeywordSet());
        // Reset in each round, so a name left from the round before cannot satisfy the check.
        test.device.createdForShader = "(none)";
        sub->EnsureGpuProgram();
        EXPECT_EQ(test.device.createdForShader, name) << "the name its messages carry";
        DestroyShaderKitSubProgram(sub);
    }
}

TEST(ShaderKitVariants, WhatTheDeviceReportsGoesBackToTheSubProgram)
{
    ShaderKitTest test;
    const uint8_t code[] = {'x'};
    struct Case
    {
        int32_t reportedMask;
        int32_t keptMask;
    };
    // A device that names the channels its program reads replaces the mask.
    const Case cases[] = {{0x5, 0x5}, {-1, 0x13}};
    for (const Case& c : cases)
    {
        dynamic_array<int32_t> outputs;
        // An entry already present shows that the reported properties 7 and 9 are added behind it
        // and do not overwrite it.
        outputs.push_back(1);
        ShaderKitSubProgram* sub = new ShaderKitSubProgram("Test/Reports", 5, code, sizeof(code), &outputs, ShaderKeywordSet());
        sub->inputChannelMask = 0x13;
        test.device.reportedProperties = {7, 9};
        test.device.reportedChannelMask = c.reportedMask;
        sub->EnsureGpuProgram();
        EXPECT_EQ(test.device.givenChannelMask, 0x13u) << "the request carries the mask";
        EXPECT_EQ(std::vector<int32_t>(outputs.begin(), outputs.end()), (std::vector<int32_t>{1, 7, 9})) << "appended";
        EXPECT_EQ(sub->inputChannelMask, c.keptMask);
        DestroyShaderKitSubProgram(sub);
    }
    test.device.reportedProperties.clear();
    test.device.reportedChannelMask = -1;
}

// A cached answer is refused only when the requested keyword is reserved for extensions and a
// plugin covers the program's own stage. The program here is of stage 1, so a mask of 1 << 1
// applies to it and 1 << 2 does not.
TEST(ShaderKitVariants, ARememberedAnswerForExtensionKeywordsMustBeAnExtensionVariant)
{
    ShaderKitTest test;
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    const auto savedIndex = slots.shaderKeywordIndex;
    slots.shaderKeywordIndex = [](const char* name) { return Keyword(name); };
    const ShaderKeywordSet extension = Keywords({"KIT_EXTENSION"});
    struct Case
    {
        bool reserved;
        uint32_t stageMask;
        bool takesExtensionVariant;
    };
    const Case cases[] = {
        {false, 0, false},
        {true, 1u << 1, true},
        {true, 1u << 2, false},  // another stage's extension
        {false, 1u << 1, false},
    };
    for (const Case& c : cases)
    {
        ShaderKitProgram* program = new ShaderKitProgram(2, 1);
        dynamic_array<int32_t> outputs;
        program->AddSubProgram(new ShaderKitSubProgram("S", 5, nullptr, 0, &outputs, ShaderKeywordSet()));
        int32_t status = 0;
        // Asked once before the extension variant exists, so that the cache holds the plain
        // variant for exactly this keyword set.
        ShaderKitSubProgram* plain = program->GetSubProgram(extension, nullptr, status);
        ASSERT_NE(plain, nullptr);
        // A variant the extension compiled arrives after the answer was remembered.
        program->AddSubProgram(new ShaderKitSubProgram("S", 5, nullptr, 0, &outputs, extension));
        if (c.reserved)
            GetShaderCompilerExtPluginConfigure().ReserveKeyword("KIT_EXTENSION");
        if (c.stageMask != 0)
            AddShaderCompilerExtensionPlugin(nullptr, 0, c.stageMask);
        ShaderKitSubProgram* chosen = program->GetSubProgram(extension, nullptr, status);
        EXPECT_EQ(chosen != plain, c.takesExtensionVariant) << c.reserved << " " << c.stageMask;
        // Reserved keywords and plugins are kept outside the program, so they would carry over
        // into the next case, such as the last one, which needs the keyword unreserved.
        GetShaderCompilerExtPluginConfigure().Reset();
        ClearShaderCompilerExtensionPlugins();
        program->Release();
    }
    slots.shaderKeywordIndex = savedIndex;
}

TEST(ShaderKitAsset, BatchingStatusesOfSubShaders)
{
    ShaderKitTest test;
    auto perMaterial = [](int32_t size, int32_t memberType) {
        SerializedSubProgram v = Variant(5);
        v.AddConstantBuffer("VezozPerMaterial", size);
        v.AddVectorParam("_KitTint", 0, 0, memberType, 4);
        return v;
    };
    auto textured = [](const char* name) {
        SerializedSubProgram v = Variant(5);
        v.AddTextureParam(name, 0, 0, false, 2);
        return v;
    };
    struct Case
    {
        const char* what;
        SerializedSubProgram firstVertex, secondFragment;
        int32_t status;
    };
    SerializedSubProgram inOtherBuffer = Variant(5);
    inOtherBuffer.AddConstantBuffer("Other", 16);
    inOtherBuffer.AddVectorParam("_KitFloat", 0, 0, 0, 1);
    // The first program goes into the vertex stage of pass A and the second into the fragment
    // stage of pass B, so a status describes the subshader as a whole. Per-material buffers of 64
    // and 80 bytes are each fine alone and conflict only when compared across the passes.
    const Case cases[] = {
        {"per-material buffers of 64 and 80 bytes", perMaterial(64, 0), perMaterial(80, 0), 14},
        {"a per-material member of type 2", perMaterial(64, 2), Variant(5), 13},
        {"a shader property in another buffer", inOtherBuffer, Variant(5), 9},
        {"a lightmap in two stages", textured("vezoz_Lightmap"), textured("vezoz_Lightmap"), 11},
        {"compatible", perMaterial(64, 0), perMaterial(64, 0), 0},
    };
    for (const Case& c : cases)
    {
        SerializedPass first = Pass("A", "ALWAYS"), second = Pass("B", "ALWAYS");
        first.m_Programs[1].m_SubPrograms[0] = c.firstVertex;
        second.m_Programs[2].m_SubPrograms[0] = c.secondFragment;
        SerializedShader record = ShaderRecord(c.what, {SubShader({first, second})});
        SerializedProperty prop;
        // Declares _KitFloat as a shader property in all the records. Only the case that places it
        // in the buffer "Other" breaks the rule that goes with it, giving status 9.
        prop.m_Name = "_KitFloat";
        prop.m_Type = 2;
        record.m_PropInfo.m_Props.push_back(prop);
        Shader* shader = LoadShader(record);
        EXPECT_EQ(shader->GetShaderKitShader()->GetSubShader(0).batchingStatus, c.status) << c.what;
        EXPECT_EQ(shader->HasCompatibleSubShader(), c.status == 0) << c.what;
    }

    // Element counts of per-material members, kept in offset order.
    SerializedSubProgram members = Variant(5);
    members.AddConstantBuffer("VezozPerMaterial", 128);
    // Added in falling offset order, 64, 16, 0, so that the expected order can only come from
    // sorting. The element count is the size of one member times its array length, where a length
    // of 0 counts as one: the matrix gives 4 x 4 = 16, the pair 4 x 2 = 8 and the scalar 1.
    members.AddMatrixParam("_KitMatrix", 64, 0, 0, 4);
    members.AddVectorParam("_KitPair", 16, 2, 0, 4);
    members.AddVectorParam("_KitScalar", 0, 0, 1, 1);
    SerializedPass pass = Pass("P", "ALWAYS");
    pass.m_Programs[1].m_SubPrograms[0] = members;
    const std::vector<PerMaterialBufferMember>& laid =
        LoadShader(ShaderRecord("Test/Members", {SubShader({pass})}))->GetPerMaterialBufferMembers();
    ASSERT_EQ(laid.size(), 3u);
    // The columns are byte offset, kind, element count and integer conversion. Only the scalar,
    // declared with type 1, is marked for conversion.
    const int32_t expected[3][4] = {{0, 0, 1, 1}, {16, 1, 8, 0}, {64, 2, 16, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(laid[i].byteOffset, expected[i][0]);
        EXPECT_EQ(laid[i].kind, expected[i][1]);
        EXPECT_EQ(laid[i].elementCount, expected[i][2]);
        EXPECT_EQ(laid[i].convertToInteger, expected[i][3]);
    }
}

}
