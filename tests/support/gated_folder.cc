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
  return "?";
}

// "ok", or the cause with the name it fell on: "taken (VXK_x2x2.$$)".
std::string OutcomeText(const DiskStatus& status) {
  if (status.ok()) return "ok";
  return std::string(CauseText(status.cause)) + " (" + status.name + ")";
}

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

bool Turns::Await(int run) {
  std::unique_lock<std::mutex> lock(mutex_);
  state_[static_cast<size_t>(run)] = State::kWaiting;
  changed_.notify_all();
  changed_.wait(lock, [&] { return given_ == run; });
  given_ = -1;
  state_[static_cast<size_t>(run)] = State::kGoing;
  return !cut_off_;
}

void Turns::Note(int run, const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.push_back("run " + std::to_string(run + 1) + ": " + what);
}

void Turns::End(int run) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_[static_cast<size_t>(run)] = State::kEnded;
  changed_.notify_all();
}

bool Turns::OthersEnded(int run) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t other = 0; other < state_.size(); ++other) {
    if (static_cast<int>(other) != run && state_[other] != State::kEnded) return false;
  }
  return true;
}

std::vector<int> Turns::Waiting() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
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

void Turns::Give(int run) {
  std::lock_guard<std::mutex> lock(mutex_);
  given_ = run;
  changed_.notify_all();
}

void Turns::CutOff() {
  std::lock_guard<std::mutex> lock(mutex_);
  cut_off_ = true;
}

std::vector<std::string> Turns::Trace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

void RunGate::Made(const std::string& what, bool changed, bool pictured) {
  if (changed) changed_ = true;
  turns_.Note(run_, what);
  if (!pictured) return;
  after_last_ = files_();
  others_ended_ = turns_.OthersEnded(run_);
  pictures_.push_back(after_last_);
}

DiskStatus GatedFolder::Call(const std::string& what, DiskOp op, const std::string& name,
                             const std::function<DiskStatus()>& call, bool changes) {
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
                       size_t most_turns) {
  const int count = static_cast<int>(words.size());
  Turns turns(count);
  GatedSchedule schedule;
  schedule.runs.resize(words.size());
  std::vector<std::unique_ptr<RunGate>> gates;
  for (int run = 0; run < count; ++run) {
    gates.push_back(std::make_unique<RunGate>(turns, run, files));
  }
  int ended = 0;  // written only by the run that holds the turn
  std::vector<std::thread> threads;
  for (int run = 0; run < count; ++run) {
    threads.emplace_back([&, run] {
      const auto index = static_cast<size_t>(run);
      RunGate& gate = *gates[index];
      StringConsole console;
      GatedRun& result = schedule.runs[index];
      std::unique_ptr<Folder> folder = make(gate);
      result.status = RunMain(words[index], *folder, console);
      folder.reset();  // what it still holds goes now, in the run's turn
      // The run still holds its last turn: the picture is of this moment.
      result.err = std::move(console.err);
      result.files_at_end = files();
      result.files_after_last_call = gate.files_after_last_call();
      result.other_ended_after_last_call = gate.others_ended_after_last_call();
      result.changed_the_folder = gate.changed_the_folder();
      result.pictures = gate.pictures();
      result.ended_after_the_other = ended > 0;
      ++ended;
      turns.Note(run, "ends with status " + std::to_string(result.status));
      turns.End(run);
    });
  }
  for (;;) {
    const std::vector<int> waiting = turns.Waiting();
    if (waiting.empty()) break;
    if (!schedule.cut_off && schedule.choices.size() >= most_turns) {
      turns.CutOff();
      schedule.cut_off = true;
    }
    const int taken = choose(schedule.choices, waiting);
    schedule.choices.push_back(Choice{waiting, taken});
    turns.Give(taken);
  }
  for (std::thread& thread : threads) thread.join();
  schedule.trace = turns.Trace();
  return schedule;
}

}  // namespace sb
