#pragma once

// The application's bundle information table: the keys the shell reads at
// launch. On Linux it is a table of constants of the player build; tests put
// a table of their own in its place.

#include <string>
#include <vector>

namespace appshell
{
    struct BundleInfo
    {
        // "UIStatusBarHidden"; absent reads as hidden.
        bool hasStatusBarHidden = true;
        bool statusBarHidden = true;
        // "UIStatusBarStyle"; empty when absent.
        std::string statusBarStyle;
        // "UISupportedInterfaceOrientations".
        std::vector<std::string> supportedInterfaceOrientations;
        // "UILaunchStoryboardName" (with its extension, as written); empty
        // when absent.
        std::string launchStoryboardName;
        // "Vezoz_LoadingActivityIndicatorStyle".
        bool hasLoadingActivityIndicatorStyle = false;
        int loadingActivityIndicatorStyle = -1;
        // "UIViewControllerBasedStatusBarAppearance".
        bool hasViewControllerBasedStatusBarAppearance = false;
        bool viewControllerBasedStatusBarAppearance = true;
        // The platform level the version-gated branches compare against.
        std::string platformLevel;
        // Compiled launch resources the bundle holds, by name without
        // extension: "storyboardc" storyboards and "nib" launch screens.
        std::vector<std::string> storyboards;
        std::vector<std::string> nibs;
    };

    // The player build's table.
    const BundleInfo& GetPlayerBundleInfo();
    // The table in force: the player's unless a test set one.
    const BundleInfo& GetBundleInfo();
    // Null restores the player's table. The table must outlive its use.
    void SetBundleInfo(const BundleInfo* info);

    // Compares dotted version texts number by number, as a numeric search
    // does ("10.3" < "13.0", "8.1" < "8.10"); negative, zero or positive.
    int CompareVersions(const std::string& a, const std::string& b);

    bool HasBundleResource(const std::vector<std::string>& names, const std::string& name);
}
