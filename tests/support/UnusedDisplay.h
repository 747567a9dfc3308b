#pragma once
// An X display name (":N") at which no server listens: neither its socket
// nor its lock file exists, so a client's connection is refused at once.
#include <string>
#include <unistd.h>

inline std::string UnusedDisplay() {
    for (int n = 700; n < 1000; ++n) {
        const std::string number = std::to_string(n);
        if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
            return ":" + number;
    }
    return ":999";
}
