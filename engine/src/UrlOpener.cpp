/*
 * Checks that a string starts with a URL scheme, then hands it to the system: to xdg-open in a
 * process of its own, or to a browser tab in the Emscripten build. In record-only mode nothing is
 * started. Either way an accepted address joins one process-wide list, which grows until it is
 * cleared; refused and failed ones are only logged.
 */
#include "engine/UrlOpener.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/PrintableText.h"

#ifdef __EMSCRIPTEN__
#include "web/BrowserWindow.h"
#endif

namespace Engine::UrlOpener {

namespace {
struct OpenerState {
    bool recordOnly = false;
    std::vector<std::string> opened;
};
OpenerState& S() {
    static OpenerState s;
    return s;
}

// Starts the opener detached: the child we wait for only forks the real
// opener and leaves at once, so no finished opener lingers as a zombie and
// the game never waits on the browser.
bool StartDetached(const std::string& url) {
#ifdef __EMSCRIPTEN__
    return Web::OpenInNewTab(url);
#else
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            // A session of its own keeps terminal signals such as Ctrl+C for the game away from
            // the opener.
            setsid();
            char program[] = "xdg-open";
            char* argv[] = {program, const_cast<char*>(url.c_str()), nullptr};
            execvp(program, argv);
            // Reached only when execvp fails. _exit skips the exit handlers and stream buffers
            // that fork copied from the game.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child is reaped.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}
}  // namespace

bool IsOpenable(const std::string& url) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // Unsigned, so UTF-8 bytes from 0x80 up pass and only control characters are refused.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Error("cannot open '" + PrintableText(url) + "': not a web address (expected scheme:...)");
        return false;
    }
    if (S().recordOnly) {
        S().opened.push_back(url);
        Log::Debug("open URL (recorded, not started): " + url);
        return true;
    }
    if (!StartDetached(url)) {
        Log::Error("cannot open '" + url + "': xdg-open could not be started");
        return false;
    }
    S().opened.push_back(url);
    return true;
}

void SetRecordOnly(bool recordOnly) { S().recordOnly = recordOnly; }
bool recordOnly() { return S().recordOnly; }
const std::vector<std::string>& opened() { return S().opened; }
void ClearOpened() { S().opened.clear(); }

}  // namespace Engine::UrlOpener
