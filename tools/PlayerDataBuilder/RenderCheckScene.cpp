#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr int64_t kCubeMeshID = 10202;
        const char* const kUnlitShaderName = "Unlit/Color";
        const char* const kSpriteShaderName = "Vezoz/Sprite";

        GameObject* PlanObject(Build& build, const char* name, const Vector3f& position)
        {
            GameObject* object = build.Make<GameObject>();
            object->SetName(name);
            Transform* transform = build.Make<Transform>();
            object->LinkComponentEntry(transform);
            transform->SetLocalPosition(position);
            build.sceneObjects.push_back(object);
            build.sceneObjects.push_back(transform);
            return object;
        }

        template<class T>
        T* PlanComponent(Build& build, GameObject& object)
        {
            T* component = build.Make<T>();
            object.LinkComponentEntry(component);
            build.sceneObjects.push_back(component);
            return component;
        }
    }

    namespace
    {
        Texture2D* PlanTexture(Build& build, const char* name, int32_t format, const ColorRGBA32 (&texels)[16])
        {
            Texture2D* texture = build.Make<Texture2D>();
            texture->SetName(name);
            texture->InitTexture(4, 4, format, 0);
            if (format == kAlpha8TextureFormat)
            {
                // One byte a texel: its coverage.
                ImageReference image;
                texture->GetWriteImage(&image, 0, 0);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        image.GetRowPtr(y)[x] = texels[y * 4 + x].a;
            }
            else
                texture->SetPixels32(0, texels, 16);
            texture->SetFilterMode(0);
            build.sceneAssets.push_back(texture);
            return texture;
        }

        Sprite* PlanSprite(Build& build, const char* name, Texture2D* texture, float pixelsPerUnit)
        {
            Sprite* sprite = build.Make<Sprite>();
            sprite->SetName(name);
            sprite->Initialize(texture, Rectf(0, 0, 4, 4), Vector2f(0, 0), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false,
                               pixelsPerUnit, -1.0f, false);
            build.sceneAssets.push_back(sprite);
            return sprite;
        }

        Material* PlanMaterial(Build& build, const char* name, Shader* shader, const ColorRGBAf* color = nullptr)
        {
            Material* material = build.Make<Material>();
            material->SetName(name);
            material->SetShader(shader);
            if (color != nullptr)
            {
                // Stored in the saved properties, which the material is written with.
                const int32_t id = GetPropertyNameId("_Color");
                material->GetSavedProperties().m_Colors[id] = *color;
                material->SetColor(id, *color);
            }
            build.sceneAssets.push_back(material);
            return material;
        }

        SpriteRenderer* PlanSpriteObject(Build& build, const char* name, const Vector3f& position, Sprite* sprite, Material* material)
        {
            GameObject* object = PlanObject(build, name, position);
            SpriteRenderer* renderer = PlanComponent<SpriteRenderer>(build, *object);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->SetSprite(sprite->GetInstanceID());
            return renderer;
        }

        void Fill(ColorRGBA32 (&texels)[16], const ColorRGBA32& value)
        {
            for (ColorRGBA32& t : texels)
                t = value;
        }
    }

    // The render-check scene: "Main Camera" (tag 5) 10 units in front of the
    // origin looking down +z, orthographic with size 1, cleared to
    // kRenderCheckBackground; "Cube", the built-in cube at the origin with
    // one unlit material of kRenderCheckCubeColor, its front face towards
    // the camera. On the 64 x 64 screen one unit is 32 pixels and the cube's
    // face covers the middle 32 x 32 pixels, edges on pixel boundaries.
    // Around it, sprite renderers of 4 x 4 textures with their pivot at the
    // lower left, one per built-in shader the game draws with (pixel
    // rectangles with y running down the picture):
    // - "Sprite", "Vezoz/Sprite" over opaque texels of kRenderCheckSpriteColor,
    //   at 16 pixels per unit: x 4-12, y 52-60;
    // - "Color Quad", "Unlit/Color" of kRenderCheckQuadColor: x 4-12, y 4-12;
    // - "Checker", "Vezoz/Unlit Texture" over a checker of
    //   kRenderCheckCheckerEven/Odd (texel (0, 0), the lower left, even), at
    //   32/3 pixels per unit so each texel is 3 pixels: x 48-60, y 2-14;
    // - "Blended Sprite", "Vezoz/Sprite" over texels of
    //   kRenderCheckBlendedTexel (alpha 128), nearer the camera, half over
    //   the checker: x 54-62, y 8-16;
    // - "Glyph", "GUI/Text Shader" of kRenderCheckGlyphColor over an Alpha8
    //   texture covering its left column and bottom row: x 52-60, y 52-60;
    // - "UI Quad", "UI/Default" over white texels with the renderer's
    //   vertex colour kRenderCheckUIColor: x 28-36, y 52-60.
    bool PlanRenderCheckScene(Build& build, std::string& error)
    {
        const char* const names[] = {kUnlitShaderName, kSpriteShaderName, "Vezoz/Unlit Texture", "GUI/Text Shader", "UI/Default"};
        Shader* shaders[5] = {};
        for (int i = 0; i < 5; ++i)
        {
            shaders[i] = FindBuiltShader(build, names[i]);
            if (shaders[i] == nullptr)
            {
                error = std::string("the render-check scene needs the shader \"") + names[i] + "\"";
                return false;
            }
        }
        Shader* const unlit = shaders[0];
        Shader* const spriteShader = shaders[1];
        Material* material = PlanMaterial(build, "RenderCheck", unlit, &kRenderCheckCubeColor);

        GameObject* cameraObject = PlanObject(build, "Main Camera", Vector3f(0.0f, 0.0f, -10.0f));
        cameraObject->SetTag(5);
        Camera* camera = PlanComponent<Camera>(build, *cameraObject);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetRenderingPath(1);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(kRenderCheckBackground);

        GameObject* cube = PlanObject(build, "Cube", Vector3f(0.0f, 0.0f, 0.0f));
        MeshFilter* filter = PlanComponent<MeshFilter>(build, *cube);
        // Stands for the default resources' cube; only its id is written.
        build.renderCheckCube = build.Make<Mesh>();
        filter->GetSharedMeshReference() = PPtr<Mesh>(build.renderCheckCube->GetInstanceID());
        MeshRenderer* renderer = PlanComponent<MeshRenderer>(build, *cube);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);

        ColorRGBA32 texels[16];
        Fill(texels, ColorRGBA32(26, 204, 77, 255));
        Sprite* sprite = PlanSprite(build, "RenderCheckSprite", PlanTexture(build, "RenderCheckSprite", 4, texels), 16.0f);
        Material* spriteMaterial = PlanMaterial(build, "RenderCheckSprite", spriteShader);
        PlanSpriteObject(build, "Sprite", Vector3f(-0.875f, -0.875f, 0.0f), sprite, spriteMaterial);

        // The shapes added after the first sprite keep its local ids.
        Fill(texels, ColorRGBA32(255, 255, 255, 255));
        Sprite* white = PlanSprite(build, "RenderCheckWhite", PlanTexture(build, "RenderCheckWhite", 4, texels), 16.0f);
        PlanSpriteObject(build, "Color Quad", Vector3f(-0.875f, 0.625f, 0.0f), white,
                         PlanMaterial(build, "RenderCheckQuad", unlit, &kRenderCheckQuadColor));

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texels[y * 4 + x] = (x + y) % 2 == 0 ? kRenderCheckCheckerEven : kRenderCheckCheckerOdd;
        Sprite* checker = PlanSprite(build, "RenderCheckChecker", PlanTexture(build, "RenderCheckChecker", 4, texels), 32.0f / 3.0f);
        PlanSpriteObject(build, "Checker", Vector3f(0.5f, 0.5625f, 0.0f), checker, PlanMaterial(build, "RenderCheckChecker", shaders[2]));

        Fill(texels, kRenderCheckBlendedTexel);
        Sprite* blended = PlanSprite(build, "RenderCheckBlended", PlanTexture(build, "RenderCheckBlended", 4, texels), 16.0f);
        PlanSpriteObject(build, "Blended Sprite", Vector3f(0.6875f, 0.5f, -0.1f), blended, spriteMaterial);

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texels[y * 4 + x] = ColorRGBA32(0, 0, 0, x == 0 || y == 0 ? 255 : 0);
        Sprite* glyph = PlanSprite(build, "RenderCheckGlyph", PlanTexture(build, "RenderCheckGlyph", kAlpha8TextureFormat, texels), 16.0f);
        PlanSpriteObject(build, "Glyph", Vector3f(0.625f, -0.875f, 0.0f), glyph,
                         PlanMaterial(build, "RenderCheckGlyph", shaders[3], &kRenderCheckGlyphColor));

        SpriteRenderer* ui = PlanSpriteObject(build, "UI Quad", Vector3f(-0.125f, -0.875f, 0.0f), white, PlanMaterial(build, "RenderCheckUI", shaders[4]));
        ui->SetColor(kRenderCheckUIColor);

        PlanLevelManagers(build);
        return true;
    }

    void MapRenderCheckCube(const Build& build, SerializedFileWriter& writer, int32_t fileID)
    {
        if (build.renderCheckCube != nullptr)
            writer.MapReference(build.renderCheckCube->GetInstanceID(), fileID, kCubeMeshID);
    }
}
