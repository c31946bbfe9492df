// Replays a script of drawing operations on a fresh surface and writes the raster as a PNG.
#include <QImage>
#include <QSaveFile>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "ops_canvas.h"
#include "surface/qt_view.h"

namespace {

constexpr int exit_bad_input = 2;
constexpr int exit_cannot_write = 1;

bool write_png(const raster::Raster& pixels, const char* path) {
    QSaveFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly) &&
           image_view(pixels).convertToFormat(QImage::Format_RGB888).save(&file, "PNG") &&
           file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: raster-replay SCRIPT.ops OUT.png\n";
        return exit_bad_input;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "raster-replay: cannot read '" << argv[1] << "': " << std::strerror(errno)
                  << "\n";
        return exit_bad_input;
    }
    ScriptError error;
    auto script = parse_script(in, error);
    if (in.bad()) {
        std::cerr << "raster-replay: cannot read '" << argv[1] << "': " << std::strerror(errno)
                  << "\n";
        return exit_bad_input;
    }
    if (!script) {
        std::cerr << argv[1] << ":" << error.line << ": " << error.message << "\n";
        return exit_bad_input;
    }
    TCanvas canvas(script->width, script->height);
    for (const ScriptOp& op : script->ops) run_op(op, canvas);
    if (!write_png(canvas.Pixels(), argv[2])) {
        std::cerr << "raster-replay: cannot write '" << argv[2] << "'\n";
        return exit_cannot_write;
    }
    return 0;
}
