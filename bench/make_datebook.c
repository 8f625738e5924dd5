/* Writes a datebook of COUNT records to standard output, about 45 bytes a
 * record, with one record in 100,000 on 26 October (the benchmark's date)
 * and the rest spread over the other days. With a second argument N, one
 * line in N is a reminder instead, of a rule that does not fall on 26
 * October 1997 (a Sunday), so that ZORV reads and judges each; with a
 * third argument "clauses", each reminder is followed by an attribute line
 * of clauses, which ZORV reads and judges with it. With a third argument
 * "warned", one record in N is followed by "+ warn 7 days" instead; with
 * "directive", the datebook starts with "% warn 30 days". Deterministic. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const long count = argc > 1 ? atol(argv[1]) : 1000000;
  const long every = argc > 2 ? atol(argv[2]) : 0;
  const int clauses = argc > 3 && strcmp(argv[3], "clauses") == 0;
  const int warned = argc > 3 && strcmp(argv[3], "warned") == 0;
  if (argc > 3 && strcmp(argv[3], "directive") == 0) printf("%% warn 30 days\n");
  static const char* const lines[] = {
      "+ at 18:00-19:30; until 2030-12-31", "+ weekend: before", "+ except 2027-01-20, 2028-03-01",
      "+ for 4 days", "+ from 1990-01-01; 500 times"};
  static const char* const rules[] = {"R**MON    ", "R05SUN+2  ", "RE+49     ", "R**15     ",
                                      "R01062026W", "R**FRI-1  ", "R12SUN    "};
  unsigned long state = 12345;
  for (long i = 0; i < count; ++i) {
    state = state * 6364136223846793005UL + 1442695040888963407UL;
    const unsigned r = (unsigned)(state >> 33);
    int month = (int)(r % 12) + 1;
    int day = (int)((r >> 4) % 28) + 1;
    if (month == 10 && day == 26) day = 25;
    if (i % 100000 == 99999) month = 10, day = 26;
    if (warned && every > 0 && i % every == every / 2) {
      printf("%c%02d%02d%4d Record %07ld of the large datebook\n+ warn 7 days\n",
             i % 2 ? 'B' : 'S', month, day, 1900 + (int)((r >> 9) % 120), i);
      continue;
    }
    if (every > 0 && i % every == every / 2) {
      printf("%sReminder %07ld of the large datebook\n", rules[i % 7], i);
      if (clauses) printf("%s\n", lines[(i / every) % 5]);
      continue;
    }
    printf("%c%02d%02d%4d Record %07ld of the large datebook\n", i % 2 ? 'B' : 'S', month, day,
           1900 + (int)((r >> 9) % 120), i);
  }
  return 0;
}
