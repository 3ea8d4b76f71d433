#include "uikit/UrlLoader.h"

#include <curl/curl.h>

#include <mutex>

namespace ombrilo::uikit {
namespace {
std::mutex g_lock;
std::shared_ptr<IUrlLoader> g_loader;

struct Sink {
    std::string* body;
    const std::atomic<bool>* cancel;
    bool tooBig = false;
};

size_t Write(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<Sink*>(user);
    size_t len = size * n;
    if (s->body->size() + len > CurlUrlLoader::kMaxBytes) {
        s->tooBig = true;
        return 0;
    }
    s->body->append(data, len);
    return len;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Sink*>(user)->cancel->load() ? 1 : 0;
}

std::once_flag g_curlInit;
}  // namespace

std::shared_ptr<IUrlLoader> GetUrlLoader() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_loader) g_loader = std::make_shared<CurlUrlLoader>();
    return g_loader;
}

void SetUrlLoader(std::shared_ptr<IUrlLoader> loader) {
    std::lock_guard<std::mutex> g(g_lock);
    g_loader = std::move(loader);
}

bool CurlUrlLoader::Fetch(const std::string& url, const UrlTimeouts& t, const std::atomic<bool>& cancel,
                          std::string& body) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    body.clear();
    CURL* c = curl_easy_init();
    if (!c) return false;
    Sink sink{&body, &cancel};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // A picture URL from a layout or a server must not reach local files or
    // other protocols.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, t.connectMs)));
    // No whole-transfer limit: a receive that stalls longer than recvMs ends it.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, t.recvMs / 1000)));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK || status < 200 || status >= 300 || cancel.load()) {
        body.clear();
        return false;
    }
    return true;
}

}  // namespace ombrilo::uikit
