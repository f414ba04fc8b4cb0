// The hand-over of the exchange file between the host and one run, in the
// manner of a lock file: one way in (TakeOver), one way to deliver the result
// this run wrote (Deliver), and one way back (GiveBack), which gives the host
// its name back whatever happened in between.
//
// The states, and the name that holds the host's file in each:
//
//               TakeOver                    Deliver
//   kWaiting ─────────────▶ kTakenOver ─────────────────▶ kDelivered
//   host name       │       "VXK_TEMP.TXT", or the        host name: the result;
//                   │       host name when the take-      no work file
//                   │       over was refused or undone
//                   │            │
//                   │            │ GiveBack, or a Deliver that could not replace
//                   │            ├──────────────────────▶ kGivenBack
//                   │            │                        host name: the input
//                   │            │ the give-back rename failed
//                   │            └──────────────────────▶ kStranded
//                   │                                     stored(): "VXK_TEMP.TXT" or
//                   │                                     a transit name, the input
//                   │ the folder is held by another run, or the
//                   │ host's entry is no regular file or read-only
//                   └────────────────────────────────────▶ kRefused
//                                                         host name, untouched
//
// Inside TakeOver the file passes "VXK_x2x2.$$" and "VXK_x2x2.$$$". A rename
// that fails there is undone at once, before anything else is done, so that
// a run that stops at any later point has the file under the host's name or
// under "VXK_TEMP.TXT", never under a transit name, unless the undo itself
// failed.
//
// The folder's hand-over lock is held from the start of TakeOver to the end
// of the object's life, so that no second run works on the same files.
#pragma once

#include <string>

#include "disk/disk.h"
#include "exchange/record_writer.h"

namespace sb {

// The exchange file under the host's spelling, its two transit names during
// the take-over, its own upper-case name, and the work file for the result.
constexpr const char* kHostExchangeName = "vxk_temp.txt";
constexpr const char* kTransitName1 = "VXK_x2x2.$$";
constexpr const char* kTransitName2 = "VXK_x2x2.$$$";
constexpr const char* kExchangeName = "VXK_TEMP.TXT";
constexpr const char* kWorkName = "VXK_TEMP.$$$";

class ExchangeHandOver {
 public:
  enum class State { kWaiting, kTakenOver, kDelivered, kGivenBack, kStranded, kRefused };
  enum class TakeOverResult { kTaken, kFolderInUse, kNotARegularFile, kReadOnly };
  enum class DeliveryResult { kDelivered, kNotGivenBack, kNotReplaced };

  explicit ExchangeHandOver(Disk& disk) : disk_(disk) {}
  // Gives the host's name back if nothing tried yet, and releases the folder.
  ~ExchangeHandOver();
  ExchangeHandOver(const ExchangeHandOver&) = delete;
  ExchangeHandOver& operator=(const ExchangeHandOver&) = delete;

  // Takes the folder's lock, looks the host's file up and takes it over
  // under "VXK_TEMP.TXT" where that can be done without risk; otherwise the
  // run works on it under the host's name. A missing file is taken over as
  // it stands: the copy then reports it.
  TakeOverResult TakeOver();

  // Replaces the host's file with the result that `work` holds open, every
  // record of it flushed to the disk: gives the host's name back, then
  // renames the work file over it, but only while "VXK_TEMP.$$$" is still
  // the file that `work` wrote. Closes the work file in every case. Anything
  // but kDelivered leaves the input where stored() says.
  DeliveryResult Deliver(RecordWriter& work);

  // Gives the file back a name under which the host finds it: its own
  // spelling where the file system tells letter cases apart, and in any case
  // no transit name. False when that rename failed; stored() then names the
  // file that holds the input.
  bool GiveBack();

  State state() const { return state_; }
  // The host's spelling of the exchange file, as found by TakeOver.
  const std::string& host() const { return host_; }
  // The name that holds the host's file now.
  const std::string& stored() const { return stored_; }
  // True when TakeOver found no entry under the host's name.
  bool host_file_absent() const { return host_kind_ == EntryKind::kAbsent; }
  // The transit name that holds a regular file, which only a run stopped in
  // the middle of its take-over leaves; empty when neither does.
  std::string LeftByAnInterruptedRun();

 private:
  // The renames through the transit names; returns the name the file is
  // stored under afterwards.
  std::string MoveToExchangeName();

  Disk& disk_;
  State state_ = State::kWaiting;
  std::string host_ = kHostExchangeName;
  std::string stored_ = kHostExchangeName;
  EntryKind host_kind_ = EntryKind::kAbsent;
  bool locked_ = false;
};

}  // namespace sb
