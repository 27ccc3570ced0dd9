// The built-in textures on the real device: a material whose texture
// property was never set samples the built-in "white" texture, so it draws
// its colour alone (OpenGL ES on Mesa, EGL surfaceless).
#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace DefaultTextureOnMesaTestsFile
{
using namespace BlitTestSupport;

class DefaultTextureOnMesa : public BlitOnMesa
{
protected:
    void SetUp() override
    {
        BlitOnMesa::SetUp();
        if (HasFatalFailure())
            return;
        InitializeBuiltinTextures();
    }
    // The built-ins end with the suite's device.
};

TEST_F(DefaultTextureOnMesa, AnUnsetTexturePropertySamplesWhiteAndTheColourIsDrawn)
{
    RenderTexture* target = NewTarget();
    ClearTarget(target, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Material* material = NewMaterial("Standard");
    ASSERT_NE(material, nullptr);
    material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));
    // No source: the blit leaves the material's own (unset) texture bound.
    ASSERT_TRUE(BlitWithMaterial(*GlobalShaderState::Get(), nullptr, target, 0, *material, 0, kBlitSetRenderTarget, -1,
                                 Vector2f(1, 1), Vector2f(0, 0)));
    EXPECT_LE(Compare("unset-texture-white", Read(target), [](int, int, unsigned char* p) { Fill(p, 51, 153, 102, 255); }),
              1);
}
}
