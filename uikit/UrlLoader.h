#pragma once
// How the image control fetches a picture by URL. The default fetches with a
// plain HTTP(S) GET over libcurl; the web layer may put its own client in
// its place at start-up (this layer must not depend on it).
#include <atomic>
#include <memory>
#include <string>

namespace ombrilo::uikit {

struct UrlTimeouts {
    int connectMs = 3000;
    int sendMs = 3000;
    int recvMs = 3000;
};

class IUrlLoader {
public:
    virtual ~IUrlLoader() = default;
    // GET url into body; false on any failure, a non-2xx answer or a cancel.
    virtual bool Fetch(const std::string& url, const UrlTimeouts& timeouts, const std::atomic<bool>& cancel,
                       std::string& body) = 0;
};

// The loader in use (the libcurl one unless replaced); any thread.
std::shared_ptr<IUrlLoader> GetUrlLoader();
// null restores the default.
void SetUrlLoader(std::shared_ptr<IUrlLoader> loader);

// The default: libcurl, http and https only, redirects followed within them,
// a cap on the size of a picture.
class CurlUrlLoader : public IUrlLoader {
public:
    static constexpr size_t kMaxBytes = 32u << 20;
    bool Fetch(const std::string& url, const UrlTimeouts& timeouts, const std::atomic<bool>& cancel,
               std::string& body) override;
};

}  // namespace ombrilo::uikit
