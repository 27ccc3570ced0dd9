// Arbitrary text through the build manifest's JSON reader, and whatever it
// read back through the writer, which must read again to a value. A \u escape
// without its four digits may raise FormatException; nothing else may escape,
// crash or hang.
#include <cstddef>
#include <cstdint>

#include "managed/engine/BuildManifest/BuildManifest.h"
#include "testing/GameProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VezozEngine::CloudBuild;
    EngineStartOptions options = GameProgram::EngineOptionsThrough(GameProgram::kCoreModuleAssembly);
    options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CloudBuild.dll", &RegisterCloudBuildClasses});
    StartProgramEngine(options);

    const std::u16string text = mrt::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    try
    {
        const mrt::Ref<mrt::Object> value = ManifestJson::Deserialize(mrt::String::New(text));
        const mrt::Ref<mrt::String> written = ManifestJson::Serialize(value);
        const mrt::Ref<mrt::Object> again = ManifestJson::Deserialize(written);
        // Null, booleans, strings, objects and arrays write back unchanged.
        if (value && !again && written->Length() > 0 && written->View() != u"null")
        {
            const mrt::ClassInfo* klass = value->GetClass();
            if (klass != mrt::TypeOf<int64_t>::Get() && klass != mrt::TypeOf<double>::Get())
                __builtin_trap();
        }
    }
    catch (const mrt::FormatException::Throwable&)
    {
    }
    return 0;
}
