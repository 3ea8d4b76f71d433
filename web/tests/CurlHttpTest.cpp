// The HTTP client against the local test server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/Log.h"
#include "common/tests/TestDir.h"
#include "web/CurlHttpPost.h"
#include "web/CurlHttpQuery.h"
#include "web/tests/TestServer.h"

namespace {

class CurlHttpTest : public TempDirTest {
protected:
    void StartServer(bool https) { ASSERT_TRUE(server.Start(dir / "server", https)); }
    webtest::TestServer server;
};

TEST_F(CurlHttpTest, GetCollectsBodyAndSendsDefaultHeaders) {
    StartServer(false);
    CCurlHttpQuery q(server.Url("/hello?a=1").c_str(), "", 2000, 5000, false);
    ASSERT_TRUE(q.performGuarded()) << q.GetErrTextUtf8();
    EXPECT_EQ(std::string(q.GetResponse(), q.GetResponseSize()), "GET /hello?a=1");
    EXPECT_TRUE(q.IsDone());
    EXPECT_FALSE(q.IsBusy());
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "GET");
    EXPECT_EQ(reqs[0]["headers"]["Connection"].asString(), "keep-alive");
    EXPECT_EQ(reqs[0]["headers"]["Cache-Control"].asString(), "no-cache");
}

TEST_F(CurlHttpTest, PostSendsBodyUpToFirstZeroByte) {
    StartServer(false);
    CCurlHttpPost p(server.Url("/form").c_str(), "", 2000, 5000, false);
    p.SetBody(std::string("a=1&b=two\0hidden", 16));
    ASSERT_TRUE(p.performGuarded()) << p.GetErrTextUtf8();
    EXPECT_EQ(p.GetResponseText(), "POST a=1&b=two");
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "POST");
    EXPECT_EQ(reqs[0]["body"].asString(), "a=1&b=two");
}

TEST_F(CurlHttpTest, TimeOutGivesFalseWithTheLibcurlText) {
    StartServer(false);
    CCurlHttpQuery q(server.Url("/sleep/3000").c_str(), "", 1000, 300, false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.performGuarded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(q.GetLastCurlCode(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(q.GetErrTextUtf8(), curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    EXPECT_FALSE(q.IsDone());
}

TEST_F(CurlHttpTest, CertificateIsCheckedAgainstTheGivenBundle) {
    StartServer(true);
    // The default store does not know the self-signed certificate.
    CCurlHttpQuery plain(server.Url("/x").c_str(), "", 2000, 5000, false);
    EXPECT_FALSE(plain.performGuarded());
    EXPECT_NE(plain.GetLastCurlCode(), 0);
    EXPECT_STRNE(plain.GetErrText(), L"");

    CCurlHttpQuery withCa(server.Url("/x").c_str(), server.CertPath().c_str(), 2000, 5000, false);
    ASSERT_TRUE(withCa.performGuarded()) << withCa.GetErrTextUtf8();
    EXPECT_EQ(withCa.GetResponseText(), "GET /x");
}

TEST_F(CurlHttpTest, ReusedObjectReportsOnlyItsOwnRun) {
    StartServer(false);
    CCurlHttpQuery q(server.Url("/sleep/2000").c_str(), "", 1000, 200, false);
    ASSERT_FALSE(q.performGuarded());
    ASSERT_STRNE(q.GetErrText(), L"");

    q.SetTimeout(3000);
    q.SetUrl(server.Url("/sleep/300"));
    ASSERT_TRUE(q.performGuarded()) << q.GetErrTextUtf8();
    EXPECT_STREQ(q.GetErrText(), L"");
    EXPECT_EQ(q.GetResponseText(), "late");

    // A refused connection after a success: its own text only, no old body.
    q.SetUrl("http://127.0.0.1:1/");
    EXPECT_FALSE(q.performGuarded());
    EXPECT_EQ(q.GetErrTextUtf8(), curl_easy_strerror(CURLE_COULDNT_CONNECT));
    EXPECT_EQ(q.GetResponseSize(), 0u);
    EXPECT_FALSE(q.IsDone());
}

TEST_F(CurlHttpTest, PerformOnABusyObjectFailsInsteadOfClaimingSuccess) {
    StartServer(false);
    CCurlHttpQuery q(server.Url("/sleep/800").c_str(), "", 1000, 5000, false);
    std::thread t([&] { EXPECT_TRUE(q.performGuarded()); });
    while (!q.IsBusy()) std::this_thread::yield();
    // Wait for the transfer itself to run, then try a second one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CCurlHttpQuery* same = &q;
    bool second = same->perform();
    t.join();
    EXPECT_FALSE(second);
    EXPECT_EQ(q.GetResponseText(), "late");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(CurlHttpTest, UrlIsReencodedBeforeSending) {
    StartServer(false);
    CCurlHttpQuery q(server.Url("/a b?x=%41").c_str(), "", 2000, 5000, false);
    ASSERT_TRUE(q.performGuarded()) << q.GetErrTextUtf8();
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["path"].asString().find(' '), std::string::npos);
}

}  // namespace

namespace {
// A client that sends credentials, as the account and report requests do.
class CookieQuery : public CCurlHttpQuery {
public:
    using CCurlHttpQuery::CCurlHttpQuery;
    bool addDefaultHeaders() override {
        return CCurlHttpQuery::addDefaultHeaders() && addHeader("Cookie: sid=cookie-secret-1") &&
               addHeader("Authorization: Bearer token-secret-2");
    }
};
}  // namespace

TEST_F(CurlHttpTest, VerboseTraceGoesToTheLogWithoutCredentialsOrBodies) {
    StartServer(false);
    const std::string log = ombrilo::GetLogFilePath();
    ASSERT_FALSE(log.empty());
    std::filesystem::remove(log);
    CookieQuery q(server.Url("/secret-body").c_str(), "", 2000, 5000, true);
    ASSERT_TRUE(q.performGuarded()) << q.GetErrTextUtf8();
    ASSERT_EQ(q.GetResponseText(), "GET /secret-body");
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Type:2,GET /secret-body"), std::string::npos) << text;
    EXPECT_NE(text.find("Cookie: [hidden]"), std::string::npos) << text;
    EXPECT_NE(text.find("Authorization: [hidden]"), std::string::npos) << text;
    EXPECT_EQ(text.find("cookie-secret-1"), std::string::npos);
    EXPECT_EQ(text.find("token-secret-2"), std::string::npos);
    // The body the server sent back is not traced either.
    EXPECT_EQ(text.find("Type:3"), std::string::npos);
}
