// The files zorvbook keeps beside a datebook NAME while it writes it: its
// temporary files ".NAME.zorvbook-" and six random letters or digits, and
// the journal of a write in place, ".NAME.zorvbook-journal"
// (book/journal.h). For a NAME too long for these to fit in the 255 bytes
// of a file name, NAME stands shortened, with a hash of the whole after
// it. ZORV never reads them (their names start with a dot), and check says
// nothing of them but of a journal left behind.
#ifndef ZORV_BOOK_OWN_FILES_H
#define ZORV_BOOK_OWN_FILES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

/// The random characters at the end of a temporary file's name.
constexpr size_t temporary_random = 6;

/// ".NAME.zorvbook-", what the names of NAME's temporary files start with.
std::string temporary_prefix(std::string_view name);

/// ".NAME.zorvbook-journal".
std::string journal_name(std::string_view name);

/// True for the name of a temporary file or a journal of zorvbook's.
bool is_zorvbook_file_name(std::string_view name);

/// The datebook a journal's name belongs to ("family.own" for
/// ".family.own.zorvbook-journal"; for a long name, its shortened form,
/// the journal itself holds the whole), or "" for any other name.
std::string datebook_of_journal(std::string_view name);

}  // namespace zorv

#endif  // ZORV_BOOK_OWN_FILES_H
