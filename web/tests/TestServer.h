#pragma once
// The local test server (web_test_server.py) run as a child for one test:
// plain HTTP, or HTTPS with a self-signed certificate for 127.0.0.1 made on
// the spot. Every request it saw can be read back from its log.
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class TestServer {
public:
    // root: folder served under /files/.
    bool Start(const std::filesystem::path& workDir, bool https, const std::filesystem::path& root = {}) {
        m_dir = workDir;
        std::filesystem::create_directories(m_dir);
        std::string portFile = (m_dir / "port").string();
        std::filesystem::remove(portFile);
        m_log = m_dir / "requests.log";
        std::vector<std::string> args = {
            "python3",     std::string(OMBRILO_SOURCE_DIR) + "/web/tests/web_test_server.py",
            "--port-file", portFile,
            "--log",       m_log.string()};
        if (!root.empty()) {
            args.push_back("--root");
            args.push_back(root.string());
        }
        if (https) {
            m_cert = (m_dir / "cert.pem").string();
            std::string key = (m_dir / "key.pem").string();
            std::string cmd =
                "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                key + "' -out '" + m_cert + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) return false;
            args.insert(args.end(), {"--cert", m_cert, "--key", key});
        }
        m_pid = fork();
        if (m_pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 800; ++i) {  // up to 20 s on a loaded machine
            if (std::filesystem::exists(portFile)) {
                m_port = std::stoi(ReadAll(portFile));
                m_base = std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    ~TestServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    const std::string& Base() const { return m_base; }
    std::string Url(const std::string& path) const { return m_base + path; }
    const std::string& CertPath() const { return m_cert; }
    int Port() const { return m_port; }

    std::vector<Json::Value> Requests() const {
        std::vector<Json::Value> out;
        std::istringstream in(ReadAll(m_log));
        std::string line;
        Json::CharReaderBuilder builder;
        while (std::getline(in, line)) {
            Json::Value v;
            std::string errs;
            std::istringstream one(line);
            if (Json::parseFromStream(builder, one, &v, &errs)) out.push_back(v);
        }
        return out;
    }

    // Waits until the server has logged at least n requests.
    std::vector<Json::Value> WaitRequests(size_t n, int ms = 5000) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::vector<Json::Value> got;
        while ((got = Requests()).size() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return got;
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_log;
    std::string m_cert;
    std::string m_base;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace webtest
