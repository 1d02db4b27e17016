// A pair of connected pseudo-terminals made by socat, for tests that need a
// real serial device. Started by the test, always stopped again, with bounded
// waits throughout.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace tachlink::test {

class SocatPair {
public:
    // Whether socat can be found on the PATH.
    static bool available() {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            if (::access((dirs.substr(start, end - start) + "/socat").c_str(), X_OK) == 0)
                return true;
            start = end + 1;
        }
        return false;
    }

    SocatPair() {
        char pattern[] = "/tmp/tachlink-pty-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        m_folder = pattern;
        m_a = m_folder + "/a";
        m_b = m_folder + "/b";
        const std::string left = "pty,raw,echo=0,link=" + m_a;
        const std::string right = "pty,raw,echo=0,link=" + m_b;
        char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(left.c_str()),
                        const_cast<char*>(right.c_str()), nullptr};
        if (::posix_spawnp(&m_pid, "socat", nullptr, nullptr, argv, environ) != 0) {
            m_pid = -1;
            return;
        }
        // Both links appear once socat has made its terminals (soon, but a
        // busy machine may keep it waiting).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(m_a) && std::filesystem::exists(m_b)) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ~SocatPair() {
        stop();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    // Ends socat: both terminals hang up, as when an instrument's cable is
    // pulled.
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (::waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(m_pid, SIGKILL);
                    ::waitpid(m_pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            m_pid = -1;
        }
    }

    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    bool ready() const { return m_ready; }
    // The two ends, as paths outside /dev (links to the terminals).
    const std::string& a() const { return m_a; }
    const std::string& b() const { return m_b; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_folder, m_a, m_b;
};

}  // namespace tachlink::test
