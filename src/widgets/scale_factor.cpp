#include "widgets/scale_factor.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace scale_factor {

namespace {

// Room for a frame at the window manager's own scale: borders and a title bar of the common
// window managers, with some to spare.
constexpr int frame_width = 16;
constexpr int frame_height = 48;

}  // namespace

std::optional<int> whole(QByteArrayView text) {
    bool ok = false;
    double factor = text.toByteArray().toDouble(&ok);
    if (!ok || !(factor > 0)) return std::nullopt;
    return static_cast<int>(std::clamp(std::round(factor), 1.0, double(largest)));
}

QByteArray whole_screen_factors(QByteArrayView setting) {
    QList<QByteArray> kept;
    for (const QByteArray& entry : setting.toByteArray().split(';')) {
        qsizetype equals = entry.lastIndexOf('=');
        std::optional<int> factor = whole(entry.mid(equals + 1));
        if (factor) kept << entry.left(equals + 1) + QByteArray::number(*factor);
    }
    return kept.join(';');
}

int fitting(QSize available) {
    int across = (available.width() - frame_width) / main_window.width();
    int down = (available.height() - frame_height) / main_window.height();
    return std::max(1, std::min(across, down));
}

std::optional<int> replacement(double device_pixel_ratio, QSize available) {
    double rounded = std::isfinite(device_pixel_ratio) ? std::round(device_pixel_ratio) : largest;
    // Both sides are at least 1.
    int wanted =
        std::min(static_cast<int>(std::clamp(rounded, 1.0, double(largest))), fitting(available));
    if (wanted == device_pixel_ratio) return std::nullopt;
    return wanted;
}

}  // namespace scale_factor
