// read_lines: the reference for opening the single song editor. Reads each
// file line by line into a list of strings, as a plain program would.
//
//   read_lines FILE...

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::size_t lines = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::perror(argv[i]);
            return 1;
        }
        std::vector<std::string> list;
        for (std::string line; std::getline(in, line);)
            list.push_back(std::move(line));
        lines += list.size();
    }
    std::printf("%zu lines\n", lines);
    return 0;
}
