#include "game/ui/lists/ListTexts.h"

namespace Game::ListTexts
{
    const char* const kGenreIconPrefix = "genre_icon_";
}
