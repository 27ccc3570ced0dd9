/*
 * Rebuilds a text component's mesh from its string and settings and hands that mesh to the game
 * object's renderer. ApplyToMesh is the main path: UTF-8 text becomes UTF-16 units, a cached
 * generator lays them out, and the quads are scaled, flipped in y and written as vertices,
 * submeshes and 16-bit indices. ApplyToRenderer connects the mesh and fills a missing material.
 * Loading runs both, SetText rebuilds the mesh, and a registered refresher rebuilds existing
 * components when the font texture layout changes.
 */
#include "Modules/TextRendering/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/UTFConversion.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(TextRenderingPrivate::TextMesh, &Vezoz::Component::s_TypeRecord, "TextMesh", "TextRenderingPrivate", 102,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(TextRenderingPrivate::TextMesh)

namespace TextRenderingPrivate
{
namespace
{
    // Keeps vertex numbers within 16-bit indices. A UTF-8 byte yields at most one UTF-16 unit and
    // a unit at most one quad, so 16383 bytes give at most 16383 x 4 = 65532 vertices, the last
    // being number 65531.
    constexpr size_t kMaxTextBytes = 16383;
    constexpr uint32_t kTextChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                                       (1u << kVertexChannelTexCoord0);
    constexpr uint32_t kHiddenMeshFlags = 61;

    // The receiver is an Object pointer passed as void*, so the cast must go through Object first.
    // A renderer added after the text then gets its mesh and material.
    void OnDidAddComponent(void* receiver, int, MessageData&)
    {
        static_cast<TextMesh*>(static_cast<Object*>(receiver))->ApplyToRenderer();
    }

    void RefreshTextMeshes()
    {
        // The cached vertices' uv refer to the old texture layout.
        ClearTextGenerators();
        // The generators must be cleared first: ApplyToMesh would otherwise take its vertices, old
        // uv included, straight from the cache.
        dynamic_array<Object*> meshes(kMemTempAlloc);
        Object::FindObjectsOfType(TextMesh::GetTypeStatic(), meshes, false);
        for (Object* object : meshes)
            static_cast<TextMesh*>(object)->ApplyToMesh();
    }

    void TextMeshStaticInitialize()
    {
        GetMessageHandler().RegisterMessageCallback(TextMesh::GetTypeStatic(), kMsgOnDidAddComponent, OnDidAddComponent,
                                                    nullptr);
        // Removing before adding keeps a repeated initialization from leaving the refresher
        // registered twice.
        TextRendering::RemoveTextMeshRefresher(&RefreshTextMeshes);
        TextRendering::AddTextMeshRefresher(&RefreshTextMeshes);
    }

    void TextMeshStaticCleanup() { TextRendering::RemoveTextMeshRefresher(&RefreshTextMeshes); }

    // One fallback reference shared by the text meshes without a usable font; it starts unset and
    // GetFont fills it on demand.
    PPtr<TextRendering::Font>& DefaultFont()
    {
        static PPtr<TextRendering::Font> s_Default;
        return s_Default;
    }

    // Pointer and stride of one channel of the mesh's vertices.
    uint8_t* ChannelPointer(VertexData& data, uint32_t channel, uint32_t& stride)
    {
        // A channel starts at its stream's offset plus its own offset within a vertex, and vertex
        // i lies i x stride bytes further on. The pointer is good only until the vertex data is
        // resized.
        const ChannelInfo& info = data.GetChannel(channel);
        const VertexStream& stream = data.GetStream(info.stream);
        stride = stream.stride;
        return data.GetDataPtr() + stream.offset + info.offset;
    }
}

TextMesh::TextMesh(MemLabelId label) : Vezoz::Component(label), m_Text(label) {}

TextMesh::~TextMesh() = default;

void TextMesh::CleanupBeforeDestroy()
{
    if (m_Mesh != nullptr)
    {
        // The member is cleared before the mesh is destroyed, so nothing running during the
        // destruction can reach a dying mesh through it.
        Mesh* mesh = m_Mesh;
        m_Mesh = nullptr;
        DestroySingleObject(mesh);
    }
    Super::CleanupBeforeDestroy();
}

// Restores the placement and spacing values only; text, font, font size, style, color and rich
// text keep what they had.
void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4.0f;
}

void TextMesh::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // An inactive object builds nothing here. For an active one the renderer comes first, then the
    // geometry.
    if (m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy())
    {
        ApplyToRenderer();
        ApplyToMesh();
    }
}

// Prefers the component's own font, then the shared fallback. The fallback is resolved on each
// call, so one that no longer resolves is fetched again. The result can still be null, which
// callers have to check.
TextRendering::Font* TextMesh::GetFont() const
{
    if (TextRendering::Font* font = m_Font.ResolveChecked())
        return font;
    PPtr<TextRendering::Font>& fallback = DefaultFont();
    TextRendering::Font* font = fallback.ResolveChecked();
    if (font == nullptr)
    {
        font = TextRendering::GetDefaultFont();
        fallback = font;
    }
    return font;
}

// Creates the mesh on first use and keeps it until CleanupBeforeDestroy. Returns null when
// creation fails, and a later call then tries again.
Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = CreateObjectOfType<Mesh>();
        if (m_Mesh == nullptr)
            return nullptr;
        m_Mesh->Reset();
        m_Mesh->AwakeAfterLoad(4);
        m_Mesh->SetHideFlags(kHiddenMeshFlags);
    }
    return m_Mesh;
}

void TextMesh::SetText(const core::string& text)
{
    // An equal string returns early, which saves a full layout and mesh rebuild.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::ApplyToRenderer()
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>();
    if (renderer == nullptr)
        return;
    if (Mesh* mesh = GetMesh())
        renderer->SetSharedMesh(mesh->GetInstanceID());
    // Only an existing first slot whose material does not resolve is filled, so a material
    // assigned by the user stays. A renderer with no slots gets none.
    if (renderer->GetMaterialCount() > 0 && PPtr<Object>(renderer->GetMaterial(0)).ResolveChecked() == nullptr)
        if (TextRendering::Font* font = GetFont())
            renderer->SetMaterial(font->m_DefaultMaterial.GetInstanceID(), 0);
}

// Rebuilds the whole mesh from the current fields. Without a mesh, font or generator it returns
// early and the mesh keeps its previous contents.
void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    TextRendering::Font* font = GetFont();
    if (mesh == nullptr || font == nullptr)
        return;

    size_t bytes = m_Text.size();
    if (bytes > kMaxTextBytes)
    {
        ErrorString(FormatString("String too long for TextMesh (length %zu). Cutting off characters.", bytes));
        bytes = kMaxTextBytes;
    }
    dynamic_array<uint16_t> units(kMemTempAlloc);
    // One unit per byte is enough: sequences of one to three bytes give one unit and four bytes
    // give two. The extra element keeps the buffer from being empty for an empty string.
    units.resize_uninitialized(bytes + 1);
    size_t unitCount = 0;
    // Text that cannot be converted is laid out as empty, so the previous string does not stay on
    // screen.
    if (!ConvertUTF8ToUTF16(m_Text.c_str(), bytes, reinterpret_cast<UTF16*>(units.data()), &unitCount))
        unitCount = 0;

    CachedTextGenerator* generator =
        GetCachedTextGenerator(units.data(), static_cast<int32_t>(unitCount), &font->GetImpl(), m_Anchor, m_Alignment,
                               m_RichText, false, m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, 1.0f, m_FontStyle, 5);
    if (generator == nullptr)
        return;

    const Rectf& rect = generator->GetTextRect();
    const float w = rect.width, h = rect.height;
    // The anchor point is moved right by nothing, half the block or the whole block for left,
    // centre and right alignment. With w = 40 that adds 0, 20 or 40 layout units, before scaling.
    Vector2f pivot = generator->GetAnchorPoint(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    if (m_Alignment == 1)
        pivot.x += w / 2.0f;
    else if (m_Alignment == 2)
        pivot.x += w;
    const float s = font->GetImpl().m_PixelScale * m_CharacterSize;
    // Translation (pivot x s, offset z) times scale (s, -s, s): layout y grows downward.
    const auto transform = [&](const Vector3f& p) {
        // With s = 0.1, pivot (0, 20) and a layout point (30, 5), the result is x = 0 + 3 = 3 and
        // y = 2 - 0.5 = 1.5. The z offset is added unscaled, so character size does not change it.
        return Vector3f(pivot.x * s + p.x * s, pivot.y * s - p.y * s, m_OffsetZ + p.z * s);
    };

    const dynamic_array<TextVertex>& vertices = generator->GetVertices();
    const dynamic_array<int32_t>& quads = generator->GetQuadsPerMaterial();
    mesh->ResizeVertices(static_cast<uint32_t>(vertices.size()), kTextChannels);
    MeshGeometryData& geometry = mesh->GetGeometryForWriting();
    VertexData& data = geometry.vertexData;
    if (!vertices.empty())
    {
        uint32_t positionStride = 0, colorStride = 0, uvStride = 0;
        uint8_t* positions = ChannelPointer(data, kVertexChannelPosition, positionStride);
        uint8_t* colors = ChannelPointer(data, kVertexChannelColor, colorStride);
        uint8_t* uvs = ChannelPointer(data, kVertexChannelTexCoord0, uvStride);
        // The color channel may be stored as four floats or as four bytes; the bytes are divided
        // by 255 for the float form, so 255 becomes 1.
        const bool floatColors = data.GetChannel(kVertexChannelColor).format == kVertexFormatFloat32;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            const Vector3f p = transform(vertices[i].position);
            std::memcpy(positions + i * positionStride, &p, sizeof(p));
            const ColorRGBA32 c = vertices[i].color;
            if (floatColors)
            {
                const float f[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
                std::memcpy(colors + i * colorStride, f, sizeof(f));
            }
            else
                std::memcpy(colors + i * colorStride, &c, sizeof(c));
            std::memcpy(uvs + i * uvStride, &vertices[i].uv, sizeof(Vector2f));
        }
    }

    // At least one submesh remains even for empty text; the loop below gives it zero counts.
    mesh->SetSubMeshCount(static_cast<uint32_t>(std::max<size_t>(quads.size(), 1)), false);
    MeshGeometryData& written = mesh->GetGeometryForWriting();
    uint32_t before = 0;
    for (size_t k = 0; k < written.subMeshes.size(); ++k)
    {
        const uint32_t q = k < quads.size() ? static_cast<uint32_t>(quads[k]) : 0;
        SubMesh& sub = written.subMeshes[k];
        sub.topology = kMeshTopologyTriangles;
        // Six indices of two bytes per quad. The ranges follow each other, so the vertices must be
        // grouped by material in the same order as quads. For quads {3, 2} the second submesh gets
        // firstByte 36, indexCount 12, firstVertex 12 and vertexCount 8.
        sub.firstByte = 6 * before * 2;
        sub.indexCount = 6 * q;
        sub.baseVertex = 0;
        sub.firstVertex = 4 * before;
        sub.vertexCount = 4 * q;
        before += q;
    }
    written.indexFormat = kMeshIndexFormat16;
    written.indexBuffer.clear();
    if (!FillTextIndices(written.indexBuffer, quads, 0))
    {
        // Nothing is drawn rather than a part of the text.
        mesh->ResizeVertices(0, kTextChannels);
        // The ranges are zeroed along with the vertices, or the submeshes would still point at
        // geometry that is gone.
        for (SubMesh& sub : mesh->GetGeometryForWriting().subMeshes)
            sub.firstByte = sub.indexCount = sub.firstVertex = sub.vertexCount = 0;
    }
    mesh->SetChannelsDirty(kTextChannels, true);
    for (uint32_t k = 0; k < mesh->GetSubMeshCount(); ++k)
        mesh->RecalculateSubMeshBounds(k);

    // The block's centre goes through the same transform as the vertices, so the bounds follow
    // anchor, scale and flip. The absolute values keep the half sizes positive for a negative
    // character size; depth is 0 because the text is flat.
    const Vector3f centre = transform(Vector3f(rect.x + w / 2.0f, rect.y + h / 2.0f, 0.0f));
    mesh->SetBounds(AABB(centre, Vector3f(std::fabs(s * w / 2.0f), std::fabs(s * h / 2.0f), 0.0f)));

    // Assigned on every rebuild, because GetMesh may have created the mesh in this very call.
    if (m_GameObject != nullptr)
        if (MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>())
            renderer->SetSharedMesh(mesh->GetInstanceID());
}

void RegisterTextMeshType()
{
    RegisterTypeWithModule(TextMesh::s_TypeRecord, "TextRendering", ProduceHelper<TextMesh>, &TextMeshStaticInitialize, nullptr,
                           &TextMeshStaticCleanup);
}
}
