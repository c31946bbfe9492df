#include "platform/scale_factors.h"

#include <QGuiApplication>
#include <QList>
#include <algorithm>
#include <cmath>

namespace scale_factors {

std::optional<QByteArray> usable_factor(QByteArrayView text) {
    bool ok = false;
    double factor = text.toByteArray().toDouble(&ok);
    if (!ok || !(factor > 0)) return std::nullopt;
    // Below 1 a surface pixel would get less than a screen pixel, and some would not show.
    if (factor < 1) return QByteArray("1");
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

QString too_large_reason(QSize window, double ratio) {
    const double width = window.width() * ratio, height = window.height() * ratio;
    if (width <= largest && height <= largest) return {};
    return QStringLiteral(
               "cannot show the window: at the scale factor %1 it would be %2 x %3 "
               "pixels, more than the %4 a side of a window can have")
        .arg(ratio)
        .arg(width, 0, 'f', 0)
        .arg(height, 0, 'f', 0)
        .arg(largest);
}

}  // namespace scale_factors
