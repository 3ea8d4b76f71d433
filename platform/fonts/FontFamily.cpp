#include "platform/fonts/FontFamily.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace ombrilo::fonts {

namespace {

// Tried in order for the default names: the CJK family covers the Chinese
// texts the settings may hold and Latin text alike.
constexpr const char* kDefaultStandIns[] = {"Noto Sans CJK SC", "Noto Sans", "sans-serif"};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The first family of the best match for a family request.
std::string MatchFamily(const std::string& family) {
    FcPattern* pat = FcPatternCreate();
    if (!pat) return {};
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string out;
    if (match) {
        // A family installed under several names (one per language) is
        // matched by any of them: give back the one asked for.
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            std::string n = reinterpret_cast<const char*>(name);
            if (out.empty()) out = n;
            if (Lower(n) == Lower(family)) {
                out = n;
                break;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

// Whether a family of exactly that name (without regard to case) is installed.
bool Installed(const std::string& family) { return Lower(MatchFamily(family)) == Lower(family); }

}  // namespace

bool IsProgramDefaultName(const std::string& name) {
    return name.empty() || name == kProgramDefaultFace || Lower(name) == "microsoft yahei" || Lower(name) == "default";
}

std::string InstalledFamily(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::string> known;
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    if (!FcInit()) return {};
    std::string out;
    if (IsProgramDefaultName(name)) {
        for (const char* standIn : kDefaultStandIns)
            if (Installed(standIn)) {
                out = MatchFamily(standIn);
                break;
            }
        if (out.empty()) out = MatchFamily("sans-serif");
    } else {
        out = MatchFamily(name);
    }
    known[name] = out;
    return out;
}

}  // namespace ombrilo::fonts
