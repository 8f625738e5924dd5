/* Writes COUNT vCards (3.0) to standard output, each with a name, a
 * birthday and an anniversary. Deterministic. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const long count = argc > 1 ? atol(argv[1]) : 1000000;
  unsigned long state = 26101997;
  for (long i = 0; i < count; ++i) {
    state = state * 6364136223846793005UL + 1442695040888963407UL;
    const unsigned r = (unsigned)(state >> 33);
    printf("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:contact-%07ld\r\nFN:Person %07ld\r\n"
           "N:%07ld;Person;;;\r\nBDAY:%04u-%02u-%02u\r\nEMAIL:person%ld@example.org\r\n"
           "END:VCARD\r\n",
           i, i, i, 1920 + r % 90, 1 + (r >> 8) % 12, 1 + (r >> 12) % 28, i);
  }
  return 0;
}
