// rename_loop: the reference for deleting CD 1 of N. A plain loop of the
// N - 1 renames cdfile_K.dat -> cdfile_(K-1).dat (the first one replacing
// cdfile_1.dat), then one rewrite of config.ini with its own bytes.
//
//   rename_loop ARCHIVE N

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rename_loop ARCHIVE N\n");
        return 2;
    }
    const std::string root = argv[1];
    const int count = std::atoi(argv[2]);
    for (int k = 2; k <= count; ++k) {
        const std::string from = root + "/data/cdfile_" + std::to_string(k) + ".dat";
        const std::string to = root + "/data/cdfile_" + std::to_string(k - 1) + ".dat";
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            std::perror(from.c_str());
            return 1;
        }
    }
    const std::string config = root + "/config.ini";
    std::string bytes;
    if (std::FILE *in = std::fopen(config.c_str(), "rb")) {
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, got);
        std::fclose(in);
    }
    std::FILE *out = std::fopen(config.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(config.c_str());
        return 1;
    }
    return 0;
}
