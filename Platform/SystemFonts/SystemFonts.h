#pragma once

// The fonts installed on the machine, as the text renderer asks for them:
// every font with its family, style and file, and the font that answers a
// family with a style. The machine's source reads Fontconfig; tests install
// a fake with the fonts they need.

#include <string>
#include <vector>

struct SystemFontInfo
{
    std::string fontName;
    std::string familyName;
    std::string styleName;
    std::string path;
    // The face within a collection file; -1 when not known.
    int faceIndex = -1;
    bool bold = false;
    bool italic = false;
};

class ISystemFontSource
{
public:
    virtual ~ISystemFontSource() {}
    virtual std::vector<SystemFontInfo> EnumerateSystemFonts() = 0;
    // The installed font of that family closest to the style; an empty info
    // (no path) when the machine has no font of that family.
    virtual SystemFontInfo QuerySystemFont(const std::string& familyName, bool bold, bool italic) = 0;
};

// Fontconfig's list and match. A match is taken only when its family is the
// family asked for: Fontconfig would otherwise answer every unknown name with
// its default face.
class FontconfigSystemFontSource : public ISystemFontSource
{
public:
    std::vector<SystemFontInfo> EnumerateSystemFonts() override;
    SystemFontInfo QuerySystemFont(const std::string& familyName, bool bold, bool italic) override;
};

// Answers from its own lists and counts the questions.
class FakeSystemFontSource : public ISystemFontSource
{
public:
    std::vector<SystemFontInfo> fonts;
    // Queries answer the first entry of the family with the asked style,
    // else of the family, else the entry an alias names (family to info).
    std::vector<std::pair<std::string, SystemFontInfo>> aliases;
    int enumerations = 0;
    std::vector<std::string> queries;

    std::vector<SystemFontInfo> EnumerateSystemFonts() override;
    SystemFontInfo QuerySystemFont(const std::string& familyName, bool bold, bool italic) override;
};

// The source the text renderer asks; the machine's Fontconfig source until
// another is installed. Installing null restores it. Returns the previous one.
ISystemFontSource& GetSystemFontSource();
ISystemFontSource* SetSystemFontSource(ISystemFontSource* source);
