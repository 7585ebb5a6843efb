#pragma once

// Child-process roles of the database tests: the test binary runs itself with
// "--child <role> <path> <password>" and the parent kills it with SIGKILL at the point
// the child reports on its standard output.
namespace SealbaseTestChild {
constexpr char Flag[] = "--child";
constexpr char LongTransaction[] = "transaction"; // prints "ready" inside a large transaction
constexpr char HalfRekey[] = "rekey";             // prints "half" half way through a rekey
constexpr char NewPassword[] = "rekeyed password";
int run(int argc, char** argv);
} // namespace SealbaseTestChild
