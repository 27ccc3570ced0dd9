/*
 * Turns a loaded font into a glyph table that text layout can query, and spreads the word when
 * glyphs or textures change. The glyph look-ups go through FindGlyph, which builds one key and
 * binary searches m_CharacterCache, a vector that must stay sorted by CharacterInfoKeyLess.
 * AwakeAfterLoad drives the setup in a fixed order: old grid fonts are scaled to pixels, the cache
 * is rebuilt from m_CharacterRects, and a dynamic font then opens its faces and resets its
 * texture. Text meshes are reached through a list of callbacks shared by all fonts, and one
 * observer slot is shared in the same way.
 */
#include "Modules/TextRendering/Font.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Modules/TextRendering/TextRenderingScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(TextRendering::Font, &NamedObject::s_TypeRecord, "Font", "TextRendering", 128, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(TextRendering::Font)

namespace TextRendering
{
namespace
{
    constexpr int32_t kMaxFontSize = 500;

    // Frame stamp for cache entries; 0 while there is no time manager, so glyphs can be looked up
    // before one exists.
    int32_t CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? static_cast<int32_t>(time->GetFrameCount()) : 0;
    }
}

// Strict weak order that the sort and every binary search of the cache share, so a change here
// must suit them all. Style runs downwards: for equal index and size, style 3 comes before style
// 0.
bool CharacterInfoKeyLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return a.style > b.style;
    return a.scale < b.scale;
}

FontImpl::FontImpl(Font& owner)
    : m_CharacterRects(kMemFont), m_FontData(kMemFont), m_FontNames(kMemFont), m_FallbackFonts(kMemFont), m_Owner(owner)
{
    ResetPacker();
}

// FreeType reads a memory face straight from the caller's buffer, so the faces must close while
// m_FontData is alive. The destructor body runs before the members are destroyed, which gives that
// order. Null entries stand for faces that failed to open and are skipped.
FontImpl::~FontImpl()
{
    for (auto& entry : m_FaceCache)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_FaceCache.clear();
}

// Maps a character code to the index stored in the cache. With m_ConvertCase 2 and a start offset
// of 32, 'A' (65) becomes 'a' (97) and then index 65. The dynamic marker -2 matches neither
// branch, so a dynamic font keeps the case as it is.
int32_t FontImpl::ConvertCharacter(int32_t code) const
{
    if (m_ConvertCase == 2)
    {
        code = static_cast<int8_t>(code);
        if (code >= 'A' && code <= 'Z')
            code += 32;
    }
    else if (m_ConvertCase == 1)
    {
        code = static_cast<int8_t>(code);
        if (code >= 'a' && code <= 'z')
            code -= 32;
    }
    // Wraps rather than overflows for any stored offset.
    return static_cast<int32_t>(static_cast<uint32_t>(code) - static_cast<uint32_t>(m_AsciiStartOffset));
}

// A fixed font has one size and no styles, so other requests fall back to what it has and the bits
// report it. With a font size of 16, asking for size 24 in style 1 leaves size 0, style 0 and adds
// 3 to the error. Bits are only added, so the caller clears the value first.
void FontImpl::ApplySizeStyleRules(int32_t& size, int32_t& style, uint32_t* error) const
{
    if (IsDynamic())
        return;
    if (size != m_Owner.m_FontSize)
    {
        size = 0;
        if (error != nullptr)
            *error |= 1;
    }
    if (style != 0)
    {
        style = 0;
        if (error != nullptr)
            *error |= 2;
    }
}

CharacterInfo* FontImpl::FindGlyph(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale)
{
    // Size 0 becomes the font's own size before the rules run, so asking for the default size
    // raises no error bit on a fixed font.
    if (size == 0)
        size = m_Owner.m_FontSize;
    size = std::min(size, kMaxFontSize);
    ApplySizeStyleRules(size, style, error);
    // A fixed font's entries carry the font's size, which a size of 0 stands for.
    if (size == 0)
        size = m_Owner.m_FontSize;
    CharacterInfo key;
    key.index = ConvertCharacter(code);
    key.size = std::min(size, kMaxFontSize);
    key.style = style;
    // The scale of a glyph is not serialized, so loaded entries keep the default of 1. A fixed
    // font must search with that value, whatever scale the caller passes.
    key.scale = IsDynamic() ? scale : 1.0f;
    // lower_bound gives the first entry not less than the key, which may be a different glyph; the
    // second comparison confirms that the two are equal.
    auto it = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), key, CharacterInfoKeyLess);
    if (it == m_CharacterCache.end() || CharacterInfoKeyLess(key, *it))
        return nullptr;
    // The pointer leads into the vector, so an insertion or a rebuild of the cache can invalidate
    // it.
    return &*it;
}

// Inserts at the sorted position, so no later sort is needed. When an entry with an equal key
// exists, that one stays and the new data is dropped.
void FontImpl::InsertIntoCache(const CharacterInfo& info)
{
    auto it = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), info, CharacterInfoKeyLess);
    if (it != m_CharacterCache.end() && !CharacterInfoKeyLess(info, *it))
        return;
    m_CharacterCache.insert(it, info);
}

bool FontImpl::GetGlyphInfo(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale, Rectf& uv, Rectf& vert,
                            bool& flipped)
{
    const CharacterInfo* info = FindGlyph(code, size, style, error, scale);
    if (info == nullptr)
    {
        // A miss clears all outputs, so the caller does not go on with values from an earlier
        // glyph.
        uv = Rectf();
        vert = Rectf();
        flipped = false;
        return false;
    }
    uv = info->uv;
    vert = info->vert;
    flipped = info->flipped;
    return true;
}

// A hit also stamps the entry with the current frame, which the other look-ups do not do; this is
// why FindGlyph returns a writable entry.
bool FontImpl::IsGlyphCached(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale)
{
    CharacterInfo* info = FindGlyph(code, size, style, error, scale);
    if (info == nullptr)
        return false;
    info->frame = CurrentFrame();
    return true;
}

// A missing glyph gives 0, which CharacterIndexAtOffset takes as its signal to stop. Tracking
// multiplies the advance, so 10 with a tracking of 1.5 gives 15.
float FontImpl::GetGlyphAdvance(int32_t code, int32_t size, int32_t style, uint32_t* error, float scale)
{
    const CharacterInfo* info = FindGlyph(code, size, style, error, scale);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

// Binary search that relies on the table being ordered by left character, then right. The result
// points into the table and is null when the pair has no kerning.
const SerializedPair<SerializedPair<uint16_t, uint16_t>, float>* FontImpl::GetKerning(uint16_t left, uint16_t right) const
{
    typedef SerializedPair<SerializedPair<uint16_t, uint16_t>, float> Entry;
    auto it = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), std::make_pair(left, right),
                               [](const Entry& e, const std::pair<uint16_t, uint16_t>& k) {
                                   return e.first.first != k.first ? e.first.first < k.first : e.first.second < k.second;
                               });
    if (it == m_KerningValues.end() || it->first.first != left || it->first.second != right)
        return nullptr;
    return &*it;
}

// The font's own texture wins; otherwise the main texture of its default material is used. 0 means
// that neither resolves.
InstanceID FontImpl::GetTextureID() const
{
    // Stored references are checked: a damaged file may name an object of another class.
    if (m_Owner.m_Texture.ResolveChecked() != nullptr)
        return m_Owner.m_Texture.GetInstanceID();
    if (Material* material = m_Owner.m_DefaultMaterial.ResolveChecked())
        if (Texture* texture = material->GetTexture(GetPropertyNameId("_MainTex")))
            return texture->GetInstanceID();
    return 0;
}

int32_t FontImpl::CharacterIndexAtOffset(const uint16_t* text, int32_t length, int32_t size, int32_t style, float offset)
{
    RequestCharacters(text, length, 0, 0, nullptr, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < length; ++i)
    {
        const float advance = GetGlyphAdvance(text[i], size, style, nullptr, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        // The comparison is strict, so an offset right on a boundary belongs to the next
        // character. With three advances of 10, offset 15 gives index 1 (10, then 20), offset 20
        // gives 2, and offset 30 passes the end and gives the length, 3.
        if (sum > offset)
            return i;
    }
    return length;
}

// Copies the serialized rectangles and fills in their defaults on the copies, leaving
// m_CharacterRects as it was loaded. An unset index takes the entry's position in the list, and
// size 0 takes the font's size, as FindGlyph does for its key.
void FontImpl::RebuildCharacterCache()
{
    m_CharacterCache.clear();
    m_CharacterCache.reserve(m_CharacterRects.size());
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo info = m_CharacterRects[i];
        if (info.index == -1)
            info.index = static_cast<int32_t>(i);
        if (info.size == 0)
            info.size = m_Owner.m_FontSize;
        m_CharacterCache.push_back(info);
    }
    // Sorted at once; of equal keys the first entry stays.
    std::stable_sort(m_CharacterCache.begin(), m_CharacterCache.end(), CharacterInfoKeyLess);
    m_CharacterCache.erase(std::unique(m_CharacterCache.begin(), m_CharacterCache.end(),
                                       [](const CharacterInfo& a, const CharacterInfo& b) {
                                           return !CharacterInfoKeyLess(a, b) && !CharacterInfoKeyLess(b, a);
                                       }),
                           m_CharacterCache.end());
}

// Opens the embedded font file, if there is one, then works out ascent and line spacing. The file
// is opened only while the face cache is empty, so a repeated call does not open it again.
void FontImpl::LoadFontData()
{
    if (!m_FontData.empty() && m_FaceCache.empty())
    {
        FT_Library library = GetFreeTypeLibrary();
        FT_Face face = nullptr;
        if (library == nullptr ||
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_FontData.data()),
                               static_cast<FT_Long>(m_FontData.size()), 0, &face) != 0)
        {
            ErrorString("Failed to load font from memory");
            face = nullptr;
        }
        if (face != nullptr)
        {
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            // The embedded family goes to the front of the names, so searches that walk the list
            // try it before the names stored with the font.
            if (m_FontNames.empty() || family != m_FontNames[0].c_str())
                m_FontNames.insert(m_FontNames.begin(), core::string(family.c_str(), kMemFont));
            const uint32_t style = ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? 2u : 0u) |
                                   ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 1u : 0u);
            m_FaceCache[FaceKey{family, style}] = face;
            if (style != 0)
            {
                // A file that is itself bold or italic is also entered under style 0, so that a
                // plain request for the family finds it. It is opened a second time because each
                // cache slot closes its own face; one face in two slots would be closed twice.
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_FontData.data()),
                                       static_cast<FT_Long>(m_FontData.size()), 0, &plain) == 0)
                {
                    FT_Face& slot = m_FaceCache[FaceKey{family, 0}];
                    if (slot != nullptr)
                        FT_Done_Face(slot);
                    slot = plain;
                }
            }
        }
    }

    // A non-zero ascent counts as known and keeps the stored line spacing too.
    if (m_Ascent != 0.0f)
        return;
    FT_Face found = nullptr;
    for (const core::string& name : m_FontNames)
        if ((found = GetFace(FaceKey{name.c_str(), 0}, m_FallbackFonts)) != nullptr)
            break;
    if (found == nullptr)
        for (const std::string& name : GetDefaultFontNames())
            if ((found = GetFace(FaceKey{name, 0}, m_FallbackFonts)) != nullptr)
                break;
    // Pixel metrics are derived from the design units of the face, which needs a scalable face
    // with a non-zero em size.
    if (found != nullptr && (found->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && found->units_per_EM != 0)
    {
        FT_Set_Pixel_Sizes(found, 0, static_cast<FT_UInt>(std::clamp(m_Owner.m_FontSize, 0, kMaxFontSize)));
        m_Ascent = FaceUnitsToPixels(found, found->ascender);
        m_Owner.m_LineSpacing = FaceUnitsToPixels(found, found->height);
        return;
    }
    Font* defaultFont = GetDefaultFont();
    // Without a usable face the metrics come from the default font. That font itself is left out,
    // since it would only copy its own values.
    if (defaultFont != nullptr && defaultFont != &m_Owner)
    {
        m_Ascent = defaultFont->GetImpl().m_Ascent;
        m_Owner.m_LineSpacing = defaultFont->m_LineSpacing;
    }
}

namespace
{
    TextureRebuiltObserver s_RebuiltObserver = nullptr;
}

// Returns the observer that was set before, so a caller can put it back when done.
TextureRebuiltObserver SetTextureRebuiltObserver(TextureRebuiltObserver observer)
{
    const TextureRebuiltObserver previous = s_RebuiltObserver;
    s_RebuiltObserver = observer;
    return previous;
}

void FontImpl::NotifyTextureRebuilt()
{
    if (s_RebuiltObserver != nullptr)
        s_RebuiltObserver(m_Owner);
    // Static handlers hear of every font: the wrapper is made when missing.
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(&m_Owner);
    if (!wrapper)
        return;
    ScriptingMethodPtr method = GetTextRenderingScriptingClasses().font_InvokeTextureRebuilt_Internal;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    ScriptingExceptionPtr exception;
    invocation.InvokeChecked(&exception);
}

// m_Impl is declared last in the class, so the other fields are already initialized when the
// implementation receives its reference to this font.
Font::Font(MemLabelId label) : NamedObject(label), m_Impl(new FontImpl(*this))
{
}

Font::~Font()
{
    delete m_Impl;
    m_Impl = nullptr;
}

void Font::CleanupBeforeDestroy()
{
    // The faces close and the glyph arrays go with the object; the
    // transfer may still run, so an empty record stands in.
    delete m_Impl;
    // GetImpl and Transfer use m_Impl without a null check, so it must point to something until
    // ~Font deletes this replacement.
    m_Impl = new FontImpl(*this);
    NamedObject::CleanupBeforeDestroy();
}

void Font::Reset()
{
    NamedObject::Reset();
    m_Impl->m_Tracking = 1.0f;
    m_Impl->m_AsciiStartOffset = 0;
    m_Impl->m_ConvertCase = 0;
    m_LineSpacing = 0.1f;
}

// A dynamic font renders glyphs on demand, so every code from 32 up counts as present without
// asking a face. A fixed font has just what its cache holds at its own size, and a hit there
// stamps the glyph.
bool Font::HasCharacter(int32_t code)
{
    if (m_Impl->IsDynamic())
        return code > 31;
    return m_Impl->IsGlyphCached(code, 0, 0, nullptr, 1.0f);
}

void Font::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    FontImpl& impl = *m_Impl;
    // A negative scale is how Transfer leaves an old grid font: minus its column count, with glyph
    // sizes in cells. With 16 columns and a texture 256 wide the scale becomes 16 / 256 = 0.0625,
    // so a cell and an advance of 1 both become 16 pixels. The result is positive, so a second
    // awake does not scale again.
    if (impl.m_PixelScale < 0.0f)
    {
        Texture* texture = PPtr<Texture>(impl.GetTextureID()).ResolveChecked();
        impl.m_PixelScale = texture != nullptr && texture->GetDataWidth() > 0
                                ? -impl.m_PixelScale / static_cast<float>(texture->GetDataWidth())
                                : 1.0f;
        for (CharacterInfo& info : impl.m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / impl.m_PixelScale, -1.0f / impl.m_PixelScale);
            info.advance = info.advance / impl.m_PixelScale;
        }
        m_LineSpacing /= impl.m_PixelScale;
    }
    // Must follow the scaling above, because the cache holds copies of the rectangles.
    impl.RebuildCharacterCache();
    if (impl.IsDynamic())
    {
        if (impl.m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            impl.m_FontNames.push_back(core::string("Arial", kMemFont));
        }
        impl.LoadFontData();
        impl.ResetTexture();
        // Mode 0 both notifies and refreshes the text meshes, an odd mode only notifies, and any
        // other even mode only refreshes. A fixed font sends no notification in any mode.
        if (mode == 0 || (mode & 1) != 0)
            impl.NotifyTextureRebuilt();
    }
    if ((mode & 1) == 0)
        RefreshAllTextMeshes();
}

Font* GetDefaultFont()
{
    return GetBuiltinResource<Font>("Arial.ttf");
}

// Reset leaves m_ConvertCase at 0, so the new font is a fixed one, and the awake call then builds
// an empty cache. Returns null if the object cannot be created.
Font* CreateFontFromScript(const ScriptingObjectPtr& managedFont, const char* name)
{
    Font* font = CreateObjectOfType<Font>(kMemFont);
    if (font == nullptr)
        return nullptr;
    font->Reset();
    font->ResetFromContext();
    font->AwakeAfterLoad(0);
    font->SetName(name);
    if (managedFont)
        ConnectScriptingWrapperToObject(managedFont, font);
    return font;
}

namespace
{
    // The list is built on first use, so a callback can be added during static initialization in
    // any order.
    std::vector<TextMeshRefresher>& Refreshers()
    {
        static std::vector<TextMeshRefresher> s_Refreshers;
        return s_Refreshers;
    }
}

void AddTextMeshRefresher(TextMeshRefresher refresher) { Refreshers().push_back(refresher); }
// Removes every copy of the callback; adding does not check for duplicates, and one added twice
// runs twice.
void RemoveTextMeshRefresher(TextMeshRefresher refresher)
{
    std::vector<TextMeshRefresher>& list = Refreshers();
    list.erase(std::remove(list.begin(), list.end(), refresher), list.end());
}

void RefreshAllTextMeshes()
{
    // A refresher may remove itself while it runs.
    const std::vector<TextMeshRefresher> list = Refreshers();
    for (TextMeshRefresher refresher : list)
        refresher();
}

void RebuildAllFontTextures()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    Object::FindObjectsOfType(Font::GetTypeStatic(), fonts, false);
    for (Object* object : fonts)
        static_cast<Font*>(object)->GetImpl().ResetTexture();
    // Refreshes once after all the textures are reset, since a text mesh may draw on several
    // fonts.
    RefreshAllTextMeshes();
}

void RegisterFontType()
{
    RegisterTypeWithModule(Font::s_TypeRecord, "TextRendering", ProduceHelper<Font>);
}
}
