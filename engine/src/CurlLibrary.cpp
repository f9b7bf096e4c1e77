#include "CurlLibrary.h"

#include <optional>

#include "SharedLibrary.h"
#include "engine/Log.h"

namespace Engine {

namespace {

// The same interface under both names Debian ships it as (OpenSSL and GnuTLS
// builds); the number is the library's interface version, not its release.
const std::vector<std::string>& DefaultFileNames() {
    static const std::vector<std::string> names{"libcurl.so.4", "libcurl-gnutls.so.4"};
    return names;
}

struct LoadState {
    std::vector<std::string> fileNames;
    // Set once an attempt was made: why there is no library.
    std::string failure;
    bool tried = false;
};

// Plain pointers with nothing to destroy: transfers still let go of their
// handles through it during static teardown at exit.
CurlLibrary s_library;
bool s_loaded = false;

LoadState& State() {
    static LoadState state;
    return state;
}

std::optional<CurlLibrary> Load(const std::vector<std::string>& fileNames, std::string& failure) {
    // Never closed: curl's global state and its TLS library's stay with the process.
    std::string tried;
    void* handle = SharedLibrary::OpenFirst(fileNames, tried);
    if (handle == nullptr) {
        failure = "cannot load the web request library (" + tried + ")";
        return std::nullopt;
    }
    CurlLibrary lib;
    std::string missing;
    SharedLibrary::Bind(handle, "curl_global_init", lib.global_init, missing);
    SharedLibrary::Bind(handle, "curl_global_cleanup", lib.global_cleanup, missing);
    SharedLibrary::Bind(handle, "curl_easy_init", lib.easy_init, missing);
    SharedLibrary::Bind(handle, "curl_easy_cleanup", lib.easy_cleanup, missing);
    SharedLibrary::Bind(handle, "curl_easy_setopt", lib.easy_setopt, missing);
    SharedLibrary::Bind(handle, "curl_easy_getinfo", lib.easy_getinfo, missing);
    SharedLibrary::Bind(handle, "curl_easy_strerror", lib.easy_strerror, missing);
    SharedLibrary::Bind(handle, "curl_multi_init", lib.multi_init, missing);
    SharedLibrary::Bind(handle, "curl_multi_cleanup", lib.multi_cleanup, missing);
    SharedLibrary::Bind(handle, "curl_multi_add_handle", lib.multi_add_handle, missing);
    SharedLibrary::Bind(handle, "curl_multi_remove_handle", lib.multi_remove_handle, missing);
    SharedLibrary::Bind(handle, "curl_multi_perform", lib.multi_perform, missing);
    SharedLibrary::Bind(handle, "curl_multi_info_read", lib.multi_info_read, missing);
    SharedLibrary::Bind(handle, "curl_multi_strerror", lib.multi_strerror, missing);
    SharedLibrary::Bind(handle, "curl_slist_append", lib.slist_append, missing);
    SharedLibrary::Bind(handle, "curl_slist_free_all", lib.slist_free_all, missing);
    if (!missing.empty()) {
        failure = "the web request library has no " + missing;
        return std::nullopt;
    }
    return lib;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& failure) {
    LoadState& state = State();
    if (!state.tried) {
        state.tried = true;
        std::optional<CurlLibrary> loaded =
            Load(state.fileNames.empty() ? DefaultFileNames() : state.fileNames, state.failure);
        s_loaded = loaded.has_value();
        if (s_loaded) s_library = *loaded;
        else Log::Error(state.failure + "; web requests fail");
    }
    if (!s_loaded) {
        failure = state.failure;
        return nullptr;
    }
    return &s_library;
}

void CurlLibrary::UseFileNames(std::vector<std::string> fileNames) {
    LoadState& state = State();
    state.fileNames = std::move(fileNames);
    s_loaded = false;
    state.failure.clear();
    state.tried = false;
}

}  // namespace Engine
