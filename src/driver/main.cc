#include "driver/run.h"

int main(int argc, char** argv) { run(argc, argv); }
