#pragma once

#include <QString>

#include <cstddef>
#include <vector>

class Archive;

namespace collections {

// Counts the lines of list files as the list readers split them (CR LF, a
// lone LF or a lone CR ends a line; a last line without its end counts; a
// NUL byte ends the text), without keeping the text: a listing counts the
// songs of thousands of collections.
class LineCounter {
public:
    // Throws FileError ("Cannot open file") when the file is missing, is a
    // folder or cannot be read.
    std::size_t countFile(const Archive &archive, const QString &hostPath);

private:
    std::vector<char> buffer_; // reused from file to file
};

std::size_t countLines(const char *data, std::size_t size);

} // namespace collections
