#pragma once

// The platform's native services as the game's services reach them: the
// saved games with the device's version and the social platform. The
// windowed player installs the local stand-ins (UseLocalStandIns); tests set
// scripted ones; without either the game binds its do-nothing stores.
// Completions are delivered on the main thread, stepped once a frame through
// the application root's frame delays.

#include <memory>
#include <string>
#include <vector>

#include "Platform/NativeServices/SavedGames.h"
#include "Platform/NativeServices/SocialPlatform.h"

namespace Game::PlatformServices
{
    // Null when none is installed.
    nativeservices::SavedGames* SavedGames();
    nativeservices::SocialPlatform* Social();
    void SetSavedGames(std::shared_ptr<nativeservices::SavedGames> service);
    void SetSocial(std::shared_ptr<nativeservices::SocialPlatform> platform);
    // Drops both and the transfer service (tests end with it).
    void Clear();

    // The player's arguments, kept for the stand-ins made when the game's
    // scene installs its services: the saved games over the cloud folder
    // ("-cloud-folder <dir>", "none" for no cloud), the local social
    // platform that signs its player in, and the save transfer's service
    // over a folder that several data folders share ("-transfer-folder <dir>";
    // "-transfer-counted-codes" issues codes from a counter, for screen checks).
    inline constexpr const char* kTransferFolderSwitch = "-transfer-folder";
    inline constexpr const char* kCountedCodesSwitch = "-transfer-counted-codes";
    // The game's web services ("-web-address <base>", e.g.
    // "https://services.example.org"): the save transfer under
    // "<base>/saves/<endpoint>" and the newsletter at "<base>/subscribe" go
    // out through the engine's web requests. Empty (the default): nothing is
    // bound and every request stays offline. A transfer folder, when named
    // too, serves the transfer instead.
    inline constexpr const char* kWebAddressSwitch = "-web-address";
    // The address the last MakeLocalStandIns bound; empty for none.
    const std::string& WebAddress();
    void UseLocalStandIns(int argc, const char* const* argv);
    bool LocalStandInsWanted();
    // The achievement manager without the other services (a driven career
    // that checks its achievements); the stand-ins imply it.
    void UseAchievements();
    bool AchievementsWanted();
    // Makes the stand-ins for the data folder, once.
    void MakeLocalStandIns(const std::string& dataFolder, const std::vector<std::string>& knownAchievementIds);
}
