#pragma once

// Named pairs of rich-text fragments that a style tag stands for, kept in
// one sheet found through the settings asset or, failing that, among the
// resources. Lookups go by the hash of the style's name.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::TextMesh
{
    class MTX_StyleRecord final : public mrt::Object
    {
        MRT_CLASS(MTX_StyleRecord, mrt::Object)
    public:
        const mrt::Ref<mrt::String>& get_styleName() const { return styleName; }
        // Assigns only a different text (ordinal comparison).
        void set_styleName(const mrt::Ref<mrt::String>& value);
        int32_t get_nameHash() const { return nameHash; }
        void set_nameHash(int32_t value);
        const mrt::Ref<mrt::String>& get_openingDefinition() const { return openingDefinition; }
        const mrt::Ref<mrt::String>& get_closingDefinition() const { return closingDefinition; }
        const mrt::Ref<mrt::Array<int32_t>>& get_openingCodes() const { return openingCodes; }
        const mrt::Ref<mrt::Array<int32_t>>& get_closingCodes() const { return closingCodes; }
        // The hash and both code arrays from the texts; a null text raises
        // NullReferenceException.
        void Refresh();

        mrt::Ref<mrt::String> styleName;
        int32_t nameHash = 0;
        mrt::Ref<mrt::String> openingDefinition;
        mrt::Ref<mrt::String> closingDefinition;
        mrt::Ref<mrt::Array<int32_t>> openingCodes;
        mrt::Ref<mrt::Array<int32_t>> closingCodes;

        static void Bind(mrt::ClassBuilder<MTX_StyleRecord>& c);
    };

    class MTX_StyleSheetData final : public ScriptableObject
    {
        MRT_CLASS(MTX_StyleSheetData, ScriptableObject)
    public:
        using StyleList = mrt::List<mrt::Ref<MTX_StyleRecord>>;
        using StyleMap = mrt::Dictionary<int32_t, mrt::Ref<MTX_StyleRecord>>;

        // The resource path of the sheet used when the settings name none.
        static constexpr const char* kResourcePath = "TextMesh/Style Sheets/Default Style Sheet";

        MTX_StyleSheetData();

        // The sheet in use: the settings' sheet, else the one at the resource
        // path; its index is built when it is first found. Null when there is none.
        static mrt::Ref<MTX_StyleSheetData> Instance();
        static mrt::Ref<MTX_StyleSheetData> EnsureLoaded() { return Instance(); }
        // Null without a sheet or a style of that hash.
        static mrt::Ref<MTX_StyleRecord> FindStyle(int32_t hash);
        static void RefreshAll();

        mrt::Ref<MTX_StyleRecord> FindStyleInSheet(int32_t hash) const;
        // Moves the style of the old hash to the new one; onto a hash already
        // present it raises ArgumentException and leaves the map as it was.
        void RekeyStyle(int32_t oldHash, int32_t newHash);
        // Refreshes every style; the first style of a hash is the one found.
        void RebuildIndex();

        mrt::Ref<StyleList> styles;
        mrt::Ref<StyleMap> stylesByHash;

        // Tests only: forget the sheet in use.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<MTX_StyleSheetData>& c);
    };

    void RegisterStyleSheetClasses(mrt::Assembly& textMesh);
}
