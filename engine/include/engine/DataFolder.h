#pragma once

#include <string>

namespace Engine {

// The app's identity. The engine knows no app of its own: the application
// sets its identity at start-up, before anything reads it (the data folder,
// the window title, --version, the web requests' user agent).
class AppInfo {
public:
    // Meant to be called once, before the frame loop and any other thread
    // start; the references the readers handed out stay valid.
    static void SetIdentity(const std::string& identifier, const std::string& productName,
                            const std::string& version);
    // Reverse-domain id, also the data folder's name ("com.example.app").
    // Empty until SetIdentity.
    static const std::string& identifier();
    static const std::string& version();
    static const std::string& productName();
};

// The folder where the app keeps what outlives a run (settings, log).
class DataFolder {
public:
    // First of: the override (--data-dir), $BEATSTAGE_DATA_DIR,
    // $XDG_DATA_HOME/<identifier>, $HOME/.local/share/<identifier>. Empty or
    // relative XDG values are ignored, as XDG asks. Without an identity the
    // last two are named after the executable. The result is absolute and
    // the folder is created when first resolved. The reference stays valid for
    // the whole run, even after SetOverride.
    static const std::string& path();

    // An empty path removes the override. Takes effect on the next path().
    static void SetOverride(const std::string& path);

    // Relative paths land under path(); absolute ones are returned as given.
    static std::string Resolve(const std::string& relative);

    // Forgets the override and the resolved folder so that the environment
    // is read again.
    static void ResetForTests();
};

// The folder for what the app can make again from its own files (decoded
// pictures), kept apart from the player's data so that clearing it loses
// nothing. First of: the override, $BEATSTAGE_CACHE_DIR,
// $XDG_CACHE_HOME/<identifier>, $HOME/.cache/<identifier>. Empty in a
// browser, which keeps no cache, and for a program that set no identity (a
// tool, a test) unless it names a folder. Not created here: writers create
// what they need.
class CacheFolder {
public:
    // Safe from any thread.
    static std::string path();
    // An empty path removes the override.
    static void SetOverride(const std::string& path);
};

// Hands an http, https or mailto URL to the desktop's opener without waiting
// for it. Other schemes are refused with a warning. Returns false when the URL
// is refused or the opener cannot be started.
bool OpenUrl(const std::string& url);

}  // namespace Engine
