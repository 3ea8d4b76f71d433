#include <gtest/gtest.h>

#include "common/JsonCpp.h"

TEST(Json, WriterKeepsKeyOrderAndUtf8) {
    CjJsonCpp j;
    j.Set(L"b", L"2").Set(L"a", L"中");
    EXPECT_EQ(j.Write(), "{\"a\":\"\xE4\xB8\xAD\",\"b\":\"2\"}");
    EXPECT_EQ(j.WriteWide(), L"{\"a\":\"中\",\"b\":\"2\"}");
    EXPECT_EQ(CjJsonCpp().Write(), "null");

    CjJsonCpp inner;
    inner.Set(L"x", L"1");
    CjJsonCpp outer;
    outer.SetStringArray(L"k", {}).SetStringArray(L"list", {L"p", L"q"}).SetObject(L"obj", inner);
    outer.SetObjectArray(L"objs", {inner, inner}).Set(L"s", L"\"quoted\"");
    EXPECT_EQ(outer.Write(), R"({"list":["p","q"],"obj":{"x":"1"},"objs":[{"x":"1"},{"x":"1"}],"s":"\"quoted\""})");
    // A copy is deep: changing the source later doesn't show in it.
    CjJsonCpp copy = outer;
    inner.Set(L"x", L"2");
    outer.SetObject(L"obj", inner);
    EXPECT_NE(copy.Write(), outer.Write());
    // One key used twice: the later plain member wins, a list can't append to it.
    CjJsonCpp both;
    both.Set(L"k", L"v").SetStringArray(L"k", {L"x"});
    EXPECT_EQ(both.Write(), R"({"k":"v"})");
}

TEST(Json, DataRecordsAndLists) {
    CJsonCppData d;
    std::wstring out = L"x";
    d.ToText(out);
    EXPECT_EQ(out, L"");
    d.SetValue(L"v", L"1");
    d.AddListRecord(L"recs", {{L"a", L"1"}});
    d.AddListRecord(L"none", {});
    d.AddListString(L"strs", L"s");
    d.SetChildRecord(L"child", {{L"c", L"3"}});
    d.ToText(out);
    EXPECT_EQ(out, LR"({"child":{"c":"3"},"none":[],"recs":[{"a":"1"}],"strs":["s"],"v":"1"})");
    CJsonCppData top;
    top.AddTopRecord({{L"a", L"1"}});
    top.AddTopRecord({});
    top.ToText(out);
    EXPECT_EQ(out, LR"([{"a":"1"}])");
}

TEST(Json, ReaderFunctions) {
    std::map<std::string, std::string> m;
    ASSERT_TRUE(ParseFlat(R"({"n":3,"s":"x","b":true,"r":1.5,"z":null})", m));
    EXPECT_EQ(
        m, (std::map<std::string, std::string>{{"n", "3"}, {"s", "x"}, {"b", "1"}, {"r", "1.500000"}, {"z", "null"}}));
    std::map<std::string, std::string> m2;
    EXPECT_FALSE(ParseFlat(R"({"a":1,"o":{}})", m2));
    EXPECT_FALSE(ParseFlat("{not json", m2));
    EXPECT_FALSE(ParseFlat("[1,2]", m2));

    std::string t;
    EXPECT_FALSE(ValueToText(Json::Value(Json::arrayValue), t));
    EXPECT_EQ(t, "jcr_value_array");
    EXPECT_TRUE(ValueToText(Json::Value(static_cast<Json::UInt64>(4294967297ull)), t));
    EXPECT_EQ(t, "1");  // read as 32-bit signed

    Json::Value obj;
    obj["k"] = 1;
    EXPECT_NO_THROW(RequireMember(obj, "k"));
    try {
        RequireMember(obj, "missing");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error:json\xE5\xAF\xB9\xE8\xB1\xA1key\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8\r\nmissing");
    }
    EXPECT_THROW(RequireMember(Json::Value(3), "k"), std::runtime_error);
    EXPECT_EQ(WriteValue(obj, false), R"({"k":1})");
    EXPECT_NE(WriteValue(obj, true).find('\n'), std::string::npos);
}
