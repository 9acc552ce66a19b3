#include "ui/Commands.h"

#include <QApplication>
#include <gmock/gmock.h>

// The window tests run with an application object on the platform plugin the
// environment names (offscreen under CTest), with the font the windows are
// laid out for, as the program has it.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verlindo"));
    loadDesignFont();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
