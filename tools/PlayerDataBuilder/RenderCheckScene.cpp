#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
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

    // The render-check scene: "Main Camera" (tag 5) 10 units in front of the
    // origin looking down +z, orthographic with size 1, cleared to
    // kRenderCheckBackground; "Cube", the built-in cube at the origin with
    // one unlit material of kRenderCheckCubeColor, its front face towards
    // the camera. On the 64 x 64 screen the cube's face covers the middle
    // 32 x 32 pixels, edges on pixel boundaries. "Sprite", a sprite renderer
    // of a 4 x 4 texture of kRenderCheckSpriteColor at 16 pixels per unit,
    // pivot at its lower left, at (-0.875, -0.875): pixels 4 to 12 on both axes.
    bool PlanRenderCheckScene(Build& build, std::string& error)
    {
        Shader* unlit = nullptr;
        Shader* spriteShader = nullptr;
        for (const BuiltShader& built : build.shaders)
        {
            if (built.name == kUnlitShaderName)
                unlit = built.shader;
            if (built.name == kSpriteShaderName)
                spriteShader = built.shader;
        }
        for (const char* name : {kUnlitShaderName, kSpriteShaderName})
            if ((name == kUnlitShaderName ? unlit : spriteShader) == nullptr)
            {
                error = std::string("the render-check scene needs the shader \"") + name + "\"";
                return false;
            }
        Material* material = build.Make<Material>();
        material->SetName("RenderCheck");
        material->SetShader(unlit);
        // Stored in the saved properties, which the material is written with.
        const int32_t color = GetPropertyNameId("_Color");
        material->GetSavedProperties().m_Colors[color] = kRenderCheckCubeColor;
        material->SetColor(color, kRenderCheckCubeColor);
        build.sceneAssets.push_back(material);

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

        Texture2D* texture = build.Make<Texture2D>();
        texture->SetName("RenderCheckSprite");
        texture->InitTexture(4, 4, 4, 0);
        ColorRGBA32 texels[16];
        for (ColorRGBA32& t : texels)
        {
            t.r = 26;
            t.g = 204;
            t.b = 77;
            t.a = 255;
        }
        texture->SetPixels32(0, texels, 16);
        texture->SetFilterMode(0);
        build.sceneAssets.push_back(texture);
        Sprite* sprite = build.Make<Sprite>();
        sprite->SetName("RenderCheckSprite");
        sprite->Initialize(texture, Rectf(0, 0, 4, 4), Vector2f(0, 0), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 16.0f,
                           -1.0f, false);
        build.sceneAssets.push_back(sprite);
        Material* spriteMaterial = build.Make<Material>();
        spriteMaterial->SetName("RenderCheckSprite");
        spriteMaterial->SetShader(spriteShader);
        build.sceneAssets.push_back(spriteMaterial);
        GameObject* spriteObject = PlanObject(build, "Sprite", Vector3f(-0.875f, -0.875f, 0.0f));
        SpriteRenderer* spriteRenderer = PlanComponent<SpriteRenderer>(build, *spriteObject);
        spriteRenderer->SetMaterialCount(1);
        spriteRenderer->SetMaterial(spriteMaterial->GetInstanceID(), 0);
        spriteRenderer->SetSprite(sprite->GetInstanceID());

        PlanLevelManagers(build);
        return true;
    }

    void MapRenderCheckCube(const Build& build, SerializedFileWriter& writer, int32_t fileID)
    {
        if (build.renderCheckCube != nullptr)
            writer.MapReference(build.renderCheckCube->GetInstanceID(), fileID, kCubeMeshID);
    }
}
