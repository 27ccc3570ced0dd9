// The mesh text package's default assets, in "globalgamemanagers.assets"
// after the resource texts: the distance-field atlas of DejaVu Sans (the
// default font's bytes) as an Alpha8 texture, its material on
// "Text/Distance Field", the font asset, the default style sheet, the two
// line-break texts and the settings asset that names them. The font asset,
// the style sheet and the settings sit at the resource paths the package
// loads them from.

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "tools/DistanceFieldBaker/DistanceFieldBaker.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild
{
    namespace
    {
        namespace TM = VezozEngine::TextMesh;

        // The font asset's resource path ends in its name.
        std::string LastPart(const char* path)
        {
            // Takes what follows the last slash, so "a/b/Name" gives "Name"; a path without a
            // slash is its own last part.
            const char* slash = std::strrchr(path, '/');
            return slash != nullptr ? slash + 1 : path;
        }

        // Every character of the language tables, read from their UTF-8 and
        // from the \uXXXX escapes of their JSON; controls left out.
        void AddLanguageCharacters(const Build& build, std::vector<uint32_t>& codes)
        {
            // Reads exactly four hex digits from position at, in either case: "00e9" gives 14 * 16
            // + 9 = 0xE9. It returns false when the text ends too soon or a digit is wrong, and
            // value may then hold a partial number that the caller must not use.
            auto hex = [](const std::string& s, size_t at, uint32_t& value) {
                value = 0;
                if (at + 4 > s.size())
                    return false;
                for (size_t i = at; i < at + 4; ++i)
                {
                    const char c = s[i];
                    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                    if (digit < 0)
                        return false;
                    value = value * 16 + (uint32_t)digit;
                }
                return true;
            };
            for (const ResourceText& resource : build.content.resources)
            {
                // Matching at position 0 only makes this a prefix test, so other resource texts
                // add no characters to the atlas.
                if (resource.path.rfind("Localization/", 0) != 0)
                    continue;
                const std::string& s = resource.bytes;
                for (size_t i = 0; i < s.size();)
                {
                    const uint8_t lead = (uint8_t)s[i];
                    uint32_t code = lead;
                    size_t length = 1;
                    // If the four digits are bad, the next branch takes over: it sets code back to
                    // 0 and skips just the backslash and the letter after it, so scanning goes on
                    // with the characters behind them.
                    if (lead == '\\' && i + 1 < s.size() && s[i + 1] == 'u' && hex(s, i + 2, code))
                    {
                        length = 6;
                        uint32_t low = 0;
                        // A high surrogate counts only with a low one right behind it. The length
                        // test comes first so that the reads up to s[i + 7] stay inside the text.
                        // For example, D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                        // 0x1F600.
                        if (code >= 0xD800 && code < 0xDC00 && i + 12 <= s.size() && s[i + 6] == '\\' && s[i + 7] == 'u' &&
                            hex(s, i + 8, low) && low >= 0xDC00 && low < 0xE000)
                        {
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                            length = 12;
                        }
                    }
                    else if (lead == '\\' && i + 1 < s.size())
                        length = 2, code = 0; // an escape pair: its character is ASCII, in the atlas already
                    else if (lead >= 0xC0)
                    {
                        // The lead byte tells the length, and the mask keeps its payload bits. For
                        // C3 A9 the length is 2 and the mask 0x3F >> 1 = 0x1F, which leaves 3; the
                        // loop then makes (3 << 6) | 0x29 = 0xE9.
                        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                        code = lead & (0x3F >> (length - 1));
                        // A sequence cut off by the end of the text ends the scan of this resource
                        // before the loop below can read past it.
                        if (i + length > s.size())
                            break;
                        for (size_t k = 1; k < length; ++k)
                            code = (code << 6) | ((uint8_t)s[i + k] & 0x3F);
                    }
                    i += length;
                    // Drops the 0 left by plain escapes, line breaks and other codes below the
                    // space, and surrogate halves that found no partner, since those are not
                    // characters a font could draw.
                    if (code >= 0x20 && code != 0x7F && !(code >= 0xD800 && code < 0xE000))
                        codes.push_back(code);
                }
            }
        }

        // Characters that may not end a line (opening brackets, currency
        // signs) and that may not begin one (closing brackets, punctuation,
        // small kana, the prolonged sound mark).
        constexpr const char* kNoBreakAfter = "$([{\u00A3\u00A5\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u301D"
                                              "\uFF04\uFF08\uFF3B\uFF5B\uFFE1\uFFE5";
        // The tests look for ')' and U+3002 in the set read from this text and require that '(' is
        // absent, so opening brackets belong in the list above.
        constexpr const char* kNoBreakBefore =
            ")]}%!,.:;?\u00A2\u00B0\u2019\u201D\u2030\u2032\u2033\u2103\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011"
            "\u3015\u3017\u301E\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u309D\u309E\u30A1\u30A3\u30A5"
            "\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u30FB\u30FC\u30FD\u30FE\uFF01\uFF05\uFF09\uFF0C\uFF0E"
            "\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF5E";

        // The default style sheet: a name, its opening and closing texts.
        struct StyleRow
        {
            // All three are read as UTF-8 when the records are made. The name is also the lookup
            // key: the tests find "H1" by the hash of its characters.
            const char* name;
            const char* opening;
            const char* closing;
        };
        // The closing tags undo the opening ones in reverse order, as in "<i><margin=10%>" and
        // "</margin></i>"; a new row should keep that nesting.
        const StyleRow kStyles[] = {
            {"H1", "<size=2em><b>", "</b></size>"},
            {"Quote", "<i><margin=10%>", "</margin></i>"},
            {"Link", "<u><color=#2080FF>", "</color></u>"},
        };

        // Must equal the name of a shader in the build, because planning looks it up by this text
        // and fails when other shaders exist without it.
        constexpr const char* kShaderName = "Text/Distance Field";
        // Names only the atlas and the material. The font asset takes its name from its resource
        // path, so the two have to be kept in step by hand.
        constexpr const char* kFontName = "DejaVu Sans SDF";

        // The atlas's rows bottom first (texture coordinates grow upwards);
        // a glyph's atlasY stays the baked image's top-down row of its top
        // edge, as the glyph vertices read it (v = 1 - (atlasY + height) / H).
        Texture2D* MakeAtlasTexture(Build& build, const DistanceFieldBaker::BakedFont& baked)
        {
            const int32_t width = baked.settings.atlasWidth, height = baked.settings.atlasHeight;
            Texture2D* texture = build.Make<Texture2D>();
            texture->SetName((std::string(kFontName) + " Atlas").c_str());
            texture->InitTexture(width, height, kAlpha8TextureFormat, 0);
            ImageReference image;
            // Copies the rows in reverse: in an atlas of 512 rows, texture row 0 takes baked row
            // 511. Alpha8 has one byte per texel, so a row is width bytes long. Each row goes
            // through GetRowPtr, which leaves the spacing of the target's rows to the image, and
            // the source offset is computed in size_t.
            if (texture->GetWriteImage(&image, 0, 0))
                for (int32_t row = 0; row < height; ++row)
                    std::memcpy(image.GetRowPtr(row), baked.atlas.data() + (size_t)(height - 1 - row) * width, (size_t)width);
            texture->SetWrapMode(1);
            texture->SetFilterMode(1);
            return texture;
        }

        // The shader may be null, which happens in builds that have no shaders; the saved
        // properties are filled all the same.
        Material* MakeAtlasMaterial(Build& build, const DistanceFieldBaker::BakedFont& baked, Texture2D* atlas, Shader* shader)
        {
            Material* material = build.Make<Material>();
            material->SetName((std::string(kFontName) + " Material").c_str());
            if (shader != nullptr)
                material->SetShader(shader);
            VezozPropertySheet& saved = material->GetSavedProperties();
            // The texture is referenced by instance ID, so the atlas must have been made before
            // its material.
            saved.m_TexEnvs[GetPropertyNameId("_MainTex")].m_Texture.SetInstanceID(atlas->GetInstanceID());
            // The gradient scale is the spread + 1, the range the atlas's
            // distances are baked over: the font asset takes its padding as
            // gradient scale - 1.
            saved.m_Floats[GetPropertyNameId("_DistanceSpread")] = (float)(baked.settings.spread + 1);
            // The same size goes into the font's face metrics; both come from the bake settings,
            // so the glyph rectangles and the material agree on one atlas.
            saved.m_Floats[GetPropertyNameId("_AtlasWidth")] = (float)baked.settings.atlasWidth;
            saved.m_Floats[GetPropertyNameId("_AtlasHeight")] = (float)baked.settings.atlasHeight;
            return material;
        }

        // A script host of the package's class, named as its resource path ends.
        MonoBehaviour* MakeHost(Build& build, const char* className, const char* path, MonoScript*& script)
        {
            // The script goes back through the reference parameter because the asset list needs it
            // beside its host. It is rebuilt before the host takes it, and the name is set last,
            // from the end of the path.
            script = build.Script(ScriptName{TM::kTextMeshAssembly, "VezozEngine.TextMesh", className});
            script->RebuildFromAwake();
            MonoBehaviour* host = build.Make<MonoBehaviour>();
            host->SetScript(script);
            host->SetName(LastPart(path).c_str());
            return host;
        }

        // Gives the managed wrapper of a native object, which is what the managed fields of the
        // font and settings assets hold.
        template<class T>
        mrt::Ref<T> ManagedOf(Object* object)
        {
            return mrt::As<T>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(object)));
        }

        // Gives the managed instance behind a script host. Planning tests the result for null
        // before filling it, which is how a class absent from the build is noticed.
        template<class T>
        mrt::Ref<T> InstanceOf(MonoBehaviour* host)
        {
            return mrt::As<T>(mrt::Ref<mrt::Object>(host->GetInstance()));
        }

        // Turns the bake result into the managed font asset: face metrics, links to material and
        // atlas, glyph records, kerning pairs and the settings used. Sizes and padding are all
        // read from baked.settings, so they cannot drift away from the image that was baked.
        void FillFontAsset(const mrt::Ref<TM::MTX_FontAssetData>& font, const DistanceFieldBaker::BakedFont& baked,
                           Material* material, Texture2D* atlas)
        {
            const DistanceFieldBaker::Settings& settings = baked.settings;
            mrt::Ref<TM::MTX_FaceMetrics> metrics = mrt::New<TM::MTX_FaceMetrics>();
            metrics->faceName = mrt::String::FromUtf8(baked.familyName);
            metrics->designSize = (float)settings.designSize;
            metrics->metricScale = 1.0f;
            metrics->lineAdvance = baked.lineHeight;
            metrics->ascent = baked.ascent;
            metrics->capitalHeight = baked.capitalHeight;
            metrics->descent = baked.descent;
            // Both shifts are half of a face measure. The descent is negative, so the subscript
            // shift points below the baseline: a descent of -8 gives -4.
            metrics->superscriptShift = baked.ascent * 0.5f;
            metrics->subscriptShift = baked.descent * 0.5f;
            metrics->scriptSizeFactor = 0.5f;
            metrics->underlinePosition = baked.underlinePosition;
            metrics->underlineWeight = baked.underlineThickness;
            // Puts the strike line at 40 percent of the capital height: capitals 25 units high are
            // struck at 10. Its thickness is that of the underline.
            metrics->strikePosition = baked.capitalHeight / 2.5f;
            metrics->strikeWeight = baked.underlineThickness;
            // The plain spread, one less than the material's _DistanceSpread; with a spread of 5
            // the pair is 5 and 6, as the tests expect.
            metrics->atlasPadding = (float)settings.spread;
            metrics->atlasWidth = (float)settings.atlasWidth;
            metrics->atlasHeight = (float)settings.atlasHeight;
            font->SetFontMetrics(metrics);
            font->material = ManagedOf<VezozEngine::Material>(material);
            font->atlasTexture = ManagedOf<VezozEngine::Texture>(atlas);

            mrt::Ref<mrt::Array<mrt::Ref<TM::MTX_GlyphRecord>>> records = mrt::Array<mrt::Ref<TM::MTX_GlyphRecord>>::New((int32_t)baked.glyphs.size());
            for (size_t i = 0; i < baked.glyphs.size(); ++i)
            {
                const DistanceFieldBaker::Glyph& g = baked.glyphs[i];
                mrt::Ref<TM::MTX_GlyphRecord> record = mrt::New<TM::MTX_GlyphRecord>();
                record->code = (int32_t)g.code;
                record->atlasX = (float)g.x;
                // A glyph without height has no rectangle in the atlas, so its row is set to 0
                // whatever the baker left in y.
                record->atlasY = g.height > 0 ? (float)g.y : 0.0f;
                record->width = (float)g.width;
                record->height = (float)g.height;
                record->bearingX = g.bearingX;
                record->bearingY = g.bearingY;
                record->advance = g.advance;
                record->scale = 1.0f;
                (*records)[(int32_t)i] = record;
            }
            font->AddGlyphs(records);

            // The face's kerning moves the left glyph's advance.
            mrt::Ref<TM::GlyphPairTable> pairs = mrt::New<TM::GlyphPairTable>();
            // Only the third value of the left adjustment, the advance, is set; the right glyph
            // gets an empty adjustment. A negative advance therefore draws the pair together
            // without moving either glyph's own shape.
            for (const DistanceFieldBaker::KerningPair& pair : baked.kerning)
                pairs->m_Pairs->Add(mrt::New<TM::GlyphPairRecord>(pair.left, TM::GlyphAdjustment{0.0f, 0.0f, pair.advance, 0.0f},
                                                                  pair.right, TM::GlyphAdjustment{}));
            font->SetPairTable(pairs);

            mrt::Ref<TM::MTX_AtlasCreationSettings> creation = mrt::New<TM::MTX_AtlasCreationSettings>();
            // This is only a record of the source's name; the glyphs themselves were baked from
            // build.defaultFontBytes.
            creation->sourceFontFile = mrt::Str("DejaVuSans.ttf");
            creation->pointSize = settings.designSize;
            creation->padding = settings.spread;
            creation->atlasWidth = settings.atlasWidth;
            creation->atlasHeight = settings.atlasHeight;
            font->creationSettings = creation;
        }

        TextAsset* MakeText(Build& build, const char* name, const char* text)
        {
            TextAsset* asset = build.Make<TextAsset>();
            asset->SetName(name);
            // The length is passed without the closing zero, and the bytes are stored as they
            // stand in the literal.
            asset->SetScriptString(core::string(text, std::strlen(text)));
            return asset;
        }
    }

    // Collects the codes to bake: a fixed base set, then whatever the language tables use. The
    // result is sorted and free of duplicates, so it does not depend on the order of the
    // resources.
    std::vector<uint32_t> TextMeshAtlasCharacters(const Build& build)
    {
        std::vector<uint32_t> codes;
        // The printable ASCII characters. The scan of the language tables leans on them being here
        // when it skips plain escape pairs such as \" without adding their character.
        for (uint32_t code = 0x20; code <= 0x7E; ++code)
            codes.push_back(code);
        // Starts at 0xA0 because 0x7F to 0x9F are control codes with nothing to draw.
        for (uint32_t code = 0xA0; code <= 0xFF; ++code)
            codes.push_back(code);
        codes.push_back(0x2026);
        // The replacement for characters the font lacks must itself be in the atlas, or a missing
        // character would have nothing to show.
        codes.push_back((uint32_t)TM::MTX_SettingsData::kDefaultMissingGlyph);
        AddLanguageCharacters(build, codes);
        // Sorting has to come first, because std::unique removes only neighbouring equals, and the
        // tables repeat most letters many times.
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        return codes;
    }

    // Bakes the font, makes the native objects and fills the managed assets. The entries join
    // build.globalAssets only at the very end, so a false return leaves that list as it was and
    // puts the reason in error.
    bool PlanTextMeshAssets(Build& build, std::string& error)
    {
        DistanceFieldBaker::BakedFont baked;
        // The baker writes its own message into error, and the line below puts the context in
        // front of it instead of replacing it.
        if (!DistanceFieldBaker::Bake(build.defaultFontBytes, TextMeshAtlasCharacters(build), DistanceFieldBaker::Settings(), baked, error))
        {
            error = "the default font's distance-field atlas: " + error;
            return false;
        }
        // Builds without a shader folder have no shaders at all; one that has
        // them must have the text shader.
        Shader* shader = FindBuiltShader(build, kShaderName);
        if (shader == nullptr && !build.shaders.empty())
        {
            error = std::string("the default text assets need the shader \"") + kShaderName + "\"";
            return false;
        }
        Texture2D* atlas = MakeAtlasTexture(build, baked);
        Material* material = MakeAtlasMaterial(build, baked, atlas, shader);

        MonoScript* fontScript = nullptr;
        MonoScript* sheetScript = nullptr;
        MonoScript* settingsScript = nullptr;
        // The class name must be the one InstanceOf asks for on the next line, since the host's
        // instance is made from the script found under that name.
        MonoBehaviour* fontHost = MakeHost(build, "MTX_FontAssetData", TM::MTX_FontAssetData::kDefaultFontPath, fontScript);
        const mrt::Ref<TM::MTX_FontAssetData> font = InstanceOf<TM::MTX_FontAssetData>(fontHost);
        MonoBehaviour* sheetHost = MakeHost(build, "MTX_StyleSheetData", TM::MTX_StyleSheetData::kResourcePath, sheetScript);
        const mrt::Ref<TM::MTX_StyleSheetData> sheet = InstanceOf<TM::MTX_StyleSheetData>(sheetHost);
        MonoBehaviour* settingsHost = MakeHost(build, "MTX_SettingsData", TM::MTX_SettingsData::kResourcePath, settingsScript);
        const mrt::Ref<TM::MTX_SettingsData> settings = InstanceOf<TM::MTX_SettingsData>(settingsHost);
        // All three instances are checked together before the first of them is filled, as the code
        // below uses them without further tests.
        if (!font || !sheet || !settings)
        {
            error = "the text package's asset classes are not in this build";
            return false;
        }
        FillFontAsset(font, baked, material, atlas);

        for (const StyleRow& row : kStyles)
        {
            // The records are only added here; their hashes and code arrays come from the
            // RebuildIndex call after the loop, which therefore has to stay behind the last Add.
            mrt::Ref<TM::MTX_StyleRecord> style = mrt::New<TM::MTX_StyleRecord>();
            style->styleName = mrt::String::FromUtf8(row.name);
            style->openingDefinition = mrt::String::FromUtf8(row.opening);
            style->closingDefinition = mrt::String::FromUtf8(row.closing);
            sheet->styles->Add(style);
        }
        // Stored with their hashes and code arrays filled.
        sheet->RebuildIndex();

        TextAsset* noBreakAfter = MakeText(build, "No Break After", kNoBreakAfter);
        TextAsset* noBreakBefore = MakeText(build, "No Break Before", kNoBreakBefore);
        // The settings point at the very instances that are stored below, so the player gets one
        // font object whether it comes through the settings or by path, which the tests compare by
        // address.
        settings->defaultFont = font;
        settings->defaultStyleSheet = sheet;
        settings->noBreakAfterText = ManagedOf<VezozEngine::TextAsset>(noBreakAfter);
        settings->noBreakBeforeText = ManagedOf<VezozEngine::TextAsset>(noBreakBefore);

        // An empty path means that the asset is reached only through references: the atlas and
        // material from the font, the two texts from the settings. Script hosts carry their path
        // and script, while the plain assets have a null script. The settings come last, after
        // everything they refer to.
        build.globalAssets.push_back({"", atlas, nullptr});
        build.globalAssets.push_back({"", material, nullptr});
        build.globalAssets.push_back({TM::MTX_FontAssetData::kDefaultFontPath, fontHost, fontScript});
        build.globalAssets.push_back({TM::MTX_StyleSheetData::kResourcePath, sheetHost, sheetScript});
        build.globalAssets.push_back({"", noBreakAfter, nullptr});
        build.globalAssets.push_back({"", noBreakBefore, nullptr});
        build.globalAssets.push_back({TM::MTX_SettingsData::kResourcePath, settingsHost, settingsScript});
        return true;
    }
}
