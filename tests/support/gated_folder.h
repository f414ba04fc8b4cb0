// Two runs of the tool on one folder, one folder call at a time, in an order
// the test chooses. Each run is a thread calling RunMain on its own
// GatedFolder; all gates pass their calls to one shared folder. Before each
// call a run waits for its turn; once it has the turn it makes the call and
// goes on (reading and writing its open files, formatting, reporting) until
// it reaches its next folder call or ends, while the other run waits. So a
// schedule, the sequence of runs that take the turns, fixes the whole
// interleaving: the same schedule on the same starting folder gives the same
// trace, statuses and files every time.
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
  explicit Turns(int runs) : state_(static_cast<size_t>(runs), State::kStarting) {}

  // The run's side. Waits until `run` has the turn; false once the schedule
  // has been cut off, when the call must fail without reaching the folder.
  bool Await(int run);
  // Adds a line to the trace: what `run` just did.
  void Note(int run, const std::string& what);
  // `run` has ended and makes no more calls.
  void End(int run);
  // True when every run but `run` has ended.
  bool OthersEnded(int run);

  // The scheduler's side. Waits until no run is under way, and returns the
  // runs waiting to make a call (empty when every run has ended).
  std::vector<int> Waiting();
  // Gives `run`, one of Waiting(), the turn, and waits until it has made its
  // call and reached its next one, or ended.
  void Give(int run);
  // From now on every run's calls fail, so that runs that would go on for
  // ever end.
  void CutOff();

  std::vector<std::string> Trace();

 private:
  enum class State { kStarting, kWaiting, kGoing, kEnded };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<State> state_;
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
  RunGate(Turns& turns, int run, FolderPicture files)
      : turns_(turns), run_(run), files_(std::move(files)) {}

  // Waits for the turn; false once the schedule is cut off, when the call
  // must fail without reaching the folder.
  bool Begin() { return turns_.Await(run_); }
  // Notes the call just made, `what` with its outcome; `changed` when it
  // changed the folder. `pictured` takes the folder's picture after it (not
  // for a call that only lets go of something, as Unlock).
  void Made(const std::string& what, bool changed, bool pictured = true);

  // True once one call of this run that changes the folder (a rename, a
  // removal, a creation, a delivery) has succeeded.
  bool changed_the_folder() const { return changed_; }
  // The folder's files right after the run's last pictured call: the folder
  // as the run last saw or left it.
  const std::map<std::string, std::string>& files_after_last_call() const { return after_last_; }
  // True when the other runs had ended by then.
  bool others_ended_after_last_call() const { return others_ended_; }
  // The folder's files right after each pictured call of the run, in order.
  const std::vector<std::map<std::string, std::string>>& pictures() const { return pictures_; }

 private:
  Turns& turns_;
  int run_;
  FolderPicture files_;
  bool changed_ = false;
  std::map<std::string, std::string> after_last_;
  bool others_ended_ = false;
  std::vector<std::map<std::string, std::string>> pictures_;
};

// A Folder that makes each call of one run wait for its turn on `gate`,
// passes it to `shared`, and notes it with its outcome in the trace.
// Path() asks for no turn: it changes nothing and reads nothing that
// changes.
class GatedFolder : public Folder {
 public:
  GatedFolder(Folder& shared, RunGate& gate) : shared_(shared), gate_(gate) {}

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

  Folder& shared_;
  RunGate& gate_;
};

// What one run did in a schedule: its exit status, what it wrote to
// standard error, whether it changed the folder, and two moments: right
// after its last call but one that only lets go of something (Unlock, a
// close), and the moment it ended; for each the shared folder's files and
// whether the other run had ended.
struct GatedRun {
  int status = 0;
  std::string err;
  bool changed_the_folder = false;
  std::map<std::string, std::string> files_after_last_call;
  bool other_ended_after_last_call = false;
  std::map<std::string, std::string> files_at_end;
  bool ended_after_the_other = false;
  // The folder right after each of the run's pictured calls.
  std::vector<std::map<std::string, std::string>> pictures;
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

// Runs the tool once per entry of `words`, each in its own thread on its own
// folder from `make`, with `choose` deciding every turn; after `most_turns`
// turns the schedule is cut off. `files` reads the shared folder's files,
// for the pictures of each run. A run's folder goes before its end, in its
// last turn.
GatedSchedule RunGated(const GatedFolderMaker& make, const FolderPicture& files,
                       const std::vector<std::vector<std::string>>& words, const Chooser& choose,
                       size_t most_turns);

}  // namespace sb
