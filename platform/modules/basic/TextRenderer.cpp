#include "platform/modules/basic/TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace ombrilo::capture_basic {

namespace {

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + extra >= s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// One matched font: the best face plus the fallback list fontconfig sorted
// for the same request. FreeType faces are not thread-safe, so all use of
// them happens under the library lock.
struct FontSet {
    struct Entry {
        std::string file;
        int index = 0;
        FcCharSet* charset = nullptr;
        FT_Face face = nullptr;
        bool embolden = false, slant = false;
    };
    std::vector<Entry> entries;
};

class FontLibrary {
public:
    static FontLibrary& Get() {
        static FontLibrary lib;
        return lib;
    }
    std::mutex lock;

    FontSet& Fonts(const TextStyle& style) {
        auto key = std::make_tuple(style.face, style.bold, style.italic);
        auto it = m_sets.find(key);
        if (it != m_sets.end()) return it->second;
        FontSet& set = m_sets[key];
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(style.face.empty() ? "sans-serif" : style.face.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcFontSet* sorted = FcFontSort(nullptr, pat, FcTrue, nullptr, &result);
        for (int i = 0; sorted && i < sorted->nfont && set.entries.size() < 16; ++i) {
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcCharSet* cs = nullptr;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            FcPatternGetInteger(sorted->fonts[i], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(sorted->fonts[i], FC_SLANT, 0, &slant);
            FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &cs);
            FontSet::Entry e;
            e.file = reinterpret_cast<const char*>(file);
            e.index = index;
            e.charset = cs ? FcCharSetCopy(cs) : nullptr;
            // Styles the font file lacks are made up.
            e.embolden = style.bold && weight < FC_WEIGHT_DEMIBOLD;
            e.slant = style.italic && slant == FC_SLANT_ROMAN;
            set.entries.push_back(std::move(e));
        }
        if (sorted) FcFontSetDestroy(sorted);
        FcPatternDestroy(pat);
        return set;
    }

    // The face that has the character, loaded on first use; the first face
    // when none has it (it then draws its "missing" glyph).
    FontSet::Entry* FaceFor(FontSet& set, char32_t cp) {
        FontSet::Entry* first = nullptr;
        for (FontSet::Entry& e : set.entries) {
            if (e.charset && !FcCharSetHasChar(e.charset, cp) && first) continue;
            if (!e.face && FT_New_Face(m_ft, e.file.c_str(), e.index, &e.face) != 0) {
                e.face = nullptr;
                continue;
            }
            if (!first) first = &e;
            if (!e.charset || FcCharSetHasChar(e.charset, cp)) return &e;
        }
        return first;
    }

private:
    FontLibrary() {
        FcInit();
        if (FT_Init_FreeType(&m_ft) != 0) m_ft = nullptr;
    }
    FT_Library m_ft = nullptr;
    std::map<std::tuple<std::string, bool, bool>, FontSet> m_sets;
};

struct Glyph {
    FontSet::Entry* font;
    FT_UInt index;
    int advance;  // pixels
    char32_t cp;
};

// Loads and renders one glyph of the current size into face->glyph.
bool LoadGlyph(FontSet::Entry* f, FT_UInt index, int size, bool render) {
    FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(size));
    if (f->slant) {
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        FT_Set_Transform(f->face, &shear, nullptr);
    } else {
        FT_Set_Transform(f->face, nullptr, nullptr);
    }
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = f->face->glyph;
    if (f->embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(64, size * 64 / 24));
    if (render && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    return true;
}

}  // namespace

TextImage RenderText(const std::string& utf8, const TextStyle& styleIn) {
    TextImage out;
    TextStyle style = styleIn;
    style.size = std::clamp(style.size, 1, 1024);
    style.outlineSize = style.outline ? std::clamp(style.outlineSize, 0, 64) : 0;
    const std::u32string text = DecodeUtf8(utf8);
    if (text.empty()) return out;

    FontLibrary& lib = FontLibrary::Get();
    std::lock_guard<std::mutex> lock(lib.lock);
    FontSet& fonts = lib.Fonts(style);
    FontSet::Entry* main = lib.FaceFor(fonts, U'A');
    if (!main) return out;
    FT_Set_Pixel_Sizes(main->face, 0, static_cast<FT_UInt>(style.size));
    const FT_Size_Metrics& m = main->face->size->metrics;
    const int ascent = static_cast<int>((m.ascender + 63) >> 6);
    const int lineHeight = std::max(1, static_cast<int>((m.height + 63) >> 6));

    // Lay out: glyphs per line, breaking at '\n' and, when wrapping, at the
    // last space that fits (or anywhere in a word longer than the line).
    std::vector<std::vector<Glyph>> lines(1);
    std::vector<int> widths(1, 0);
    for (char32_t cp : text) {
        if (cp == U'\r') continue;
        if (cp == U'\n') {
            lines.emplace_back();
            widths.push_back(0);
            continue;
        }
        if (cp == U'\t') cp = U' ';
        FontSet::Entry* f = lib.FaceFor(fonts, cp);
        if (!f) continue;
        FT_UInt index = FT_Get_Char_Index(f->face, cp);
        if (!LoadGlyph(f, index, style.size, false)) continue;
        int advance = static_cast<int>((f->face->glyph->advance.x + 32) >> 6);
        if (style.wrapWidth > 0 && widths.back() + advance > style.wrapWidth && !lines.back().empty()) {
            std::vector<Glyph>& cur = lines.back();
            auto space = std::find_if(cur.rbegin(), cur.rend(), [](const Glyph& g) { return g.cp == U' '; });
            std::vector<Glyph> carry;
            if (space != cur.rend() && cp != U' ') {
                auto cut = space.base();  // just after the space
                carry.assign(cut, cur.end());
                cur.erase(cut - 1, cur.end());
            }
            int w = 0;
            for (const Glyph& g : cur) w += g.advance;
            widths.back() = w;
            lines.push_back(std::move(carry));
            w = 0;
            for (const Glyph& g : lines.back()) w += g.advance;
            widths.push_back(w);
            if (cp == U' ') continue;  // a break eats the space
        }
        lines.back().push_back({f, index, advance, cp});
        widths.back() += advance;
    }

    const int pad = style.outlineSize;
    int textWidth = *std::max_element(widths.begin(), widths.end());
    if (style.italic) textWidth += style.size / 5;  // the slant leans past the last advance
    out.width = textWidth + 2 * pad;
    out.height = lineHeight * static_cast<int>(lines.size()) + 2 * pad;
    if (out.width <= 0 || out.height <= 0) {
        out.width = out.height = 0;
        return out;
    }
    const size_t pixels = static_cast<size_t>(out.width) * out.height;
    std::vector<uint8_t> cover(pixels, 0);

    auto fillRect = [&](int x0, int y0, int w, int h) {
        for (int y = std::max(0, y0); y < std::min(out.height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(out.width, x0 + w); ++x)
                cover[static_cast<size_t>(y) * out.width + x] = 255;
    };
    const int thickness = std::max(1, style.size / 16);
    for (size_t li = 0; li < lines.size(); ++li) {
        const int baseline = pad + static_cast<int>(li) * lineHeight + ascent;
        int penX = pad;
        for (const Glyph& g : lines[li]) {
            if (LoadGlyph(g.font, g.index, style.size, true)) {
                FT_GlyphSlot slot = g.font->face->glyph;
                const FT_Bitmap& bm = slot->bitmap;
                const int gx = penX + slot->bitmap_left, gy = baseline - slot->bitmap_top;
                for (unsigned r = 0; r < bm.rows; ++r) {
                    int y = gy + static_cast<int>(r);
                    if (y < 0 || y >= out.height) continue;
                    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                    for (unsigned c = 0; c < bm.width; ++c) {
                        int x = gx + static_cast<int>(c);
                        if (x < 0 || x >= out.width) continue;
                        uint8_t& d = cover[static_cast<size_t>(y) * out.width + x];
                        d = std::max(d, src[c]);
                    }
                }
            }
            penX += g.advance;
        }
        const int lineWidth = penX - pad;
        if (style.underline) fillRect(pad, baseline + std::max(1, style.size / 10), lineWidth, thickness);
        if (style.strikeOut) fillRect(pad, baseline - ascent / 3, lineWidth, thickness);
    }

    // Outline: the coverage grown by the outline width, drawn black under
    // the glyphs.
    std::vector<uint8_t> ring;
    if (pad > 0) {
        std::vector<uint8_t> rows(pixels, 0);
        ring.assign(pixels, 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                uint8_t v = 0;
                for (int dx = -pad; dx <= pad; ++dx) {
                    int xx = x + dx;
                    if (xx >= 0 && xx < out.width) v = std::max(v, cover[static_cast<size_t>(y) * out.width + xx]);
                }
                rows[static_cast<size_t>(y) * out.width + x] = v;
            }
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                uint8_t v = 0;
                for (int dy = -pad; dy <= pad; ++dy) {
                    int yy = y + dy;
                    if (yy >= 0 && yy < out.height) v = std::max(v, rows[static_cast<size_t>(yy) * out.width + x]);
                }
                ring[static_cast<size_t>(y) * out.width + x] = v;
            }
    }

    uint32_t color = style.color;
    if ((color >> 24) == 0) color |= 0xFF000000u;  // COLORREF-style values carry no alpha
    const double ta = (color >> 24) / 255.0;
    const double tr = color & 0xff, tg = (color >> 8) & 0xff, tb = (color >> 16) & 0xff;
    const double ba = (style.bkColor >> 24) / 255.0;
    const double br = style.bkColor & 0xff, bg = (style.bkColor >> 8) & 0xff, bb = (style.bkColor >> 16) & 0xff;

    out.bgra.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        // Straight-alpha "over": background, then outline, then text.
        double a = ba, r = br * ba, g = bg * ba, b = bb * ba;  // premultiplied accumulators
        if (!ring.empty()) {
            double oa = ta * ring[i] / 255.0;
            r *= 1 - oa;
            g *= 1 - oa;
            b *= 1 - oa;
            a = oa + a * (1 - oa);
        }
        double ca = ta * cover[i] / 255.0;
        r = tr * ca + r * (1 - ca);
        g = tg * ca + g * (1 - ca);
        b = tb * ca + b * (1 - ca);
        a = ca + a * (1 - ca);
        uint8_t* p = &out.bgra[i * 4];
        if (a <= 0) {
            p[0] = p[1] = p[2] = p[3] = 0;
            continue;
        }
        p[0] = static_cast<uint8_t>(std::lround(std::min(255.0, b / a)));
        p[1] = static_cast<uint8_t>(std::lround(std::min(255.0, g / a)));
        p[2] = static_cast<uint8_t>(std::lround(std::min(255.0, r / a)));
        p[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
    return out;
}

}  // namespace ombrilo::capture_basic
