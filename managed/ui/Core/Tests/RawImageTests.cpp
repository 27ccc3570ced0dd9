/*
 * Checks how a raw image uses its uv rectangle, how it computes its native size, and which texture
 * it draws when it has none of its own. Uvs are read by populating a helper directly, without a
 * frame. Dirty notifications all go to one counter for the file, so a test must zero it after any
 * step whose notifications it does not want to count.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace RawImageTestsFile
{
    using namespace UiTest;
    namespace UI = VezozEngine::UI;
    using VE::Rect;
    using VE::Vector2;

    // One counter for layout, vertices and material: it tells how many notifications came, not
    // which. Tests tell them apart by the expected total.
    int32_t s_Dirty = 0;
    void CountDirty() { ++s_Dirty; }

    class RawImages : public UiTestWorld
    {
    protected:
        mrt::Ref<VE::Texture2D> NewTexture(int32_t width, int32_t height)
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
            // An expectation, because GoogleTest's fatal assertions cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(native->InitTexture(width, height, 4, 0));
            const mrt::Ref<VE::Texture2D> texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
            created.push_back(texture->GetInstanceID());
            return texture;
        }
        // Returns u and v in turn for the vertices in order, so a quad gives eight numbers.
        static std::vector<float> Uvs(const mrt::Ref<UI::RawImage>& image)
        {
            const mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
            image->OnPopulateMesh(*vh);
            std::vector<float> uvs;
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                VE::UIVertex v{};
                vh->PopulateUIVertex(v, i);
                uvs.insert(uvs.end(), {v.uv0.x, v.uv0.y});
            }
            return uvs;
        }
    };

    TEST_F(RawImages, TheUvRectangleSelectsThePartShownAndSetsTheNativeSize)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<UI::RawImage> image = NewGraphic<UI::RawImage>("Raw", canvas->get_transform(), 20, 10);
        const Rect whole = image->get_uvRect();
        EXPECT_EQ((std::vector<float>{whole.get_x(), whole.get_y(), whole.get_width(), whole.get_height()}),
                  (std::vector<float>{0, 0, 1, 1}));

        image->set_texture(NewTexture(16, 16));
        image->set_uvRect(Rect(0, 0, 2, 1));
        // The rectangle is twice the texture's width, so u runs from 0 to 2 while v stays within 0
        // to 1. The pairs are the corners (0, 0), (0, 1), (2, 1) and (2, 0).
        EXPECT_EQ(Uvs(image), (std::vector<float>{0, 0, 0, 1, 2, 1, 2, 0}));
        const mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
        image->OnPopulateMesh(*vh);
        EXPECT_EQ(vh->get_currentIndexCount(), 6);

        PumpFrame();
        s_Dirty = 0;
        image->RegisterDirtyLayoutCallback(UI::Graphic::DirtyCallback::Create(&CountDirty));
        image->RegisterDirtyVerticesCallback(UI::Graphic::DirtyCallback::Create(&CountDirty));
        image->RegisterDirtyMaterialCallback(UI::Graphic::DirtyCallback::Create(&CountDirty));
        // The rectangle already has the native size, so only the call
        // itself could dirty.
        const mrt::Ref<VE::RectTransform> rt = image->get_rectTransform();
        // The native size is the texture size times the uv rectangle: 16 * 2 = 32 wide and 16 * 1
        // = 16 high.
        rt->set_sizeDelta(Vector2(32, 16));
        // Zeroed again, because setting the size by hand may itself have called the callbacks.
        s_Dirty = 0;
        image->SetNativeSize();
        EXPECT_EQ(s_Dirty, 0) << "the native size dirties nothing";
        // Pulls the anchors apart. SetNativeSize must bring them together again, because sizeDelta
        // equals the real size only while both anchors coincide.
        rt->set_anchorMax(Vector2(1, 1));
        image->SetNativeSize();
        EXPECT_EQ(rt->get_sizeDelta().x, 32.0f);
        EXPECT_EQ(rt->get_sizeDelta().y, 16.0f);
        EXPECT_EQ(rt->get_anchorMax().x, rt->get_anchorMin().x);
        EXPECT_EQ(rt->get_anchorMax().y, rt->get_anchorMin().y);
        // The anchor and size changes above have left the graphic dirty, so they are flushed
        // before counting starts again.
        PumpFrame();
        s_Dirty = 0;
        image->set_texture(image->get_texture());
        image->set_uvRect(Rect(0, 0, 2, 1));
        EXPECT_EQ(s_Dirty, 0) << "the same texture and rectangle again";
        image->set_uvRect(Rect(0, 0, 1, 1));
        EXPECT_EQ(s_Dirty, 1) << "a new rectangle dirties the vertices";
        image->set_texture(NewTexture(4, 4));
        // The counter was not reset, so this is the earlier 1 plus 2. A layout notification would
        // have made it 4.
        EXPECT_EQ(s_Dirty, 3) << "a new texture dirties vertices and material";
    }

    TEST_F(RawImages, WithoutATextureTheMaterialsTextureOrWhiteIsDrawn)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<UI::RawImage> image = NewGraphic<UI::RawImage>("Raw", canvas->get_transform(), 20, 10);
        // Neither the image nor its material supplies a texture at this point, so the white one is
        // the last resort.
        EXPECT_EQ(image->get_mainTexture(), VE::Texture2D::get_whiteTexture());
        EXPECT_EQ(Uvs(image).size(), VE::Texture2D::get_whiteTexture() ? 8u : 0u) << "white is drawn when there is one";

        ::Material* nativeMaterial = CreateObjectOfType<::Material>();
        // The result is not used: the call is made for the _MainTex entry in the saved properties,
        // before the wrapper sets its main texture.
        nativeMaterial->GetSavedProperties().GetTexEnv(VE::Shader::PropertyToID(mrt::Str("_MainTex")));
        created.push_back(nativeMaterial->GetInstanceID());
        const mrt::Ref<VE::Material> material = mrt::Cast<VE::Material>(ScriptingWrapperForObject(nativeMaterial));
        const mrt::Ref<VE::Texture2D> texture = NewTexture(8, 4);
        material->set_mainTexture(texture);
        image->set_material(material);
        // The image's own texture is still unset, so this one can only come from the material.
        EXPECT_EQ(image->get_mainTexture(), texture);
        // The native size follows the texture actually drawn. With the default uv rectangle of 1 x
        // 1 it is the plain 8 x 4.
        image->SetNativeSize();
        EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, 8.0f);
        EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().y, 4.0f);
    }
}
