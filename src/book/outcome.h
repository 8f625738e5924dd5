// How a whole operation of zorvbook's library went: done, refused (what was
// asked cannot be done: nothing was done) or failed (it could not be done:
// what it would have changed is as it was). The message says why, for the
// command to show; notes are what the user should hear even when it went
// well (an interrupted write put back as it was, say).
#ifndef ZORV_BOOK_OUTCOME_H
#define ZORV_BOOK_OUTCOME_H

#include <string>
#include <utility>
#include <vector>

namespace zorv {

struct Outcome {
  enum Status { ok, refused, failed };
  Status status = ok;
  std::string message;             // why, for refused and failed
  std::vector<std::string> notes;  // said on standard error, whatever the status

  static Outcome done() { return Outcome{}; }
  static Outcome refusal(std::string why) { return Outcome{refused, std::move(why), {}}; }
  static Outcome failure(std::string why) { return Outcome{failed, std::move(why), {}}; }

  bool is_ok() const { return status == ok; }
};

}  // namespace zorv

#endif  // ZORV_BOOK_OUTCOME_H
