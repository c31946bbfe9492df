// Turns drawing scripts into fuzzer inputs: seed_from_ops OUT_DIR SCRIPT.ops...
#include <filesystem>
#include <fstream>
#include <iostream>

#include "input_format.h"

// Encodes each script in turn and writes the bytes to OUT_DIR, stopping at the first failure with
// the seeds already written left in place.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: seed_from_ops OUT_DIR SCRIPT.ops...\n";
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out_dir = argv[1];
    fs::create_directories(out_dir);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i]);
        std::string error;
        auto bytes = in ? raster_fuzz::encode_script(in, error) : std::nullopt;
        if (!bytes) {
            std::cerr << argv[i] << ": " << (in ? error : "cannot read") << "\n";
            return 2;
        }
        // The seed drops the folder and last extension: a/line.ops and b/line.ops both become
        // OUT_DIR/line, the later replacing the earlier.
        std::ofstream out(out_dir / fs::path(argv[i]).stem(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        // Catches a failed open too, as the stream then stays failed.
        if (!out) {
            std::cerr << "cannot write into " << out_dir << "\n";
            return 1;
        }
    }
    return 0;
}
