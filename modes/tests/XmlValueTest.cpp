// Value forms of the stored XML: base-10 integers, six-digit floats, bools,
// comma lists, whatever the process locale is.
#include <gtest/gtest.h>

#include <clocale>

#include "modes/XmlValue.h"

using namespace ombrilo::modes;

TEST(XmlValue, IntegersAreBaseTenAndStopAtTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"0x10", 0},
        {"010", 10},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"  3", 3},
        {"4294967297", 1},
        {"-0", 0},
        {"2147483648", INT32_MIN},
        {"99999999999", 1215752191},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt10(c.text), c.value) << c.text;
    EXPECT_EQ(ParseUint10("4294967295"), 4294967295u);
    EXPECT_EQ(ParseUint10("0x1F"), 0u);
}

TEST(XmlValue, BoolsReadTheFirstCharacter) {
    for (const char* yes : {"1", "true", "True", "yes", "Y", "t"}) EXPECT_TRUE(ParseBool(yes)) << yes;
    for (const char* no : {"", "0", "false", "no", "on", " true"}) EXPECT_FALSE(ParseBool(no)) << no;
}

TEST(XmlValue, FloatsKeepSixDigitsUnderAnyLocale) {
    // A German numeric locale must not turn the point into a comma.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FormatFloat6(33.3f), "33.3");
    EXPECT_EQ(FormatFloat6(0.1f), "0.1");
    EXPECT_EQ(FormatFloat6(90.0f), "90");
    EXPECT_EQ(FormatFloat6(-1.0f), "-1");
    EXPECT_EQ(FormatFloat6(1234567.0), "1.23457e+06");
    EXPECT_EQ(FormatPair2(0.5f, 100.0f), "0.50,100.00");
    EXPECT_EQ(FormatQuad(-1, 0, 1920, 1080), "-1,0,1920,1080");
    EXPECT_DOUBLE_EQ(ParseDouble("0.5"), 0.5);
    EXPECT_DOUBLE_EQ(ParseDouble("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(ParseDouble("x"), 0.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not generated here; checked under " << saved;
}

TEST(XmlValue, CommaSplitKeepsInnerEmptiesAndDropsOneTrailing) {
    struct Case {
        const char* text;
        size_t parts;
    } cases[] = {{"", 0}, {"1", 1}, {"1,2", 2}, {"1,2,", 2}, {"1,,3,4", 4}, {",", 1}, {"1,2,,", 3}, {",,", 2}};
    for (const auto& c : cases) EXPECT_EQ(SplitComma(c.text).size(), c.parts) << c.text;
    auto parts = SplitComma("1,,3");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], "");
}

TEST(XmlValue, DocumentIsTabIndentedWithAPlainDeclaration) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("content");
    pugi::xml_node item = root.append_child("item");
    SetAttrText(item, "name", "A&B");
    SetAttrFloat(item, "v", 33.3f);
    EXPECT_EQ(DocumentText(doc),
              "<?xml version=\"1.0\"?>\n<content>\n\t<item name=\"A&amp;B\" v=\"33.3\" />\n</content>\n");
}
