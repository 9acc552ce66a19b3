// A tag reader process for the tests, speaking the reader's protocol
// (platform/TagReaderWire.h): it does to the program what the test's file
// names ask of it. A path holding "crash" makes it die, "hang" makes it stop
// answering, "garbage" makes it answer nonsense; any other path gets the
// artist "Stub" and the file's name as its title.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main()
{
    std::fputs("verlindo-tag-reader 1\n", stdout);
    std::fflush(stdout);
    std::string path;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c != 0) {
            path += char(c);
            continue;
        }
        if (path.find("crash") != std::string::npos)
            std::raise(SIGSEGV);
        if (path.find("hang") != std::string::npos) {
            for (;;)
                ::pause();
        }
        if (path.find("garbage") != std::string::npos)
            std::fputs("X\tnot an answer\n", stdout);
        else
            std::printf("R\tStub\t%s\t\t\t\t\t\t\n", path.substr(path.rfind('/') + 1).c_str());
        std::fflush(stdout);
        path.clear();
    }
    return 0;
}
