// The URL image control against a local HTTP server on 127.0.0.1: circle
// shape, the 0x2B11 notice, loading once per URL with url_changeLoad, local
// file URLs, and the skin under keepSkinRatio.
#include "uikit/SImageWndEx.h"
#include "uikit/UrlLoader.h"
#include "uikit/tests/UikitTestUtil.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace SOUI;

namespace {

// Serves one PNG at /a.png and 404 elsewhere; counts the requests by path.
class PictureServer {
public:
    explicit PictureServer(QByteArray png) : m_png(std::move(png)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_fd, 8);
        m_thread = std::thread([this] { Loop(); });
    }
    ~PictureServer() {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Count(const std::string& path) {
        std::lock_guard<std::mutex> g(m_lock);
        return m_hits[path];
    }

private:
    void Loop() {
        while (!m_stop) {
            int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[2048];
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, size_t(n));
            }
            std::string path = req.substr(4, req.find(' ', 4) - 4);
            {
                std::lock_guard<std::mutex> g(m_lock);
                ++m_hits[path];
            }
            std::string head;
            std::string body;
            if (path == "/a.png") {
                body.assign(m_png.constData(), size_t(m_png.size()));
                head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
            } else {
                body = "missing";
                head = "HTTP/1.1 404 Not Found\r\n";
            }
            head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            std::string all = head + body;
            send(c, all.data(), all.size(), MSG_NOSIGNAL);
            close(c);
        }
    }
    QByteArray m_png;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::map<std::string, int> m_hits;
};

QByteArray RedPng(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(220, 0, 0));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// Forwards the picture notice to its image element, as the caption does.
class ImageHost : public SHostWnd {
public:
    int notices = 0;
    LPARAM lastParam = 0;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& res, DWORD) override {
        if (msg != UM_IMAGE_LOADED) return FALSE;
        ++notices;
        lastParam = lp;
        if (auto* img = FindChildByName2<SImageWndEx>(L"img")) res = img->SendSwndMessage(msg, wp, lp);
        return TRUE;
    }
};

std::unique_ptr<ImageHost> MakeImageHost(const std::string& attrs) {
    std::string xml =
        R"(<SOUI width="200" height="200"><root><imgex name="img" pos="10,10,110,110" )" + attrs + "/></root></SOUI>";
    auto host = std::make_unique<ImageHost>();
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    pugi::xml_node root = doc.child("SOUI");
    if (!host->CreateEx(0, WS_VISIBLE, 0, 60, 60, 0, 0, &root)) return nullptr;
    host->UpdateLayout();
    return host;
}

}  // namespace

TEST(ImageWndEx, CirclePictureFromALocalServerArrivesOnce) {
    PictureServer server(RedPng(40, 40));
    auto host = MakeImageHost(R"(shape="circle" filter="high" wndShapeChange="1" url_toconn="2000")");
    ASSERT_TRUE(host);
    auto* img = host->FindChildByName2<SImageWndEx>(L"img");
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->IsCircle());
    EXPECT_EQ(img->GetFilter(), 3);

    img->SetAttribute(L"url", Utf82W(server.Url("/a.png")));
    ASSERT_TRUE(kittest::WaitFor([&] { return host->notices > 0; }, 10000));
    kittest::Pump(200);
    EXPECT_EQ(host->notices, 1);
    EXPECT_EQ(host->lastParam, LPARAM(img));
    EXPECT_EQ(server.Count("/a.png"), 1);

    QImage shot = img->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(100, 100));
    // The corner is outside the circle (what lies behind shows), the centre is the picture.
    EXPECT_NE(shot.pixelColor(1, 1), QColor(220, 0, 0));
    EXPECT_EQ(shot.pixelColor(1, 1), host->GetHostWidget()->grab().toImage().pixelColor(12, 12));
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(220, 0, 0));
    EXPECT_EQ(shot.pixelColor(50, 3), QColor(220, 0, 0));

    // An empty URL empties the picture.
    img->SetAttribute(L"url", L"");
    shot = img->grab().toImage();
    EXPECT_NE(shot.pixelColor(50, 50), QColor(220, 0, 0));
}

TEST(ImageWndEx, SameUrlLoadsOnceOnlyWithChangeLoad) {
    PictureServer server(RedPng(10, 10));
    auto once = MakeImageHost(R"(url_changeLoad="1")");
    auto every = MakeImageHost("");
    ASSERT_TRUE(once && every);
    SStringW url = Utf82W(server.Url("/a.png"));
    for (auto* h : {once.get(), every.get()}) {
        auto* img = h->FindChildByName2<SImageWndEx>(L"img");
        img->SetAttribute(L"url", url);
        img->SetAttribute(L"url", url);
    }
    ASSERT_TRUE(kittest::WaitFor([&] { return once->notices >= 1 && every->notices >= 2; }, 10000));
    kittest::Pump(300);
    EXPECT_EQ(once->notices, 1);
    EXPECT_EQ(every->notices, 2);
    EXPECT_EQ(server.Count("/a.png"), 3);

    // A missing picture is tried url_retries times and never announced.
    auto* img = every->FindChildByName2<SImageWndEx>(L"img");
    img->SetAttribute(L"url_retries", L"2");
    img->SetAttribute(L"url", Utf82W(server.Url("/gone.png")));
    ASSERT_TRUE(kittest::WaitFor([&] { return server.Count("/gone.png") == 2; }, 10000));
    kittest::Pump(300);
    EXPECT_EQ(server.Count("/gone.png"), 2);
    EXPECT_EQ(every->notices, 2);
}

TEST(ImageWndEx, AttributesAndLocalFiles) {
    QTemporaryDir dir;
    QString path = dir.filePath("pic one.png");
    ASSERT_TRUE(QImage::fromData(RedPng(30, 20)).save(path));
    auto host = MakeImageHost("");
    ASSERT_TRUE(host);
    auto* img = host->FindChildByName2<SImageWndEx>(L"img");
    ASSERT_TRUE(img);
    // Unknown values are refused and change nothing.
    EXPECT_EQ(img->SetAttribute(L"shape", L"square"), E_INVALIDARG);
    EXPECT_FALSE(img->IsCircle());
    EXPECT_EQ(img->SetAttribute(L"filter", L"best"), E_INVALIDARG);
    EXPECT_EQ(img->GetFilter(), 0);

    img->SetAttribute(L"url", SStringW(QUrl::fromLocalFile(path).toString().toStdWString()));
    ASSERT_TRUE(kittest::WaitFor([&] { return host->notices == 1; }, 5000));
    QImage shot = img->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(220, 0, 0));  // stretched over the control

    // Other protocols never reach the loader's transfer.
    std::string body;
    std::atomic<bool> cancel{false};
    ombrilo::uikit::CurlUrlLoader loader;
    EXPECT_FALSE(loader.Fetch("file://" + path.toStdString(), {}, cancel, body));
}

TEST(ImageWndEx, KeepSkinRatioShrinksLargeSkinsAndKeepsSmallOnes) {
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.img.wide", 200, 50, QColor(0, 0, 200)));
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.img.small", 40, 20, QColor(0, 0, 200)));
    auto host = MakeImageHost(R"(keepSkinRatio="1" skin="t.img.wide")");
    ASSERT_TRUE(host);
    auto* img = host->FindChildByName2<SImageWndEx>(L"img");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->SkinRatioRect(), QRect(0, 37, 100, 25));
    img->SetAttribute(L"skin", L"t.img.small");
    // A skin that fits is drawn at its own size, centred (never invisible).
    EXPECT_EQ(img->SkinRatioRect(), QRect(30, 40, 40, 20));
    QImage shot = img->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(0, 0, 200));
    EXPECT_NE(shot.pixelColor(10, 10), QColor(0, 0, 200));

    // Circle clip over a square skin: a disc.
    img->SetAttribute(L"keepSkinRatio", L"0");
    img->SetAttribute(L"shape", L"circle");
    img->SetAttribute(L"wndShapeChange", L"1");
    shot = img->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(0, 0, 200));
    EXPECT_NE(shot.pixelColor(2, 2), QColor(0, 0, 200));
}
