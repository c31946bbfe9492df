// Replays a script of drawing operations on a fresh surface and writes the raster as a PNG.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "ops_canvas.h"
#include "surface/qt_view.h"

namespace {

constexpr int exit_bad_input = 2;
constexpr int exit_cannot_write = 1;

// Why writing failed, from the system.
using Failure = std::optional<std::string>;

Failure write_all(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return std::strerror(errno);
        at += written;
        left -= written;
    }
    return std::nullopt;
}

// A FIFO or a character device (a pipe to another program, /dev/null) is written as it is: put
// in its place, a file would cut off the reader or, run as root, replace a device node.
Failure write_stream(const char* path, const QByteArray& png) {
    int fd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat status = {};
    Failure failure;
    if (::fstat(fd, &status) != 0) {
        failure = std::strerror(errno);
    } else if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
        failure = "it changed while opened";
    } else {
        failure = write_all(fd, png);
    }
    if (::close(fd) != 0 && !failure) failure = std::strerror(errno);
    return failure;
}

// A file is replaced only by a complete PNG, so that a failed run leaves the old one whole.
Failure write_file(const char* path, const QByteArray& png) {
    QSaveFile file(QString::fromLocal8Bit(path));
    // QSaveFile keeps no errno; each step that fails sets it, and it says why.
    errno = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit()) {
        return std::nullopt;
    }
    return errno ? std::strerror(errno) : file.errorString().toStdString();
}

Failure write_png(const raster::Raster& pixels, const char* path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image_view(pixels).convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG");
    struct stat status = {};
    if (::stat(path, &status) != 0 || S_ISREG(status.st_mode)) return write_file(path, png);
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return write_stream(path, png);
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    return "it is neither a file, a FIFO nor a character device";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: raster-replay SCRIPT.ops OUT.png\n";
        return exit_bad_input;
    }
    // Paths are shown whole, only escaped.
    std::string script_path = printable(argv[1], std::string_view::npos);
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "raster-replay: cannot read '" << script_path << "': " << std::strerror(errno)
                  << "\n";
        return exit_bad_input;
    }
    ScriptError error;
    auto script = parse_script(in, error);
    if (in.bad()) {
        std::cerr << "raster-replay: cannot read '" << script_path << "': " << std::strerror(errno)
                  << "\n";
        return exit_bad_input;
    }
    if (!script) {
        std::cerr << script_path << ":" << error.line << ": " << error.message << "\n";
        return exit_bad_input;
    }
    TCanvas canvas(script->width, script->height);
    for (const ScriptOp& op : script->ops) run_op(op, canvas);
    if (Failure failure = write_png(canvas.Pixels(), argv[2])) {
        std::cerr << "raster-replay: cannot write '" << printable(argv[2], std::string_view::npos)
                  << "': " << *failure << "\n";
        return exit_cannot_write;
    }
    return 0;
}
