#pragma once

// The lists' fixed texts: icon name patterns and the texts of their logs.

namespace Game::ListTexts
{
    // A genre's icon is this prefix and the genre's id.
    extern const char* const kGenreIconPrefix;
}
