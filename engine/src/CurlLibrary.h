#pragma once

// libcurl, loaded the first time a web request is made. Linked into the
// binary it and the two dozen libraries it pulls in (TLS, Kerberos, LDAP,
// SSH, IDN...) would be mapped and relocated before main, which costs a cold
// start several milliseconds, while nothing needs them before the first
// request. Only the transport (WebRequestTransfer.cpp) uses it, from the
// thread that pumps the transfers.

#include <curl/curl.h>

#include <string>
#include <vector>

namespace Engine {

struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;

    // The library, loaded on the first call; null when it cannot be loaded,
    // with `failure` saying why. The error is logged once per attempt to load,
    // and every later call gives the same answer without trying again.
    static const CurlLibrary* Get(std::string& failure);

    // The file names tried in turn (empty: the usual ones). Forgets the last
    // outcome, so the next Get looks again; a library already loaded stays
    // mapped. Only while no transfer uses the library.
    static void UseFileNames(std::vector<std::string> fileNames);
};

}  // namespace Engine
