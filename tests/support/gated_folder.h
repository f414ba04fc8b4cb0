// Two runs of the tool on one folder, one folder call at a time, in an order
// the test chooses. Each run is a thread calling RunMain on its own
// GatedFolder; all gates pass their calls to one shared folder. Before each
// call a run waits for its turn; once it has the turn it makes the call and
// goes on (reading and writing its open files, formatting, reporting) until
// it reaches its next folder call or ends, while the other run waits. So a
// schedule, the sequence of runs that take the turns, fixes the whole
// interleaving: the same schedule on the same starting folder gives the same
// trace, statuses and files every time.
//
// A run may also be killed after a given number of calls: its remaining
// calls never happen, and what the system drops with a dead process (its
// locks, its handles) goes at that moment, as the run's folder says
// (RunGate::OnKill). The killed thread itself waits until every other run
// has ended, and then goes on with every call failing, unseen.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "disk/disk.h"

namespace sb {

// The turns of the runs that share a folder, and the trace of the calls they
// made. The runs are numbered from 0; the trace shows them from 1.
class Turns {
 public:
  // `runs` take turns, the first `of_the_tool` of them runs of the tool
  // (all, by default); the others are actors.
  explicit Turns(int runs, int of_the_tool = -1);
  // What the trace calls `run`: "run 2" unless named otherwise.
  void Name(int run, std::string name);

  // The run's side. Waits until `run` has the turn; false once the schedule
  // has been cut off, when the call must fail without reaching the folder.
  bool Await(int run);
  // Adds a line to the trace: what `run` just did.
  void Note(int run, const std::string& what);
  // `run` has ended and makes no more calls.
  void End(int run);
  // `run` was killed in its turn: it makes no more calls, and its thread
  // waits here until Release.
  void Park(int run);
  // True when every run of the tool but `run` has ended or was killed.
  bool OthersEnded(int run);
  // The number of lines in the trace: the order of the moments noted.
  size_t Noted();

  // The scheduler's side. Waits until no run is under way, and returns the
  // runs waiting to make a call (empty when every run has ended).
  std::vector<int> Waiting();
  // Gives `run`, one of Waiting(), the turn, and waits until it has made its
  // call and reached its next one, or ended.
  void Give(int run);
  // From now on every run's calls fail, so that runs that would go on for
  // ever end.
  void CutOff();
  // Lets the killed runs go on, one at a time, each to its end.
  void ReleaseKilled();

  std::vector<std::string> Trace();

 private:
  enum class State { kStarting, kWaiting, kGoing, kEnded, kKilled, kReleased };

  std::mutex mutex_;
  // The scheduler waits for the runs to wait or end; each run for its turn.
  std::condition_variable scheduler_;
  std::vector<State> state_;
  std::vector<std::condition_variable> turn_;
  std::vector<std::string> names_;
  size_t of_the_tool_;
  int given_ = -1;
  bool cut_off_ = false;
  std::vector<std::string> trace_;
};

// The shared folder's files by name, as a picture of one moment.
using FolderPicture = std::function<std::map<std::string, std::string>()>;

// One run's side of the turns, for whatever passes the run's calls on: it
// waits for the run's turn before a call, and notes the call with its
// outcome after it, with the picture of the folder then.
class RunGate {
 public:
  // `calls` is the number of calls the run makes before it is killed; the
  // largest size_t for a run that is never killed.
  RunGate(Turns& turns, int run, FolderPicture files, size_t calls = static_cast<size_t>(-1))
      : turns_(turns), run_(run), files_(std::move(files)), calls_left_(calls) {}

  // Waits for the turn; false once the schedule is cut off or the run was
  // killed, when the call must fail without reaching the folder.
  bool Begin();
  // Notes the call just made, `what` with its outcome; `changed` when it
  // changed the folder. `pictured` takes the folder's picture after it (not
  // for a call that only lets go of something, as Unlock). Nothing is noted
  // once the run was killed.
  void Made(const std::string& what, bool changed, bool pictured = true);
  // Ends the turn in the middle of a call, after the step `what`, and waits
  // for the next turn: for a folder whose one call is several steps of the
  // system, each of which another run may follow. `changed` when the step
  // changed the folder: that counts once the call succeeds (it may still be
  // undone), or when the run is killed before the call ends.
  bool Step(const std::string& what, bool changed, bool pictured = true);
  // What the system drops when the run is killed: called once, in the
  // run's turn, at the kill.
  void OnKill(std::function<void()> dropped) { dropped_ = std::move(dropped); }
  // Notes that the run looked at the folder (LookUp or Probe), before the
  // look is noted.
  void Looked();

  int run() const { return run_; }
  bool killed() const { return killed_; }
  bool looked() const { return looked_; }
  // The trace's length before the run's first look.
  size_t looked_at() const { return looked_at_; }
  // The folder's files at the kill, and the trace's length then.
  const std::map<std::string, std::string>& files_at_kill() const { return at_kill_; }
  size_t noted_at_kill() const { return noted_at_kill_; }

  // True once one call of this run that changes the folder (a rename, a
  // removal, a creation, a delivery) has succeeded.
  bool changed_the_folder() const { return changed_; }
  // True once one step of this run changed the folder, even in a call that
  // failed and undid it (a link made and taken back, say): the run was at
  // work on the entries that step reached.
  bool touched_the_folder() const { return touched_; }
  // The trace's length right after that step (the largest size_t when none).
  size_t touched_at() const { return touched_at_; }
  // The folder's files right after the run's last pictured call: the folder
  // as the run last saw or left it.
  const std::map<std::string, std::string>& files_after_last_call() const { return after_last_; }
  // True when the other runs had ended by then.
  bool others_ended_after_last_call() const { return others_ended_; }
  // The trace's length right after the first call that changed the folder
  // (the largest size_t when none did), and right after the last pictured
  // call.
  size_t changed_at() const { return changed_at_; }
  size_t last_call_at() const { return last_call_at_; }
  // The folder's files right after each pictured call of the run, in order,
  // and each of those calls as the trace gives it.
  const std::vector<std::map<std::string, std::string>>& pictures() const { return pictures_; }
  const std::vector<std::string>& pictured_calls() const { return pictured_calls_; }

 private:
  // Notes the first step that changed the folder, whatever its call did.
  void Touched(bool changed);

  Turns& turns_;
  int run_;
  FolderPicture files_;
  size_t calls_left_;
  bool killed_ = false;
  bool looked_ = false;
  size_t looked_at_ = 0;
  std::function<void()> dropped_;
  std::map<std::string, std::string> at_kill_;
  size_t noted_at_kill_ = 0;
  bool changed_ = false;
  bool touched_ = false;
  size_t touched_at_ = static_cast<size_t>(-1);
  size_t changed_at_ = static_cast<size_t>(-1);
  size_t last_call_at_ = 0;
  bool step_changed_ = false;  // a step of the call under way changed the folder
  std::map<std::string, std::string> after_last_;
  bool others_ended_ = false;
  std::vector<std::map<std::string, std::string>> pictures_;
  std::vector<std::string> pictured_calls_;
};

// A Folder that makes each call of one run wait for its turn on `gate`,
// passes it to `shared`, and notes it with its outcome in the trace.
// Path() asks for no turn: it changes nothing and reads nothing that
// changes.
class GatedFolder : public Folder {
 public:
  GatedFolder(Folder& shared, RunGate& gate) : shared_(shared), gate_(gate) {}
  // The same over a folder of the run's own, which it keeps.
  GatedFolder(std::unique_ptr<Folder> own, RunGate& gate)
      : own_(std::move(own)), shared_(*own_), gate_(gate) {}

  DiskStatus Lock() override;
  void Unlock() override;
  FolderLook LookUp(const std::vector<std::string>& names) override;
  FolderLook Probe(const std::vector<std::string>& spellings) override;
  Opened OpenForReading(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override;
  DiskStatus Deliver(File& work, const std::string& target) override;
  std::string Path() override { return shared_.Path(); }

 private:
  // Waits for the turn, then makes `call` on the shared folder and notes
  // it; once the schedule is cut off, fails as an I/O error on `name`.
  DiskStatus Call(const std::string& what, DiskOp op, const std::string& name,
                  const std::function<DiskStatus()>& call, bool changes);
  FolderLook Look(const std::string& what, const std::function<FolderLook()>& look);
  Opened Open(const std::string& what, DiskOp op, const std::string& name,
              const std::function<Opened()>& open, bool changes);

  std::unique_ptr<Folder> own_;
  Folder& shared_;
  RunGate& gate_;
};

// What one run did in a schedule: its exit status, what it wrote to
// standard error, whether it changed the folder, and two moments: right
// after its last call but one that only lets go of something (Unlock, a
// close), and the moment it ended; for each the shared folder's files and
// whether the other runs had ended. A killed run has no status and no
// lines: it ended at its kill, and its files at the end are the folder's
// then.
struct GatedRun {
  int status = 0;
  std::string err;
  bool changed_the_folder = false;
  bool touched_the_folder = false;              // a step changed it, in a call that may have failed
  size_t touched_at = static_cast<size_t>(-1);  // the trace's length right after that step
  std::map<std::string, std::string> files_after_last_call;
  bool other_ended_after_last_call = false;
  std::map<std::string, std::string> files_at_end;
  bool ended_after_the_other = false;
  bool killed = false;
  bool actor = false;    // another program than the tool (RunGated's actors)
  bool looked = false;   // it looked at the folder
  size_t looked_at = 0;  // the trace's length before its first look
  // The trace's length when it ended: the order in which the runs ended;
  // right after its first call that changed the folder; right after its
  // last pictured call.
  size_t ended_at = 0;
  size_t changed_at = static_cast<size_t>(-1);
  size_t last_call_at = 0;
  // The folder right after each of the run's pictured calls, and the calls.
  std::vector<std::map<std::string, std::string>> pictures;
  std::vector<std::string> pictured_calls;
};

// One schedule's choice: the runs that were waiting to make a call, and the
// one that took the turn.
struct Choice {
  std::vector<int> waiting;
  int taken = 0;
};

struct GatedSchedule {
  std::vector<GatedRun> runs;
  std::vector<Choice> choices;
  std::vector<std::string> trace;
  bool cut_off = false;  // the runs made more calls than the schedule allows
};

// Picks the run that takes the next turn: from the choices made so far and
// the runs waiting now (never empty).
using Chooser =
    std::function<int(const std::vector<Choice>& made, const std::vector<int>& waiting)>;

// Makes the folder one run works on, every call of it going through `gate`.
using GatedFolderMaker = std::function<std::unique_ptr<Folder>(RunGate& gate)>;

// Another program than the tool that shares the folder: it takes its turns
// on `gate` itself (Begin, then Made), under its name in the trace.
struct Actor {
  std::string name;
  std::function<void(RunGate& gate)> act;
};

// Runs the tool once per entry of `words`, each in its own thread on its own
// folder from `make`, with `choose` deciding every turn; after `most_turns`
// turns the schedule is cut off. `files` reads the shared folder's files,
// for the pictures of each run. A run's folder goes before its end, in its
// last turn. Run r is killed after `calls[r]` calls, where `calls` has an
// entry for it. Each of `actors` takes its turns as one more run, after
// the runs of the tool.
GatedSchedule RunGated(const GatedFolderMaker& make, const FolderPicture& files,
                       const std::vector<std::vector<std::string>>& words, const Chooser& choose,
                       size_t most_turns, const std::vector<size_t>& calls = {},
                       const std::vector<Actor>& actors = {});

}  // namespace sb
