#pragma once

// Each test class of the foundation layer; main() runs them all in one executable.
int runBasicsTests(int argc, char** argv);
int runNotificationCenterTests(int argc, char** argv);
int runUserDefaultsTests(int argc, char** argv);
int runPropertyListTests(int argc, char** argv);
int runOperationQueueTests(int argc, char** argv);
int runClockTests(int argc, char** argv);
