#include "core/ModeList.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/CameraDevMgr.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoTask.h"
#include "modes/ModeBuilderFactory.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

namespace {

// Code points above U+FFFF sort as their surrogate pair would.
uint32_t Utf16Key(wchar_t c) {
    uint32_t v = static_cast<uint32_t>(c);
    return v > 0xFFFF ? 0xD800 + ((v - 0x10000) >> 10) : v;
}

template <class T, class F>
void ForSourcesOf(const std::map<std::wstring, IModeBuilder*, T>& builders, int type, F fn) {
    for (const auto& [name, builder] : builders) {
        IRecTask* scene = builder ? builder->GetScene() : nullptr;
        if (!scene) continue;
        for (IRecSrc* source : scene->ListOfType(type)) fn(source);
    }
}

}  // namespace

bool CModeList::Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        uint32_t ka = Utf16Key(a[i]), kb = Utf16Key(b[i]);
        if (ka != kb) return ka < kb;
        return static_cast<uint32_t>(a[i]) < static_cast<uint32_t>(b[i]);
    }
    return a.size() < b.size();
}

CModeList::~CModeList() { Clear(); }

IModeBuilder* CModeList::Get(const std::wstring& name) {
    auto it = m_builders.find(name);
    return it == m_builders.end() ? nullptr : it->second;
}

IModeBuilder* CModeList::GetCurBuilder() { return Get(m_curName); }

int CModeList::SetCurrent(const std::wstring& name) {
    if (!m_builders.count(name)) return 0;
    m_prevName = m_curName;
    m_curName = name;
    return 1;
}

IModeBuilder* CModeList::Set(const std::wstring& name, IModeBuilder* builder, bool releaseOld) {
    auto it = m_builders.find(name);
    if (it == m_builders.end()) {
        m_builders.emplace(name, builder);
        return builder;
    }
    IModeBuilder* old = it->second;
    it->second = builder;
    if (releaseOld && old != builder) CModeBuilderFactory::Instance()->Release(&old);
    return builder;
}

IModeBuilder* CModeList::GetOrCreate(const std::wstring& name, int modeType) {
    auto it = m_builders.find(name);
    if (it != m_builders.end()) return it->second;
    IRecTask* scene = CCaptureEngine::Instance()->CreateTask();
    IModeBuilder* builder = CModeBuilderFactory::Instance()->Create(modeType);
    m_builders.emplace(name, builder);
    if (!builder) {
        CCaptureEngine::Instance()->FreeTask(&scene);
        return nullptr;
    }
    builder->SetScene(scene);
    builder->ApplyMemo(nullptr);
    return builder;
}

int CModeList::Clear() {
    for (auto& [name, builder] : m_builders) CModeBuilderFactory::Instance()->Release(&builder);
    m_builders.clear();
    return 1;
}

IRecTask* CModeList::GetScene(const std::wstring& name) {
    IModeBuilder* builder = Get(name);
    return builder ? builder->GetScene() : nullptr;
}

IRecTask* CModeList::GetCurScene() { return GetScene(m_curName); }

std::vector<IRecTask*> CModeList::GetScenes() {
    std::vector<IRecTask*> scenes;
    for (auto& [name, builder] : m_builders)
        if (builder) scenes.push_back(builder->GetScene());
    return scenes;
}

int CModeList::ForEach(const std::function<bool(const std::wstring&, IModeBuilder*)>& fn) {
    for (auto& [name, builder] : m_builders)
        if (!fn(name, builder)) break;
    return 1;
}

IRecSrcMonitor* CModeList::GetCurMonitorSource(int sourceType) {
    IRecTask* scene = GetCurScene();
    if (!scene) return nullptr;
    std::vector<IRecSrc*> list = scene->ListOfType(sourceType);
    return list.empty() ? nullptr : dynamic_cast<IRecSrcMonitor*>(list.front());
}

void CModeList::SetAudioEnabled(bool on, int sourceType) {
    ForSourcesOf(m_builders, sourceType, [&](IRecSrc* s) {
        if (auto* a = dynamic_cast<IRecSrcADev*>(s)) a->SetEnabled(on);
    });
}

void CModeList::SetAudioMuted(bool muted, int sourceType) {
    ForSourcesOf(m_builders, sourceType, [&](IRecSrc* s) {
        if (auto* a = dynamic_cast<IRecSrcADev*>(s)) a->SetMuted(muted);
    });
}

void CModeList::SetAudioVolume(float volume, int sourceType) {
    ForSourcesOf(m_builders, sourceType, [&](IRecSrc* s) {
        if (auto* a = dynamic_cast<IRecSrcADev*>(s)) a->SetVolume(volume);
    });
}

void CModeList::SetClickAnimate(int button, bool on) {
    ForSourcesOf(m_builders, kRecSrcMonitor, [&](IRecSrc* s) {
        if (auto* m = dynamic_cast<IRecSrcMonitor*>(s)) m->SetClickAnimate(button, on);
    });
    ForSourcesOf(m_builders, kRecSrcWindow, [&](IRecSrc* s) {
        if (auto* w = dynamic_cast<IRecSrcWindow*>(s)) w->SetClickAnimate(button, on);
    });
}

void CModeList::SetClickColor(int button, int colour) {
    ForSourcesOf(m_builders, kRecSrcMonitor, [&](IRecSrc* s) {
        if (auto* m = dynamic_cast<IRecSrcMonitor*>(s)) m->SetClickColor(button, colour);
    });
    ForSourcesOf(m_builders, kRecSrcWindow, [&](IRecSrc* s) {
        if (auto* w = dynamic_cast<IRecSrcWindow*>(s)) w->SetClickColor(button, colour);
    });
}

void CModeList::SetCaptureCursor(bool on) {
    ForSourcesOf(m_builders, kRecSrcMonitor, [&](IRecSrc* s) {
        if (auto* m = dynamic_cast<IRecSrcMonitor*>(s)) m->SetCaptureCursor(on);
    });
    ForSourcesOf(m_builders, kRecSrcWindow, [&](IRecSrc* s) {
        if (auto* w = dynamic_cast<IRecSrcWindow*>(s)) w->SetCursor(on);
    });
}

void CModeList::SetMonitorCompatible(bool on) {
    ForSourcesOf(m_builders, kRecSrcMonitor, [&](IRecSrc* s) {
        if (auto* m = dynamic_cast<IRecSrcMonitor*>(s)) m->SetCompatible(on);
    });
}

void CModeList::SetCamerasActive(bool on) {
    ForSourcesOf(m_builders, kRecSrcDShow, [&](IRecSrc* s) {
        auto* c = dynamic_cast<IRecSrcDShow*>(s);
        if (c && c->IsActive() != on) c->SetActive(on);
    });
}

void CModeList::ActivateCameras(bool active, const std::wstring& name) {
    IRecTask* scene = GetScene(name);
    if (!scene) return;
    for (IRecSrc* source : scene->ListOfType(kRecSrcDShow))
        CCameraDevMgr::Instance()->PostActivate(dynamic_cast<IRecSrcDShow*>(source), active);
}

int CModeList::Save(const std::wstring& path) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("content");
    SetAttrText(root, "curMode", SStrToUtf8(m_curName));
    for (auto& [name, builder] : m_builders) {
        if (!builder) continue;
        builder->GetScene();
        builder->UpdateMemo();
        pugi::xml_node item = root.append_child("item");
        SetAttrText(item, "name", SStrToUtf8(name));
        SetAttrInt(item, "mode", builder->GetModeType());
        builder->Save(item);
    }
    std::string utf8Path = StrW2U8(path);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::u8path(utf8Path).parent_path(), ec);
    if (!ombrilo::SaveStoredFile(utf8Path, DocumentText(doc))) {
        m_lastError = L"Could not save " + path + L": " + SStrFromUtf8(std::strerror(errno));
        return 0;
    }
    return 1;
}

int CModeList::Load(const std::wstring& path) {
    std::string utf8Path = StrW2U8(path);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::u8path(utf8Path), ec)) return 0;
    pugi::xml_document doc;
    bool missing = false;
    std::string aside;
    if (!LoadStoredXml(utf8Path, ombrilo::kMaxRecordFileBytes, "content", doc, &missing, &aside)) {
        // Set aside and reported by the loader; the modes keep their default scenes.
        if (!missing) m_lastError = L"The mode list " + path + L" could not be read";
        if (!aside.empty()) m_lastError += L" and was kept as " + SStrFromUtf8(aside);
        return 0;
    }
    pugi::xml_node root = doc.child("content");
    int dropped = 0;
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        IModeBuilder* builder = Get(SStrFromUtf8(item.attribute("name").value()));
        if (!builder) continue;
        IRecTask* scene = builder->GetScene();
        if (scene) {
            // The builder's watermark sources are its own; they stay alive.
            auto [w, h] = builder->GetCanvasSize();
            builder->ShowWatermarks(scene, w, h, false);
            scene->RemoveAll(true);
        }
        pugi::xml_node mode = item.child("mode");
        pugi::xml_document empty;
        builder->Load(mode ? mode : empty.append_child("mode"));
        if (auto* memo = dynamic_cast<CMemoTask*>(builder->GetMemo())) dropped += memo->GetDroppedCount();
        builder->ApplyMemo(builder->GetMemo());
    }
    // The next save writes the file without what was left out: keep it first.
    if (dropped > 0) ombrilo::KeepStoredFileCopy(utf8Path, ombrilo::StoredFileReason::BadRecords);
    return 1;
}
