// The exchange between the host and one run, as one transaction that owns
// its files, in the manner of a lock file: it takes the host's file over,
// counts it, creates the work file and owns it (the stages only write to its
// sink), and ends by delivering the result or keeping it, giving the host
// its name back in every case. Nobody else opens, closes or renames a file
// of the exchange.
//
// The names that hold the host's file, and the outcome each way ends in:
//
//            TakeOver (the folder's lock, one look at the folder, the
//            renames through "VXK_x2x2.$$" and "VXK_x2x2.$$$")
//   "vxk_temp.txt" ───────────────▶ "VXK_TEMP.TXT", or the host's name
//        │                          where it is not taken over (two
//        │                          spellings, a name taken, a link)
//        │ refused:                       │
//        │ kFolderInUse, kNoFolderLock,   │ Count, CreateWork, OpenInput;
//        │ kNotARegularFile, kReadOnly    │ the stages write the work file
//        ▼                                │ through sink()
//   untouched, host's name                ▼
//                     ┌───────────── Finish ─────────────┐
//                     │ kDeliver                         │ kKeep or a failure
//                     ▼                                  ▼
//   the host's name holds the result:       the host's name holds the input,
//   kDelivered (status 0)                   "VXK_TEMP.$$$" what was written:
//                                           kKeptForInspection (status 0),
//                                           or the failure's outcome
//
// A failure before the work file exists (kCannotOpenInput, kCannotCreateWork)
// gives the name back at once. A delivery that cannot be made
// (kNotDelivered, kWorkFileReplaced) leaves the input under the host's name.
// When giving the name back fails, stranded() is true and stored() names the
// file that holds the input: "VXK_TEMP.TXT" or a transit name.
//
// Inside TakeOver a rename that fails is undone at once, so that a run that
// stops at any later point has the file under the host's name or under
// "VXK_TEMP.TXT", never under a transit name, unless the undo itself failed.
// The folder's lock is held from TakeOver to the end of the object's life,
// so that no second run works on the same files.
#pragma once

#include <memory>
#include <string>

#include "disk/disk.h"
#include "disk/text_file.h"

namespace sb {

// The exchange file under the host's spelling, its two transit names during
// the take-over, its own upper-case name, and the work file for the result.
constexpr const char* kHostExchangeName = "vxk_temp.txt";
constexpr const char* kTransitName1 = "VXK_x2x2.$$";
constexpr const char* kTransitName2 = "VXK_x2x2.$$$";
constexpr const char* kExchangeName = "VXK_TEMP.TXT";
constexpr const char* kWorkName = "VXK_TEMP.$$$";

// How the exchange ended; the exit status and the messages follow from it.
enum class ExchangeOutcome {
  kUnderWay,           // taken over; the run has not ended yet
  kDelivered,          // the host's file holds the result
  kKeptForInspection,  // a test level: the input kept, the result in the work file
  kFolderInUse,        // refused: another run holds the folder
  kNoFolderLock,       // refused: the folder's lock cannot be taken
  kNotARegularFile,    // refused: a directory, a FIFO or a device under the host's name
  kReadOnly,           // refused: the host's file is marked read-only
  kCannotOpenInput,    // the exchange file cannot be opened to be counted
  kCannotCreateWork,   // the work file cannot be created
  kOverLimit,          // more lines than the limit: only the over-limit line written
  kCannotReopenInput,  // the exchange file cannot be opened for the scan
  kReadFailed,         // the exchange file could not be read to its end
  kWriteFailed,        // not every record reached the work file
  kNotGivenBack,       // the host's name could not be given back before the delivery
  kNotDelivered,       // the work file could not replace the host's file
  kWorkFileReplaced,   // another entry stood under the work file's name at the delivery
};

// How the run asks the exchange to end.
enum class Ending {
  kDeliver,     // a completed run at test level 0
  kKeep,        // a completed run at a test level
  kOverLimit,   // the file was refused for its length
  kReadFailed,  // the scan could not read the file to its end
};

class ExchangeTransaction {
 public:
  explicit ExchangeTransaction(Folder& folder);
  // Closes a work file still open (it stays as written), gives the host's
  // name back if that is still to do, and releases the folder.
  ~ExchangeTransaction();
  ExchangeTransaction(const ExchangeTransaction&) = delete;
  ExchangeTransaction& operator=(const ExchangeTransaction&) = delete;

  // Takes the folder's lock, looks at the folder once and takes the host's
  // file over under "VXK_TEMP.TXT" where that can be done without risk;
  // otherwise the run works on it under the host's name. False when refused.
  bool TakeOver();
  // Counts the exchange file's lines where it stands, at most `most`. False
  // when it cannot be opened or read.
  bool Count(unsigned most);
  // Creates the work file, removing one left by an earlier run first; the
  // stages then write to sink(). False when it cannot be created.
  bool CreateWork();
  // Opens the exchange file again for the scan, read through input() from
  // its start. False when it cannot.
  bool OpenInput();
  // Ends the exchange as asked, and returns its outcome.
  ExchangeOutcome Finish(Ending ending);

  unsigned lines() const { return lines_; }
  TextWriter& sink() { return *sink_; }
  LineReader& input() { return *reader_; }

  ExchangeOutcome outcome() const { return outcome_; }
  // The failure of the disk behind the outcome; ok when there was none.
  const DiskStatus& failure() const { return failure_; }
  // The host's spelling of the exchange file, as the look found it.
  const std::string& host() const { return host_; }
  // The name that holds the host's file now.
  const std::string& stored() const { return stored_; }
  // True when giving the host's name back failed: stored() holds the input.
  bool stranded() const { return stranded_; }
  // True when the look found nothing under the host's name.
  bool host_absent() const { return host_absent_; }
  // True where letter cases count and the host's file stood only under the
  // tool's own upper-case name, which an interrupted run leaves.
  bool under_taken_over_name() const { return under_taken_over_name_; }
  // A transit name that held a regular file when the run looked, which only
  // a run stopped in the middle of its take-over leaves; empty when none did.
  const std::string& left_by_an_interrupted_run() const { return interrupted_; }
  // True when the look found a work file of an earlier run marked read-only.
  bool stale_work_read_only() const { return stale_work_read_only_; }
  // The folder's path, for messages.
  std::string folder_path() { return folder_.Path(); }

 private:
  // Ends the exchange with `outcome` after `failure`; returns false.
  bool Fail(ExchangeOutcome outcome, const DiskStatus& failure);
  // The one look at the folder: a quick one where it tells all a run needs.
  FolderLook LookAtTheFolder();
  // The renames through the transit names; returns the name the file is
  // stored under afterwards.
  std::string MoveToExchangeName(const FolderLook& look);
  // Hands the work file's last bytes to it and closes it; not ok when not
  // every record got through.
  DiskStatus CloseWork();
  // Gives the file back its host's name; false when that rename failed.
  bool GiveBack();
  ExchangeOutcome Deliver();
  ExchangeOutcome DeliverBesideTheInput();
  ExchangeOutcome DeliverInPlaceOfTheInput(bool transit_free);
  // The outcome of a delivery that failed with `failure`.
  ExchangeOutcome Undelivered(const DiskStatus& failure);

  Folder& folder_;
  ExchangeOutcome outcome_ = ExchangeOutcome::kUnderWay;
  DiskStatus failure_;
  bool locked_ = false;
  bool taken_over_ = false;
  bool transits_free_ = false;  // the look found nothing under either transit name
  bool tells_case_apart_ = true;
  bool stranded_ = false;
  bool host_absent_ = false;
  bool under_taken_over_name_ = false;
  std::string host_ = kHostExchangeName;
  std::string stored_ = kHostExchangeName;
  std::string stale_work_;  // the work file left by an earlier run, if any
  FileIdentity stale_work_identity_;
  bool stale_work_read_only_ = false;
  std::string interrupted_;
  unsigned lines_ = 0;
  File work_;
  std::unique_ptr<TextWriter> sink_;
  File input_;
  // The one reader of the exchange file, for the count and then the scan.
  std::unique_ptr<LineReader> reader_;
};

}  // namespace sb
