#pragma once

// Each test class of the structured-export models and import runs; main() runs them all in one executable.
int runJsonReadingTests(int argc, char** argv);
int runOnePuxFieldTests(int argc, char** argv);
int runOnePuxExportTests(int argc, char** argv);
int runDashlaneTests(int argc, char** argv);
int runPasswordBossTests(int argc, char** argv);
int runOnePuxImportTests(int argc, char** argv);
int runJsonImportTests(int argc, char** argv);
int runCSVRoundTripTests(int argc, char** argv);
