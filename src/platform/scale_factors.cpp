#include "platform/scale_factors.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace scale_factors {

namespace {

// Room for a frame at the window manager's own scale: borders and a title bar of the common
// window managers, with some to spare.
constexpr QSize frame{16, 48};

}  // namespace

std::optional<QByteArray> usable_factor(QByteArrayView text) {
    bool ok = false;
    double factor = text.toByteArray().toDouble(&ok);
    if (!ok || !(factor > 0)) return std::nullopt;
    if (factor > largest) return QByteArray::number(largest);
    return text.toByteArray();
}

QByteArray usable_screen_factors(QByteArrayView setting) {
    QList<QByteArray> kept;
    for (const QByteArray& entry : setting.toByteArray().split(';')) {
        qsizetype equals = entry.lastIndexOf('=');
        std::optional<QByteArray> factor = usable_factor(entry.mid(equals + 1));
        if (factor) kept << entry.left(equals + 1) + *factor;
    }
    return kept.join(';');
}

int largest_fitting(QSize window, QSize available) {
    int across = (available.width() - frame.width()) / std::max(1, window.width());
    int down = (available.height() - frame.height()) / std::max(1, window.height());
    return std::clamp(std::min(across, down), 1, largest);
}

std::optional<int> restart_factor(double asked, const Screen& screen, QSize window) {
    // The desktop's own factor, fractional too, stays where the window fits at it.
    if (asked == screen.device_pixel_ratio && asked >= 1 &&
        asked <= largest_fitting(window, screen.available)) {
        return std::nullopt;
    }
    double whole = std::isfinite(asked) ? std::round(asked) : largest;
    // Both sides are at least 1.
    int wanted = std::min(static_cast<int>(std::clamp(whole, 1.0, double(largest))),
                          largest_fitting(window, screen.available));
    if (wanted == screen.device_pixel_ratio) return std::nullopt;
    return wanted;
}

void take_desktop_factor() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        std::optional<QByteArray> factor = usable_factor(qgetenv("QT_SCALE_FACTOR"));
        if (factor) {
            qputenv("QT_SCALE_FACTOR", *factor);
        } else {
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        QByteArray factors = usable_screen_factors(qgetenv("QT_SCREEN_SCALE_FACTORS"));
        if (factors.isEmpty()) {
            qunsetenv("QT_SCREEN_SCALE_FACTORS");
        } else {
            qputenv("QT_SCREEN_SCALE_FACTORS", factors);
        }
    }
}

std::optional<Screen> primary_screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    double ratio = screen->devicePixelRatio();
    return Screen{ratio, (QSizeF(screen->availableGeometry().size()) * ratio).toSize()};
}

void request_factor_alone(int factor) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
}

}  // namespace scale_factors
