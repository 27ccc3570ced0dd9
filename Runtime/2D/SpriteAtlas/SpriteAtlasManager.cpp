/*
 * Matches sprites to registered atlases by tag, and asks managed code for the tags nobody has
 * registered. A lookup that finds no live atlas puts the sprite on a waiting list per tag; Update
 * later sends the requests, and Register binds the waiting sprites. Objects are kept as instance
 * ids and resolved at each use, so a destroyed sprite or atlas shows up as an id that no longer
 * resolves. The manager is created and destroyed through an init and cleanup node, and the player
 * loop drives Update.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include <algorithm>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
const char kRequestExceptionPrefix[] = "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.";
const char kRegisteredExceptionPrefix[] =
    "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.";

SpriteAtlasManager* s_Manager = nullptr;

// Gives null for id 0, for an id that no longer resolves and for an object of another type, so the
// callers need only one check.
template<class T>
T* ResolveAs(InstanceID id)
{
    if (id == 0)
        return nullptr;
    Object* object = PPtrResolve(id);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// Unique drops only neighbouring duplicates, so the sort has to come first. The ascending order
// also makes the first element the lowest id, which GetAtlasForSprite relies on.
void SortUnique(dynamic_array<InstanceID>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The managed calls. Each answers false when the managed code threw; the
// exception is logged under the prefix and goes no further.
bool InvokeRequestAtlas(ScriptingMethodPtr method, const core::string& tag, bool& listened, const char* prefix)
{
    // A null method counts as completed but not listened to, so the caller warns about a missing
    // listener and does not treat it as an exception.
    listened = false;
    if (method == nullptr)
        return true;
    ScriptingInvocation invocation(method);
    invocation.AddString(tag.c_str());
    // The invocation's own logging is turned off because the exception is logged below with the
    // prefix; otherwise it could be reported twice.
    invocation.logException = false;
    ScriptingExceptionPtr exception;
    listened = invocation.InvokeBool(&exception);
    if (exception.Get() != nullptr)
    {
        LogScriptingException(exception, 0, prefix);
        return false;
    }
    return true;
}

bool InvokePostRegisteredAtlas(ScriptingMethodPtr method, SpriteAtlas& atlas, const char* prefix)
{
    if (method == nullptr)
        return true;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingWrapperForObject(&atlas));
    invocation.logException = false;
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    if (exception.Get() != nullptr)
    {
        LogScriptingException(exception, 0, prefix);
        return false;
    }
    return true;
}

InitCleanupNode s_SpriteAtlasManagerNode;
void InitManager(void*) { CreateSpriteAtlasManager(); }
void CleanupManager(void*) { DestroySpriteAtlasManager(); }
struct RegisterSpriteAtlasManagerNode
{
    // The constructor of this static object registers the node during static initialisation,
    // before the init functions run.
    RegisterSpriteAtlasManagerNode() { RegisterInitCleanupNode(&s_SpriteAtlasManagerNode, InitManager, CleanupManager, kInitOrderDefault, nullptr); }
} s_RegisterSpriteAtlasManagerNode;
}

SpriteAtlasManager::SpriteAtlasManager()
    : m_RequestedTags(kMemSpriteAtlas), m_RequestsPending(false), m_CheckDeadAtlases(false)
{
    SetPlayerLoopSystemCallback("EarlyUpdate/SpriteAtlasManagerUpdate", &SpriteAtlasManagerUpdateCallback);
}

SpriteAtlasManager::~SpriteAtlasManager()
{
    m_RequestedTags.clear_dealloc();
    m_PendingSpritesByTag.clear();
    m_AtlasesByTag.clear();
}

SpriteAtlas* SpriteAtlasManager::GetAtlasForSprite(InstanceID spriteID)
{
    Sprite* sprite = ResolveAs<Sprite>(spriteID);
    if (sprite == nullptr)
        return nullptr;
    dynamic_array<InstanceID> candidates(kMemTempAlloc);
    // Candidates are gathered over all tags before one is chosen, so the order of the sprite's
    // tags has no influence on the result.
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        auto it = m_AtlasesByTag.find(tag);
        if (it == m_AtlasesByTag.end())
            continue;
        for (InstanceID id : it->second)
        {
            if (ResolveAs<SpriteAtlas>(id) != nullptr)
                candidates.push_back(id);
            else
                m_CheckDeadAtlases = true;
        }
    }
    // An atlas found twice must count once: a sprite tagged y and y collects the same id two
    // times, and without this it would trigger the warning below.
    SortUnique(candidates);
    if (candidates.empty())
    {
        QueueAtlasRequest(spriteID);
        return nullptr;
    }
    // Several atlases are not an error. Each one adds its tag and a comma, so two atlases tagged x
    // read as (x,x,), and the lowest id is used.
    if (candidates.size() > 1)
    {
        core::string tags;
        for (InstanceID id : candidates)
        {
            tags += ResolveAs<SpriteAtlas>(id)->GetTag();
            tags += ",";
        }
        core::string message = "Sprite ";
        message += sprite->GetName();
        message += " matches more than one atlases (";
        message += tags;
        message += "). Default to first atlas.";
        WarningString(message);
    }
    return ResolveAs<SpriteAtlas>(candidates[0]);
}

void SpriteAtlasManager::QueueAtlasRequest(InstanceID spriteID)
{
    Sprite* sprite = ResolveAs<Sprite>(spriteID);
    if (sprite == nullptr)
        return;
    // The sprite waits under each of its tags, so whichever atlas is registered first can bind it.
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        auto it = m_PendingSpritesByTag.find(tag);
        if (it != m_PendingSpritesByTag.end())
        {
            // Sprites already wait for this tag, so it has been queued before; joining them adds
            // no second request.
            it->second.push_back(spriteID);
            continue;
        }
        dynamic_array<InstanceID> waiting(kMemDynamicArray);
        waiting.push_back(spriteID);
        m_PendingSpritesByTag.emplace(tag, waiting);
        if (!std::binary_search(m_RequestedTags.begin(), m_RequestedTags.end(), tag))
            m_RequestedTags.push_back(tag);
        // Raised even when the tag is still listed from a round that stopped early, so the next
        // update sends the whole list again.
        m_RequestsPending = true;
    }
}

void SpriteAtlasManager::Register(InstanceID atlasID)
{
    SpriteAtlas* atlas = ResolveAs<SpriteAtlas>(atlasID);
    if (atlas == nullptr)
        return;
    const core::string tag = atlas->GetTag();
    auto it = m_AtlasesByTag.find(tag);
    if (it == m_AtlasesByTag.end())
    {
        dynamic_array<InstanceID> ids(kMemSpriteAtlas);
        ids.push_back(atlasID);
        m_AtlasesByTag.emplace(tag, ids);
    }
    else
    {
        it->second.push_back(atlasID);
        // Registering the same atlas again leaves one entry, and the list stays in ascending id
        // order.
        SortUnique(it->second);
    }
    auto pending = m_PendingSpritesByTag.find(tag);
    if (pending != m_PendingSpritesByTag.end())
    {
        // The list is copied and its entry erased before any sprite is touched, so the loop holds
        // no iterator into the map should SetAtlas lead back into this manager.
        const dynamic_array<InstanceID> waiting = pending->second;
        m_PendingSpritesByTag.erase(pending);
        for (InstanceID spriteID : waiting)
            if (Sprite* sprite = ResolveAs<Sprite>(spriteID))
                sprite->SetAtlas(atlasID);
    }
    // A method set through SetManagedMethods wins over the class table. While the table is not
    // filled the method stays null and the call is skipped.
    ScriptingMethodPtr method = m_PostRegisteredAtlas;
    if (method == nullptr)
        if (CoreScriptingClasses* classes = GetCoreScriptingClassesIfFilled())
            method = classes->spriteAtlasManager_PostRegisteredAtlas;
    // The result is ignored on purpose of order: the atlas is registered and the sprites are bound
    // by now, and a throwing listener undoes neither.
    InvokePostRegisteredAtlas(method, *atlas, kRegisteredExceptionPrefix);
}

void SpriteAtlasManager::Update()
{
    // Dead atlases are only flagged during lookups and are removed here, so GetAtlasForSprite
    // never erases from the lists it is walking.
    if (m_CheckDeadAtlases)
    {
        RemoveDeadAtlases();
        m_CheckDeadAtlases = false;
    }
    if (m_RequestsPending)
        SendAtlasRequests();
}

void SpriteAtlasManager::RemoveDeadAtlases()
{
    for (auto it = m_AtlasesByTag.begin(); it != m_AtlasesByTag.end();)
    {
        dynamic_array<InstanceID>& ids = it->second;
        // Remove_if moves the live ids to the front in their old order, so the list stays sorted
        // after the erase.
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](InstanceID id) { return ResolveAs<SpriteAtlas>(id) == nullptr; }),
                  ids.end());
        // A tag without atlases leaves the map altogether. Erase returns the next iterator, which
        // is why the loop header does not advance.
        if (ids.empty())
            it = m_AtlasesByTag.erase(it);
        else
            ++it;
    }
}

void SpriteAtlasManager::SendAtlasRequests()
{
    // Tags are appended in the order they were queued, so they are sorted before duplicates are
    // dropped. Requests thus go out alphabetically: with zeta and alpha queued, alpha is asked for
    // first.
    std::sort(m_RequestedTags.begin(), m_RequestedTags.end());
    m_RequestedTags.erase(std::unique(m_RequestedTags.begin(), m_RequestedTags.end()), m_RequestedTags.end());
    // The callbacks may queue new tags: send a copy.
    const dynamic_array<core::string> tags = m_RequestedTags;
    ScriptingMethodPtr method = m_RequestAtlas;
    if (method == nullptr)
        if (CoreScriptingClasses* classes = GetCoreScriptingClassesIfFilled())
            method = classes->spriteAtlasManager_RequestAtlas;
    for (const core::string& tag : tags)
    {
        bool listened = false;
        const bool completed = InvokeRequestAtlas(method, tag, listened, kRequestExceptionPrefix);
        // An exception ends the round. The flag goes down but the tags stay listed, so nothing is
        // retried each frame; the next round starts once a new tag is queued.
        if (!completed)
        {
            m_RequestsPending = false;
            return;
        }
        // The first tag without a listener ends the round in the same way, which limits the
        // warning to one per round.
        if (!listened)
        {
            WarningString("SpriteAtlasManager.atlasRequested wasn't listened to while " + tag + " requested.");
            m_RequestsPending = false;
            return;
        }
    }
    // Reached only when each tag sent was listened to. The sprites stay in m_PendingSpritesByTag
    // until Register, so later sprites with the same tag wait with them and cause no new request.
    m_RequestedTags.clear();
    m_RequestsPending = false;
}

dynamic_array<InstanceID> SpriteAtlasManager::GetAtlasesOfTag(const core::string& tag) const
{
    auto it = m_AtlasesByTag.find(tag);
    // Both branches return by value, so the caller may keep or change the list without affecting
    // the manager.
    return it == m_AtlasesByTag.end() ? dynamic_array<InstanceID>(kMemTempAlloc) : it->second;
}

size_t SpriteAtlasManager::GetPendingSpriteCount(const core::string& tag) const
{
    auto it = m_PendingSpritesByTag.find(tag);
    // Counts entries, not distinct sprites: a sprite that lists a tag twice is counted twice.
    return it == m_PendingSpritesByTag.end() ? 0 : it->second.size();
}

SpriteAtlasManager* GetSpriteAtlasManager() { return s_Manager; }

void CreateSpriteAtlasManager()
{
    if (s_Manager == nullptr)
        s_Manager = new SpriteAtlasManager();
}

void DestroySpriteAtlasManager()
{
    if (s_Manager == nullptr)
        return;
    // The callback is unhooked before the manager is deleted, so the player loop stops calling in
    // first.
    SetPlayerLoopSystemCallback("EarlyUpdate/SpriteAtlasManagerUpdate", nullptr);
    delete s_Manager;
    s_Manager = nullptr;
}

void SpriteAtlasManagerUpdateCallback()
{
    // The callback is a free function that looks the manager up on each call, so it does nothing
    // when there is none.
    if (s_Manager != nullptr)
        s_Manager->Update();
}
