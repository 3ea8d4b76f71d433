#pragma once
// Value forms of the scene and list XML files. Stored files depend on them:
// integers are decimal and read base 10 only (no "0x", no saturation
// surprises), floats keep six significant digits, bools are "true"/"false"
// and read as true on a leading 1/t/T/y/Y. All of it ignores the locale.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrilo::modes {

// Leading optional sign and digits, stopping at the first other character;
// 0 when there are no digits. Out-of-range values wrap like a 32-bit store.
int32_t ParseInt10(const char* text);
uint32_t ParseUint10(const char* text);
// Decimal number in the C locale, 0 when unparsable.
double ParseDouble(const char* text);
bool ParseBool(const char* text);

// "%g" in the C locale (six significant digits).
std::string FormatFloat6(double value);
// "%0.2f,%0.2f" in the C locale.
std::string FormatPair2(float a, float b);
std::string FormatQuad(int32_t a, int32_t b, int32_t c, int32_t d);

// Splits at each ','; an empty part between two commas is kept, one empty
// part at the very end is dropped, an empty text gives no parts.
std::vector<std::string> SplitComma(const std::string& text);

// Attribute readers with the default used when the attribute is absent.
int32_t AttrInt(const pugi::xml_node& node, const char* name, int32_t missing);
uint32_t AttrUint(const pugi::xml_node& node, const char* name, uint32_t missing);
bool AttrBool(const pugi::xml_node& node, const char* name, bool missing);
float AttrFloat(const pugi::xml_node& node, const char* name, float missing);
std::string AttrText(const pugi::xml_node& node, const char* name);

void SetAttrInt(pugi::xml_node& node, const char* name, int64_t value);
void SetAttrBool(pugi::xml_node& node, const char* name, bool value);
void SetAttrFloat(pugi::xml_node& node, const char* name, double value);
void SetAttrText(pugi::xml_node& node, const char* name, const std::string& value);

// A document as the program writes it: declaration without encoding, one tab
// per level, UTF-8 without BOM.
std::string DocumentText(const pugi::xml_document& doc);

// Loads one of the program's stored XML files (common/StoredFile.h): read
// never through a link and never past maxBytes, parsed, then checked that no
// attribute or text is longer than a stored value can be. A file that fails
// any of that (or has no root element named root, when one is given) is set
// aside and reported, and doc is left empty. True only for a usable file;
// false for none or one set aside (missing tells which, keptAs where it went).
bool LoadStoredXml(const std::string& utf8Path, size_t maxBytes, const char* root, pugi::xml_document& doc,
                   bool* missing = nullptr, std::string* keptAs = nullptr);

}  // namespace ombrilo::modes
