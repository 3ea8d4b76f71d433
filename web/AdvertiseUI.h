#pragma once
// The ads bridge: the bottom bar's ad page reports clicks through its
// "adClick" function, and the ads manager's status texts come back to the
// page as "adStatus(...)" scripts, sent to the host window as copy-data
// command 20002 (the host runs them in the ad view). The ads library is the
// in-process stand-in module unless another one is given.
#include <memory>
#include <string>

#include "common/WndMessagePort.h"
#include "web/Recommend.h"

namespace ombrilo::web {
class IWebView;
}

// The stand-in ads manager: every request is accepted; nothing is shown.
class CNullAdvertiseMgr : public IAdvertiseMgr {
public:
    bool ReportClick(const std::wstring&, const std::wstring&, const std::wstring&) override { return true; }
    void RegisterUI(IBLLAdvertiseMgrInterface*) override {}
    void SetUserId(const std::wstring&) override {}
    void SetMode(int) override {}
};

// The ads library's four entry points; each takes nothing.
struct AdvertiseModule {
    IAdvertiseMgr* (*getBLLAdvertiseMgrDLL)() = nullptr;
    IAdvertiseMgr* (*getBLLAdvertiseMgrDLL2)() = nullptr;
    void (*releaseBLLAdvertiseMgrDLL)() = nullptr;
    void (*releaseBLLAdvertiseMgrDLL2)() = nullptr;
};

// The stand-in ads library: one null manager per process.
const AdvertiseModule& GetStandInAdvertiseModule();

class CBLLAdvertiseMgrLoader {
public:
    explicit CBLLAdvertiseMgrLoader(const AdvertiseModule* module = &GetStandInAdvertiseModule());
    virtual ~CBLLAdvertiseMgrLoader();
    // Null when the library or one of its entry points is missing.
    IAdvertiseMgr* GetMgr();
    bool IsLoaded() const { return m_module != nullptr; }

private:
    const AdvertiseModule* m_module = nullptr;
};

class CBLLAdvertiseUI;

class IBLLAdvertiseUI {
public:
    virtual ~IBLLAdvertiseUI() = default;
    virtual void OnAdClick(CBLLAdvertiseUI* bridge) = 0;
};

class CBLLAdvertiseUI : public IBLLAdvertiseMgrInterface {
public:
    explicit CBLLAdvertiseUI(const AdvertiseModule* module = &GetStandInAdvertiseModule());
    ~CBLLAdvertiseUI() override;

    void SetWebView(ombrilo::web::IWebView* view) { m_view = view; }
    void SetHostWnd(WndHandle host) { m_host = host; }
    void SetListener(IBLLAdvertiseUI* listener) { m_listener = listener; }
    // Binds "adClick" in the ad view; call after the three setters.
    virtual void BindScript();
    // Any thread: hands "adStatus(text)" to the host window and waits.
    void OnAdStatus(const wchar_t* text) override;

    IAdvertiseMgr* GetMgr() const { return m_mgr; }
    // The script a status text becomes; the text is a string literal in it.
    static std::wstring StatusScript(const std::wstring& text);

private:
    ombrilo::web::IWebView* m_view = nullptr;
    WndHandle m_host = 0;
    IBLLAdvertiseUI* m_listener = nullptr;
    IAdvertiseMgr* m_mgr = nullptr;
    std::unique_ptr<CBLLAdvertiseMgrLoader> m_loader;
};
