/*
 * Keeps one cache of GL framebuffer objects per context, keyed by the attached surfaces, and
 * tracks the active render target with its load and store actions. SetRenderTarget discards what
 * the outgoing target does not keep, then chooses the new framebuffer but leaves its loads
 * pending. ApplyPendingLoads, which Clear also calls, binds it, applies viewport and scissor and
 * handles contents that need not be loaded. The context table owns the caches and tells the others
 * when a surface dies; they remember the names until PurgeDestroyedObjects. Free functions handle
 * renderbuffers, draw buffers, blits and invalidation.
 */
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Constructs the object in memory taken under the graphics label. It has to be released with
    // DeleteGfx, which runs the destructor and frees under the same label.
    template<typename T, typename... A>
    T* NewGfx(A&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(T), kMemGfxDevice, alignof(T), __FILE__, __LINE__);
        return new (memory) T(static_cast<A&&>(args)...);
    }

    template<typename T>
    void DeleteGfx(T* object)
    {
        if (object == nullptr)
            return;
        object->~T();
        FreeWithLabel(object, kMemGfxDevice);
    }

    // Takes a resource ID, not a GL name. IDs must be below 0x100000 = 1048576; a larger one logs
    // an error and gives null, so callers must test the result.
    const TextureRecordGLES* FindTexture(uint32_t id)
    {
        if (id >= 0x100000)
        {
            ErrorString(FormatString("Resource ID out of range in %s: %u (max is %u)", "GetResource", id, 1048575u));
            return nullptr;
        }
        return static_cast<const TextureRecordGLES*>(GetResourceIDMap().GetResource(id));
    }
}

// Orders the framebuffer map. Two keys with no difference here share one framebuffer, so a field
// added to the key has to be compared too. The colour count comes first so that the loop compares
// equally many slots on both sides.
bool AttachmentKeyGLES::operator<(const AttachmentKeyGLES& o) const
{
    if (colorCount != o.colorCount)
        return colorCount < o.colorCount;
    for (int i = 0; i < colorCount; ++i)
    {
        if (colorTextures[i] != o.colorTextures[i])
            return colorTextures[i] < o.colorTextures[i];
        if (colorRenderbuffers[i] != o.colorRenderbuffers[i])
            return colorRenderbuffers[i] < o.colorRenderbuffers[i];
    }
    // Tells a target without a depth surface from one whose depth surface has only zero names.
    if (hasDepth != o.hasDepth)
        return hasDepth < o.hasDepth;
    if (depthRenderbuffer != o.depthRenderbuffer)
        return depthRenderbuffer < o.depthRenderbuffer;
    if (depthTexture != o.depthTexture)
        return depthTexture < o.depthTexture;
    if (stencilRenderbuffer != o.stencilRenderbuffer)
        return stencilRenderbuffer < o.stencilRenderbuffer;
    if (mipLevel != o.mipLevel)
        return mipLevel < o.mipLevel;
    if (cubeFace != o.cubeFace)
        return cubeFace < o.cubeFace;
    return depthSlice < o.depthSlice;
}

// The key holds IDs and names rather than surface pointers, so different surface records over the
// same objects find the same framebuffer. The set's flags are not part of it.
AttachmentKeyGLES MakeAttachmentKey(const AttachmentSetGLES& set)
{
    AttachmentKeyGLES key;
    // Empty and null colour slots stay 0, which RemoveFramebuffersUsing never takes for a match.
    std::memset(&key, 0, sizeof(key));
    key.colorCount = set.colorCount;
    for (int i = 0; i < set.colorCount && i < 8; ++i)
        if (set.colors[i] != nullptr)
        {
            key.colorTextures[i] = set.colors[i]->textureID;
            key.colorRenderbuffers[i] = set.colors[i]->renderbuffer;
        }
    key.hasDepth = set.depth != nullptr;
    if (set.depth != nullptr)
    {
        key.depthRenderbuffer = set.depth->renderbuffer;
        key.depthTexture = set.depth->textureID;
        key.stencilRenderbuffer = set.depth->stencilRenderbuffer;
    }
    key.mipLevel = set.mipLevel;
    key.cubeFace = set.cubeFace;
    key.depthSlice = set.depthSlice;
    return key;
}

// Deletes the cache's own framebuffers through the layer, which must therefore outlive the cache.
// Registered ones are only dropped.
FramebufferCacheGLES::~FramebufferCacheGLES()
{
    for (auto& entry : m_Framebuffers)
        Forget(entry.second);
}

bool FramebufferCacheGLES::IsRegistered(GLContextObject framebuffer) const
{
    return std::find(m_Registered.begin(), m_Registered.end(), framebuffer) != m_Registered.end();
}

// Deletes a framebuffer the cache made, or lets go of a registered one. The argument is usually
// the value inside a map entry; erasing that entry is left to the caller.
void FramebufferCacheGLES::Forget(GLContextObject& framebuffer)
{
    if (!IsRegistered(framebuffer))
    {
        m_Layer.DeleteFramebuffer(framebuffer, m_BackBuffer);
        return;
    }
    // The shell deletes its own; the cache only stops pointing at it.
    if (m_BackBuffer == framebuffer)
        m_BackBuffer = GLContextObject{0, kInvalidGLContextHandle};
    // Falls back to framebuffer 0 of the current context, so the active target does not keep a
    // name the cache has let go.
    if (m_ActiveFramebuffer == framebuffer)
        m_ActiveFramebuffer = GLContextObject{0, m_Layer.GetCurrentContextHandle()};
    m_Registered.erase(std::find(m_Registered.begin(), m_Registered.end(), framebuffer));
    // Overwritten last, because the comparisons and the search above still need the old value.
    framebuffer = GLContextObject{kInvalidGLName, kInvalidGLContextHandle};
}

// Takes in a framebuffer made elsewhere, so that GetFramebuffer returns it for this set instead of
// building one. Registering the same pair again changes nothing; a different framebuffer replaces
// the old one, which goes through Forget.
void FramebufferCacheGLES::RegisterFramebuffer(const AttachmentSetGLES& set, GLContextObject framebuffer)
{
    const AttachmentKeyGLES key = MakeAttachmentKey(set);
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
    {
        if (found->second == framebuffer)
            return;
        Forget(found->second);
        m_Framebuffers.erase(found);
    }
    m_Framebuffers.emplace(key, framebuffer);
    // Being in this list is what makes Forget drop the framebuffer instead of deleting it.
    if (!IsRegistered(framebuffer))
        m_Registered.push_back(framebuffer);
}

AttachmentSetGLES FramebufferCacheGLES::MakeAttachmentSet(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    AttachmentSetGLES set;
    set.colors[0] = color;
    set.colorCount = color != nullptr ? 1 : 0;
    set.depth = depth;
    set.mipLevel = 0;
    // A face of -1 names no single face: a cube surface is attached whole where GL can do it,
    // otherwise by its first face.
    set.cubeFace = -1;
    set.depthSlice = 0;
    set.flags = 0;
    return set;
}

// Attaches to whatever framebuffer is bound at the target, so the caller binds first. The
// surface's dimension picks the GL call, and the set gives the mip level, face and slice.
void FramebufferCacheGLES::AttachTexture(const AttachmentSetGLES& set, const RenderSurfaceGLES& surface, GLenum attachment,
                                         const TextureRecordGLES& texture, GLenum target)
{
    GlesApi& api = m_Layer.api;
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    int level = set.mipLevel;
    if (level != 0 && !g.hasRenderToMipLevel)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Keeps the level inside the texture: level 5 of a texture with 3 mips becomes 2, and a mip
    // count of 0 gives level 0.
    if (level > texture.mipCount - 1)
        level = texture.mipCount > 0 ? texture.mipCount - 1 : 0;

    switch (surface.dimension)
    {
        case 4: // cube
        {
            // glFramebufferTexture attaches all six faces at once for layered rendering. Otherwise
            // one face is attached, clamped to 0..5: -1 becomes 0 and 7 becomes 5.
            if (set.cubeFace < 0 && api.glFramebufferTexture != nullptr && g.isES31OrAbove)
            {
                api.glFramebufferTexture(target, attachment, texture.name, level);
                break;
            }
            int face = set.cubeFace < 0 ? 0 : (set.cubeFace >= 6 ? 5 : set.cubeFace);
            api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face, texture.name, level);
            break;
        }
        case 3:
        case 5:
        case 6:
            // A slice of -1 asks for all layers. Where they cannot be attached together, it falls
            // back to layer 0.
            if (set.depthSlice == -1 && api.glFramebufferTexture != nullptr && g.isES31OrAbove)
                api.glFramebufferTexture(target, attachment, texture.name, level);
            else
                api.glFramebufferTextureLayer(target, attachment, texture.name, level, set.depthSlice < 0 ? 0 : set.depthSlice);
            break;
        default:
            // A multisample texture has its own GL target. The next case is different: the texture
            // itself is single-sampled, and the driver renders with several samples and resolves
            // them into it.
            if (texture.target == GL_TEXTURE_2D_MULTISAMPLE)
                api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D_MULTISAMPLE, texture.name, level);
            else if (surface.samples > 1 && g.hasMultisampledRenderToTexture && api.glFramebufferTexture2DMultisample != nullptr)
                api.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture.name, level, surface.samples);
            else
                api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture.name, level);
            break;
    }
}

// Returns the cached framebuffer for the set or builds one. Building binds the new object for a
// while and then puts the previous binding back, so callers see no change of binding.
GLContextObject FramebufferCacheGLES::GetFramebuffer(const AttachmentSetGLES& set)
{
    const AttachmentKeyGLES key = MakeAttachmentKey(set);
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    GlesApi& api = m_Layer.api;
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    const GLContextObject framebuffer = m_Layer.GenFramebuffer();
    const GLContextObject previous = m_Layer.GetFramebufferBinding(0);
    // The attachment and draw buffer calls below act on the bound framebuffer, so this comes
    // before them.
    m_Layer.BindFramebuffer(0, framebuffer);
    const GLenum target = GetFramebufferTarget(m_Layer.tables, 0);

    GLenum drawBuffers[8];
    for (int i = 0; i < set.colorCount && i < 8; ++i)
    {
        const RenderSurfaceGLES* color = set.colors[i];
        // A skipped slot keeps GL_NONE, so later outputs keep their index: colours A, null, B give
        // attachment 0, none, attachment 2.
        drawBuffers[i] = GL_NONE;
        if (color == nullptr || (color->flags & kRenderSurfaceNoAttachment))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + (GLenum)i;
        const TextureRecordGLES* texture = color->textureID != 0 ? FindTexture(color->textureID) : nullptr;
        // A surface with no usable texture record or no format is attached by its renderbuffer
        // instead.
        if (texture != nullptr && texture->name != 0 && color->graphicsFormat != 0)
            AttachTexture(set, *color, GL_COLOR_ATTACHMENT0 + (GLenum)i, *texture, target);
        else
            api.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0 + (GLenum)i, GL_RENDERBUFFER, color->renderbuffer);
    }

    const RenderSurfaceGLES* depth = set.depth;
    if (depth != nullptr && (depth->flags & kRenderSurfaceNoAttachment) == 0)
    {
        const bool stencil = GLFormatHasStencil(depth->graphicsFormat);
        const TextureRecordGLES* texture = depth->textureID != 0 ? FindTexture(depth->textureID) : nullptr;
        if (texture != nullptr && texture->name != 0)
        {
            AttachTexture(set, *depth, GL_DEPTH_ATTACHMENT, *texture, target);
            // Texture name 0 detaches stencil. Otherwise it comes from the surface's separate
            // stencil renderbuffer if there is one, or from the depth texture itself, which then
            // holds both.
            if (!stencil || g.disableTextureStencilAttachment)
                api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            else if (depth->stencilRenderbuffer != 0)
                api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->stencilRenderbuffer);
            else
                AttachTexture(set, *depth, GL_STENCIL_ATTACHMENT, *texture, target);
        }
        else
        {
            api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            // With a stencil format and no separate renderbuffer, the depth renderbuffer serves
            // both attachments. Without stencil the name is 0, which detaches it.
            const uint32_t stencilName = stencil ? (depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer) : 0;
            api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilName);
        }
    }

    // Draw buffers are state of the framebuffer object, so setting them once while it is being
    // built is enough for later binds.
    if (g.hasMultipleRenderTargets && set.colorCount > 0)
        SetDrawBuffers(m_Layer, set.colorCount, drawBuffers);
    else if (set.colorCount == 0 && g.requireDrawBuffersForColorless)
    {
        // A depth-only target names no colour output, for drivers that need this said explicitly.
        const GLenum none = GL_NONE;
        SetDrawBuffers(m_Layer, 1, &none);
    }

    if (g.hasDebugLabel || g.hasKhrDebugLabel)
        LabelLikeAttachments(set, framebuffer.name);

    m_Layer.BindFramebuffer(0, previous);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

void FramebufferCacheGLES::LabelLikeAttachments(const AttachmentSetGLES& set, uint32_t framebuffer)
{
    // A debugger shows the framebuffer under its surfaces' name when they
    // all carry the same one.
    std::string shared;
    bool first = true;
    // The first attached surface sets the label and later ones must equal it. Null surfaces and
    // those without an attachment agree with anything.
    auto agrees = [&](const RenderSurfaceGLES* surface) {
        if (surface == nullptr || (surface->flags & kRenderSurfaceNoAttachment) != 0)
            return true;
        const TextureRecordGLES* texture = surface->textureID != 0 ? FindTexture(surface->textureID) : nullptr;
        // One zeroed byte more than the 128 asked for leaves room for the terminator.
        char label[129] = {};
        if (texture != nullptr && texture->name != 0)
            m_Layer.GetObjectLabel(7, texture->name, 128, label);
        else if (surface->renderbuffer != 0)
            m_Layer.GetObjectLabel(8, surface->renderbuffer, 128, label);
        // Neither a texture nor a renderbuffer: no label to share (asking GL
        // about name 0 would leave an error behind).
        if (first)
        {
            shared = label;
            first = false;
            return true;
        }
        return shared == label;
    };
    for (int i = 0; i < set.colorCount && i < 8; ++i)
        if (!agrees(set.colors[i]))
            return;
    // If first is still true, no surface was attached. An empty shared label means the surfaces
    // are unnamed, so there is nothing to copy either.
    if (!agrees(set.depth) || first || shared.empty())
        return;
    m_Layer.SetObjectLabel(9, framebuffer, -1, shared.c_str());
}

// Drops each cached framebuffer that uses one of the given objects. Returns true when the
// framebuffer bound on entry was deleted, in which case the caller has to bind another.
bool FramebufferCacheGLES::RemoveFramebuffersUsing(uint32_t textureID, uint32_t renderbuffer, uint32_t stencilRenderbuffer)
{
    const GLContextObject current = m_Layer.GetFramebufferBinding(0);
    bool currentDeleted = false;
    // 0 stands for no object, so a zero argument does not match the empty slots of a key.
    auto names = [](uint32_t a, uint32_t b) { return a != 0 && a == b; };
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        const AttachmentKeyGLES& key = it->first;
        bool uses = false;
        for (int i = 0; i < key.colorCount; ++i)
            uses = uses || names(textureID, key.colorTextures[i]) || names(renderbuffer, key.colorRenderbuffers[i]);
        if (key.hasDepth)
            uses = uses || names(textureID, key.depthTexture) || names(renderbuffer, key.depthRenderbuffer) ||
                   names(stencilRenderbuffer, key.stencilRenderbuffer);
        if (!uses)
        {
            ++it;
            continue;
        }
        // Tested before Forget, which overwrites the entry. A registered framebuffer is not
        // deleted, so it does not count.
        currentDeleted = currentDeleted || (it->second == current && !IsRegistered(it->second));
        Forget(it->second);
        // erase returns the next entry, so the loop goes on without touching the removed one.
        it = m_Framebuffers.erase(it);
    }
    if (!currentDeleted)
        m_Layer.BindFramebuffer(0, current);
    return currentDeleted;
}

// Must run while the surface record is still valid, since its names are read here. Framebuffer
// objects belong to a single context, so the other caches only note the names and clean up later,
// while this one removes its framebuffers now.
void FramebufferCacheGLES::OnSurfaceDestroyed(const RenderSurfaceGLES& surface)
{
    if (m_Contexts != nullptr)
        m_Contexts->ForEachOtherContext(
            this, [](FramebufferCacheGLES& other, void* user) { other.RememberDestroyed(*static_cast<const RenderSurfaceGLES*>(user)); },
            const_cast<RenderSurfaceGLES*>(&surface));
    ForgetSurfaceRecord(surface);
    RemoveFramebuffersUsing(surface.textureID, surface.renderbuffer, surface.stencilRenderbuffer);
}

void FramebufferCacheGLES::ForgetSurfaceRecord(const RenderSurfaceGLES& surface)
{
    // The surface's record goes with it: neither the mipmap list nor the
    // active set may point at it.
    m_PendingMipmaps.erase(std::remove(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), &surface), m_PendingMipmaps.end());
    bool active = m_Active.depth == &surface;
    for (int i = 0; i < m_Active.colorCount && i < 8; ++i)
        active = active || m_Active.colors[i] == &surface;
    if (active)
    {
        // The whole set is dropped even if only one of its surfaces is going, and its pending
        // loads go with it.
        m_Active = AttachmentSetGLES();
        m_PendingLoads = false;
    }
}

// The pointers are valid because ForgetSurfaceRecord takes a destroyed surface off the list. A
// surface without a texture record or GL name is skipped.
void FramebufferCacheGLES::GeneratePendingMipmaps()
{
    for (const RenderSurfaceGLES* surface : m_PendingMipmaps)
    {
        const TextureRecordGLES* texture = FindTexture(surface->textureID);
        if (texture != nullptr && texture->name != 0)
            GenerateTextureMips(m_Layer, texture->name, texture->target);
    }
    m_PendingMipmaps.clear();
}

// Runs on the cache of a context that is not current, so it makes no GL call. It stores IDs and
// names rather than the pointer, as the record is about to go.
void FramebufferCacheGLES::RememberDestroyed(const RenderSurfaceGLES& surface)
{
    if (surface.textureID != 0)
        m_DestroyedTextures.push_back(surface.textureID);
    for (uint32_t name : {surface.renderbuffer, surface.stencilRenderbuffer})
        if (name != 0)
            m_DestroyedRenderbuffers.push_back(name);
    ForgetSurfaceRecord(surface);
}

// Needs this cache's own context to be current, because it deletes framebuffers. Until it has run,
// a new object that reuses an old name could find a framebuffer built for the destroyed one.
void FramebufferCacheGLES::PurgeDestroyedObjects()
{
    for (uint32_t id : m_DestroyedTextures)
        RemoveFramebuffersUsing(id, 0, 0);
    // The list does not say whether a name held depth, colour or stencil, so each is tried in both
    // roles.
    for (uint32_t name : m_DestroyedRenderbuffers)
        RemoveFramebuffersUsing(0, name, name);
    m_DestroyedTextures.clear();
    m_DestroyedRenderbuffers.clear();
}

// The order matters: the discards and the mipmap search read the outgoing set and actions, which
// are overwritten further down.
void FramebufferCacheGLES::SetRenderTarget(const AttachmentSetGLES& set, const RenderTargetActionsGLES& actions)
{
    // What the outgoing target does not keep is discarded.
    uint32_t discard = 0;
    for (int i = 0; i < m_Active.colorCount && i < 8; ++i)
        if (m_Actions.colorStore[i] == 3)
            discard |= 1u << i;
    const bool discardDepth = m_Active.depth != nullptr && m_Actions.depthStore == 3;
    // Framebuffer 0 is left out here; its contents are not discarded on a target change.
    if ((discard != 0 || discardDepth) && m_ActiveFramebuffer.name != 0)
    {
        m_Layer.BindFramebuffer(0, m_ActiveFramebuffer);
        InvalidateAttachments(m_Layer, discard, discardDepth ? kDiscardDepth : 0u);
    }

    // A colour left behind that generates its mipmaps gets them before it
    // is read.
    for (int i = 0; i < m_Active.colorCount && i < 8; ++i)
    {
        const RenderSurfaceGLES* color = m_Active.colors[i];
        // Compared with the whole constant, so every bit of it has to be set.
        if (color == nullptr || (color->flags & kRenderSurfaceGeneratedMipmaps) != kRenderSurfaceGeneratedMipmaps)
            continue;
        bool staying = false;
        for (int j = 0; j < set.colorCount && j < 8; ++j)
            staying = staying || set.colors[j] == color;
        // A colour that is also in the new set is still being drawn to, so its mipmaps wait. The
        // search keeps a surface from being queued twice.
        if (!staying && std::find(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), color) == m_PendingMipmaps.end())
            m_PendingMipmaps.push_back(color);
    }
    m_Active = set;
    m_Actions = actions;
    // The first colour, or else the depth surface, gives the size for the viewport and the
    // scissor.
    const RenderSurfaceGLES* first = set.colorCount > 0 && set.colors[0] != nullptr ? set.colors[0] : set.depth;
    const int width = first != nullptr ? first->width : 0, height = first != nullptr ? first->height : 0;
    for (int which = 0; which < 2; ++which)
    {
        // Both rectangles restart at the full surface, so a 512 x 256 target gets 0, 0, 512, 256.
        // Own rectangles have to be requested after the target is set. With no surface to measure,
        // the size is 0 until then.
        m_Requested[which][0] = m_Requested[which][1] = 0;
        m_Requested[which][2] = width;
        m_Requested[which][3] = height;
    }
    // A target without surfaces is the back buffer: the default framebuffer,
    // or the one the shell made the default.
    if (set.colorCount == 0 && set.depth == nullptr)
        m_ActiveFramebuffer = m_BackBuffer.name != 0 ? m_BackBuffer : GLContextObject{0, m_Layer.GetCurrentContextHandle()};
    else
        m_ActiveFramebuffer = GetFramebuffer(set);
    // The loads wait for ApplyPendingLoads, which lets a Clear arriving first take their place.
    // Until then requested rectangles are only stored.
    m_PendingLoads = true;
}

void FramebufferCacheGLES::MakeActiveCurrent()
{
    m_Layer.BindFramebuffer(0, m_ActiveFramebuffer);
    ApplyRect(false);
    ApplyRect(true);
}

// Makes no GL call: it changes the recorded store action, which later steps read. Nothing happens
// unless the active framebuffer is the bound one.
void FramebufferCacheGLES::DiscardAfterPass(const RenderSurfaceGLES& surface)
{
    if (!(m_Layer.GetFramebufferBinding(0) == m_ActiveFramebuffer))
        return;
    for (int i = 0; i < m_Active.colorCount && i < 8; ++i)
        if (surface.isColor && m_Active.colors[i] == &surface)
            m_Actions.colorStore[i] = kRenderBufferStoreDontCare;
    if (!surface.isColor && m_Active.depth == &surface)
        m_Actions.depthStore = kRenderBufferStoreDontCare;
}

void FramebufferCacheGLES::InvalidateActiveDepthStencil()
{
    // A target without surfaces is the back buffer, which has its own depth.
    const bool backBuffer = m_Active.colorCount == 0 && m_Active.depth == nullptr;
    // Colour surfaces without a depth surface leave nothing to discard.
    if (!backBuffer && m_Active.depth == nullptr)
        return;
    m_Layer.BindFramebuffer(0, m_ActiveFramebuffer);
    // Only framebuffer 0 uses the back buffer names. A back buffer supplied by the shell is an
    // ordinary framebuffer object and takes attachment names. The active framebuffer stays bound
    // afterwards.
    InvalidateAttachments(m_Layer, 0, kDiscardDepth | (m_ActiveFramebuffer.name == 0 ? kDiscardBackBuffer : 0u));
}

// Once a colour has been resolved, its own contents are no longer needed if its store action is
// resolve or don't care. The earlier binding is restored, so this can be called in the middle of
// other work.
void FramebufferCacheGLES::DiscardResolvedAttachments(const RenderSurfaceGLES& surface)
{
    uint32_t discard = 0;
    for (int i = 0; i < m_Active.colorCount && i < 8; ++i)
        if (m_Active.colors[i] == &surface &&
            (m_Actions.colorStore[i] == kRenderBufferStoreResolve || m_Actions.colorStore[i] == kRenderBufferStoreDontCare))
            discard |= 1u << i;
    if (discard == 0 || m_ActiveFramebuffer.name == 0)
        return;
    const GLContextObject previous = m_Layer.GetFramebufferBinding(0);
    m_Layer.BindFramebuffer(0, m_ActiveFramebuffer);
    InvalidateAttachments(m_Layer, discard, 0u);
    m_Layer.BindFramebuffer(0, previous);
}

// Has to run before drawing to a new target. Queued mipmaps are generated even when no load is
// pending; the rest runs once per target change.
void FramebufferCacheGLES::ApplyPendingLoads(bool skip)
{
    if (!m_PendingMipmaps.empty())
        GeneratePendingMipmaps();
    if (!m_PendingLoads)
        return;
    m_PendingLoads = false;
    uint32_t dontCare = 0;
    bool allDontCare = m_Active.colorCount > 0;
    for (int i = 0; i < m_Active.colorCount && i < 8; ++i)
    {
        // Load action 2 means the old contents may be lost. With actions 2 and 0 the mask is
        // binary 01 and allDontCare becomes false.
        if (m_Actions.colorLoad[i] == 2)
            dontCare |= 1u << i;
        else
            allDontCare = false;
    }
    const bool depthDontCare = m_Active.depth != nullptr && m_Actions.depthLoad == 2;
    // Bound before the invalidation or clear below, since both act on the current framebuffer.
    MakeActiveCurrent();
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    const uint32_t discardFlags =
        (depthDontCare ? kDiscardDepth : 0u) | (m_ActiveFramebuffer.name == 0 ? kDiscardBackBuffer : 0u);
    if (g.invalidateOnLoad)
        InvalidateAttachments(m_Layer, dontCare, discardFlags);
    else if (g.clearInsteadOfInvalidate && !skip && (dontCare != 0 || depthDontCare))
    {
        // glClear with the colour bit clears all enabled draw buffers, so it may be used only when
        // no colour has to be kept. A mixed target goes to InvalidateAttachments, which can name
        // single slots.
        if (allDontCare)
        {
            static const float s_Black[4] = {0, 0, 0, 1};
            GLbitfield mask = GL_COLOR_BUFFER_BIT;
            if (depthDontCare)
                mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
            GlesApi& api = m_Layer.api;
            api.glClearColor(s_Black[0], s_Black[1], s_Black[2], s_Black[3]);
            if (depthDontCare)
            {
                api.glClearDepthf(1.0f);
                api.glClearStencil(0);
            }
            ++m_Layer.targetWrites;
            api.glClear(mask);
        }
        else
            InvalidateAttachments(m_Layer, dontCare, discardFlags);
    }
}

// Settles the pending loads first, which also binds the target and applies its rectangles, then
// clears what was requested and exists.
void FramebufferCacheGLES::Clear(int flags, const float color[4], float depth, int stencil)
{
    // A clear of the whole pending target makes its pending load moot.
    const bool whole = m_Requested[1][0] == 0 && m_Requested[1][1] == 0;
    ApplyPendingLoads(m_Layer.Caps().gles.clearInsteadOfInvalidate && whole);
    GLbitfield mask = 0;
    const RenderSurfaceGLES* first = m_Active.colorCount > 0 ? m_Active.colors[0] : nullptr;
    // A target without surfaces is the back buffer: its buffers are the
    // window's, unknown here, so every requested one is cleared (GL ignores
    // the bits of buffers it lacks).
    const bool backBuffer = m_Active.colorCount == 0 && m_Active.depth == nullptr;
    // Flag 1 asks for colour, 2 for depth and 4 for stencil. Flags 7 on a target whose depth
    // format has no stencil clear colour and depth only.
    if ((flags & 1) && (first == nullptr || (first->flags & kRenderSurfaceNoAttachment) == 0))
        mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & 2) && (backBuffer || (m_Active.depth != nullptr && (m_Active.depth->flags & kRenderSurfaceNoAttachment) == 0)))
        mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & 4) && (backBuffer || (m_Active.depth != nullptr && GLFormatHasStencil(m_Active.depth->graphicsFormat))))
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return;
    GlesApi& api = m_Layer.api;
    if (mask & GL_COLOR_BUFFER_BIT)
        api.glClearColor(color[0], color[1], color[2], color[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
        api.glClearDepthf(depth);
    if (mask & GL_STENCIL_BUFFER_BIT)
        api.glClearStencil(stencil);
    ++m_Layer.targetWrites;
    api.glClear(mask);
}

// While loads are pending the rectangle is only stored, because the target is not bound yet;
// MakeActiveCurrent applies it.
void FramebufferCacheGLES::RequestViewport(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::memcpy(m_Requested[0], rect, sizeof(rect));
    if (!m_PendingLoads)
        ApplyRect(false);
}

void FramebufferCacheGLES::RequestScissor(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::memcpy(m_Requested[1], rect, sizeof(rect));
    // Held back in the same way as the viewport, so both reach GL together with their target.
    if (!m_PendingLoads)
        ApplyRect(true);
}

// Skips GL when the rectangle equals the last one applied. This relies on m_Applied matching GL,
// so a viewport or scissor set elsewhere in the context would make it stale.
void FramebufferCacheGLES::ApplyRect(bool scissor)
{
    const int which = scissor ? 1 : 0;
    if (std::memcmp(m_Requested[which], m_Applied[which], sizeof(m_Applied[which])) == 0)
        return;
    std::memcpy(m_Applied[which], m_Requested[which], sizeof(m_Applied[which]));
    const int* r = m_Applied[which];
    if (scissor)
        m_Layer.api.glScissor(r[0], r[1], r[2], r[3]);
    else
        m_Layer.api.glViewport(r[0], r[1], r[2], r[3]);
}

// Gives up the old contents of the active target by setting the load actions to 2, the value
// ApplyPendingLoads tests. It does not make loads pending itself, and the next SetRenderTarget
// replaces these actions.
void FramebufferCacheGLES::BeginFrameTargets()
{
    for (uint8_t& load : m_Actions.colorLoad)
        load = 2;
    m_Actions.depthLoad = 2;
}

ContextTableGLES::~ContextTableGLES() { DestroyAll(); }

// Finds or creates the record of a context and makes it the current one. Handle 1 stands for the
// main context, which is the first one recorded; before there is one, it resolves to the context
// GL has current.
ContextRecordGLES* ContextTableGLES::MakeContextCurrent(CallLayerGLES& layer, GLContextHandle handle)
{
    if (handle == 1)
    {
        if (m_Main != nullptr)
        {
            m_Current = m_Main;
            layer.ResetGLStateCache(this);
            return m_Main;
        }
        handle = GetCurrentGLContextHandle();
    }
    layer.SetCurrentContextHandle(handle);
    if (m_Current == nullptr || m_Current->handle != handle)
    {
        auto found = m_Records.find(handle);
        ContextRecordGLES* record = found != m_Records.end() ? found->second : nullptr;
        // First sight of this context: it gets its own framebuffer cache and, where supported, its
        // own vertex array, as GL shares neither between contexts.
        if (record == nullptr)
        {
            record = NewGfx<ContextRecordGLES>();
            record->handle = handle;
            record->layer = &layer;
            record->framebuffers = NewGfx<FramebufferCacheGLES>(layer, this);
            if (layer.Caps().gles.hasVertexArrayObjects)
                record->defaultVertexArray = layer.GenVertexArray();
            m_Records.emplace(handle, record);
            if (m_Main == nullptr)
                m_Main = record;
        }
        m_Current = record;
    }
    // Cached state describes whichever context was current before, so it is reset even if the
    // record did not change.
    layer.ResetGLStateCache(this);
    return m_Current;
}

// The shell's framebuffer if the current cache has one as its back buffer, otherwise framebuffer 0
// with the context's handle. With no current context the handle is all ones.
GLContextObject ContextTableGLES::GetDefaultFramebuffer() const
{
    if (m_Current != nullptr && m_Current->framebuffers != nullptr)
        return m_Current->framebuffers->GetBackBuffer().name == 0 ? GLContextObject{0, m_Current->handle}
                                                                   : m_Current->framebuffers->GetBackBuffer();
    return GLContextObject{0, ~0ull};
}

// The caches visited belong to contexts that are not current, so the function must not make GL
// calls on them. It must not add or remove records either, as the map is being walked.
void ContextTableGLES::ForEachOtherContext(const FramebufferCacheGLES* except, void (*function)(FramebufferCacheGLES&, void*),
                                           void* user)
{
    for (auto& entry : m_Records)
        if (entry.second->framebuffers != nullptr && entry.second->framebuffers != except)
            function(*entry.second->framebuffers, user);
}

GLContextObject ContextTableGLES::GetDefaultVertexArray(CallLayerGLES& layer)
{
    if (m_Current == nullptr)
        return GLContextObject{0, ~0ull};
    // Makes a new vertex array when the layer no longer recognises the recorded one, so callers do
    // not get a dead name.
    if (layer.Caps().gles.hasVertexArrayObjects && !layer.IsVertexArray(m_Current->defaultVertexArray))
        m_Current->defaultVertexArray = layer.GenVertexArray();
    return m_Current->defaultVertexArray;
}

void ContextTableGLES::DestroyAll()
{
    for (auto& entry : m_Records)
    {
        // The cache goes first, since the record holds the only pointer used to reach it. Its
        // destructor calls the layer, which must still exist.
        DeleteGfx(entry.second->framebuffers);
        DeleteGfx(entry.second);
    }
    m_Records.clear();
    m_Current = m_Main = nullptr;
}

// Leaves renderbuffer 0 bound, whatever was bound before.
uint32_t CreateRenderbuffer(CallLayerGLES& layer, int samples, int graphicsFormat, int width, int height)
{
    GlesApi& api = layer.api;
    GLuint name = 0;
    api.glGenRenderbuffers(1, &name);
    api.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const GLenum internal = GetFormatEntry(layer.tables, graphicsFormat)->internalFormat;
    // A sample count of 0 or 1, or a device without multisampling, takes the plain storage call.
    if (samples > 1 && layer.Caps().gles.hasMSAA && api.glRenderbufferStorageMultisample != nullptr)
        api.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        api.glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    api.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// The name becomes invalid afterwards, so a second call does nothing.
void DeleteRenderbuffer(CallLayerGLES& layer, uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    layer.api.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    layer.api.glDeleteRenderbuffers(1, &name);
    name = kInvalidGLName;
}

void SetDrawBuffers(CallLayerGLES& layer, int count, const GLenum* attachments)
{
    // GL ES has no glDrawBuffer, so even a single attachment goes through the array call there.
    // The desktop path for one attachment reads attachments[0], so the array must not be empty.
    if ((count > 1 || layer.Caps().gles.isES) && layer.api.glDrawBuffers != nullptr)
        layer.api.glDrawBuffers(count, attachments);
    else if (layer.api.glDrawBuffer != nullptr)
        layer.api.glDrawBuffer(attachments[0]);
}

// Copies between two framebuffers and then restores the draw and read bindings. The intermediate
// is used only when a multisampled source has to be scaled and GL cannot do that in one blit.
void BlitFramebuffer(CallLayerGLES& layer, GLContextObject source, int readSelector, GLContextObject destination,
                     GLContextObject intermediate, GLRect src, GLRect dst, int maskSelector)
{
    GlesApi& api = layer.api;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const GLContextObject previousDraw = layer.GetFramebufferBinding(0);
    const GLContextObject previousRead = layer.GetFramebufferBinding(1);

    // GL_SAMPLES describes the draw framebuffer, so the source is bound there just for the query.
    layer.BindFramebuffer(0, source);
    GLint samples = 0;
    api.glGetIntegerv(GL_SAMPLES, &samples);
    const bool sameSize = src.width == dst.width && src.height == dst.height;
    // Equal sizes copy texel for texel. A scaled copy filters linearly, or asks for the scaled
    // resolve filter if the source has several samples.
    GLenum filter = GL_NEAREST;
    if (!sameSize)
        filter = samples > 1 ? kGL_SCALED_RESOLVE_FASTEST_EXT : GL_LINEAR;

    const bool srgbWasOn = g.hasSRGBWriteControl && layer.IsCapEnabled(kGLCapFramebufferSRGB);
    if (srgbWasOn && (maskSelector & 1))
        layer.DisableCap(kGLCapFramebufferSRGB);

    GLint previousReadBuffer = GL_BACK;
    // The read buffer is state of the read framebuffer, so it is saved before the source replaces
    // that binding.
    api.glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
    layer.BindFramebuffer(1, source);
    // Selector 1 keeps the source's read buffer. From 3 on it counts colour attachments, so 3
    // reads attachment 0 and 5 reads attachment 2; framebuffer 0 reads its back buffer.
    if (readSelector != 1)
    {
        GLenum readBuffer = GL_NONE;
        if (source.name == 0)
            readBuffer = GL_BACK;
        else if (readSelector == 2)
            readBuffer = GL_BACK;
        else if (readSelector >= 3)
            readBuffer = GL_COLOR_ATTACHMENT0 + (GLenum)(readSelector - 3);
        api.glReadBuffer(readBuffer);
    }

    static const GLbitfield s_Masks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    const GLbitfield mask = s_Masks[maskSelector & 3];
    ++layer.targetWrites;
    // Without the scaled blit extension, GL resolves a multisampled source only between rectangles
    // of equal size.
    if (sameSize || g.hasScaledMultisampleBlit || samples <= 1)
    {
        layer.BindFramebuffer(0, destination);
        api.glBlitFramebuffer(src.x, src.y, src.x + src.width, src.y + src.height, dst.x, dst.y, dst.x + dst.width,
                              dst.y + dst.height, mask, filter == kGL_SCALED_RESOLVE_FASTEST_EXT && !g.hasScaledMultisampleBlit ? GL_LINEAR : filter);
    }
    else
    {
        // Resolve at the source size first, then scale.
        layer.BindFramebuffer(0, intermediate);
        // The same rectangle is used on both sides, so the intermediate has to reach at least
        // src.x + src.width by src.y + src.height.
        api.glBlitFramebuffer(src.x, src.y, src.x + src.width, src.y + src.height, src.x, src.y, src.x + src.width,
                              src.y + src.height, mask, GL_NEAREST);
        layer.BindFramebuffer(1, intermediate);
        layer.BindFramebuffer(0, destination);
        api.glBlitFramebuffer(src.x, src.y, src.x + src.width, src.y + src.height, dst.x, dst.y, dst.x + dst.width,
                              dst.y + dst.height, mask, GL_LINEAR);
    }

    layer.BindFramebuffer(0, previousDraw);
    layer.BindFramebuffer(1, previousRead);
    if (readSelector != 1)
    {
        layer.BindFramebuffer(1, previousRead);
        // Only valid after the previous read framebuffer is bound again; earlier it would change
        // the source or the intermediate.
        api.glReadBuffer((GLenum)previousReadBuffer);
    }
    if (srgbWasOn && (maskSelector & 1))
        layer.EnableCap(kGLCapFramebufferSRGB);
}

// Tells GL that contents of the framebuffer bound at GL_FRAMEBUFFER may be lost, so the caller
// binds the right one first. It does nothing on devices without the call.
void InvalidateAttachments(CallLayerGLES& layer, uint32_t colorMask, uint32_t flags)
{
    const bool depth = (flags & kDiscardDepth) != 0;
    const bool backBuffer = (flags & kDiscardBackBuffer) != 0;
    const bool separateStencil = (flags & kDiscardSeparateStencil) != 0;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    if (!g.hasFramebufferDiscard || layer.api.glInvalidateFramebuffer == nullptr)
        return;
    // At most eight colours, depth and stencil are listed, which is ten entries. A colour mask of
    // binary 101 with depth gives colours 0 and 2, depth and stencil, so count is 4.
    GLenum attachments[11];
    int count = 0;
    for (int i = 0; i < 8; ++i)
        if (colorMask & (1u << i))
        {
            // Framebuffer 0 has its own names for its buffers and just one colour entry, so the
            // loop stops after the first set bit.
            attachments[count++] = backBuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + (GLenum)i;
            if (backBuffer)
                break;
        }
    if (depth)
    {
        attachments[count++] = backBuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        if (!separateStencil)
            attachments[count++] = backBuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        layer.api.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    // With the separate flag, stencil was left out of the list above and gets a call of its own.
    if (depth && separateStencil)
    {
        const GLenum stencil = backBuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        layer.api.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &stencil);
    }
}
