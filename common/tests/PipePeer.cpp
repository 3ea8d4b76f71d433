// Helper program for the process and pipe tests.
//   PipePeer --args FILE ARG...   writes each ARG on its own line to FILE
//   PipePeer --pipe NAME          answers "progress:N" with "ack:N" and
//                                 "exit:" with "bye", then ends
#include "common/ChildProcess.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--args") == 0) {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--pipe") == 0) {
        std::string name(argv[2]);
        int fd = CNamedPipe::Connect(std::wstring(name.begin(), name.end()), 5000);
        if (fd < 0) return 2;
        std::string buf;
        char c;
        while (read(fd, &c, 1) == 1) {
            if (c != '\n') {
                buf += c;
                continue;
            }
            std::string reply;
            if (buf.rfind("progress:", 0) == 0) reply = "ack:" + buf.substr(9) + "\n";
            if (buf == "exit:") reply = "bye\n";
            if (!reply.empty() && write(fd, reply.data(), reply.size()) < 0) return 3;
            if (buf == "exit:") {
                close(fd);
                return 0;
            }
            buf.clear();
        }
        return 4;
    }
    return 1;
}
