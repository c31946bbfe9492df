#pragma once

// When the connection to the display breaks, Qt ends the program its own way: status 1 on X11 up
// to Qt 6.8 and the connection's error code from 6.11, 1 on Wayland up to 6.4 and 255 from 6.8.
// While it exists, this ends it instead with one line and status 1, on every version.
class DisplayConnectionWatch {
public:
    DisplayConnectionWatch();
    ~DisplayConnectionWatch();
    DisplayConnectionWatch(const DisplayConnectionWatch&) = delete;
    DisplayConnectionWatch& operator=(const DisplayConnectionWatch&) = delete;
};
