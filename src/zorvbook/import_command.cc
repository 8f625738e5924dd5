#include "zorvbook/command.h"
#include "zorvbook/datebook_writer.h"
#include "zorvbook/import.h"
#include "zorvbook/inputs.h"
#include "zorvbook/records.h"

namespace zorv::import_command {

void declare(CLI::App& command, Options& options) {
  command
      .add_option("INPUT", options.inputs,
                  "A vCard (.vcf) or iCalendar (.ics) file; - is standard input")
      ->required();
  command.add_option("--into", options.into,
                     "The datebook file to add them to (default: write them to standard output)");
  command.add_flag("--one-off", options.one_off,
                   "Also import events that happen once, as dated events");
}

int run(const Options& options, Terminal& terminal) {
  std::vector<RecordLine> records;
  std::vector<Skipped> skipped;
  bool failed = false;
  for (const std::string& input : options.inputs) {
    std::string bytes, error;
    Imported imported;
    if (read_input(input, bytes, error)) {
      imported = import_bytes(bytes, input == "-" ? "(standard input)" : input, options.one_off);
      error = imported.error;
    }
    if (!error.empty()) {
      terminal.say(error);
      failed = true;
      continue;
    }
    records.insert(records.end(), imported.records.begin(), imported.records.end());
    skipped.insert(skipped.end(), imported.skipped.begin(), imported.skipped.end());
  }
  if (failed) {
    terminal.say("nothing imported");
    return 1;
  }
  records = sorted_unique(std::move(records));
  for (const Skipped& item : skipped) {
    terminal.say(item.input + ":" + std::to_string(item.line) + ": skipped: " + item.reason);
  }
  MergeCount count;
  if (options.into.empty()) {
    for (const RecordLine& record : records) {
      if (!terminal.write(line_of(record) + "\n")) return 1;
    }
    count.added = records.size();
  } else if (const std::string error = merge_into(options.into, records, count); !error.empty()) {
    terminal.say(error);
    return 1;
  }
  terminal.say(std::to_string(count.added) + " added, " + std::to_string(count.already_there) +
               " already there, " + std::to_string(skipped.size()) + " skipped");
  return 0;
}

}  // namespace zorv::import_command
