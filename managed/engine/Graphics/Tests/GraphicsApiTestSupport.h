#pragma once

// The managed graphics API's tests: a started engine with the engine's
// managed assemblies, a recording device that makes every surface and takes
// every format, a log capture, and the objects a test made destroyed after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "managed/engine/Object.h"

namespace GraphicsApiTest
{
    // "ExceptionClass:message" of what the call raised, "<none>" when nothing.
    inline std::string Raised(const std::function<void()>& call)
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

    class Fixture : public RenderTextureTest
    {
    protected:
        void SetUp() override
        {
            RenderTextureTest::SetUp();
            // The script manager maps engine classes to their managed peers,
            // so that the engine hands out wrappers; made once, kept here for
            // the program: another fixture may put its own in the slot.
            static MonoManager* s_Manager = nullptr;
            if (GetMonoManagerPtr() == nullptr && s_Manager == nullptr)
            {
                s_Manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
                SetManagerInSlot(kMonoManagerSlot, s_Manager);
                s_Manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll"};
                s_Manager->AwakeAfterLoad(0);
            }
            else if (GetMonoManagerPtr() == nullptr)
                SetManagerInSlot(kMonoManagerSlot, s_Manager);
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.textureFormats.assign(80, true);
            caps.formats.assign(kGraphicsFormatCount, GraphicsFormatCaps{0xFFFFFFFFu, true, true});
            caps.has2DArrayTexture = true;
            caps.hasCubeArrayTexture = true;
            caps.maxTextureArraySlices = 256;
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            log = std::make_unique<GfxLogCapture>();
        }
        void TearDown() override
        {
            for (const mrt::Ref<VezozEngine::Object>& object : peers)
                if (VezozEngine::Object::op_Implicit(object))
                    VezozEngine::Object::DestroyImmediate(object);
            peers.clear();
            log.reset();
            RenderTextureTest::TearDown();
        }

        // Keeps the peer for destruction after the test.
        template<class T>
        mrt::Ref<T> Keep(mrt::Ref<T> peer)
        {
            peers.push_back(mrt::Ref<VezozEngine::Object>(peer));
            return peer;
        }
        int32_t Count(const std::string& text) const { return CountLogged(*log, text); }

        std::unique_ptr<GfxLogCapture> log;
        std::vector<mrt::Ref<VezozEngine::Object>> peers;
    };
}
