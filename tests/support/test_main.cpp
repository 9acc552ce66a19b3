#include <QApplication>
#include <gmock/gmock.h>

// Every test binary runs with an application object, so widget tests and
// QtCore tests share one main. The platform plugin comes from the environment
// (offscreen under CTest).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verlindo"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
