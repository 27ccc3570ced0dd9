/*
 * Reads words and links back out of a finished layout, and resets, copies and resizes the arrays
 * that hold it. Words and link texts are stored as index ranges into the owner's characters, so
 * they are valid only for the layout they were found in, while a link's id has its own copy of the
 * units. Between builds the counts and line extremes are reset and the records themselves stay in
 * place to be overwritten.
 */
#include "managed/text-mesh/components/LayoutRecords.h"

#include <string>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    // Points into the given record, so the result lasts only as long as that record stays where it
    // is; resizing the character array can move it. A corner outside 0..2 gives the bottom-right
    // vertex.
    const MTX_GlyphVertex* MTX_QuadOrder::RecordVertex(const MTX_CharacterInfo& c, int32_t corner)
    {
        switch (corner)
        {
        case 0:
            return &c.vertexTopLeft;
        case 1:
            return &c.vertexBottomLeft;
        case 2:
            return &c.vertexTopRight;
        default:
            return &c.vertexBottomRight;
        }
    }

    // Only the first two corners trade places: with firstVertex 8, target[8] gets corner 1
    // (bottom-left), target[9] corner 0 (top-left), and 10 and 11 get corners 2 and 3.
    void MTX_QuadOrder::WriteBufferOrder(mrt::Array<Vector3>& target, int32_t firstVertex, const Vector3 (&recordCorners)[4])
    {
        for (int32_t k = 0; k < 4; ++k)
            target[firstVertex + k] = recordCorners[kBufferFromRecord[k]];
    }

    void MTX_QuadOrder::WriteBufferOrder(mrt::Array<Vector2>& target, int32_t firstVertex, const Vector2 (&recordCorners)[4])
    {
        for (int32_t k = 0; k < 4; ++k)
            target[firstVertex + k] = recordCorners[kBufferFromRecord[k]];
    }

    namespace
    {
        // The codes of a run of the owner's laid-out characters, one unit
        // at a time.
        mrt::Ref<mrt::String> CodesOf(const MTX_TextBase& owner, int32_t first, int32_t count)
        {
            std::u16string codes;
            // An empty run gives "" without needing a layout; the null check applies only when
            // there is something to read.
            if (count > 0)
            {
                const mrt::Ref<TextLayoutInfo>& info = owner.layoutInfo;
                if (!info)
                    mrt::ThrowNullReference();
                for (int32_t i = first; i < first + count; ++i)
                {
                    // The cast turns a negative index into a huge one, so a single comparison
                    // catches both ends. The bound is the array's size, not numChars.
                    if (static_cast<uint32_t>(i) >= info->characters.size())
                        mrt::Throw<mrt::IndexOutOfRangeException>();
                    codes.push_back(info->characters[static_cast<size_t>(i)].code);
                }
            }
            return mrt::String::New(codes);
        }
    }

    mrt::Ref<mrt::String> MTX_WordInfo::GetWord() const
    {
        const mrt::Ref<MTX_TextBase> owner = textComponent.Lock();
        if (!owner)
            return mrt::String::Empty();
        // Both ends are inclusive, hence the + 1: characters 4..8 make 5.
        return CodesOf(*owner, firstCharIndex, lastCharIndex - firstCharIndex + 1);
    }

    mrt::Ref<mrt::String> MTX_LinkInfo::ReadLinkId() const
    {
        const mrt::Ref<MTX_TextBase> owner = textComponent.Lock();
        // The engine's own object test, not the plain null test GetWord uses. The owner only has
        // to exist here, as the id is read from idChars.
        if (!Object::op_Implicit(owner))
            return mrt::String::Empty();
        std::u16string id;
        for (int32_t i = 0; i < idLength; ++i)
            id.push_back((*idChars)[i]);
        return mrt::String::New(id);
    }

    mrt::Ref<mrt::String> MTX_LinkInfo::ReadLinkText() const
    {
        // Comes before the owner is looked up, so an empty link gives "" even without one; a link
        // with text throws when the owner is gone.
        if (textLength <= 0)
            return mrt::String::Empty();
        const mrt::Ref<MTX_TextBase> owner = textComponent.Lock();
        if (!owner)
            mrt::ThrowNullReference();
        return CodesOf(*owner, textStart, textLength);
    }

    // Copies the id out of the caller's array, so later changes there don't reach the link.
    // idLength is not set here and must be stored with it: a reused array can be longer than the
    // id and still hold old units after it.
    void MTX_LinkInfo::StoreLinkId(const mrt::Ref<mrt::Array<char16_t>>& chars, int32_t start, int32_t length)
    {
        if (!idChars || idChars->Length() < length)
            idChars = mrt::Array<char16_t>::New(length);
        for (int32_t i = 0; i < length; ++i)
            (*idChars)[i] = (*chars)[start + i];
    }

    TextLayoutInfo::TextLayoutInfo() : characters(8), words(16), links(0), lines(2), pages(4), meshes(1) {}

    // Builds on the default lengths, then replaces the 16 words with 4. The component can't be
    // null, as its mesh is fetched here, and it is held weakly, so the layout doesn't keep its
    // owner alive.
    TextLayoutInfo::TextLayoutInfo(const mrt::Ref<MTX_TextBase>& component) : TextLayoutInfo()
    {
        textComponent = component;
        words.assign(4, MTX_WordInfo());
        numMaterials = 1;
        meshes[0].mesh = component->get_Mesh();
    }

    void TextLayoutInfo::ResetCounts()
    {
        numChars = numSprites = numSpaces = numWords = numLinks = numLines = numPages = 0;
        for (MTX_MeshInfo& buffers : meshes)
            buffers.usedVertexCount = 0;
    }

    void TextLayoutInfo::ResetLineRecords()
    {
        if (lines.empty())
            lines.resize(2);
        for (MTX_LineRecord& line : lines)
        {
            line.numChars = 0;
            line.numSpaces = 0;
            line.availableWidth = 0.0f;
            line.maxPenAdvance = 0.0f;
            // Ascent starts far below and descent far above any real value, and the extents are
            // likewise inverted, so the first element measured replaces them in a maximum or
            // minimum: one from x 10 to 25 leaves exactly 10 and 25.
            line.ascent = MTX_TextBase::LargeNegativeFloat;
            line.descent = MTX_TextBase::LargePositiveFloat;
            line.extentMin = MaxExtent16;
            line.extentMax = MinExtent16;
        }
    }

    void TextLayoutInfo::ZeroMeshPositions(bool updateMeshes)
    {
        for (MTX_MeshInfo& buffers : meshes)
            buffers.ZeroPositions(updateMeshes);
    }

    void TextLayoutInfo::ZeroAllMeshPositions()
    {
        for (MTX_MeshInfo& buffers : meshes)
            buffers.ZeroPositions(true);
    }

    void TextLayoutInfo::ResetMeshLayouts(bool boxGeometry)
    {
        for (MTX_MeshInfo& buffers : meshes)
            buffers.ResizeBuffers(0, boxGeometry);
    }

    void TextLayoutInfo::ClearMeshPositionBuffers()
    {
        for (MTX_MeshInfo& buffers : meshes)
            buffers.ZeroUnusedPositions(0);
    }

    namespace
    {
        // With a count of 0 neither array is touched, which is what lets a buffer without
        // positions go through. Otherwise both must hold at least count entries.
        template <class T> void CopyStream(const mrt::Ref<mrt::Array<T>>& from, mrt::Ref<mrt::Array<T>>& to, int32_t count)
        {
            for (int32_t i = 0; i < count; ++i)
                (*to)[i] = (*from)[i];
        }
        void NewStreams(MTX_MeshInfo& backup, int32_t length)
        {
            backup.positions = mrt::Array<Vector3>::New(length);
            backup.texCoords0 = mrt::Array<Vector2>::New(length);
            backup.texCoords1 = mrt::Array<Vector2>::New(length);
            backup.vertexColors = mrt::Array<Color32>::New(length);
        }
    }

    // Returns the member itself, not a copy: the next call overwrites what the caller sees.
    std::vector<MTX_MeshInfo>& TextLayoutInfo::CopyMeshesToBackup()
    {
        auto positionsLength = [](const MTX_MeshInfo& buffers) { return buffers.positions ? buffers.positions->Length() : 0; };
        // A changed number of buffers rebuilds the whole backup; with the number unchanged, the
        // loop below replaces only buffers whose length differs.
        if (meshesBackup.size() != meshes.size())
        {
            meshesBackup.assign(meshes.size(), MTX_MeshInfo());
            for (size_t i = 0; i < meshes.size(); ++i)
                NewStreams(meshesBackup[i], positionsLength(meshes[i]));
        }
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            const MTX_MeshInfo& source = meshes[i];
            MTX_MeshInfo& backup = meshesBackup[i];
            const int32_t n = positionsLength(source);
            // Checking positions is enough for the backup, because NewStreams makes all four
            // arrays with one length. The source's other streams must be as long as its positions.
            if (!backup.positions || backup.positions->Length() != n)
                NewStreams(backup, n);
            CopyStream(source.positions, backup.positions, n);
            CopyStream(source.texCoords0, backup.texCoords0, n);
            CopyStream(source.texCoords1, backup.texCoords1, n);
            CopyStream(source.vertexColors, backup.vertexColors, n);
        }
        return meshesBackup;
    }

    void TextLayoutInfo::ShrinkCharacters(int32_t count)
    {
        // With 512 records, a count of 256 leaves 256 free and changes nothing, while a count of
        // 100 leaves 412 free and asks for 256. With 1024 records and a count of 300 it asks for
        // 301, rounded to a block length; the + 1 keeps a record beyond the last character.
        if (static_cast<int32_t>(characters.size()) - count >= 257)
            ResizeArray(characters, count + 1 > 256 ? count + 1 : 256, true);
    }

    void TextLayoutInfo::Bind(mrt::ClassBuilder<TextLayoutInfo>& c) { (void)c; }

    void TagAttribute::Bind(mrt::ClassBuilder<TagAttribute>& c)
    {
        c.Field("nameHash", &TagAttribute::nameHash);
        c.Field("valueType", &TagAttribute::valueType);
        c.Field("valueStart", &TagAttribute::valueStart);
        c.Field("valueLength", &TagAttribute::valueLength);
        c.Field("valueHash", &TagAttribute::valueHash);
    }

    void RegisterLayoutRecordClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<TagValueKind>("VezozEngine.TextMesh", "TagValueKind")
            .Value("None", TagValueKind::None)
            .Value("Numeric", TagValueKind::Numeric)
            .Value("String", TagValueKind::String)
            .Value("ColorCode", TagValueKind::ColorCode);
        textMesh.Register<TagAttribute>("VezozEngine.TextMesh", "TagAttribute");
        textMesh.Register<TextLayoutInfo>("VezozEngine.TextMesh", "TextLayoutInfo");
    }
}
