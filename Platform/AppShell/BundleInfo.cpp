/*
 * Supplies the bundle table in force, either a constant one built on first use or a borrowed
 * override, along with the version and resource-name tests that go with it.
 */
#include "Platform/AppShell/BundleInfo.h"

#include <algorithm>
#include <cctype>

namespace appshell
{
    namespace
    {
        const BundleInfo* s_Override = nullptr;

        BundleInfo MakePlayerBundleInfo()
        {
            // Fields not set here keep the defaults of the struct, so the status bar reads as
            // hidden and no launch storyboard is named.
            BundleInfo info;
            info.supportedInterfaceOrientations = {"UIInterfaceOrientationPortrait",
                                                   "UIInterfaceOrientationPortraitUpsideDown",
                                                   "UIInterfaceOrientationLandscapeLeft",
                                                   "UIInterfaceOrientationLandscapeRight"};
            info.platformLevel = "13.0";
            return info;
        }

        // The next number of a version text from position i, skipping one
        // separator; texts without digits count as 0.
        unsigned long long NextNumber(const std::string& text, size_t& i)
        {
            unsigned long long value = 0;
            while (i < text.size() && !std::isdigit((unsigned char)text[i]))
                ++i;
            while (i < text.size() && std::isdigit((unsigned char)text[i]))
            {
                // Stops the value from overflowing: it never passes 13 digits, and further digits
                // are skipped without being counted.
                if (value < 1000000000000ULL)
                    value = value * 10 + (unsigned long long)(text[i] - '0');
                ++i;
            }
            return value;
        }
    }

    const BundleInfo& GetPlayerBundleInfo()
    {
        static const BundleInfo s_Info = MakePlayerBundleInfo();
        return s_Info;
    }

    const BundleInfo& GetBundleInfo()
    {
        return s_Override != nullptr ? *s_Override : GetPlayerBundleInfo();
    }

    void SetBundleInfo(const BundleInfo* info)
    {
        s_Override = info;
    }

    // A text that has run out supplies zeros, so "13" equals "13.0". For "8.1" and "8.10" the
    // first pair is 8 and 8, the second 1 and 10, giving -1. Each pass consumes at least one
    // character of an unfinished text, so the loop ends.
    int CompareVersions(const std::string& a, const std::string& b)
    {
        size_t i = 0, j = 0;
        while (i < a.size() || j < b.size())
        {
            const unsigned long long x = NextNumber(a, i);
            const unsigned long long y = NextNumber(b, j);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }

    // The match is exact, including case, and an empty name, which stands for an absent key, never
    // matches.
    bool HasBundleResource(const std::vector<std::string>& names, const std::string& name)
    {
        return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
    }
}
