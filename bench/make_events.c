/* Writes an iCalendar file of COUNT all-day events that repeat every year,
 * each with its own UID. Deterministic. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  /* Text that is not a number counts as 0 in atol and gives a calendar without events. */
  const long count = argc > 1 ? atol(argv[1]) : 100000;
  unsigned long state = 26101997;
  printf("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ZORV//bench//EN\r\nCALSCALE:GREGORIAN\r\n");
  for (long i = 0; i < count; ++i) {
    state = state * 6364136223846793005UL + 1442695040888963407UL;
    /* The high bits are used because the low bits of a generator of this kind repeat after few
       steps. */
    const unsigned r = (unsigned)(state >> 33);
    /* Days stop at 28, so that the start date exists in whatever month and year it falls. */
    const unsigned year = 1900 + r % 120, month = 1 + (r >> 8) % 12, day = 1 + (r >> 12) % 28;
    printf("BEGIN:VEVENT\r\nUID:event-%07ld@bench\r\nDTSTAMP:20261220T000000Z\r\n"
           "DTSTART;VALUE=DATE:%04u%02u%02u\r\nDTEND;VALUE=DATE:%04u%02u%02u\r\n"
           "RRULE:FREQ=YEARLY\r\nSUMMARY:Event %07ld of the large calendar\r\n"
           "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\n",
           i, year, month, day, year, month, day + 1, i);
  }
  printf("END:VCALENDAR\r\n");
  return 0;
}
