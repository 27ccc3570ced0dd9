/*
 * Builds game objects, native components and script hosts for a scene or a prefab, and files each
 * in the build list it belongs to. Objects and components go through Add, where an empty
 * m_PrefabPath means the scene's list and any other path the global assets. Call order matters:
 * the lists grow in it, and a prefab's first game object takes the resource path. Script checks
 * the class before it makes a host, whose fields are then filled through `fields`.
 */
#include "tools/PlayerDataBuilder/SceneAuthoring.h"

#include <cstdio>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "game/GameAssembly.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/ui/UiRegistration.h"

namespace PlayerDataBuild
{
    ScriptName GameScript(const char* className) { return ScriptName{Game::kGameAssembly, "Game", className}; }
    ScriptName FrameworkScript(const char* className)
    {
        return ScriptName{TallowinCommonCore::kCommonFrameworkAssembly, "TallowinCommonCore", className};
    }
    ScriptName UIScript(const char* className) { return ScriptName{VezozEngine::UI::kUiAssembly, "VezozEngine.UI", className}; }
    ScriptName TextMeshScript(const char* className)
    {
        return ScriptName{VezozEngine::TextMesh::kTextMeshAssembly, "VezozEngine.TextMesh", className};
    }

    // Assembly, namespace and class name must all match a registered class. A class that is
    // registered but derives from neither base is refused as well.
    bool IsScriptClass(const ScriptName& name)
    {
        const mrt::ClassInfo* klass = mrt::Registry::Get().FindClass(name.assembly, name.nameSpace, name.className);
        return klass != nullptr && (klass->IsSubclassOf(mrt::TypeOf<VezozEngine::MonoBehaviour>::Get()) ||
                                    klass->IsSubclassOf(mrt::TypeOf<VezozEngine::ScriptableObject>::Get()));
    }

    // Does not test the class itself; SceneAuthoring::Script runs IsScriptClass first. The host is
    // only listed in sceneScripts here, so linking it to a game object and passing it to Add are
    // left to the caller.
    MonoBehaviour* MakeScriptHost(Build& build, const ScriptName& name)
    {
        MonoScript* script = build.Script(name);
        script->RebuildFromAwake();
        MonoBehaviour* host = build.Make<MonoBehaviour>();
        host->SetScript(script);
        build.sceneScripts.emplace_back(host, script);
        return host;
    }

    // The anchors sit on the parent's corners, so sizeDelta is the difference from the parent's
    // size and margins make it negative. The pivot stays central, hence the halved differences.
    // With left 10 and right 30, x is -10 and the width delta -40: in a parent 200 wide the
    // rectangle is 160 wide and runs from 10 to 170.
    RectLayout RectLayout::Stretch(float left, float bottom, float right, float top)
    {
        RectLayout layout;
        layout.anchorMin = Vector2f(0.0f, 0.0f);
        layout.anchorMax = Vector2f(1.0f, 1.0f);
        layout.anchoredPosition = Vector2f((left - right) * 0.5f, (bottom - top) * 0.5f);
        layout.sizeDelta = Vector2f(-(left + right), -(bottom + top));
        return layout;
    }

    // With both anchors on one point their span is zero, so sizeDelta is the size itself. Anchor
    // (0.5, 0), position (0, 60) and size (240, 64) give a rectangle centred across the parent,
    // from 60 to 124 above its bottom edge.
    RectLayout RectLayout::At(const Vector2f& anchor, const Vector2f& position, const Vector2f& size)
    {
        RectLayout layout;
        layout.anchorMin = layout.anchorMax = layout.pivot = anchor;
        layout.anchoredPosition = position;
        layout.sizeDelta = size;
        return layout;
    }

    SceneAuthoring::SceneAuthoring(Build& build, std::string& error) : SceneAuthoring(build, error, nullptr) {}

    // A null path becomes the empty string, which Add and AddAsset read as "scene", so a prefab
    // needs a path that is not empty. The build and the error string are kept by reference and
    // must outlive this object.
    SceneAuthoring::SceneAuthoring(Build& build, std::string& error, const char* prefabPath)
        : fields(error), m_Build(build), m_Error(error), m_PrefabPath(prefabPath != nullptr ? prefabPath : "")
    {
    }

    SceneAuthoring SceneAuthoring::Prefab(Build& build, const char* resourcePath, std::string& error)
    {
        return SceneAuthoring(build, error, resourcePath);
    }

    // The host matters only for a prefab, whose entry records its script. For a scene,
    // MakeScriptHost has already listed the pair.
    void SceneAuthoring::Add(::Object* object, MonoBehaviour* host)
    {
        if (m_PrefabPath.empty())
        {
            m_Build.sceneObjects.push_back(object);
            return;
        }
        // The prefab's root is the first game object; only it has a path.
        std::string path;
        if (!m_RootMade && object->Is<GameObject>())
        {
            path = m_PrefabPath;
            m_RootMade = true;
        }
        m_Build.globalAssets.push_back(Build::GlobalAsset{path, object, host != nullptr ? host->GetScript() : nullptr});
    }

    // An entry with an empty path gets no container entry in SetResourceManager, so the asset is
    // reached through references, not by a path.
    void SceneAuthoring::AddAsset(::Object* asset)
    {
        if (asset == nullptr)
            return;
        if (m_PrefabPath.empty())
            m_Build.sceneAssets.push_back(asset);
        else
            m_Build.globalAssets.push_back(Build::GlobalAsset{std::string(), asset, nullptr});
    }

    // The transform must be a Transform or derive from it, since the cast is unchecked. It is
    // linked before anything else uses it, and the game object is added ahead of it.
    GameObject* SceneAuthoring::NewObject(const char* name, GameObject* parent, ::Object* transform)
    {
        GameObject* object = m_Build.Make<GameObject>();
        object->SetName(name);
        Transform* own = static_cast<Transform*>(transform);
        object->LinkComponentEntry(own);
        // UIObject has set the rect values by now; this mode keeps the local position as laid out
        // under the new parent.
        if (parent != nullptr)
            own->SetParent(parent->QueryTransform(), Transform::kLocalPositionStays);
        Add(object);
        Add(own);
        return object;
    }

    GameObject* SceneAuthoring::Object(const char* name, GameObject* parent)
    {
        return NewObject(name, parent, m_Build.Make<Transform>());
    }

    GameObject* SceneAuthoring::UIObject(const char* name, GameObject* parent, const RectLayout& layout)
    {
        UI::RectTransform* rect = m_Build.Make<UI::RectTransform>();
        rect->SetAnchorMin(layout.anchorMin);
        rect->SetAnchorMax(layout.anchorMax);
        rect->SetPivot(layout.pivot);
        rect->SetAnchoredPosition(layout.anchoredPosition);
        rect->SetSizeDelta(layout.sizeDelta);
        return NewObject(name, parent, rect);
    }

    ::Object* SceneAuthoring::AddNative(GameObject& object, const RuntimeTypeRecord* type)
    {
        ::Object* component = m_Build.Make(type);
        // Unlike a missing script class, this is an error and makes ok() false. An earlier message
        // is kept, and Native hands the null on to its caller.
        if (component == nullptr)
        {
            if (m_Error.empty())
                m_Error = std::string(object.GetName()) + ": a native component of no registered class";
            return nullptr;
        }
        object.LinkComponentEntry(static_cast<Vezoz::Component*>(component));
        Add(component);
        return component;
    }

    // A missing class leaves ok() unchanged. The null answer can go straight to the field setters,
    // because Field gives an empty slot for a null host.
    MonoBehaviour* SceneAuthoring::Script(GameObject& object, const ScriptName& script)
    {
        if (!IsScriptClass(script))
        {
            std::fprintf(stderr, "PlayerDataBuilder: no script class %s.%s in this build; %s goes without it\n",
                         script.nameSpace.c_str(), script.className.c_str(), object.GetName());
            return nullptr;
        }
        MonoBehaviour* host = MakeScriptHost(m_Build, script);
        object.LinkComponentEntry(host);
        Add(host, host);
        return host;
    }

    // The renderer is added once per object and before the script, so it comes first in the lists.
    // It stays even when the script class turns out to be missing.
    MonoBehaviour* SceneAuthoring::Graphic(GameObject& object, const ScriptName& script)
    {
        if (object.QueryComponent<UI::CanvasRenderer>() == nullptr)
            Native<UI::CanvasRenderer>(object);
        return Script(object, script);
    }

    GameObject* SceneAuthoring::ScreenCanvas(const char* name, const Vector2f& referenceResolution)
    {
        GameObject* object = UIObject(name, nullptr, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)));
        UI::Canvas* canvas = Native<UI::Canvas>(*object);
        canvas->SetRenderMode(UI::kRenderModeOverlay);
        MonoBehaviour* scaler = Script(*object, UIScript("CanvasScaler"));
        // Scale with the screen size, matching width and height halfway.
        fields.SetEnum(scaler, "m_UiScaleMode", 1);
        // SetValue wants the field's exact managed class, so the native vector is converted first.
        fields.SetVector(scaler, "m_ReferenceResolution", VezozEngine::Vector2(referenceResolution.x, referenceResolution.y));
        fields.SetEnum(scaler, "m_ScreenMatchMode", 0);
        fields.SetNumber(scaler, "m_MatchWidthOrHeight", 0.5);
        Script(*object, UIScript("GraphicRaycaster"));
        return object;
    }

    GameObject* SceneAuthoring::EventSystem(const char* name)
    {
        GameObject* object = Object(name);
        Script(*object, UIScript("EventSystem"));
        Script(*object, UIScript("StandaloneInputModule"));
        return object;
    }
}
