#pragma once

// The engine start of the fuzz and benchmark programs that build UI scenes
// in managed code: the engine's assemblies and the UI package's classes,
// the script manager that lets game objects take managed components, and the
// frame clock. Once per process. Packages above the UI package (the mesh
// text package) come after its classes, and the script manager knows them.

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ScriptingResourceIndex.h"
#include "Runtime/Mono/MonoManager.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/UiRegistration.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

inline void StartManagedUiProgram(std::initializer_list<EngineManagedAssembly> packages = {})
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    EngineStartOptions options;
    AddEngineAssemblies(options);
    options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", [](mrt::Assembly& a) { VezozEngine::UI::RegisterUiClasses(a); }});
    for (const EngineManagedAssembly& package : packages)
        options.managedAssemblies.push_back(package);
    StartProgramEngine(options);
    if (GetTimeManagerPtr() == nullptr)
        CreateTimeManager();
    MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
    SetManagerInSlot(kMonoManagerSlot, manager);
    manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "Game.dll", "VezozEngine.UIModule.dll",
                                   "VezozEngine.TextRenderingModule.dll"};
    for (const EngineManagedAssembly& package : packages)
        manager->GetAssemblyNames().push_back(core::string(package.fileName));
    manager->AwakeAfterLoad(0);
}

// Ends one input of a program that builds a UI scene per input, after its
// root was destroyed: the destructions waiting for a frame's end (hidden
// lists, blockers) run now, and a canvas update drops the destroyed elements
// from the rebuild queues. Kept, they would carry this input's objects into
// the next one, and every input would look like a leak to the fuzzer, which
// then scans the whole heap after it.
inline void EndManagedUiInput()
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->ClearAll();
    VezozEngine::Canvas::SendWillRenderCanvases();
}

// A new game object with a rect transform of the given size under parent.
inline mrt::Ref<VezozEngine::RectTransform> NewProgramRect(const char* name, const mrt::Ref<VezozEngine::RectTransform>& parent,
                                                           VezozEngine::Vector2 size)
{
    mrt::Ref<VezozEngine::GameObject> go = VezozEngine::GameObject::New(mrt::Str(name));
    mrt::Ref<VezozEngine::RectTransform> rect = go->AddComponent<VezozEngine::RectTransform>();
    if (parent)
        rect->SetParent(parent, false);
    rect->set_sizeDelta(size);
    return rect;
}

// A copy under parent of the control that build makes, which is built the
// first time this call site is reached and then never shown or changed: the
// engine's clone (as of a prefab) is the control as built, its stored state
// and references remapped into the copy, with the copy's components woken
// afresh. For programs that need a fresh control per input and would spend
// most of it building one. Each call site passes its own lambda.
template <class Build>
inline mrt::Ref<VezozEngine::GameObject> CopyOfBuiltControl(Build&& build, const mrt::Ref<VezozEngine::RectTransform>& parent)
{
    static_assert(!std::is_pointer_v<std::decay_t<Build>>, "pass a lambda: one type, one control");
    // Held by a plain pointer: still reachable, not a leak, when the process ends.
    static const mrt::Ref<VezozEngine::GameObject>* s_Built = [&build] {
        auto* built = new mrt::Ref<VezozEngine::GameObject>(build());
        // What the build queued for the canvases goes before the first copy.
        EndManagedUiInput();
        return built;
    }();
    return VezozEngine::Object::Instantiate(*s_Built, mrt::Ref<VezozEngine::Object>(parent), false);
}

// Resources the managed loads find by path (SetScriptingResourceIndex).
class ProgramResources final : public IScriptingResourceIndex
{
public:
    size_t GetEntryCount() const override { return entries.size(); }
    ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
    std::vector<ScriptingResourceEntry> entries;
};
