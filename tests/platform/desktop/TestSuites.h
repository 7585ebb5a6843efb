#pragma once

// Each suite runs one QTest class; tst_main.cpp runs them all in one process.
int runIdleClockTests(int argc, char** argv);
int runScreenLockTests(int argc, char** argv);
int runNotifierTests(int argc, char** argv);
int runPasteboardTests(int argc, char** argv);
