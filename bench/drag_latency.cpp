// Latency of a pointer move, from the X event to the pixels on the screen, in several clients at
// once: XTest moves the pointer by 2 pixels along a spiral 8 pixels a turn in each window's
// drawing area and times each move until the window's contents change (Damage). The clients
// take turns, a stroke of BLOCK moves each, so that the machine's load falls on all alike; each
// stroke goes on where that client's last one ended, so that a client's moves cover one long
// path that never crosses itself.
// Prints, for each window, the median and 95th percentile, and the medians of its first and last
// strokes.
// usage: kreslenie-drag-latency MOVES BLOCK WINDOW...   (windows by id, each client's top level)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Where each client has its drawing area in its client area.
constexpr int area_x = 8, area_y = 16, area_size = 220;

struct Client {
    Window window = 0;
    int x = 0, y = 0;
    Damage damage = 0;
    int next = 0;
    std::vector<double> latencies;
};

std::vector<XPoint> spiral(int moves) {
    constexpr double turn = 8, step = 2, start = 4;
    constexpr double b = turn / (2 * std::numbers::pi);
    std::vector<XPoint> points;
    for (int i = 0; static_cast<int>(points.size()) <= moves; ++i) {
        double angle = std::sqrt(2 * (start * start / (2 * b) + step * i) / b);
        XPoint p{static_cast<short>(std::lround(area_size / 2 + b * angle * std::cos(angle))),
                 static_cast<short>(std::lround(area_size / 2 + b * angle * std::sin(angle)))};
        if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
    }
    return points;
}

// Waits up to TIMEOUT_MS for a Damage event on CLIENT's window; true when one came.
bool wait_for_damage(Display* display, int damage_event, const Client& client, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify &&
                reinterpret_cast<XDamageNotifyEvent&>(event).damage == client.damage)
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

void drain(Display* display) {
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kreslenie-drag-latency MOVES BLOCK WINDOW...\n");
        return 2;
    }
    int moves = std::atoi(argv[1]), block = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0, ignore = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error) ||
        !XTestQueryExtension(display, &ignore, &ignore, &ignore, &ignore)) {
        std::fprintf(stderr, "kreslenie-drag-latency: no display with XTest and Damage\n");
        return 1;
    }
    std::vector<Client> clients;
    for (int i = 3; i < argc; ++i) {
        Client client;
        client.window = std::strtoul(argv[i], nullptr, 0);
        // Side by side, so that none covers another.
        client.x = 20 + 400 * ((i - 3) % 3);
        client.y = 20 + 300 * ((i - 3) / 3);
        XMoveWindow(display, client.window, client.x, client.y);
        clients.push_back(client);
    }
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (Client& client : clients) {
        client.damage = XDamageCreate(display, client.window, XDamageReportRawRectangles);
        // Where the window really is: a window manager may have moved it again.
        Window child;
        XTranslateCoordinates(display, client.window, DefaultRootWindow(display), 0, 0, &client.x,
                              &client.y, &child);
        client.latencies.reserve(moves);
    }
    std::vector<XPoint> path = spiral(moves);
    auto move_to = [&](const Client& client, XPoint p) {
        XTestFakeMotionEvent(display, -1, client.x + area_x + p.x, client.y + area_y + p.y,
                             CurrentTime);
    };
    bool more = true;
    while (more) {
        more = false;
        for (Client& client : clients) {
            if (client.next >= moves) continue;
            move_to(client, path[client.next]);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            drain(display);
            for (int i = 0; i < block && client.next < moves; ++i) {
                ++client.next;
                auto start = std::chrono::steady_clock::now();
                move_to(client, path[client.next]);
                XFlush(display);
                if (!wait_for_damage(display, damage_event, client, 1000)) {
                    std::fprintf(stderr, "window 0x%lx: no change within a second of move %d\n",
                                 client.window, client.next);
                    return 1;
                }
                auto end = std::chrono::steady_clock::now();
                client.latencies.push_back(
                    std::chrono::duration<double, std::micro>(end - start).count());
                // Paced, so that no two moves merge and each client is idle before the next.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Emptied, or the server's record of what changed would grow with the stroke.
                XDamageSubtract(display, client.damage, None, None);
                drain(display);
            }
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            drain(display);
            more = more || client.next < moves;
        }
    }
    for (const Client& client : clients) {
        const std::vector<double>& l = client.latencies;
        std::printf(
            "0x%lx: %zu moves, median %.0f us, p95 %.0f us; first %d %.0f us, last %d %.0f us\n",
            client.window, l.size(), percentile(l, 0.5), percentile(l, 0.95), block,
            percentile({l.begin(), l.begin() + block}, 0.5), block,
            percentile({l.end() - block, l.end()}, 0.5));
    }
    return 0;
}
