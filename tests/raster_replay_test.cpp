// Runs the raster-replay tool: malformed scripts and unreadable paths are refused with the
// place of the fault in one printable line, outputs it cannot write with the system's reason,
// FIFOs and device nodes are written as they are, and good scripts (extreme coordinates
// included) give the expected picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct Result {
    int status = -1;
    std::string message;  // what the tool wrote to stderr
};

Result replay(const fs::path& script, const fs::path& png) {
    // A cross build's tool runs through the same emulator as the test itself.
    QStringList command = QProcess::splitCommand(QStringLiteral(RASTER_REPLAY_EMULATOR));
    command << RASTER_REPLAY << QString::fromStdString(script.string())
            << QString::fromStdString(png.string());
    QProcess tool;
    tool.start(command.takeFirst(), command);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) return {};
    return {tool.exitCode(), tool.readAllStandardError().toStdString()};
}

class RasterReplay : public testing::Test {
protected:
    fs::path write_script(const std::string& text) {
        fs::path path = dir_path() / "script.ops";
        std::ofstream(path) << text;
        return path;
    }
    fs::path dir_path() const { return fs::path(dir_.path().toStdString()); }
    fs::path png() const { return dir_path() / "out.png"; }

private:
    QTemporaryDir dir_;
};

struct Malformed {
    const char* fault;
    std::string script;
    int line;
    std::string says;
};

const std::string megabyte_word(1 << 20, '7');

const Malformed malformed[] = {
    {"unknown operation", "size 4 4\nfillrect 0 0 1 1\ncircle 1 1 2\n", 3, "'circle'"},
    {"missing argument", "size 4 4\nrectangle 0 0 2\n", 2, "takes 4"},
    {"extra argument", "size 4 4\nmoveto 1 2 3\n", 2, "takes 2"},
    {"word for a number", "size 4 4\nlineto 1 two\n", 2, "'two'"},
    {"fraction", "size 4 4\nlineto 1.5 2\n", 2, "'1.5'"},
    {"sign alone", "size 4 4\nlineto - 2\n", 2, "'-'"},
    {"just above 32 bits", "size 4 4\nellipse 0 0 2147483648 1\n", 2, "'2147483648'"},
    {"just below 32 bits", "size 4 4\n\nellipse -2147483649 0 1 1\n", 3, "'-2147483649'"},
    {"2^32", "size 4 4\nmoveto 4294967296 0\n", 2, "'4294967296'"},
    {"far beyond 64 bits", "size 4 4\nmoveto 0 123456789012345678901234567890\n", 2,
     "'123456789012345678901234567890'"},
    {"hexadecimal above 32 bits", "size 4 4\nmoveto 0x80000000 0\n", 2, "'0x80000000'"},
    {"colour above 24 bits", "size 4 4\npen 0x1000000\n", 2, "'0x1000000'"},
    {"negative colour", "size 4 4\nbrush -1\n", 2, "'-1'"},
    {"operation before the size", "# first a comment\nmoveto 1 1\nsize 4 4\n", 2, "'size"},
    {"no size, only comments", "# nothing\n\n", 3, "'size"},
    {"empty script", "", 1, "'size"},
    {"second size", "size 4 4\nsize 4 4\n", 2, "'size'"},
    {"side of zero", "size 0 4\n", 1, "size"},
    {"side missing", "size 4\n", 1, "takes 2"},
    // Bytes of the script reach a terminal only escaped, a long word only cut.
    {"NUL in a word", "size 4 4\nmove\0to 1 2\n"s, 2, "'move\\x00to'"},
    {"terminal escape sequence", "size 4 4\n\x1b]0;owned\x07\x1b[2J 1\n", 2,
     "'\\x1b]0;owned\\x07\\x1b[2J'"},
    {"byte above ASCII", "size 4 4\npen 0x\xff\n", 2, "'0x\\xff'"},
    {"backslash", "size 4 4\nlineto 1 \\x41\n", 2, "'\\\\x41'"},
    {"word of a megabyte", "size 4 4\nmoveto " + megabyte_word + " 1\n", 2,
     "'" + std::string(64, '7') + "... (1048576 bytes)'"},
};

// One line of printable ASCII, short whatever the script holds.
bool one_printable_line(const std::string& message) {
    if (message.size() > 400 || message.empty() || message.back() != '\n') return false;
    for (size_t i = 0; i + 1 < message.size(); ++i) {
        auto byte = static_cast<unsigned char>(message[i]);
        if (byte < 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

TEST_F(RasterReplay, RefusesMalformedScriptsNamingTheLine) {
    for (const Malformed& m : malformed) {
        SCOPED_TRACE(m.fault);
        fs::path script = write_script(m.script);
        Result r = replay(script, png());
        EXPECT_EQ(r.status, 2);
        std::string place = script.string() + ":" + std::to_string(m.line) + ":";
        EXPECT_NE(r.message.find(place), std::string::npos)
            << "wanted " << place << " in " << r.message;
        EXPECT_NE(r.message.find(m.says), std::string::npos) << r.message;
        EXPECT_TRUE(one_printable_line(r.message)) << r.message.substr(0, 400);
        EXPECT_FALSE(fs::exists(png()));
    }
}

TEST_F(RasterReplay, RefusesPathsItCannotReadAsScripts) {
    fs::path missing = dir_path() / "missing.ops";
    fs::path directory = dir_path() / "folder.ops";
    fs::create_directory(directory);
    for (const fs::path& path : {missing, directory}) {
        SCOPED_TRACE(path.string());
        Result r = replay(path, png());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.message.find("cannot read '" + path.string() + "'"), std::string::npos)
            << r.message;
        EXPECT_FALSE(fs::exists(png()));
    }
}

// Outputs that are no regular file: refused with the system's reason, or written as they are.
TEST_F(RasterReplay, WritesOnlyWhereItShould) {
    fs::path script = write_script("size 2 2\n");
    struct Output {
        const char* fault;
        fs::path path;
        int status;
        std::string says;  // with the path, after "cannot write '...': "; empty when written
        fs::file_type type_after;
    };
    fs::path folder = dir_path() / "folder";
    fs::create_directory(folder);
    fs::path fifo = dir_path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Output outputs[] = {
        {"missing folder", dir_path() / "no-such-folder" / "out.png", 1, std::strerror(ENOENT),
         fs::file_type::not_found},
        {"a folder", folder, 1, std::strerror(EISDIR), fs::file_type::directory},
        {"a character device", "/dev/null", 0, "", fs::file_type::character},
        {"a FIFO", fifo, 0, "", fs::file_type::fifo},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.fault);
        // The FIFO's reader is there before the tool starts, so that the tool need not wait for
        // it, and reads what the tool wrote once it has ended: a PNG of 2 x 2 fits in the pipe.
        int reader = -1;
        if (o.type_after == fs::file_type::fifo) {
            reader = open(o.path.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0) << std::strerror(errno);
        }
        const auto [status, message] = replay(script, o.path);
        EXPECT_EQ(status, o.status) << message;
        if (o.says.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find("cannot write '" + o.path.string() + "': " + o.says),
                      std::string::npos)
                << message;
        }
        EXPECT_EQ(fs::status(o.path).type(), o.type_after);
        if (reader >= 0) {
            char bytes[4096];
            ssize_t count = read(reader, bytes, sizeof bytes);
            close(reader);
            QByteArray png(bytes, count > 0 ? qsizetype(count) : 0);
            EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(2, 2));
        }
    }
}

// One letter per pixel, for the colours used below.
QRgb colour_of(char letter) {
    switch (letter) {
        case 'r':
            return qRgb(255, 0, 0);
        case 'g':
            return qRgb(0, 255, 0);
        case 'b':
            return qRgb(0, 0, 255);
        case 'k':
            return qRgb(0, 0, 0);
        default:
            return qRgb(255, 255, 255);
    }
}

void expect_picture(const fs::path& png, const std::vector<std::string>& rows) {
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull()) << "cannot read " << png;
    ASSERT_EQ(image.height(), int(rows.size()));
    ASSERT_EQ(image.width(), int(rows[0].size()));
    EXPECT_FALSE(image.hasAlphaChannel());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_EQ(image.pixel(x, y), colour_of(rows[size_t(y)][size_t(x)]))
                << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST_F(RasterReplay, DrawsAGoodScript) {
    fs::path script = write_script(
        "size 8 6\n"
        "# colours are 0x00BBGGRR\n"
        "brush 0x0000FF\n"
        "fillrect 0 0 2 2\n"
        "pen 0x00FF00\n"
        "brush 0xFF0000\n"
        "rectangle 3 0 7 4\n"
        "moveto 0 5\n"
        "lineto 5 5\n");
    Result r = replay(script, png());
    ASSERT_EQ(r.status, 0) << r.message;
    expect_picture(png(), {
                              "rr.gggg.",
                              "rr.gbbg.",
                              "...gbbg.",
                              "...gggg.",
                              "........",
                              "ggggg...",
                          });
}

// Figures whose corners are the 32-bit extremes: only the few visible pixels are drawn.
TEST_F(RasterReplay, DrawsFiguresWithExtremeCorners) {
    fs::path script = write_script(
        "size 6 5\n"
        "brush 0x0000FF\n"
        "pen 0xFF0000\n"
        "rectangle -2147483648 -2147483648 6 2147483647\n"
        "brush 0x00FF00\n"
        "ellipse -2147483648 -2147483648 2147483647 3\n"
        "pen 0xFFFFFF\n"
        "moveto -2147483648 -2147483648\n"
        "lineto 2147483647 2147483647\n"
        "pen 0x000000\n"
        "moveto 2147483647 4\n"
        "lineto -2147483648 4\n");
    Result r = replay(script, png());
    ASSERT_EQ(r.status, 0) << r.message;
    // The rectangle's right edge is column 5; the ellipse's flat bottom outline is row 2; the
    // diagonal runs through (k, k); the last line covers row 4.
    expect_picture(png(), {
                              "wggggg",
                              "gwgggg",
                              "bbwbbb",
                              "rrrwrb",
                              "kkkkkk",
                          });
}

}  // namespace
