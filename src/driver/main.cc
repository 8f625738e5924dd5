#include <cstdio>

#include "driver/run.h"

int main(int argc, char** argv) { return zorv::run(argc, argv, stdout, stderr); }
