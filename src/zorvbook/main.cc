#include <cstdio>

#include "zorvbook/commands.h"

int main(int argc, char** argv) { return zorv::zorvbook_main(argc, argv, stdout, stderr, true); }
