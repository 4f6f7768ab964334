/*
 * Loads libcurl at run time and fills a table of its functions. open() keeps one CurlLibrary for
 * each soname and runs load() on first use; load() opens the library, resolves the functions and
 * then runs libcurl's global set-up. A failed step leaves its reason in error_, which turns ok()
 * false.
 */
#include "platform/net/curl_library.h"

#ifndef FLIPDRIVE_WEB
#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace eng {

const CurlLibrary& CurlLibrary::open(const char* soname) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<CurlLibrary>> opened;
    // Held through load() as well, so a second caller waits for the finished table.
    std::lock_guard lock(mutex);
    auto& lib = opened[soname];
    // A failed load is kept too: later calls for that soname return the same error without another
    // try.
    if (!lib) {
        lib.reset(new CurlLibrary);
        lib->load(soname);
    }
    return *lib;
}

void CurlLibrary::load(const char* soname) {
    // Kept open for the life of the process: handles made through it may outlive any one
    // client, and unloading a TLS library is not safe.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error_ = std::string(soname) + " cannot be loaded: " + (why ? why : "unknown error");
        return;
    }
    std::string missing;
    auto resolve = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        // Collects every missing name instead of stopping at the first, giving for example "lacks
        // curl_multi_wakeup, curl_multi_poll".
        if (!fn) missing += missing.empty() ? name : std::string(", ") + name;
    };
    resolve(global_init, "curl_global_init");
    resolve(multi_init, "curl_multi_init");
    resolve(multi_cleanup, "curl_multi_cleanup");
    resolve(multi_wakeup, "curl_multi_wakeup");
    resolve(multi_add_handle, "curl_multi_add_handle");
    resolve(multi_remove_handle, "curl_multi_remove_handle");
    resolve(multi_perform, "curl_multi_perform");
    resolve(multi_poll, "curl_multi_poll");
    resolve(multi_info_read, "curl_multi_info_read");
    resolve(easy_init, "curl_easy_init");
    resolve(easy_cleanup, "curl_easy_cleanup");
    resolve(easy_setopt, "curl_easy_setopt");
    resolve(easy_getinfo, "curl_easy_getinfo");
    resolve(easy_strerror, "curl_easy_strerror");
    resolve(slist_append, "curl_slist_append");
    resolve(slist_free_all, "curl_slist_free_all");
    if (!missing.empty()) {
        // An older libcurl than the game needs: none of it is used.
        *this = CurlLibrary();
        // Must follow the reset, which empties error_ too; in the other order ok() would return
        // true with null functions.
        error_ = std::string(soname) + " lacks " + missing;
        return;
    }
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *this = CurlLibrary();
        error_ = std::string(soname) + " could not be initialised";
    }
}

}  // namespace eng
#endif  // FLIPDRIVE_WEB
