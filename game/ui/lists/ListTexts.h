#pragma once

// The lists' fixed texts: icon name patterns and the texts of their logs.

namespace Game::ListTexts
{
    // A genre's icon is this prefix and the genre's id.
    extern const char* const kGenreIconPrefix;
    // The platform row's three captions: units, market share, price.
    extern const char* const kPlatformUnitsKey;
    extern const char* const kPlatformShareKey;
    extern const char* const kPlatformPriceKey;
}
