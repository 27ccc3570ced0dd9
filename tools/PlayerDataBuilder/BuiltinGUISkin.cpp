// The default GUI skin, "GameSkin/GameSkin.guiskin": a script-backed object
// of the managed GUISkin class whose font is the built-in default font and
// whose styles draw small textures made here, nine-sliced by their borders.

#include <cstdint>
#include <vector>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr int64_t kSkinID = 11000;
        // Texels along each side of a skin texture. Twice the widest border in kLooks must stay
        // below it, or no middle is left to stretch: the window's 5 leaves 12 - 10 = 2 texels, a
        // border of 3 leaves 6.
        constexpr int kSize = 12;
        // Frame width in texels. It is below the smallest nonzero border, 3, so the whole frame
        // lies in the slices that keep their thickness when a style is drawn larger.
        constexpr int kFrame = 2;

        // A texture of the table: its local id, name and colours (frame, fill).
        struct SkinTexture
        {
            // Key that a SlotLook names as its background, and the texture's id in the written
            // file. It must be unique, since textureOf stops at the first match, and must not be 0
            // or kSkinID.
            int64_t localID;
            const char* name;
            ColorRGBA32 frame;
            ColorRGBA32 fill;
        };
        const SkinTexture kTextures[] = {
            {11001, "GameSkin/box.png", ColorRGBA32(200, 40, 40, 255), ColorRGBA32(40, 40, 40, 200)},
            {11002, "GameSkin/button active.png", ColorRGBA32(230, 230, 230, 255), ColorRGBA32(90, 90, 120, 255)},
            {11003, "GameSkin/button hover.png", ColorRGBA32(200, 200, 200, 255), ColorRGBA32(80, 80, 80, 255)},
            {11006, "GameSkin/button.png", ColorRGBA32(160, 160, 160, 255), ColorRGBA32(60, 60, 60, 255)},
            {11007, "GameSkin/horizontal scrollbar thumb.png", ColorRGBA32(170, 170, 170, 255), ColorRGBA32(110, 110, 110, 255)},
            {11008, "GameSkin/horizontal scrollbar.png", ColorRGBA32(60, 60, 60, 255), ColorRGBA32(30, 30, 30, 200)},
            {11009, "GameSkin/horizontalslider.png", ColorRGBA32(90, 90, 90, 255), ColorRGBA32(45, 45, 45, 220)},
            {11011, "GameSkin/slider thumb.png", ColorRGBA32(200, 200, 200, 255), ColorRGBA32(140, 140, 140, 255)},
            {11018, "GameSkin/toggle.png", ColorRGBA32(160, 160, 160, 255), ColorRGBA32(50, 50, 50, 255)},
            {11019, "GameSkin/vertical scrollbar thumb.png", ColorRGBA32(170, 170, 170, 255), ColorRGBA32(110, 110, 110, 255)},
            {11020, "GameSkin/vertical scrollbar.png", ColorRGBA32(60, 60, 60, 255), ColorRGBA32(30, 30, 30, 200)},
            {11021, "GameSkin/verticalslider.png", ColorRGBA32(90, 90, 90, 255), ColorRGBA32(45, 45, 45, 220)},
            {11023, "GameSkin/window.png", ColorRGBA32(120, 120, 140, 255), ColorRGBA32(35, 35, 45, 235)},
            {11024, "GameSkin/textfield.png", ColorRGBA32(140, 140, 140, 255), ColorRGBA32(20, 20, 20, 255)},
        };

        Texture2D* MakeTexture(Build& build, const SkinTexture& t)
        {
            Texture2D* texture = build.Make<Texture2D>();
            texture->SetName(t.name);
            texture->InitTexture(kSize, kSize, 4, 0);
            std::vector<ColorRGBA32> texels((size_t)(kSize * kSize));
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    // With 12 texels and a frame of 2, columns and rows 0, 1, 10 and 11 are frame
                    // and 2 to 9 are fill: 80 frame texels around an 8 by 8 middle.
                    const bool frame = x < kFrame || y < kFrame || x >= kSize - kFrame || y >= kSize - kFrame;
                    texels[(size_t)(y * kSize + x)] = frame ? t.frame : t.fill;
                }
            texture->SetPixels32(0, texels.data(), (int64_t)texels.size());
            texture->SetFilterMode(0);
            return texture;
        }

        // How one slot looks: its background by local id (0: none), the
        // nine-slice border, padding and margin, fixed sizes and text layout.
        struct SlotLook
        {
            // Matched against SkinTexture::localID. Several slots may name one texture, as the
            // text field and text area do with 11024.
            int64_t background;
            int border;
            RectOffset padding;
            RectOffset margin;
            float fixedWidth;
            float fixedHeight;
            int32_t alignment;
            bool wordWrap;
            bool stretchWidth;
        };
        // In the skin's slot order (box .. scroll view).
        const SlotLook kLooks[VezozEngine::GUISkin::kSlotCount] = {
            {11001, 3, RectOffset(4, 4, 4, 4), RectOffset(4, 4, 4, 4), 0, 0, 1, false, true},       // box
            {11006, 3, RectOffset(6, 6, 3, 3), RectOffset(4, 4, 4, 4), 0, 0, 4, false, true},       // button
            {11018, 3, RectOffset(15, 0, 3, 0), RectOffset(4, 4, 4, 4), 0, 0, 0, false, true},      // toggle
            {0, 0, RectOffset(2, 2, 3, 3), RectOffset(4, 4, 4, 4), 0, 0, 0, true, true},            // label
            {11024, 3, RectOffset(3, 3, 3, 3), RectOffset(4, 4, 4, 4), 0, 0, 0, false, true},       // text field
            {11024, 3, RectOffset(3, 3, 3, 3), RectOffset(4, 4, 4, 4), 0, 0, 0, true, true},        // text area
            {11023, 5, RectOffset(8, 8, 18, 8), RectOffset(0, 0, 0, 0), 0, 0, 1, false, true},      // window
            {11009, 3, RectOffset(-1, -1, 0, 0), RectOffset(4, 4, 4, 4), 0, 12, 0, false, true},    // horizontal slider
            {11011, 3, RectOffset(7, 7, 0, 0), RectOffset(0, 0, 0, 0), 10, 12, 0, false, false},   // its thumb
            {11021, 3, RectOffset(0, 0, -1, -1), RectOffset(4, 4, 4, 4), 12, 0, 0, false, false},  // vertical slider
            {11011, 3, RectOffset(0, 0, 7, 7), RectOffset(0, 0, 0, 0), 12, 10, 0, false, false},   // its thumb
            {11008, 3, RectOffset(0, 0, 0, 0), RectOffset(4, 4, 1, 4), 0, 15, 0, false, true},      // horizontal scrollbar
            {11007, 3, RectOffset(6, 6, 0, 0), RectOffset(0, 0, 0, 0), 0, 13, 0, false, true},      // its thumb
            {11006, 3, RectOffset(0, 0, 0, 0), RectOffset(0, 0, 0, 0), 0, 0, 0, false, false},      // its left button
            {11006, 3, RectOffset(0, 0, 0, 0), RectOffset(0, 0, 0, 0), 0, 0, 0, false, false},      // its right button
            {11020, 3, RectOffset(0, 0, 0, 0), RectOffset(1, 4, 4, 4), 15, 0, 0, false, false},     // vertical scrollbar
            {11019, 3, RectOffset(0, 0, 6, 6), RectOffset(0, 0, 0, 0), 13, 0, 0, false, false},     // its thumb
            {11006, 3, RectOffset(0, 0, 0, 0), RectOffset(0, 0, 0, 0), 0, 0, 0, false, false},      // its up button
            {11006, 3, RectOffset(0, 0, 0, 0), RectOffset(0, 0, 0, 0), 0, 0, 0, false, false},      // its down button
            {11001, 3, RectOffset(1, 1, 1, 1), RectOffset(0, 0, 0, 0), 0, 0, 0, false, true},       // scroll view
        };
    }

    // Builds the skin in memory and leaves it in guiSkin, guiSkinTextures and guiSkinScript for
    // AddBuiltinGUISkin, so this has to run first. A second run on the same Build would add the
    // textures again under the same ids.
    void PlanBuiltinGUISkin(Build& build)
    {
        for (const SkinTexture& t : kTextures)
            build.guiSkinTextures.emplace_back(t.localID, MakeTexture(build, t));
        // The label's background 0 matches no row of kTextures, so the search ends in null and the
        // style gets no background.
        auto textureOf = [&](int64_t localID) -> Object* {
            for (const auto& [id, texture] : build.guiSkinTextures)
                if (id == localID)
                    return texture;
            return nullptr;
        };

        // Made directly rather than through Build::Script, so it does not join build.scripts;
        // AddBuiltinGUISkin refers to it by kBuiltinSkinScriptID instead.
        MonoScript* script = build.Make<MonoScript>();
        script->Init("", "GUISkin", "VezozEngine", "VezozEngine.IMGUIModule.dll");
        script->SetName("GUISkin");
        // A Build does not awaken its objects, so the awake-time rebuild is called by hand, before
        // the host takes the script.
        script->RebuildFromAwake();
        build.guiSkinScript = script;
        MonoBehaviour* host = build.Make<MonoBehaviour>();
        host->SetScript(script);
        host->SetName("GameSkin");
        // Stored before the instance is checked: if the host yields no GUISkin, it and its
        // textures are still written, but without the looks from kLooks.
        build.guiSkin = host;
        mrt::Ref<VezozEngine::GUISkin> skin = mrt::As<VezozEngine::GUISkin>(host->GetInstance());
        if (!skin)
            return;
        for (int i = 0; i < VezozEngine::GUISkin::kSlotCount; ++i)
        {
            // Slot and row are matched by position alone, so a row inserted in the middle of
            // kLooks would shift each look after it to the next slot.
            const SlotLook& look = kLooks[i];
            // Each slot needs a new style, because its native record is edited in place through
            // m_Ptr; a shared one would show the last look everywhere.
            mrt::Ref<VezozEngine::GUIStyle> style = mrt::New<VezozEngine::GUIStyle>();
            ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
            // The reference holds an instance id, which means nothing in the file until
            // AddBuiltinGUISkin maps it to the texture's local id.
            if (Object* background = textureOf(look.background))
                record.m_Normal.m_Background = PPtr<Texture2D>(background->GetInstanceID());
            record.m_Normal.m_TextColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
            record.m_Border = RectOffset(look.border, look.border, look.border, look.border);
            record.m_Padding = look.padding;
            record.m_Margin = look.margin;
            record.m_FixedWidth = look.fixedWidth;
            record.m_FixedHeight = look.fixedHeight;
            record.m_Alignment = look.alignment;
            record.m_WordWrap = look.wordWrap;
            record.m_StretchWidth = look.stretchWidth;
            skin->SetSlot(i, style);
        }
    }

    // Gives the planned skin its font and writes it, then its textures. The ids are mapped ahead
    // of the AddObject calls, since the skin points at textures that are added after it.
    void AddBuiltinGUISkin(Build& build, SerializedFileWriter& writer, Object* defaultFont)
    {
        if (build.guiSkin == nullptr)
            return;
        // The font arrives only now, from the caller. Its id is mapped in AddBuiltinFontRows, so
        // this function maps just the skin and its textures.
        if (mrt::Ref<VezozEngine::GUISkin> skin = mrt::As<VezozEngine::GUISkin>(build.guiSkin->GetInstance()))
            skin->m_Font = mrt::As<VezozEngine::Font>(ScriptingWrapperForObject(defaultFont));
        for (const auto& [id, texture] : build.guiSkinTextures)
            writer.MapReference(texture->GetInstanceID(), 0, id);
        writer.MapReference(build.guiSkin->GetInstanceID(), 0, kSkinID);
        // The skin is this file's only script host: its script is reference 0.
        writer.AddScriptReference(0, kBuiltinSkinScriptID);
        writer.AddObject(kSkinID, *build.guiSkin, 1, 0);
        // Same order as kTextures, so after the skin's 11000 the ids go on rising from 11001 to
        // 11024.
        for (const auto& [id, texture] : build.guiSkinTextures)
            writer.AddObject(id, *texture);
    }
}
