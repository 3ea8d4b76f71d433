#include "engine/media/MCMediaInfoQuery.h"

#include "engine/media/MCHelpers.h"

#include <dlfcn.h>
#include <locale.h>

#include <cstdlib>
#include <cwchar>
#include <mutex>

namespace {

// MediaInfo's C interface (wide-character variant).
using FnNew = void* (*)();
using FnDelete = void (*)(void*);
using FnOpen = size_t (*)(void*, const wchar_t*);
using FnClose = void (*)(void*);
using FnGet = const wchar_t* (*)(void*, int, size_t, const wchar_t*, int, int);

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
  FnOpen open = nullptr;
  FnClose close = nullptr;
  FnGet get = nullptr;

  void Unload() {
    if (handle) dlclose(handle);
    handle = nullptr;
    create = nullptr;
    destroy = nullptr;
    open = nullptr;
    close = nullptr;
    get = nullptr;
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
    open = reinterpret_cast<FnOpen>(dlsym(handle, "MediaInfo_Open"));
    close = reinterpret_cast<FnClose>(dlsym(handle, "MediaInfo_Close"));
    get = reinterpret_cast<FnGet>(dlsym(handle, "MediaInfo_Get"));
    if (!create || !destroy || !open || !close || !get) {
      Unload();
      tried = true;
      return false;
    }
    return true;
  }
};

// MediaInfo turns wide paths into bytes with the thread's locale; file names
// here are UTF-8 whatever the process locale, so the calls run under a UTF-8
// LC_CTYPE on this thread only.
class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale() {
    loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (loc_) old_ = uselocale(loc_);
  }
  ~Utf8ThreadLocale() {
    if (!loc_) return;
    uselocale(old_);
    freelocale(loc_);
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t loc_ = static_cast<locale_t>(0);
  locale_t old_ = static_cast<locale_t>(0);
};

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
  Utf8ThreadLocale utf8;
  void* mi = lib.create();
  if (!mi) return {};
  lib.open(mi, path.c_str());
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
