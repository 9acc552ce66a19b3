#pragma once

#include <QString>

#include <compare>

// A program version: major and minor numbers, compared as integers, so 0.10
// is newer than 0.2.
struct Version {
    int major = 0;
    int minor = 0;

    // This program's version, from the build.
    static Version program();

    // "0.2".
    QString text() const;

    friend auto operator<=>(const Version &, const Version &) = default;
};
