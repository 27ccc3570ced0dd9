/*
 * Answers two font questions through one replaceable source: which fonts exist, and which font
 * serves a family in a style. The Fontconfig source loads a configuration for each call, turns
 * patterns into SystemFontInfo through InfoOf, and destroys what it created before returning. The
 * fake searches its own lists instead and records what it was asked. The getter and setter at the
 * end share one pointer, which does not own its target, so an installed source must outlive its
 * installation.
 */
#include "Platform/SystemFonts/SystemFonts.h"

#include <fontconfig/fontconfig.h>

namespace
{
    std::string StringOf(FcPattern* pattern, const char* object)
    {
        FcChar8* value = nullptr;
        // The returned pointer belongs to the pattern, so the text is copied out before the
        // pattern is destroyed. Index 0 takes the first value where a font carries several, such
        // as family names in different languages.
        if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
            return std::string();
        return std::string(reinterpret_cast<const char*>(value));
    }

    SystemFontInfo InfoOf(FcPattern* pattern)
    {
        SystemFontInfo info;
        info.familyName = StringOf(pattern, FC_FAMILY);
        info.styleName = StringOf(pattern, FC_STYLE);
        info.fontName = StringOf(pattern, FC_FULLNAME);
        if (info.fontName.empty())
            info.fontName = info.familyName;
        info.path = StringOf(pattern, FC_FILE);
        int index = -1;
        if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch)
            info.faceIndex = index;
        int weight = FC_WEIGHT_REGULAR;
        // Anything at least as heavy as bold counts, so black is bold while demibold is not.
        if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
            info.bold = weight >= FC_WEIGHT_BOLD;
        int slant = FC_SLANT_ROMAN;
        // Oblique sets the flag as well as italic.
        if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch)
            info.italic = slant != FC_SLANT_ROMAN;
        return info;
    }

    FontconfigSystemFontSource& MachineSource()
    {
        static FontconfigSystemFontSource s_Source;
        return s_Source;
    }
    ISystemFontSource* s_Installed = nullptr;
}

std::vector<SystemFontInfo> FontconfigSystemFontSource::EnumerateSystemFonts()
{
    std::vector<SystemFontInfo> result;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return result;
    FcPattern* pattern = FcPatternCreate();
    // Listed patterns carry just these properties; a new field read in InfoOf needs its object
    // here too. The cast null ends the variadic list.
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, (char*)nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    if (set != nullptr)
    {
        for (int i = 0; i < set->nfont; ++i)
        {
            SystemFontInfo info = InfoOf(set->fonts[i]);
            if (!info.path.empty())
                result.push_back(std::move(info));
        }
        // Destroys the listed patterns along with the set, so the infos must be filled before
        // this.
        FcFontSetDestroy(set);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return result;
}

SystemFontInfo FontconfigSystemFontSource::QuerySystemFont(const std::string& familyName, bool bold, bool italic)
{
    SystemFontInfo info;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return info;
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr)
    {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // FcFontMatch expects both substitutions first: the configuration's rules, then defaults
        // for what is still unset.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match != nullptr)
        {
            SystemFontInfo found = InfoOf(match);
            // Exact and case-sensitive, unlike Fontconfig's own matching: "dejavu sans" may find
            // DejaVu Sans but still gets an empty info here.
            if (found.familyName == familyName)
                info = std::move(found);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return info;
}

std::vector<SystemFontInfo> FakeSystemFontSource::EnumerateSystemFonts()
{
    ++enumerations;
    return fonts;
}

SystemFontInfo FakeSystemFontSource::QuerySystemFont(const std::string& familyName, bool bold, bool italic)
{
    queries.push_back(familyName);
    const SystemFontInfo* anyStyle = nullptr;
    for (const SystemFontInfo& font : fonts)
    {
        if (font.familyName != familyName)
            continue;
        if (font.bold == bold && font.italic == italic)
            return font;
        if (anyStyle == nullptr)
            anyStyle = &font;
    }
    if (anyStyle != nullptr)
        return *anyStyle;
    // Reached when no listed font has the family; the alias's info is returned whatever its style
    // flags say.
    for (const auto& alias : aliases)
        if (alias.first == familyName)
            return alias.second;
    return SystemFontInfo();
}

ISystemFontSource& GetSystemFontSource()
{
    return s_Installed != nullptr ? *s_Installed : MachineSource();
}

ISystemFontSource* SetSystemFontSource(ISystemFontSource* source)
{
    // Never null: with nothing installed this is the machine's source, so the caller can pass the
    // result back to restore the earlier state.
    ISystemFontSource* previous = s_Installed != nullptr ? s_Installed : &MachineSource();
    s_Installed = source;
    return previous;
}
