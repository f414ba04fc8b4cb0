// The option explorer's side of the page: the tool run in memory and the
// preview's record reader and SVG writer, called from the page's worker
// through embind. The
// page's script only hands bytes and numbers in and shows what comes back;
// every record, every option word and every picture is made here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <map>
#include <string>
#include <vector>

#include "driver/memory_run.h"
#include "exchange/constants.h"
#include "shadow/shadow.h"
#include "web/explorer_core.h"

namespace {

using emscripten::val;

// A copy of `bytes` as a Uint8Array of its own, so that nothing on the
// script's side points into the module's memory.
val ByteArray(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), data));
}

// The settings a script hands over, one number per option word in the order
// of PageOptions().
sb::web::Choice ChoiceOf(const val& values) {
  sb::web::Choice choice;
  const unsigned count = values["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) choice.push_back(values[i].as<int>());
  return choice;
}

// The page's controls, one per row of PageOptions(): the letter, the range,
// the default and the English words (the page keeps its own translations).
val OptionWords() {
  val table = val::array();
  for (const sb::OptionRow* row : sb::web::PageOptions()) {
    val entry = val::object();
    entry.set("letter", std::string(1, row->letter));
    entry.set("low", row->low);
    entry.set("high", row->high);
    entry.set("fallback", row->fallback);
    entry.set("label", std::string(row->label));
    if (row->note != nullptr) entry.set("note", std::string(row->note));
    if (row->value_names != nullptr) {
      val names = val::array();
      for (int v = row->low; v <= row->high; ++v) {
        names.call<void>("push", std::string(row->value_names[v - row->low]));
      }
      entry.set("values", names);
    }
    table.call<void>("push", entry);
  }
  return table;
}

val Box() {
  val box = val::object();
  box.set("width", sb::web::kDefaultWidth);
  box.set("height", sb::web::kDefaultHeight);
  box.set("smallest", sb::web::kSmallestSide);
  box.set("largest", sb::web::kLargestSide);
  // The smallest box the tool draws without enlarging it.
  box.set("leastWidth", sb::kMinBoxWidth);
  box.set("leastHeight", sb::kMinBoxHeight);
  return box;
}

double LargestFile() { return static_cast<double>(sb::web::kLargestFile); }

// The most lines the tool takes in an exchange file.
double LineLimit() { return static_cast<double>(sb::kLineLimit); }

// The message records whose meaning the page gives in English, by name.
val Notes() {
  val notes = val::object();
  notes.set("enlarged", ByteArray(sb::web::EnlargedBoxNote()));
  return notes;
}

// The tool's lines on standard error that the page glosses, by name: the
// text each opens with (in ASCII).
val Messages() {
  val messages = val::object();
  for (const sb::web::ToolMessage& message : sb::web::PageMessages()) {
    messages.set(message.name, message.opening);
  }
  return messages;
}

// Two corners in drawing units, and under `given` whether there are any.
template <typename Corners>
val CornersObject(const Corners& corners, const char* given, bool is_given) {
  val object = val::object();
  object.set("x1", corners.x1);
  object.set("y1", corners.y1);
  object.set("x2", corners.x2);
  object.set("y2", corners.y2);
  object.set(given, is_given);
  return object;
}

val Range(const sb::web::PickedRange& range) {
  return CornersObject(range, "picked", range.picked);
}

val BoxDrawn(const sb::web::DrawnBox& box) { return CornersObject(box, "drawn", box.drawn); }

val Outcome(const sb::web::Explored& explored) {
  val outcome = val::object();
  outcome.set("command", explored.command);
  outcome.set("status", explored.run.status);
  outcome.set("input", ByteArray(explored.input));
  outcome.set("result", ByteArray(explored.result));
  outcome.set("resultName", explored.result_name);
  outcome.set("svg", ByteArray(explored.svg));
  outcome.set("err", ByteArray(explored.run.err));
  outcome.set("out", ByteArray(explored.run.out));
  outcome.set("notes", ByteArray(explored.notes));
  outcome.set("picked", Range(explored.picked));
  outcome.set("box", BoxDrawn(explored.box));
  return outcome;
}

// The option words of a choice, with no run: the words do not depend on the
// box or the file they are used on.
std::string HostCommandOf(const val& values) {
  return sb::web::HostCommand(sb::web::WordsOf(ChoiceOf(values)));
}

// An exchange file of the user's drawn as it stands, with no run of the tool.
val ViewFile(const std::string& exchange) {
  const sb::web::Viewed viewed = sb::web::View(exchange);
  val view = val::object();
  view.set("svg", ByteArray(viewed.svg));
  view.set("shapes", static_cast<double>(viewed.shapes));
  view.set("malformed", viewed.malformed);
  view.set("firstMalformedLine", viewed.first_malformed_line);
  view.set("picked", Range(viewed.picked));
  view.set("notes", ByteArray(viewed.notes));
  return view;
}

// The tool on a box of the given size, drawn.
val ExploreBox(const val& values, double width, double height) {
  return Outcome(sb::web::Explore(ChoiceOf(values), sb::web::BoxExchange(width, height)));
}

// The tool on an exchange file of the user's, drawn. `exchange` arrives as
// the file's bytes (embind takes a Uint8Array for a std::string).
val ExploreFile(const val& values, const std::string& exchange) {
  sb::web::Explored explored = sb::web::Explore(ChoiceOf(values), exchange);
  explored.input.clear();  // the page has the file already
  return Outcome(explored);
}

// The whole tool on any option words and folder, run in memory as the page
// runs it: for the browser test that runs the cases of tests/runs in the
// page's module. `files` maps names to their bytes (Uint8Array); so does the
// outcome's `files`, beside `status`, `out` and `err`. The page does not call it.
val RunWords(const val& words, const val& files) {
  std::vector<std::string> word_list;
  const unsigned count = words["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) word_list.push_back(words[i].as<std::string>());
  std::map<std::string, std::string> folder;
  const val names = val::global("Object").call<val>("keys", files);
  const unsigned file_count = names["length"].as<unsigned>();
  for (unsigned i = 0; i < file_count; ++i) {
    const std::string name = names[i].as<std::string>();
    folder[name] = files[name].as<std::string>();
  }
  const sb::RunResult run = sb::RunInMemory(word_list, folder);
  val outcome = val::object();
  outcome.set("status", run.status);
  outcome.set("out", ByteArray(run.out));
  outcome.set("err", ByteArray(run.err));
  val left = val::object();
  for (const auto& [name, bytes] : run.files) left.set(name, ByteArray(bytes));
  outcome.set("files", left);
  return outcome;
}

}  // namespace

EMSCRIPTEN_BINDINGS(shadowbox_explorer) {
  emscripten::function("runWords", &RunWords);
  emscripten::function("optionWords", &OptionWords);
  emscripten::function("box", &Box);
  emscripten::function("notes", &Notes);
  emscripten::function("messages", &Messages);
  emscripten::function("largestFile", &LargestFile);
  emscripten::function("lineLimit", &LineLimit);
  emscripten::function("hostCommand", &HostCommandOf);
  emscripten::function("viewFile", &ViewFile);
  emscripten::function("exploreBox", &ExploreBox);
  emscripten::function("exploreFile", &ExploreFile);
}
