#include "platform/scale_factors.h"

#include <QGuiApplication>
#include <QList>
#include <algorithm>
#include <cmath>

namespace scale_factors {

std::optional<int> rounded(QByteArrayView text) {
    bool ok = false;
    double factor = text.toByteArray().toDouble(&ok);
    if (!ok || !(factor > 0)) return std::nullopt;
    return static_cast<int>(std::clamp(std::round(factor), 1.0, double(largest)));
}

QByteArray rounded_screen_factors(QByteArrayView setting) {
    QList<QByteArray> kept;
    for (const QByteArray& entry : setting.toByteArray().split(';')) {
        qsizetype equals = entry.lastIndexOf('=');
        std::optional<int> factor = rounded(entry.mid(equals + 1));
        if (factor) kept << entry.left(equals + 1) + QByteArray::number(*factor);
    }
    return kept.join(';');
}

void round_requested_factors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        std::optional<int> factor = rounded(qgetenv("QT_SCALE_FACTOR"));
        if (factor) {
            qputenv("QT_SCALE_FACTOR", QByteArray::number(*factor));
        } else {
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        QByteArray factors = rounded_screen_factors(qgetenv("QT_SCREEN_SCALE_FACTORS"));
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
