/* Writes vCards (3.0) to standard output. Deterministic.
 *   make_vcards COUNT         COUNT small cards, each with a name, a
 *                             birthday and an anniversary
 *   make_vcards big MIB       one card of about MIB MiB: a name, a
 *                             birthday, a photo folded over many lines and
 *                             thousands of e-mail addresses
 *   make_vcards folded MIB    cards of about MIB MiB in all whose names and
 *                             notes are folded over hundreds of lines */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void small_cards(long count) {
  unsigned long state = 26101997;
  for (long i = 0; i < count; ++i) {
    state = state * 6364136223846793005UL + 1442695040888963407UL;
    const unsigned r = (unsigned)(state >> 33);
    printf("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:contact-%07ld\r\nFN:Person %07ld\r\n"
           "N:%07ld;Person;;;\r\nBDAY:%04u-%02u-%02u\r\nEMAIL:person%ld@example.org\r\n"
           "END:VCARD\r\n",
           i, i, i, 1920 + r % 90, 1 + (r >> 8) % 12, 1 + (r >> 12) % 28, i);
  }
}

static void big_card(long mib) {
  const long bytes = mib << 20;
  printf("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Big Card\r\nBDAY:1950-01-02\r\n"
         "PHOTO;ENCODING=b;TYPE=JPEG:");
  long written = 0;
  for (; written < bytes * 3 / 4; written += 77) printf("%.74s\r\n ", "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB");
  printf("AA\r\n");
  for (long i = 0; written < bytes; ++i) written += printf("EMAIL:person%ld@example.org\r\n", i);
  printf("END:VCARD\r\n");
}

static void folded_cards(long mib) {
  const long bytes = mib << 20;
  long written = 0;
  for (long c = 0; written < bytes; ++c) {
    written += printf("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %ld with a long name", c);
    for (int k = 0; k < 100; ++k) written += printf("\r\n  and more %d", k);
    written += printf("\r\nBDAY:1950-01-02\r\nNOTE:");
    for (int k = 0; k < 400; ++k) {
      written += printf("%s%.74s", k == 0 ? "" : "\r\n ",
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    }
    written += printf("\r\nEND:VCARD\r\n");
  }
}

int main(int argc, char** argv) {
  if (argc > 2 && strcmp(argv[1], "big") == 0) {
    big_card(atol(argv[2]));
  } else if (argc > 2 && strcmp(argv[1], "folded") == 0) {
    folded_cards(atol(argv[2]));
  } else {
    small_cards(argc > 1 ? atol(argv[1]) : 1000000);
  }
  return 0;
}
