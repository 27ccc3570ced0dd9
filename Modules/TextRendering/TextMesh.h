/*
 * Keeps the saved settings of a scene text apart from the mesh derived from them, which is not
 * saved. The settings are public fields, and writing one changes nothing on screen until
 * ApplyToMesh runs; SetText does both for the string. ApplyToRenderer deals with the renderer's
 * mesh and material, and Transfer defines the stored form.
 */
#pragma once

// The component that shows a string in the scene: the text is laid out by a
// cached text generator and turned into a hidden mesh the component owns,
// which the game object's mesh renderer draws.

#include <cstdint>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/CoreString.h"

class Mesh;

namespace TextRenderingPrivate
{
class TextMesh : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(TextMesh, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TextMesh(MemLabelId label);
    ~TextMesh() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;

    void ApplyToMesh();
    void ApplyToRenderer();
    void SetText(const core::string& text);
    const core::string& GetText() const { return m_Text; }
    TextRendering::Font* GetFont() const;
    Mesh* GetMesh();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // UTF-8; ApplyToMesh lays out at most the first 16383 bytes.
    core::string m_Text;
    float m_OffsetZ = 0.0f;
    // Multiplies the font's pixel scale to give the size of a layout unit in local space.
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    int16_t m_Anchor = 0;
    // 0 left, 1 centre, 2 right; ApplyToMesh shifts the block to match.
    int16_t m_Alignment = 0;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<TextRendering::Font> m_Font;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);

private:
    // Owned: null until GetMesh creates it, destroyed in CleanupBeforeDestroy.
    Mesh* m_Mesh = nullptr;
};

// The order and names of these calls are the stored format, so a change affects existing data. The
// alignment calls follow the string and the one-byte flag, whose sizes can leave the position off
// a boundary. The two 16-bit fields fill four bytes together and need none between them.
template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle", kFieldMetaNotBindable);
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

void RegisterTextMeshType();
}
