/*
 * Measures objects on the screen, rescales them, and switches sets of objects between edit and
 * play state. The scaler reaches ScreenRectOfObject through the entry-point table, not by a direct
 * call, and turns the measured width into a scale factor. The switcher starts in Awake: Switch
 * cleans its lists, sets the active states, then either destroys its own object or enters the
 * shared registry; Restore undoes the edit state when it is destroyed in the editor. Its table is
 * rebuilt from two parallel lists at each cleaning, so those lists must hold whatever is to last.
 */
#include "game/plugin-helpers/SceneComponents.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game::PluginHelpers
{
    namespace VE = VezozEngine;

    namespace
    {
        bool Alive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }

        // Drops the entries whose objects are gone.
        void DropDestroyed(PlayModeObjectSwitcher::Objects& list)
        {
            // Runs backwards, so a removal shifts only entries that were already checked.
            for (int32_t i = list.Count() - 1; i >= 0; --i)
                if (!Alive(list[i]))
                    list.RemoveAt(i);
        }

        void SetActive(PlayModeObjectSwitcher::Objects& list, bool active)
        {
            for (int32_t i = 0; i < list.Count(); ++i)
                list[i]->SetActive(active);
        }

        // The hide flag that keeps an object from being edited.
        constexpr int32_t kNotEditable = 8;
    }

    // Projects the eight corners of the renderer's bounds to the screen and returns the smallest
    // upright rectangle around them. Without an object, a main camera or a renderer the default
    // rectangle comes back.
    nativeservices::ScreenRect ScreenRectOfObject(void* gameObject)
    {
        nativeservices::ScreenRect rect;
        auto* object = static_cast<VE::GameObject*>(gameObject);
        mrt::Ref<VE::Camera> camera = VE::Camera::get_main();
        if (object == nullptr || !Alive(camera))
            return rect;
        mrt::Ref<VE::Renderer> renderer = object->GetComponent<VE::Renderer>();
        if (!Alive(renderer))
            return rect;
        const VE::Bounds bounds = renderer->get_bounds();
        const VE::Vector3 lo = bounds.get_min(), hi = bounds.get_max();
        // Starting from the infinities lets the first corner set all four limits.
        float minX = std::numeric_limits<float>::infinity(), minY = minX;
        float maxX = -minX, maxY = -minX;
        for (int corner = 0; corner < 8; ++corner)
        {
            // Each bit of the number picks one axis: corner 5 (binary 101) takes hi.x, lo.y and
            // hi.z.
            const VE::Vector3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
            const VE::Vector3 s = camera->WorldToScreenPoint(p);
            minX = std::min(minX, s.x);
            minY = std::min(minY, s.y);
            maxX = std::max(maxX, s.x);
            maxY = std::max(maxY, s.y);
        }
        rect = {minX, minY, maxX - minX, maxY - minY};
        return rect;
    }

    void ScreenWidthScaler::Update()
    {
        if (!once)
            Apply();
    }

    // Multiplies the current scale by wanted over measured width, so it corrects the scale and
    // does not replace it. With share 10 on a screen 1080 wide, wanted is 108; an object measured
    // at 216 is scaled by 0.5, and one at 54 by 2 unless onlyShrink is set.
    void ScreenWidthScaler::Apply()
    {
        auto* screenRect = nativeservices::FindTypedEntryPoint<nativeservices::ScreenRectFunction>(nativeservices::kScreenRectEntryPoint);
        const nativeservices::ScreenRect r = screenRect ? screenRect(get_gameObject().Get()) : nativeservices::ScreenRect{};
        const float wanted = share * (static_cast<float>(VE::Screen::get_width()) / 100.0f);
        if (r.width < wanted && onlyShrink)
            return;
        // Written as a negated comparison so that NaN is turned away too; isfinite stops an
        // infinite width, which would scale the object to zero.
        if (!(r.width > 0.0f) || !std::isfinite(r.width))
            return;
        mrt::Ref<VE::Transform> t = get_transform();
        t->set_localScale(t->get_localScale() * (wanted / r.width));
    }

    void ScreenWidthScaler::Bind(mrt::ClassBuilder<ScreenWidthScaler>& c)
    {
        c.Field("share", &ScreenWidthScaler::share);
        c.Field("onlyShrink", &ScreenWidthScaler::onlyShrink);
        c.Field("once", &ScreenWidthScaler::once);
        c.Method("Start", &ScreenWidthScaler::Start);
        c.Method("Update", &ScreenWidthScaler::Update);
    }

    bool PlayModeObjectSwitcher::s_RunsInEditor = false;
    bool PlayModeObjectSwitcher::s_EditorPlaying = false;

    bool PlayModeObjectSwitcher::Playing() { return s_RunsInEditor ? s_EditorPlaying : VE::Application::get_isPlaying(); }

    mrt::Ref<mrt::List<mrt::Ref<PlayModeObjectSwitcher>>>& PlayModeObjectSwitcher::Registry()
    {
        static mrt::Ref<mrt::List<mrt::Ref<PlayModeObjectSwitcher>>> s_Registry = mrt::New<mrt::List<mrt::Ref<PlayModeObjectSwitcher>>>();
        return s_Registry;
    }

    // Drops destroyed objects from all lists before anything calls into them, then rebuilds the
    // table so that it loses the same keys.
    void PlayModeObjectSwitcher::Clean()
    {
        for (Objects* list : {editable.Get(), editTime.Get(), playTime.Get(), others.Get()})
            DropDestroyed(*list);
        for (int32_t i = keys->Count() - 1; i >= 0; --i)
            if (!Alive(keys->operator[](i)))
            {
                keys->RemoveAt(i);
                // keys and values are matched by index, so both lose entry i together; the test
                // covers a values list that is shorter.
                if (i < values->Count())
                    values->RemoveAt(i);
            }
        LoadTable();
    }

    void PlayModeObjectSwitcher::Switch()
    {
        Clean();
        const bool playing = Playing();
        SetActive(*editTime, !playing);
        SetActive(*playTime, playing);
        mrt::Ref<PlayModeObjectSwitcher> self(this);
        auto& registry = *Registry();
        // In a player the switch is final: the whole game object goes, not just this component,
        // and nothing may follow the destruction but the return. OnDestroy then has nothing to
        // undo, as it acts only in the editor.
        if (!s_RunsInEditor && playing)
        {
            registry.Remove(self);
            VE::Object::DestroyImmediate(get_gameObject());
            return;
        }
        for (int32_t i = registry.Count() - 1; i >= 0; --i)
            if (!Alive(registry[i]))
                registry.RemoveAt(i);
        Register(self);
    }

    void PlayModeObjectSwitcher::OnDestroy()
    {
        if (s_RunsInEditor)
            Restore();
    }

    // Leaves the objects as they would be while playing: edit-time ones off, play-time ones on.
    // During play it does nothing, since Switch has already set that state.
    void PlayModeObjectSwitcher::Restore()
    {
        if (Playing())
            return;
        Clean();
        SetActive(*editTime, false);
        SetActive(*playTime, true);
        for (int32_t i = 0; i < editable->Count(); ++i)
        {
            VE::GameObject& object = *editable->operator[](i);
            // Clears only the one bit and keeps the other flags: 12 becomes 4.
            object.set_hideFlags(static_cast<VE::HideFlags>(static_cast<int32_t>(object.get_hideFlags()) & ~kNotEditable));
        }
        Registry()->Remove(mrt::Ref<PlayModeObjectSwitcher>(this));
    }

    void PlayModeObjectSwitcher::Register(const mrt::Ref<PlayModeObjectSwitcher>& switcher)
    {
        if (!Registry()->Contains(switcher))
            Registry()->Add(switcher);
    }

    // Adds what the other switcher has and this one lacks; for a key both hold, this one's value
    // stays. New entries arrive in reverse order: merging [A, B] into [C] gives [C, B, A].
    void PlayModeObjectSwitcher::MergeFrom(const mrt::Ref<PlayModeObjectSwitcher>& other)
    {
        Objects* mine[] = {editable.Get(), editTime.Get(), playTime.Get(), others.Get()};
        Objects* theirs[] = {other->editable.Get(), other->editTime.Get(), other->playTime.Get(), other->others.Get()};
        for (int list = 0; list < 4; ++list)
            for (int32_t i = theirs[list]->Count() - 1; i >= 0; --i)
                if (!mine[list]->Contains(theirs[list]->operator[](i)))
                    mine[list]->Add(theirs[list]->operator[](i));
        for (int32_t i = other->keys->Count() - 1; i >= 0; --i)
        {
            const mrt::Ref<VE::GameObject>& key = other->keys->operator[](i);
            if (keys->Contains(key))
                continue;
            const VE::Vector4 value = other->values->operator[](i);
            // Lists and table are written together, because the next LoadTable discards anything
            // that is in the table alone. Add raises on a key the table already has, so table and
            // keys must agree before the merge.
            keys->Add(key);
            values->Add(value);
            table->Add(key, value);
        }
    }

    // The inverse of LoadTable. After a direct change to the table it has to run before the next
    // Clean, or the change is lost.
    void PlayModeObjectSwitcher::StoreTable()
    {
        keys->Clear();
        values->Clear();
        table->ForEach([this](const mrt::Ref<VE::GameObject>& key, const VE::Vector4& value) {
            keys->Add(key);
            values->Add(value);
        });
    }

    void PlayModeObjectSwitcher::LoadTable()
    {
        table->Clear();
        for (int32_t i = 0; i < keys->Count(); ++i)
            table->Add(keys->operator[](i), values->operator[](i));
    }

    void PlayModeObjectSwitcher::Bind(mrt::ClassBuilder<PlayModeObjectSwitcher>& c)
    {
        c.Field("editable", &PlayModeObjectSwitcher::editable);
        c.Field("editTime", &PlayModeObjectSwitcher::editTime);
        c.Field("playTime", &PlayModeObjectSwitcher::playTime);
        c.Field("others", &PlayModeObjectSwitcher::others);
        c.Field("keys", &PlayModeObjectSwitcher::keys);
        c.Field("values", &PlayModeObjectSwitcher::values);
        c.Method("Awake", &PlayModeObjectSwitcher::Awake);
        c.Method("OnDestroy", &PlayModeObjectSwitcher::OnDestroy);
    }

    mrt::Ref<VE::Sprite> WhiteSpriteProvider::Get()
    {
        // Held for the process: never released at exit, after the engine.
        static mrt::Ref<VE::Sprite>& s_Sprite = *new mrt::Ref<VE::Sprite>();
        // True both before the first call and after the engine has destroyed the sprite while the
        // reference was still held.
        if (!Alive(s_Sprite))
        {
            // Format 4 (32-bit colour) with a mip chain.
            mrt::Ref<VE::Texture2D> texture = VE::Texture2D::New(1, 1, static_cast<VE::TextureFormat>(4), true);
            texture->SetPixel(0, 0, VE::Color(1.0f, 1.0f, 1.0f, 1.0f));
            texture->Apply();
            s_Sprite = VE::Sprite::Create(texture, VE::Rect(0.0f, 0.0f, 1.0f, 1.0f), VE::Vector2(0.0f, 0.0f));
        }
        return s_Sprite;
    }
}
