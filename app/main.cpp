#include "store/ArchivePaths.h"
#include "ui/Program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The archive lives beside the program.
    return runProgram(app, ArchivePaths::besideExecutable());
}
