#include "web/CurlHttpBase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "common/Log.h"
#include "common/StrConv.h"

namespace {

std::mutex g_globalLock;
bool g_globalReady = false;

// Once per process; a failed attempt is tried again by the next request.
void EnsureCurlGlobal() {
    std::lock_guard<std::mutex> lock(g_globalLock);
    if (g_globalReady) return;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) g_globalReady = true;
}

int DebugTrampoline(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    return static_cast<CCurlHttpBase*>(self)->onDebug(static_cast<int>(type), data, size);
}

size_t WriteTrampoline(char* data, size_t size, size_t count, void* self) {
    return static_cast<CCurlHttpBase*>(self)->onWrite(data, size, count);
}

}  // namespace

CCurlHttpBase::CCurlHttpBase() { reset(); }

CCurlHttpBase::CCurlHttpBase(const char* url, const char* caPath, int connectTimeoutMs, int timeoutMs, bool verbose) {
    reset();
    m_url = url ? url : "";
    m_caPath = caPath ? caPath : "";
    m_connectTimeoutMs = connectTimeoutMs;
    m_timeoutMs = timeoutMs;
    m_verbose = verbose;
}

CCurlHttpBase::~CCurlHttpBase() { cleanup(false); }

void CCurlHttpBase::reset() {
    EnsureCurlGlobal();
    m_curl = nullptr;
    m_headers = nullptr;
    m_connectTimeoutMs = 0;
    m_timeoutMs = 0;
    m_verbose = false;
    m_busy = false;
    m_done = false;
    m_guarded = false;
    m_lastCode = 0;
}

void CCurlHttpBase::clear() {
    ClearErrText();
    cleanup(true);
    m_response.clear();
    m_busy = false;
    m_done = false;
    m_lastCode = 0;
}

bool CCurlHttpBase::initCurl() {
    if (m_curl) return true;
    m_curl = curl_easy_init();
    if (m_curl) return true;
    m_err.SetText(L"Error:无法初始化curl,CCurlHttpBase::initCurl");
    return false;
}

bool CCurlHttpBase::addDefaultHeaders() {
    if (m_headers) return true;
    return addHeader("Connection: keep-alive") && addHeader("Cache-Control: no-cache");
}

bool CCurlHttpBase::init() {
    clear();
    return initCurl() && addDefaultHeaders();
}

bool CCurlHttpBase::FailWithCode(CURLcode code) {
    m_lastCode = code;
    m_err.SetText(Acsi2WideByteStr(curl_easy_strerror(code)));
    return false;
}

bool CCurlHttpBase::curSetOptPre() {
    if (!SetOpt(CURLOPT_PROXY, m_proxy.empty() ? nullptr : m_proxy.c_str())) return false;
    if (m_verbose) {
        if (!SetOpt(CURLOPT_VERBOSE, 1L) || !SetOpt(CURLOPT_DEBUGFUNCTION, &DebugTrampoline) ||
            !SetOpt(CURLOPT_DEBUGDATA, this))
            return false;
    } else {
        if (!SetOpt(CURLOPT_VERBOSE, 0L) || !SetOpt(CURLOPT_DEBUGFUNCTION, nullptr) ||
            !SetOpt(CURLOPT_DEBUGDATA, nullptr))
            return false;
    }
    std::string url = UrlReencode(m_overrideUrl.empty() ? m_url : m_overrideUrl, 1);
    if (!SetOpt(CURLOPT_URL, url.c_str())) return false;
    if (!SetOpt(CURLOPT_READFUNCTION, nullptr)) return false;
    if (!SetOpt(CURLOPT_WRITEFUNCTION, &WriteTrampoline) || !SetOpt(CURLOPT_WRITEDATA, this)) return false;
    if (!SetOpt(CURLOPT_SSL_VERIFYPEER, 1L) || !SetOpt(CURLOPT_SSL_VERIFYHOST, 2L)) return false;
    if (!m_caPath.empty() && !SetOpt(CURLOPT_CAINFO, m_caPath.c_str())) return false;
    if (!SetOpt(CURLOPT_NOSIGNAL, 1L)) return false;
    if (m_connectTimeoutMs != 0 && !SetOpt(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs)))
        return false;
    if (m_timeoutMs != 0 && !SetOpt(CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs))) return false;
    if (m_headers && !SetOpt(CURLOPT_HTTPHEADER, m_headers)) return false;
    return true;
}

bool CCurlHttpBase::setOptPost() { return true; }
bool CCurlHttpBase::setOptExtra() { return true; }
bool CCurlHttpBase::checkResult(int code) { return true; }

bool CCurlHttpBase::perform() {
    // A transfer already running on this object is not this call's success.
    if (m_busy) {
        m_err.SetText(L"Error:busy, a transfer of this request is still running");
        return false;
    }
    if (!init() || !curSetOptPre() || !setOptPost() || !setOptExtra()) return false;
    m_busy = true;
    CURLcode code = curl_easy_perform(m_curl);
    bool accepted = checkResult(code);
    if (code != CURLE_OK) {
        m_lastCode = code;
        std::wstring text = Acsi2WideByteStr(curl_easy_strerror(code));
        std::wstring earlier = GetErrText();
        m_err.SetText(earlier.empty() ? text : earlier + L"\r\n" + text);
        m_busy = false;
        return false;
    }
    m_busy = false;
    if (!accepted) return false;
    m_done = true;
    return true;
}

long CCurlHttpBase::GetHttpStatus() const {
    long status = 0;
    if (m_curl) curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool CCurlHttpBase::performGuarded() {
    m_guarded = true;
    bool ok = perform();
    m_guarded = false;
    return ok;
}

size_t CCurlHttpBase::onWrite(const char* data, size_t size, size_t count) {
    // Anything other than the full count makes libcurl abort the transfer.
    if (!data || size == 0 || count == 0) return static_cast<size_t>(-1);
    m_response.append(data, size * count);
    return size * count;
}

namespace {

// Header lines that carry credentials keep their name and lose their value.
std::string WithoutSecrets(std::string text) {
    static const char* const kSecret[] = {"authorization:", "proxy-authorization:", "cookie:", "set-cookie:"};
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* name : kSecret)
            if (lower.rfind(name, 0) == 0) line = line.substr(0, std::strlen(name)) + " [hidden]";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out += (out.empty() ? "" : " | ") + line;
        pos = end + 1;
    }
    return out;
}

}  // namespace

int CCurlHttpBase::onDebug(int type, const char* data, size_t size) {
    // Only libcurl's own notes and the headers: bodies and TLS records may
    // hold whatever the server or the caller put in them.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const std::string text = WithoutSecrets(std::string(data ? data : "", data ? size : 0));
    if (!text.empty())
        ombrilo::LogFileLine(ombrilo::LogLevel::Info, "http", "Type:" + std::to_string(type) + "," + text);
    return 0;
}

void CCurlHttpBase::freeHeaders() {
    if (m_headers) curl_slist_free_all(m_headers);
    m_headers = nullptr;
}

bool CCurlHttpBase::addHeader(const char* line) {
    curl_slist* list = curl_slist_append(m_headers, line);
    if (!list) return false;
    m_headers = list;
    return true;
}

void CCurlHttpBase::cleanup(bool keep) {
    if (keep) return;
    freeHeaders();
    if (m_curl) curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

std::string CCurlHttpBase::GetErrTextUtf8() { return StrW2U8(GetErrText()); }
