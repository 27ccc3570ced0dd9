#pragma once

// UI objects for the widget tests: rect-transform objects with the UI
// package's controls and the mesh text, built in code, on the game's test
// engine with its stepped clock.

#include <string>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "game/foundation/core/Tests/KitTestSupport.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"

namespace WidgetTest
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using VezozEngine::TextMesh::MTX_CanvasText;

    struct LogLine
    {
        TallowinCommonCore::LogLevel level;
        std::string text;
    };

    class WidgetFixture : public GameTest::TimedFixture
    {
    protected:
        void SetUp() override
        {
            // The UI test world's screens go back to the system clock.
            appshell::UseSteppedClock();
            TimedFixture::SetUp();
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>,
                       mrt::Ref<mrt::String> message) { logged.push_back({level, mrt::ToUtf8(message)}); });
        }
        void TearDown() override
        {
            TallowinCommonCore::Logger::Sink = nullptr;
            TimedFixture::TearDown();
        }

        mrt::Ref<VE::GameObject> UiObject(const char* name, const mrt::Ref<VE::GameObject>& parent = nullptr)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            go->AddComponent<VE::RectTransform>();
            if (parent)
                go->get_transform()->SetParent(parent->get_transform(), false);
            return go;
        }
        // An object with an image and a button, a label below it.
        mrt::Ref<VE::GameObject> ButtonObject(const char* name)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name);
            go->AddComponent<VUI::Image>();
            go->AddComponent<VUI::Button>();
            UiObject("Label", go)->AddComponent<MTX_CanvasText>();
            return go;
        }
        // An 8 x 8 sprite over a texture of its own.
        static mrt::Ref<VE::Sprite> NewSprite()
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
            EXPECT_TRUE(native->InitTexture(8, 8, 4, 0));
            const mrt::Ref<VE::Texture2D> texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
            return VE::Sprite::Create(texture, VE::Rect(0, 0, 8, 8), VE::Vector2(0.5f, 0.5f), 100.0f);
        }
        int Count(TallowinCommonCore::LogLevel level) const
        {
            int n = 0;
            for (const LogLine& l : logged)
                n += l.level == level ? 1 : 0;
            return n;
        }

        std::vector<LogLine> logged;
    };
}
