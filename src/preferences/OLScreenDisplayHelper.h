#pragma once

#include <functional>

// Whether the computer's built-in display can be used: false only for a laptop whose lid is
// closed (the fingerprint reader of most laptops sits beside the keyboard). Read from
// logind's LidClosed on the system bus; a machine without a lid answers true.
class OLScreenDisplayHelper {
public:
    static bool isBuiltInDisplayActive();
    // Replaces the answer (tests); an empty function restores the system's.
    static void setBuiltInDisplayActiveOverride(std::function<bool()> answer);
};
