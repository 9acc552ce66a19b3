#include <QCoreApplication>
#include <gmock/gmock.h>

// The logic tests run on a QCoreApplication: the logic libraries know no
// widgets, and their tests must not need any.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Verlindo"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
