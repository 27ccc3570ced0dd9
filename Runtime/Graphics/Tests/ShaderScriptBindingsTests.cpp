/*
 * Calls the native side of the Shader, Material and ComputeShader script methods by their full
 * managed names and checks the native objects they change. A fixture installs a recording device,
 * changed capabilities and a plain shader, and puts the device and capabilities back afterwards.
 * Managed peers carry native addresses into the calls, and natives made during a test are
 * collected in one list that the fixture destroys. Errors are observed in two ways, as a managed
 * exception turned into text and as captured log messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptingPropertyID.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "testing/TestClasses.h"

namespace ShaderScriptBindingsTestsFile
{
    // Stands in for a managed engine object: its first field is the native address.
    class ObjectPeer final : public mrt::Object
    {
        MRT_CLASS(ObjectPeer, mrt::Object)
    public:
        // Starts null, so a creation call has a place to leave the address of the native object it
        // makes; NativeOf reads it from there.
        void* m_CachedPtr = nullptr;
    };

    std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const mrt::Exception::Throwable& e)
        {
            mrt::Ref<mrt::String> m = e.Get()->GetMessage();
            return e.Get()->GetClass()->Name() + ":" + (m ? m->ToUtf8() : std::string());
        }
        return "<none>";
    }

    // The calls are looked up by full name, as the managed wrappers will.
    class ShaderScriptBindingsTest : public ::testing::Test
    {
    protected:
        // Members are initialised in the order of their declaration: the capabilities are saved
        // first, then the device is built, and only then is its address installed. Moving
        // m_Previous above device would install a device that is not yet constructed.
        ShaderScriptBindingsTest() : m_SavedCaps(GetGraphicsCaps()), device(kGfxRendererMetal), m_Previous(SetGfxDevice(&device))
        {
            TestClasses::Register("ShaderScriptBindingsTest.dll", [](mrt::Assembly& a) { a.Register<ObjectPeer>("Tests", "ObjectPeer"); });
            GetGraphicsCaps().hasComputeShader = true;
            // The global state is created once and is not destroyed by the fixture, so properties
            // set by one test remain for the next. Tests therefore compare counts with a value
            // taken at their own start.
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            shader = CreateObjectOfType<Shader>(kMemShader);
            shader->SetName("Plain");
        }
        // Materials and other collected objects go before the shader they may use, and both go
        // while the recording device is still installed. The device and the capabilities are put
        // back last.
        ~ShaderScriptBindingsTest() override
        {
            for (Object* object : created)
                DestroySingleObject(object);
            DestroySingleObject(shader);
            SetGfxDevice(m_Previous);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Wraps a native object without owning it. Tests clear the pointer before the fixture
        // destroys the native, so that no peer is left with a dead address.
        mrt::Ref<ObjectPeer> Peer(Object* native)
        {
            mrt::Ref<ObjectPeer> peer = mrt::New<ObjectPeer>();
            ScriptingObjectSetCachedPtr(peer.Get(), native);
            return peer;
        }
        // Also hands the material over to the fixture for destruction. Call it once for a
        // material: a second call would put the same pointer in the list twice.
        Material* NativeOf(const mrt::Ref<ObjectPeer>& peer)
        {
            Material* material = static_cast<Material*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(peer.Get())));
            if (material != nullptr)
                created.push_back(material);
            return material;
        }

        GraphicsCaps m_SavedCaps;
        RecordingGfxDevice device;
        GfxDevice* m_Previous;
        Shader* shader = nullptr;
        std::vector<Object*> created;
    };

    int32_t PropertyId(const char* name)
    {
        // Being a local static, the lookup by name happens on the first call and its result is
        // kept for later ones.
        static mrt::InternalCall<int32_t(mrt::String*)> propertyToID("VezozEngine.Shader::PropertyToID(System.String)");
        // A null name becomes a null managed string, not an empty one, so the tests can reach the
        // null case of the call.
        mrt::Ref<mrt::String> text = name ? mrt::String::FromUtf8(name) : mrt::Ref<mrt::String>();
        return propertyToID(text.Get());
    }

    TEST_F(ShaderScriptBindingsTest, PropertyIdsFromManagedStrings)
    {
        // A null string is no name: -1, and the registry stays as it was.
        const int32_t names = FastPropertyNameTable::GetOrdinaryCount();
        EXPECT_EQ(PropertyId(nullptr), -1);
        EXPECT_EQ(ScriptingStringToPropertyID(nullptr), -1);
        EXPECT_EQ(FastPropertyNameTable::GetOrdinaryCount(), names);
        // "<noninit>" stands for no property.
        EXPECT_EQ(PropertyId("<noninit>"), -1);
        EXPECT_EQ(FastPropertyNameTable::GetOrdinaryCount(), names);
        // A new name registers once; equal strings, separately made, share its id.
        const int32_t first = PropertyId("_PropertyIdsFromManagedStrings");
        EXPECT_EQ(FastPropertyNameTable::GetOrdinaryCount(), names + 1);
        EXPECT_EQ(ScriptingStringToPropertyID(mrt::String::FromUtf8("_PropertyIdsFromManagedStrings").Get()), first);
        EXPECT_EQ(FastPropertyNameTable::GetOrdinaryCount(), names + 1);
        EXPECT_STREQ(FastPropertyName::GetName(first), "_PropertyIdsFromManagedStrings");
        EXPECT_NE(PropertyId("_propertyIdsFromManagedStrings"), first) << "names are case-sensitive";
    }

    TEST_F(ShaderScriptBindingsTest, GlobalVectorsOfBuiltInIdsGoToTheDeviceOnly)
    {
        static mrt::InternalCall<void(int32_t, void*)> setGlobalVector("VezozEngine.Shader::SetGlobalVectorImpl_Injected");
        EXPECT_EQ(PropertyId(nullptr), -1);
        EXPECT_EQ(PropertyId("_Tint"), PropertyId("_Tint"));

        ShaderPropertySheet& globals = GlobalShaderState::Get()->properties;
        const int32_t before = globals.GetPropertyCount();
        Vector4f value(1, 2, 3, 4);
        // Cleared first, so that a flag of 1 afterwards must come from this one call.
        device.GetBuiltinParamValues().isDirty = 0;
        // The mask marks the id as a built-in vector and the low part selects the slot, here 7 in
        // the device's vector table.
        setGlobalVector((int32_t)kShaderPropBuiltinVectorMask | 7, &value);
        EXPECT_EQ(device.GetBuiltinParamValues().vectors[7], value);
        EXPECT_EQ(device.GetBuiltinParamValues().isDirty, 1);
        EXPECT_EQ(globals.GetPropertyCount(), before) << "no global property for a built-in";

        const int32_t tint = PropertyId("_GlobalTint");
        setGlobalVector(tint, &value);
        // An ordinary name lands in the global sheet instead. The result is a byte offset into the
        // value data, negative when the property is absent, so it is checked before it is used.
        const int32_t offset = globals.FindVectorOffset(tint);
        ASSERT_GE(offset, 0);
        EXPECT_EQ(*reinterpret_cast<const Vector4f*>(globals.GetValueData() + offset), value);
    }

    TEST_F(ShaderScriptBindingsTest, KeywordListsSplitAtSpaces)
    {
        static mrt::InternalCall<void(mrt::Object*, mrt::Object*)> createWithShader("VezozEngine.Material::CreateWithShader");
        static mrt::InternalCall<void(mrt::Object*, mrt::ArrayBase*)> setKeywords("VezozEngine.Material::SetShaderKeywords(System.String[])");
        static mrt::InternalCall<mrt::Ref<mrt::ArrayBase>(mrt::Object*)> getKeywords("VezozEngine.Material::GetShaderKeywords");
        mrt::Ref<ObjectPeer> managed = mrt::New<ObjectPeer>();
        mrt::Ref<ObjectPeer> shaderPeer = Peer(shader);
        createWithShader(managed.Get(), shaderPeer.Get());
        Material* material = NativeOf(managed);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetShader(), shader);

        struct Case
        {
            std::vector<const char*> elements;
            std::vector<std::string> expected;
        };
        // The same material goes through the cases in turn, so the second one, made only of spaces
        // and an empty string, also proves that setting a list replaces the three keywords from
        // before.
        for (const Case& c : {Case{{"KW_A KW_B", "KW_C"}, {"KW_A", "KW_B", "KW_C"}}, Case{{"   ", ""}, {}}, Case{{" KW_C  "}, {"KW_C"}}})
        {
            mrt::Ref<mrt::ArrayBase> names = mrt::ArrayBase::New(mrt::TypeOf<mrt::String>::Get(), (int32_t)c.elements.size());
            for (size_t i = 0; i < c.elements.size(); ++i)
                ScriptingArraySetReference(names.Get(), (int32_t)i, mrt::String::FromUtf8(c.elements[i]).Get());
            setKeywords(managed.Get(), names.Get());
            mrt::Ref<mrt::ArrayBase> back = getKeywords(managed.Get());
            std::vector<std::string> got;
            for (int32_t i = 0; i < ScriptingArrayLength(back.Get()); ++i)
                got.push_back(ScriptingStringToUTF8(*static_cast<mrt::String**>(ScriptingArrayElementPtrRef(back.Get(), i))).c_str());
            // Sorted because the test makes no claim about the order in which the keywords come
            // back.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.expected);
        }

        // Searching backwards from position 0 can only match at the start, so this checks the
        // exception class and leaves the message open.
        EXPECT_EQ(Raised([&] { createWithShader(mrt::New<ObjectPeer>().Get(), nullptr); }).rfind("ArgumentNullException:", 0), 0u);
        EXPECT_EQ(Raised([&] { getKeywords(nullptr); }), "NullReferenceException:");
        ScriptingObjectSetCachedPtr(shaderPeer.Get(), nullptr);
        ScriptingObjectSetCachedPtr(managed.Get(), nullptr);
    }

    TEST_F(ShaderScriptBindingsTest, RefusedAndNullSourcesAreReported)
    {
        static mrt::InternalCall<void(mrt::Object*)> createWithString("VezozEngine.Material::CreateWithString");
        static mrt::InternalCall<void(mrt::Object*, mrt::Object*)> copyFrom("VezozEngine.Material::CopyPropertiesFromMaterial");
        Shader* error = CreateObjectOfType<Shader>(kMemShader);
        created.push_back(error);
        // Creation from a string is refused but still yields a usable material, which gets this
        // shader. It must be set before the call.
        Shader::SetErrorShader(error);

        GfxLogCapture log;
        mrt::Ref<ObjectPeer> managed = mrt::New<ObjectPeer>();
        createWithString(managed.Get());
        Material* material = NativeOf(managed);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetShader(), error);
        copyFrom(managed.Get(), nullptr);
        const std::vector<std::string> expected = {"Trying to create a material from string - this is no longer supported.",
                                                   "Trying to copy properties from null material."};
        EXPECT_EQ(log.messages, expected);
        // Unregistered here because the fixture destroys this shader afterwards, and the global
        // setting would otherwise keep its address.
        Shader::SetErrorShader(nullptr);
        ScriptingObjectSetCachedPtr(managed.Get(), nullptr);
    }

    TEST_F(ShaderScriptBindingsTest, AnUnknownKernelLogsAndRaises)
    {
        static mrt::InternalCall<int32_t(mrt::Object*, mrt::String*)> findKernel("VezozEngine.ComputeShader::FindKernel(System.String)");
        ComputeShader* compute = CreateObjectOfType<ComputeShader>(kMemShader);
        created.push_back(compute);
        ComputeShaderVariant variant;
        // Matches the renderer of the fixture's device. The variant is complete, with its kernel,
        // before AwakeAfterLoad runs.
        variant.targetRenderer = kGfxRendererMetal;
        ComputeShaderKernel kernel;
        kernel.name = PropertyId("CSMain");
        variant.kernels.push_back(kernel);
        compute->variants.push_back(variant);
        compute->AwakeAfterLoad(0);
        mrt::Ref<ObjectPeer> peer = Peer(compute);

        EXPECT_EQ(findKernel(peer.Get(), mrt::String::FromUtf8("CSMain").Get()), 0);
        GfxLogCapture log;
        // The exception text ends with a full stop and the logged one does not, so both are
        // compared in full.
        EXPECT_EQ(Raised([&] { findKernel(peer.Get(), mrt::String::FromUtf8("Missing").Get()); }), "ArgumentException:Kernel 'Missing' not found.");
        EXPECT_EQ(log.messages, std::vector<std::string>{"Kernel 'Missing' not found"});
        ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
    }
}
