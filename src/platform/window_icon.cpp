/*
 * Builds the icon from compiled-in pixel tables, one pixmap for each size.
 */
#include "platform/window_icon.h"

#include <QImage>
#include <QPixmap>

#include "window_icon_pixels.h"

QIcon window_icon() {
    QIcon icon;
    for (const window_icon_pixels::Size& size : window_icon_pixels::sizes) {
        QImage image(reinterpret_cast<const uchar*>(size.pixels), size.side, size.side,
                     QImage::Format_ARGB32_Premultiplied);
        // The image only borrows the table's pixels; the pixmap is made from them here.
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
