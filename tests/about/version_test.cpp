#include "about/Version.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, ComparesMajorThenMinorAsIntegers)
{
    struct Case {
        Version a;
        Version b;
        bool newer; // a is newer than b
    };
    const Case cases[] = {
        {{0, 10}, {0, 2}, true}, {{1, 0}, {0, 2}, true},  {{0, 3}, {0, 2}, true},
        {{0, 2}, {0, 2}, false}, {{0, 1}, {0, 2}, false}, {{0, 99}, {1, 0}, false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.a > k.b, k.newer) << k.a.text().toStdString() << " vs " << k.b.text().toStdString();
        EXPECT_EQ(k.a == k.b, !k.newer && !(k.b > k.a));
    }
}

TEST(Version, TheProgramsVersionComesFromTheBuild)
{
    EXPECT_EQ(Version::program(), (Version{0, 2}));
    EXPECT_EQ(Version::program().text(), QStringLiteral("0.2"));
    EXPECT_EQ((Version{0, 10}).text(), QStringLiteral("0.10"));
}

} // namespace
