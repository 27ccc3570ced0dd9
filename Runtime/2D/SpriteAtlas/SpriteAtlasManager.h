#pragma once

// Binds sprites to atlases they do not reference directly. A sprite that
// lists atlas tags but has no atlas asks here; when no atlas of its tags is
// registered, the tags are queued and handed to managed listeners at the next
// update, which load an atlas and register it; registering binds every sprite
// waiting for the atlas's tag. One manager per process, main thread only.

#include <cstdint>
#include <map>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class SpriteAtlas;
typedef int32_t InstanceID;

class SpriteAtlasManager
{
public:
    SpriteAtlasManager();
    virtual ~SpriteAtlasManager();

    // The atlas the sprite binds to, or null after queueing a request.
    SpriteAtlas* GetAtlasForSprite(InstanceID sprite);
    void Register(InstanceID atlas);
    void Update();

    // The managed methods "RequestAtlas" (static, string -> bool) and
    // "PostRegisteredAtlas" (static, atlas); null ones come from the core
    // scripting class table.
    void SetManagedMethods(ScriptingMethodPtr requestAtlas, ScriptingMethodPtr postRegisteredAtlas)
    {
        m_RequestAtlas = requestAtlas;
        m_PostRegisteredAtlas = postRegisteredAtlas;
    }

    const dynamic_array<core::string>& GetRequestedTags() const { return m_RequestedTags; }
    bool AreRequestsPending() const { return m_RequestsPending; }
    // The registered atlases of a tag (empty when none).
    dynamic_array<InstanceID> GetAtlasesOfTag(const core::string& tag) const;
    size_t GetPendingSpriteCount(const core::string& tag) const;

private:
    void QueueAtlasRequest(InstanceID sprite);
    void RemoveDeadAtlases();
    void SendAtlasRequests();

    std::map<core::string, dynamic_array<InstanceID>> m_AtlasesByTag;
    std::map<core::string, dynamic_array<InstanceID>> m_PendingSpritesByTag;
    dynamic_array<core::string> m_RequestedTags;
    bool m_RequestsPending;
    bool m_CheckDeadAtlases;
    ScriptingMethodPtr m_RequestAtlas = nullptr;
    ScriptingMethodPtr m_PostRegisteredAtlas = nullptr;
};

// Null before start-up created it.
SpriteAtlasManager* GetSpriteAtlasManager();
void CreateSpriteAtlasManager();
void DestroySpriteAtlasManager();
// The player-loop system's callback.
void SpriteAtlasManagerUpdateCallback();
