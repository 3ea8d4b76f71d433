#pragma once
// One HTTP request over a libcurl easy handle; the whole response body is
// kept in memory. Build it, run performGuarded on the caller's thread, then
// read the body or the error text. A request object can be run again: init
// keeps the handle and the headers, empties the body and the error text.
#include <curl/curl.h>

#include <atomic>
#include <string>

#include "common/UniteBase.h"

// The program never creates one; the one-time global set-up lives in reset.
class CCurlHttpGlobal {
public:
    ~CCurlHttpGlobal() = default;
};

class CCurlHttpBase : public CUniteBase {
public:
    CCurlHttpBase();
    CCurlHttpBase(const char* url, const char* caPath, int connectTimeoutMs, int timeoutMs, bool verbose);
    virtual ~CCurlHttpBase();
    CCurlHttpBase(const CCurlHttpBase&) = delete;
    CCurlHttpBase& operator=(const CCurlHttpBase&) = delete;

    virtual void reset();
    virtual bool init();
    virtual bool performGuarded();
    virtual bool perform();
    virtual void cleanup(bool keep);
    virtual bool curSetOptPre();
    virtual bool setOptPost();
    virtual bool setOptExtra();
    virtual bool checkResult(int code);
    virtual void freeHeaders();
    virtual bool addHeader(const char* line);
    virtual void clear();
    virtual bool initCurl();
    virtual bool addDefaultHeaders();
    virtual int onDebug(int type, const char* data, size_t size);
    virtual size_t onWrite(const char* data, size_t size, size_t count);

    void SetUrl(const std::string& url) { m_url = url; }
    const std::string& GetUrl() const { return m_url; }
    void SetOverrideUrl(const std::string& url) { m_overrideUrl = url; }
    const std::string& GetOverrideUrl() const { return m_overrideUrl; }
    void SetCaPath(const std::string& path) { m_caPath = path; }
    const std::string& GetCaPath() const { return m_caPath; }
    void SetProxy(const std::string& proxy) { m_proxy = proxy; }
    const std::string& GetProxy() const { return m_proxy; }
    void SetConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int GetConnectTimeout() const { return m_connectTimeoutMs; }
    void SetTimeout(int ms) { m_timeoutMs = ms; }
    int GetTimeout() const { return m_timeoutMs; }
    void SetVerbose(bool verbose) { m_verbose = verbose; }
    bool GetVerbose() const { return m_verbose; }

    const char* GetResponse() const { return m_response.data(); }
    size_t GetResponseSize() const { return m_response.size(); }
    const std::string& GetResponseText() const { return m_response; }
    int GetLastCurlCode() const { return m_lastCode; }
    // The HTTP status of the last answer (0 when no answer came).
    long GetHttpStatus() const;
    bool IsDone() const { return m_done; }
    bool IsBusy() const { return m_guarded.load() || m_busy.load(); }

    // The error text in UTF-8, for logs and tests.
    std::string GetErrTextUtf8();

protected:
    // Stores a failing libcurl code and its text as the error text.
    bool FailWithCode(CURLcode code);
    template <class T>
    bool SetOpt(CURLoption option, T value) {
        CURLcode code = curl_easy_setopt(m_curl, option, value);
        return code == CURLE_OK || FailWithCode(code);
    }

    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
    int m_connectTimeoutMs = 0;
    int m_timeoutMs = 0;
    bool m_verbose = false;
    std::string m_url;
    std::string m_overrideUrl;
    std::string m_caPath;
    std::string m_response;
    std::string m_proxy;
    std::atomic<bool> m_busy{false};
    bool m_done = false;
    std::atomic<bool> m_guarded{false};
    int m_lastCode = 0;
};
