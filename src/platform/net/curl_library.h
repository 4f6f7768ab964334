#pragma once
// CurlLibrary: libcurl, opened the first time a web request is made instead of when the
// program starts. Linked at start, libcurl and the two dozen libraries it needs (TLS,
// Kerberos, LDAP, compression...) cost every run a good part of its start-up, and most
// runs (headless ones always) never make a web request.
//
// The library is opened by its fixed soname and each function the HTTP client calls is
// resolved once; when the library or a function is missing, ok() is false and error()
// says which, and every web request fails with that text (asset files still load).
// Open and read on the main thread; the functions themselves are libcurl's, callable from
// the HTTP worker as before. Not in the web build, which fetches through the browser.
#ifndef FLIPDRIVE_WEB
#include <curl/curl.h>

#include <string>

namespace eng {

class CurlLibrary {
  public:
    /// The soname the game links against at build time (libcurl4's).
    static constexpr const char* kSoname = "libcurl.so.4";

    /// The library under `soname`, opened and resolved on the first call for that name and
    /// kept for the life of the process. Only code names the library (tests name a missing
    /// one); never a name or path from outside input.
    static const CurlLibrary& open(const char* soname = kSoname);

    bool ok() const { return error_.empty(); }
    /// "libcurl.so.4 cannot be loaded: ..." when !ok().
    const std::string& error() const { return error_; }

    // The functions of libcurl the HTTP client uses (null when !ok()).
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

  private:
    CurlLibrary() = default;
    void load(const char* soname);
    std::string error_;
};

}  // namespace eng
#endif  // FLIPDRIVE_WEB
