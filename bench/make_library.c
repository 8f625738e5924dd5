/* Writes a library of 3,000 small datebooks into DIR: 750 each of .own,
 * .all, .Oct and .Nov, 20 records a file (one record in 40 files on
 * 26 October, the benchmark's date), so that a run for 26 October reads
 * 2,250 of them. Deterministic. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_library DIR\n");
    return 2;
  }
  static const char* const suffixes[4] = {"own", "all", "Oct", "Nov"};
  unsigned long state = 26101997;
  for (int i = 0; i < 3000; ++i) {
    char path[4096];
    snprintf(path, sizeof path, "%s/book%04d.%s", argv[1], i / 4, suffixes[i % 4]);
    FILE* out = fopen(path, "w");
    if (out == NULL) {
      perror(path);
      return 1;
    }
    for (int r = 0; r < 20; ++r) {
      state = state * 6364136223846793005UL + 1442695040888963407UL;
      const unsigned x = (unsigned)(state >> 33);
      int month = (int)(x % 12) + 1;
      int day = (int)((x >> 4) % 28) + 1;
      if (month == 10 && day == 26) day = 25;
      if (r == 0 && i % 40 == 0) month = 10, day = 26;
      fprintf(out, "%c%02d%02d%4d Someone's day in book %04d, record %02d\n", r % 2 ? 'B' : 'S',
              month, day, 1900 + (int)((x >> 9) % 120), i, r);
    }
    fclose(out);
  }
  return 0;
}
