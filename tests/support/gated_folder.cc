/*
 * Takes several threads through their calls on a shared folder one turn at a time, and records
 * what each did and what the folder held at chosen moments. RunGated is the scheduler: it starts a
 * thread per run and then repeats Waiting, the chooser and Give until no run waits for a turn. On
 * a run's side each gated call goes through RunGate::Begin, which blocks in Turns::Await, then the
 * real call, then RunGate::Made, which writes the trace and takes the picture. A turn is not
 * handed back after the call but lasts until the run's next Await, its Park or its End. States,
 * the given turn and the trace are shared under the mutex in Turns, and moments are kept as
 * lengths of that trace.
 */
#include "tests/support/gated_folder.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "driver/run.h"
#include "format/console.h"

namespace sb {
namespace {

const char* CauseText(DiskCause cause) {
  switch (cause) {
    case DiskCause::kNone:
      return "ok";
    case DiskCause::kMissing:
      return "missing";
    case DiskCause::kTaken:
      return "taken";
    case DiskCause::kNotAFile:
      return "not a file";
    case DiskCause::kDenied:
      return "denied";
    case DiskCause::kHeld:
      return "held";
    case DiskCause::kChanged:
      return "changed";
    case DiskCause::kLockedByRun:
      return "locked by another run";
    case DiskCause::kNoLock:
      return "no lock";
    case DiskCause::kUnsupported:
      return "no locks here";
    case DiskCause::kFailed:
      return "failed";
    case DiskCause::kUnchecked:
      return "moved, unchecked";
  }
  // Reached only by a value outside the cases; with no default, a compiler that checks enum
  // switches can point at a cause left without a text.
  return "?";
}

// "ok", or the cause with the name it fell on: "taken (VXK_x2x2.$$)".
std::string OutcomeText(const DiskStatus& status) {
  if (status.ok()) return "ok";
  return std::string(CauseText(status.cause)) + " (" + status.name + ")";
}

// A file A and a folder B come out as "A, B (not a file)"; a failed look shows its cause instead
// of any entries.
std::string EntriesText(const FolderLook& look) {
  if (!look.status.ok()) return OutcomeText(look.status);
  if (look.entries.empty()) return "nothing";
  std::string text;
  for (const FolderEntry& entry : look.entries) {
    if (!text.empty()) text += ", ";
    text += entry.name;
    if (entry.kind != EntryKind::kRegularFile) text += " (not a file)";
  }
  return text;
}

}  // namespace

// A negative `of_the_tool` counts all runs as the tool's. Turns(3, 2) keeps three states, but
// OthersEnded looks only at runs 0 and 1. The vector of condition variables gets its full size
// here because they cannot be moved later.
Turns::Turns(int runs, int of_the_tool)
    : state_(static_cast<size_t>(runs), State::kStarting),
      turn_(static_cast<size_t>(runs)),
      of_the_tool_(static_cast<size_t>(of_the_tool < 0 ? runs : of_the_tool)) {
  for (int run = 0; run < runs; ++run) names_.push_back("run " + std::to_string(run + 1));
}

// Takes no lock, so a name has to be set before its run can note anything; RunGated names an actor
// before starting its thread.
void Turns::Name(int run, std::string name) { names_[static_cast<size_t>(run)] = std::move(name); }

// Entering the wait is what ends the run's previous turn. After a cut-off the runs still queue
// here, so their failing calls also come one at a time.
bool Turns::Await(int run) {
  std::unique_lock<std::mutex> lock(mutex_);
  state_[static_cast<size_t>(run)] = State::kWaiting;
  scheduler_.notify_one();
  turn_[static_cast<size_t>(run)].wait(lock, [&] { return given_ == run; });
  // Taking the turn and becoming kGoing happen under one lock, so Waiting cannot find the folder
  // idle in between. Were given_ left set, this run's next Await would pass straight through.
  given_ = -1;
  state_[static_cast<size_t>(run)] = State::kGoing;
  return !cut_off_;
}

void Turns::Note(int run, const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.push_back(names_[static_cast<size_t>(run)] + ": " + what);
}

void Turns::End(int run) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_[static_cast<size_t>(run)] = State::kEnded;
  scheduler_.notify_one();
}

// kKilled counts as at rest for Waiting, so the schedule goes on while this thread sleeps. The
// reference stays valid because state_ is never resized.
void Turns::Park(int run) {
  std::unique_lock<std::mutex> lock(mutex_);
  State& state = state_[static_cast<size_t>(run)];
  state = State::kKilled;
  scheduler_.notify_one();
  turn_[static_cast<size_t>(run)].wait(lock, [&] { return state == State::kReleased; });
}

// Actors still at work do not count, and for an actor's own number every run of the tool must be
// gone.
bool Turns::OthersEnded(int run) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t other = 0; other < of_the_tool_; ++other) {
    const State s = state_[other];
    const bool gone = s == State::kEnded || s == State::kKilled || s == State::kReleased;
    if (static_cast<int>(other) != run && !gone) return false;
  }
  return true;
}

size_t Turns::Noted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_.size();
}

std::vector<int> Turns::Waiting() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The test of given_ matters right after Give: the chosen run may not have woken yet and still
  // stands as kWaiting, so without it the same run would be offered a second time.
  scheduler_.wait(lock, [&] {
    return given_ == -1 && std::none_of(state_.begin(), state_.end(), [](State s) {
             return s == State::kStarting || s == State::kGoing;
           });
  });
  std::vector<int> waiting;
  for (size_t run = 0; run < state_.size(); ++run) {
    if (state_[run] == State::kWaiting) waiting.push_back(static_cast<int>(run));
  }
  return waiting;
}

// Only hands the turn over; the next Waiting is what blocks until it is used up. `run` must be
// waiting, since otherwise nobody resets given_ and Waiting never returns.
void Turns::Give(int run) {
  std::lock_guard<std::mutex> lock(mutex_);
  given_ = run;
  turn_[static_cast<size_t>(run)].notify_one();
}

// Wakes nobody: a waiting run learns of it when it is next given a turn.
void Turns::CutOff() {
  std::lock_guard<std::mutex> lock(mutex_);
  cut_off_ = true;
}

void Turns::ReleaseKilled() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (size_t run = 0; run < state_.size(); ++run) {
    State& state = state_[run];
    if (state != State::kKilled) continue;
    state = State::kReleased;
    turn_[run].notify_one();
    // The wait lets go of the mutex so that the released thread can reach End, and holds back the
    // next killed run until then.
    scheduler_.wait(lock, [&] { return state == State::kEnded; });
  }
}

std::vector<std::string> Turns::Trace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

// Each turn granted uses up one of calls_left_, a turn between two steps included. With 2 calls
// the first two Begins get turns and the third is the kill.
bool RunGate::Begin() {
  if (killed_) return false;
  if (calls_left_ > 0) {
    --calls_left_;
    return turns_.Await(run_);
  }
  // The run still holds the turn of its last call: what the system drops
  // goes now, before any other run goes on.
  killed_ = true;
  // A kill between steps leaves the change in place with nobody to undo it, so it counts as a
  // change now.
  if (step_changed_ && !changed_) {
    changed_ = true;
    changed_at_ = turns_.Noted();
  }
  // Dropping comes before the picture, so at_kill_ shows the folder as the system leaves it.
  if (dropped_) dropped_();
  at_kill_ = files_();
  turns_.Note(run_, "killed: its remaining calls never happen");
  noted_at_kill_ = turns_.Noted();
  turns_.Park(run_);
  return false;
}

void RunGate::Looked() {
  if (looked_) return;
  looked_ = true;
  // Taken before the look's own line: with 5 lines noted it is 5, the index that line will get.
  looked_at_ = turns_.Noted();
}

bool RunGate::Step(const std::string& what, bool changed, bool pictured) {
  // Made clears step_changed_, so earlier steps' changes are saved here and put back after it. A
  // changing step followed by one that changes nothing thus still counts at a kill.
  const bool step_changed = step_changed_ || changed;
  Made(what, false, pictured);
  Touched(changed);
  step_changed_ = step_changed;
  return Begin();
}

void RunGate::Touched(bool changed) {
  if (!changed || touched_ || killed_) return;
  touched_ = true;
  touched_at_ = turns_.Noted();
}

void RunGate::Made(const std::string& what, bool changed, bool pictured) {
  if (killed_) return;
  step_changed_ = false;
  turns_.Note(run_, what);
  Touched(changed);
  // Comes after the note, so the length includes the call's line: a first change noted as the
  // third line gives 3.
  if (changed && !changed_) {
    changed_ = true;
    changed_at_ = turns_.Noted();
  }
  if (!pictured) return;
  last_call_at_ = turns_.Noted();
  after_last_ = files_();
  others_ended_ = turns_.OthersEnded(run_);
  pictures_.push_back(after_last_);
  pictured_calls_.push_back(what);
}

DiskStatus GatedFolder::Call(const std::string& what, DiskOp op, const std::string& name,
                             const std::function<DiskStatus()>& call, bool changes) {
  // A refused call leaves no line in the trace and never runs `call`.
  if (!gate_.Begin()) return DiskStatus::Failure(op, DiskCause::kFailed, name);
  const DiskStatus status = call();
  gate_.Made(what + ": " + OutcomeText(status), changes && status.ok());
  return status;
}

FolderLook GatedFolder::Look(const std::string& what, const std::function<FolderLook()>& look) {
  if (!gate_.Begin()) {
    FolderLook failed;
    failed.status = DiskStatus::Failure(DiskOp::kLookUp, DiskCause::kFailed, shared_.Path());
    return failed;
  }
  FolderLook seen = look();
  // A look that failed counts as a look too.
  gate_.Looked();
  gate_.Made(what + ": " + EntriesText(seen), false);
  return seen;
}

Opened GatedFolder::Open(const std::string& what, DiskOp op, const std::string& name,
                         const std::function<Opened()>& open, bool changes) {
  if (!gate_.Begin()) return Opened{File(), DiskStatus::Failure(op, DiskCause::kFailed, name)};
  Opened opened = open();
  gate_.Made(what + ": " + OutcomeText(opened.status), changes && opened.status.ok());
  return opened;
}

DiskStatus GatedFolder::Lock() {
  return Call(
      "Lock", DiskOp::kLock, shared_.Path(), [&] { return shared_.Lock(); }, false);
}

void GatedFolder::Unlock() {
  if (gate_.Begin()) shared_.Unlock();
  gate_.Made("Unlock", false, false);
}

FolderLook GatedFolder::LookUp(const std::vector<std::string>& names) {
  return Look("LookUp", [&] { return shared_.LookUp(names); });
}

FolderLook GatedFolder::Probe(const std::vector<std::string>& spellings) {
  return Look("Probe", [&] { return shared_.Probe(spellings); });
}

Opened GatedFolder::OpenForReading(const std::string& name) {
  return Open(
      "OpenForReading " + name, DiskOp::kOpen, name, [&] { return shared_.OpenForReading(name); },
      false);
}

Opened GatedFolder::CreateNew(const std::string& name) {
  return Open(
      "CreateNew " + name, DiskOp::kCreate, name, [&] { return shared_.CreateNew(name); }, true);
}

DiskStatus GatedFolder::Rename(const std::string& from, const std::string& to) {
  return Call(
      "Rename " + from + " -> " + to, DiskOp::kRename, from,
      [&] { return shared_.Rename(from, to); }, true);
}

DiskStatus GatedFolder::RemoveIfIs(const std::string& name, const FileIdentity& identity) {
  return Call(
      "RemoveIfIs " + name, DiskOp::kRemove, name,
      [&] { return shared_.RemoveIfIs(name, identity); }, true);
}

DiskStatus GatedFolder::Deliver(File& work, const std::string& target) {
  return Call(
      "Deliver " + work.name() + " to " + target, DiskOp::kDeliver, target,
      [&] { return shared_.Deliver(work, target); }, true);
}

GatedSchedule RunGated(const GatedFolderMaker& make, const FolderPicture& files,
                       const std::vector<std::vector<std::string>>& words, const Chooser& choose,
                       size_t most_turns, const std::vector<size_t>& calls,
                       const std::vector<Actor>& actors) {
  const int count = static_cast<int>(words.size());
  const int all = count + static_cast<int>(actors.size());
  Turns turns(all, count);
  GatedSchedule schedule;
  // Sized before any thread starts, because the threads keep references to the elements.
  schedule.runs.resize(static_cast<size_t>(all));
  std::vector<std::unique_ptr<RunGate>> gates;
  for (int run = 0; run < all; ++run) {
    const auto index = static_cast<size_t>(run);
    gates.push_back(std::make_unique<RunGate>(
        turns, run, files, index < calls.size() ? calls[index] : static_cast<size_t>(-1)));
  }
  std::vector<std::thread> threads;
  for (int run = 0; run < count; ++run) {
    threads.emplace_back([&, run] {
      const auto index = static_cast<size_t>(run);
      RunGate& gate = *gates[index];
      StringConsole console;
      GatedRun& result = schedule.runs[index];
      std::unique_ptr<Folder> folder = make(gate);
      result.status = RunMain(words[index], *folder, console);
      // Goes before the gate is read, so that whatever its destruction does through the gate is
      // still in the results.
      folder.reset();  // what it still holds goes now, in the run's turn
      result.files_after_last_call = gate.files_after_last_call();
      result.other_ended_after_last_call = gate.others_ended_after_last_call();
      result.changed_the_folder = gate.changed_the_folder();
      result.touched_the_folder = gate.touched_the_folder();
      result.touched_at = gate.touched_at();
      result.changed_at = gate.changed_at();
      result.last_call_at = gate.last_call_at();
      result.pictures = gate.pictures();
      result.pictured_calls = gate.pictured_calls();
      result.looked = gate.looked();
      result.looked_at = gate.looked_at();
      // By the time a killed thread gets here the other runs have ended and may have changed the
      // folder, so its end is taken from the kill and not from now.
      if (gate.killed()) {
        result.killed = true;
        result.files_at_end = gate.files_at_kill();
        result.ended_at = gate.noted_at_kill();
        turns.End(run);
        return;
      }
      // The run still holds its last turn: the picture is of this moment.
      result.err = std::move(console.err);
      result.files_at_end = files();
      result.ended_after_the_other = turns.OthersEnded(run);
      turns.Note(run, "ends with status " + std::to_string(result.status));
      result.ended_at = turns.Noted();
      // Must come last: from here the scheduler may give another run the turn, and the picture and
      // trace length above would no longer be of this run's end.
      turns.End(run);
    });
  }
  for (int run = count; run < all; ++run) {
    turns.Name(run, actors[static_cast<size_t>(run - count)].name);
    threads.emplace_back([&, run] {
      RunGate& gate = *gates[static_cast<size_t>(run)];
      GatedRun& result = schedule.runs[static_cast<size_t>(run)];
      actors[static_cast<size_t>(run - count)].act(gate);
      result.actor = true;
      result.changed_the_folder = gate.changed_the_folder();
      result.changed_at = gate.changed_at();
      result.pictures = gate.pictures();
      result.pictured_calls = gate.pictured_calls();
      result.files_after_last_call = gate.files_after_last_call();
      result.files_at_end = files();
      result.ended_at = turns.Noted();
      turns.End(run);
    });
  }
  for (;;) {
    const std::vector<int> waiting = turns.Waiting();
    if (waiting.empty()) break;
    // With most_turns 10 the first ten turns are real and the eleventh is refused. The loop then
    // goes on giving turns until the runs have ended, so choices can grow past the limit.
    if (!schedule.cut_off && schedule.choices.size() >= most_turns) {
      turns.CutOff();
      schedule.cut_off = true;
    }
    const int taken = choose(schedule.choices, waiting);
    schedule.choices.push_back(Choice{waiting, taken});
    turns.Give(taken);
  }
  // Waiting is also empty while killed threads are still parked; joining them before their release
  // would block for ever.
  turns.ReleaseKilled();
  for (std::thread& thread : threads) thread.join();
  schedule.trace = turns.Trace();
  return schedule;
}

}  // namespace sb
