// The datebook zorvbook init puts in a new library: comments alone, which
// show each kind of line. check knows it by its first line, and does not
// warn that it holds no record.
#ifndef ZORV_BOOK_STARTER_H
#define ZORV_BOOK_STARTER_H

#include <string_view>

namespace zorv {

/// The starter's name in the library.
constexpr std::string_view starter_name = "mine.own";

/// Its first line, without the line feed.
constexpr std::string_view starter_first_line =
    "# My datebook, made by zorvbook init: ZORV reads it at every run.";

/// The whole starter, each line ending in a line feed.
std::string_view starter_datebook();

}  // namespace zorv

#endif  // ZORV_BOOK_STARTER_H
