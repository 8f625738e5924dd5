/*
 * Gathers the records of every input into one list, then sends that list one of three ways:
 * printed to standard output, merged into a datebook (--into), or made what a datebook holds
 * (--sync). The options are parsed first, and run then works in stages: find the files, read and
 * parse each, sort, write, report. No record goes out until every input has been read, so one
 * unreadable input means nothing is imported at all. Skipped items and notes pile up beside the
 * records and are said separately from them.
 */
#include "book/files.h"
#include "book/inputs.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "datebook/clauses.h"
#include "exchange/import.h"
#include "exchange/import_text.h"
#include "writing/merge.h"
#include "writing/sync.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::import_command {

namespace {

struct Options {
  std::vector<std::string> inputs;
  std::string from;
  std::string into;
  std::string sync;
  // -1 stands for an option not given. The range check admits only 0 and up, so a user cannot type
  // it, and 0 keeps its own meaning of ending the warning.
  int warn = -1;
  bool one_off = false;
  bool allow_empty = false;
};

// CLI11 keeps references to these fields and fills them while parsing, so options has to outlive
// the command's parse.
void declare_options(CLI::App& command, Options& options) {
  command
      .add_option("INPUT", options.inputs,
                  "A vCard (.vcf) or iCalendar (.ics) file, or a folder of them (and of folders "
                  "of them); a remind or a calendar file; - is standard input")
      ->required();
  command
      .add_option("--from", options.from,
                  "What the inputs are, when their content should not tell: vcard, icalendar, "
                  "remind or calendar")
      ->check(CLI::IsMember({"vcard", "icalendar", "remind", "calendar"}));
  CLI::Option* into =
      command.add_option("--into", options.into,
                         "The datebook file to add them to (default: write them to standard "
                         "output)");
  // The pointer is kept because --allow-empty and --warn below name it in needs(), which refuses
  // either of them without --sync.
  CLI::Option* sync =
      command
          .add_option("--sync", options.sync,
                      "The datebook file to make hold exactly what the inputs give: changed "
                      "records change, those no longer given go")
          ->excludes(into);
  command
      .add_flag("--allow-empty", options.allow_empty,
                "With --sync: inputs that give no record at all may empty the file of its "
                "records (without it, such a sync is refused)")
      ->needs(sync);
  command
      .add_option("--warn", options.warn,
                  "With --sync: ZORV announces every record of the file on each of the N days "
                  "before it (a '% warn N days' line below the file's first, which later syncs "
                  "keep; 0 ends it)")
      ->check(CLI::Range(0, clause_warn_max))
      ->needs(sync);
  command.add_flag("--one-off", options.one_off,
                   "Also import events that happen once, as dated events");
}

int run(const Options& options, Terminal& terminal) {
  std::vector<std::string> files;
  if (const Outcome found = import_files(options.inputs, files); !found.is_ok()) {
    terminal.say(found.message);
    terminal.say("nothing imported");
    return 1;
  }
  ShownDate now;
  if (!terminal.today(now)) return 1;
  ImportOptions import_options;
  import_options.one_off = options.one_off;
  // IsMember has already refused other words, so the last branch is reached only when --from was
  // not given.
  import_options.from = options.from == "vcard"       ? InputFormat::vcard
                        : options.from == "icalendar" ? InputFormat::icalendar
                        : options.from == "remind"    ? InputFormat::remind
                        : options.from == "calendar"  ? InputFormat::calendar
                                                      : InputFormat::detect;
  import_options.today_year = now.year;
  import_options.today_month = now.month;
  import_options.today_day = now.day;
  std::vector<BookRecord> records;
  std::vector<Skipped> skipped, notes;
  bool failed = false;
  // A bad input does not end the loop: the remaining ones are still read, so that one run names
  // all that fail.
  for (const std::string& input : files) {
    std::string bytes;
    // read holds first the outcome of reading the bytes, then that of parsing them, so the single
    // check below covers both.
    Outcome read = read_input(input, bytes);
    Imported imported;
    if (read.is_ok()) {
      import_options.folder = input == "-" ? "." : folder_of(input);
      imported = import_bytes(bytes, input == "-" ? "(standard input)" : input, import_options);
      read = imported.outcome;
    }
    if (!read.is_ok()) {
      terminal.say(read.message);
      failed = true;
      continue;
    }
    // While the list is still empty the records are moved in rather than copied; later inputs are
    // appended.
    if (records.empty()) {
      records = std::move(imported.records);
    } else {
      records.insert(records.end(), imported.records.begin(), imported.records.end());
    }
    skipped.insert(skipped.end(), imported.skipped.begin(), imported.skipped.end());
    notes.insert(notes.end(), imported.notes.begin(), imported.notes.end());
  }
  if (failed) {
    terminal.say("nothing imported");
    return 1;
  }
  // Done over the joined list, not for each input, so a record that two files both give is written
  // and counted once.
  records = sorted_unique(std::move(records));
  const auto say_items = [&] {
    for (const Skipped& item : skipped) {
      terminal.say(item.input + ":" + std::to_string(item.line) + ": skipped: " + item.reason);
    }
    for (const Skipped& item : notes) {
      terminal.say(item.input + ":" + std::to_string(item.line) + ": note: " + item.reason);
    }
  };
  // Into standard output, the records come first: when they cannot be
  // written, that failure is said alone.
  if (options.into.empty() && options.sync.empty()) {
    for (const BookRecord& record : records) {
      if (!terminal.write(lines_of(record) + "\n")) return 1;
    }
    // Output may be buffered, so a failure can show only here; it has to be caught before the
    // items are said.
    if (!terminal.flush()) return 1;
  }
  say_items();
  const std::string skipped_count = std::to_string(skipped.size()) + " skipped";
  if (!options.sync.empty()) {
    SyncReport report;
    SyncOptions sync_options;
    sync_options.allow_empty = options.allow_empty;
    sync_options.warn = options.warn;
    // The header is made from the inputs as typed, not from the files found in them: for contacts/
    // it names the folder, however many cards that holds.
    if (const int status = terminal.outcome(
            sync_into(options.sync, sync_header(options.inputs), records, sync_options, report));
        status != 0) {
      return status;
    }
    for (const std::string& line : report.added) terminal.write("added: " + line + "\n");
    for (const auto& [from, to] : report.changed) {
      terminal.write("changed: " + from + "\n     to: " + to + "\n");
    }
    for (const std::string& line : report.removed) terminal.write("removed: " + line + "\n");
    terminal.say(std::to_string(report.added.size()) + " added, " +
                 std::to_string(report.changed.size()) + " changed, " +
                 std::to_string(report.removed.size()) + " removed, " +
                 std::to_string(report.kept) + " as they were, " + skipped_count);
    return 0;
  }
  MergeCount count;
  if (options.into.empty()) {
    // There is no file to compare with, so every record counts as added and already_there stays 0.
    count.added = records.size();  // written above
  } else if (const int status = terminal.outcome(merge_into(options.into, records, count));
             status != 0) {
    return status;
  }
  // These records are neither added nor changed, so each is shown for the user to settle by hand.
  for (const std::string& lines : count.held_otherwise) {
    terminal.say(options.into +
                 " holds this record with other clauses, left as it is: " + printable(lines));
  }
  // With 3 new records, 1 held already, 2 held with other clauses and none skipped, this says "3
  // added, 1 already there, 2 held with other clauses, 0 skipped"; the third part drops out when
  // there are none.
  terminal.say(std::to_string(count.added) + " added, " + std::to_string(count.already_there) +
               " already there, " +
               (count.held_otherwise.empty()
                    ? ""
                    : std::to_string(count.held_otherwise.size()) + " held with other clauses, ") +
               skipped_count);
  return 0;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::import_command
