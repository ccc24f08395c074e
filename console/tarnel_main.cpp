/*
 * Hands the process arguments to tarnel_main and returns its exit code.
 */
#include "console/tarnel_program.h"

int main(int argc, char** argv) { return tarnel_main(argc, argv); }
