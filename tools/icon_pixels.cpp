// Writes a C++ header holding square PNGs' pixels as premultiplied 0xAARRGGBB words, so that the
// program shows its window icon without an image plugin or a decoder at start-up.
// usage: icon-pixels OUT.h NAME.png...   (each PNG square; the sizes in the order given)
#include <QImage>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon-pixels OUT.h PNG...\n");
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Generated at build time by tools/icon_pixels.cpp from the icon's PNG renderings.\n"
           "#pragma once\n\n#include <cstdint>\n\nnamespace window_icon_pixels {\n\n"
           "struct Size {\n    int side;\n    const std::uint32_t* pixels;  // side * side\n};\n";
    std::string sizes;
    for (int i = 2; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "icon-pixels: '%s' is not a square PNG\n", argv[i]);
            return 1;
        }
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        std::string name = "pixels_" + std::to_string(image.width());
        out << "\ninline constexpr std::uint32_t " << name << "[] = {";
        char word[32];
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                std::snprintf(word, sizeof word, "%s0x%08x,", x % 8 ? " " : "\n    ",
                              unsigned(row[x]));
                out << word;
            }
        }
        out << "\n};\n";
        sizes += "    {" + std::to_string(image.width()) + ", " + name + "},\n";
    }
    out << "\ninline constexpr Size sizes[] = {\n"
        << sizes << "};\n\n}  // namespace window_icon_pixels\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "icon-pixels: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
