#pragma once

// Each test class of the structured-export models; main() runs them all in one executable.
int runJsonReadingTests(int argc, char** argv);
int runOnePuxFieldTests(int argc, char** argv);
int runOnePuxExportTests(int argc, char** argv);
int runDashlaneTests(int argc, char** argv);
int runPasswordBossTests(int argc, char** argv);
