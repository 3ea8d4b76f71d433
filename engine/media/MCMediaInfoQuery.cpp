#include "engine/media/MCMediaInfoQuery.h"

#include "engine/media/MCHelpers.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <vector>

namespace {

// MediaInfo's C interface (wide-character variant).
using FnNew = void* (*)();
using FnDelete = void (*)(void*);
using FnClose = void (*)(void*);
using FnGet = const wchar_t* (*)(void*, int, size_t, const wchar_t*, int, int);
using FnBufferInit = size_t (*)(void*, uint64_t, uint64_t);
using FnBufferContinue = size_t (*)(void*, const uint8_t*, size_t);
using FnBufferGoTo = uint64_t (*)(void*);
using FnBufferFinalize = size_t (*)(void*);

constexpr int kInfoText = 1;
constexpr int kSearchName = 0;

struct Library {
    std::mutex lock;
    bool tried = false;
    void* handle = nullptr;
    std::string file;
    bool fileChosen = false;
    FnNew create = nullptr;
    FnDelete destroy = nullptr;
    FnClose close = nullptr;
    FnGet get = nullptr;
    FnBufferInit bufferInit = nullptr;
    FnBufferContinue bufferContinue = nullptr;
    FnBufferGoTo bufferGoTo = nullptr;
    FnBufferFinalize bufferFinalize = nullptr;

    void Unload() {
        if (handle) dlclose(handle);
        handle = nullptr;
        create = nullptr;
        destroy = nullptr;
        close = nullptr;
        get = nullptr;
        bufferInit = nullptr;
        bufferContinue = nullptr;
        bufferGoTo = nullptr;
        bufferFinalize = nullptr;
        tried = false;
    }

    // Caller holds lock.
    bool Load() {
        if (tried) return handle != nullptr;
        tried = true;
        if (!fileChosen) {
            const char* env = std::getenv("OMBRILO_MEDIAINFO_LIBRARY");
            file = env && *env ? env : "libmediainfo.so.0";
        }
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        create = reinterpret_cast<FnNew>(dlsym(handle, "MediaInfo_New"));
        destroy = reinterpret_cast<FnDelete>(dlsym(handle, "MediaInfo_Delete"));
        close = reinterpret_cast<FnClose>(dlsym(handle, "MediaInfo_Close"));
        get = reinterpret_cast<FnGet>(dlsym(handle, "MediaInfo_Get"));
        bufferInit = reinterpret_cast<FnBufferInit>(dlsym(handle, "MediaInfo_Open_Buffer_Init"));
        bufferContinue = reinterpret_cast<FnBufferContinue>(dlsym(handle, "MediaInfo_Open_Buffer_Continue"));
        bufferGoTo = reinterpret_cast<FnBufferGoTo>(dlsym(handle, "MediaInfo_Open_Buffer_Continue_GoTo_Get"));
        bufferFinalize = reinterpret_cast<FnBufferFinalize>(dlsym(handle, "MediaInfo_Open_Buffer_Finalize"));
        if (!create || !destroy || !close || !get || !bufferInit || !bufferContinue || !bufferGoTo || !bufferFinalize) {
            Unload();
            tried = true;
            return false;
        }
        return true;
    }
};

// MediaInfo reads the file through us rather than with its own reader, which
// loops forever on some damaged files; the bytes it gets and the seeks it asks
// for are bounded here.
constexpr size_t kChunkBytes = 64 * 1024;
constexpr uint64_t kMaxFedBytes = 256ull << 20;
constexpr int kMaxSeeks = 256;
constexpr size_t kStatusFinalized = 0x08;

void FeedFile(const Library& lib, void* mi, FILE* f) {
    uint64_t size = 0;
    if (fseeko(f, 0, SEEK_END) == 0) size = static_cast<uint64_t>(ftello(f));
    if (fseeko(f, 0, SEEK_SET) != 0) return;
    lib.bufferInit(mi, size, 0);
    std::vector<uint8_t> chunk(kChunkBytes);
    uint64_t fed = 0;
    int seeks = 0;
    for (;;) {
        size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        if (n == 0) break;
        fed += n;
        if (lib.bufferContinue(mi, chunk.data(), n) & kStatusFinalized) break;
        uint64_t to = lib.bufferGoTo(mi);
        if (to != UINT64_MAX) {
            if (++seeks > kMaxSeeks || to > size || fseeko(f, static_cast<off_t>(to), SEEK_SET) != 0) break;
            lib.bufferInit(mi, size, to);
        }
        if (fed > kMaxFedBytes) break;
    }
    lib.bufferFinalize(mi);
}

Library& Lib() {
    static Library lib;
    return lib;
}

}  // namespace

void SetMediaInfoLibrary(const std::string& file) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.Unload();
    lib.file = file;
    lib.fileChosen = !file.empty();
}

bool IsMediaInfoAvailable() {
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.Load();
}

std::wstring QueryMediaInfoText(const std::wstring& path, int streamKind, const std::wstring& parameter) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.Load()) return {};
    FILE* f = std::fopen(WideToUtf8(path).c_str(), "rb");
    if (!f) return {};
    void* mi = lib.create();
    if (!mi) {
        std::fclose(f);
        return {};
    }
    FeedFile(lib, mi, f);
    std::fclose(f);
    const wchar_t* value = lib.get(mi, streamKind, 0, parameter.c_str(), kInfoText, kSearchName);
    std::wstring text = value ? value : L"";
    lib.close(mi);
    lib.destroy(mi);
    return text;
}

double QueryMediaInfoDuration(const std::wstring& path) {
    return ParseClockText(QueryMediaInfoText(path, 0, L"Duration/String3"));
}

double QueryMediaInfoDuration(const std::string& utf8Path) { return QueryMediaInfoDuration(Utf8ToWide(utf8Path)); }

double QueryMediaInfoAudioBitRate(const std::wstring& path) {
    std::wstring text = QueryMediaInfoText(path, 2, L"BitRate");
    return static_cast<double>(std::wcstoll(text.c_str(), nullptr, 10)) / 1000.0;
}

int32_t QueryMediaInfoVideoBitRate(const std::wstring& path) {
    std::wstring text = QueryMediaInfoText(path, 1, L"BitRate");
    int64_t bits = std::wcstoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(bits)) / 1000;
}
