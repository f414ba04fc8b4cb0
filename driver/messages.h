// What the tool tells a person on the console beyond the one-line failure
// messages: the usage and version texts, and the lines that explain a
// failure.
#pragma once

#include <string>
#include <vector>

#include "format/console.h"

namespace sb {

enum class HelpRequest { kNone, kUsage, kVersion };

// "--help", "-help", "/help", "-h", "-?" and "/?" ask for the usage,
// "--version", "-version", "/version", "-v" and "/v" for the version, each in any
// letter case; the host never sends these words. Any of them, anywhere among the words,
// makes the run print the text and touch no file.
HelpRequest HelpRequested(const std::vector<std::string>& words);
void PrintHelp(Console& console, HelpRequest request);

// Follows "Cannot open file: " when there is no exchange file at all. Names
// `interrupted`, when not empty: the transit name that holds the file of an
// interrupted run, or, where the folder could not be `locked`, perhaps of a
// run still at work.
void NoExchangeFileHint(Console& console, const std::string& folder, const std::string& interrupted,
                        bool locked);
// The first line of a failure: what could not be done, to which file.
void FailureLine(Console& console, const char* what, const std::string& name);
// Follows the message of a failure that another program's hold on `name`
// caused; `also`, when not empty, is the name the line above gave the same
// file.
void FileInUseMessage(Console& console, const std::string& name, const std::string& also);
// Follows "Cannot open file: " when the exchange file is marked read-only.
void ReadOnlyFileMessage(Console& console, const char* name);
// The exchange file was refused for its length.
void OverLimitMessage(Console& console, const char* exchange, unsigned limit);
// Follows "Cannot open file: " when another run of the tool holds the folder.
void FolderInUseMessage(Console& console, const std::string& folder);
// Follows "Cannot open file: " when the host's name is a FIFO, a socket or a device.
void NotARegularFileMessage(Console& console, const char* name);
// Follows "Cannot open file: " when the folder's lock for runs of the tool
// cannot be taken at all.
void NoFolderLockMessage(Console& console, const std::string& folder);
// Follows the refusal of a file for its length: why, and what to do.
void OverLimitAdvice(Console& console, unsigned limit);
// Follows "Cannot write file: " when another entry took the work file's name
// before the delivery.
// `input_given_back` when the exchange file holds its input again; the
// lines after it say where the input is otherwise.
void WorkFileReplacedMessage(Console& console, const char* work, bool input_given_back);
// Follows "Cannot open file: " when a work file left by an earlier run is
// marked read-only and so cannot be replaced.
void ReadOnlyWorkFileMessage(Console& console, const char* work);
// Follow a failure that the system's refusal of access caused: to create
// `name` in `folder`, to remove an earlier run's `name` there, to rename
// `name` there, or to open `name` (`also` as for FileInUseMessage).
void CannotCreateMessage(Console& console, const std::string& folder, const std::string& name);
void CannotRemoveStaleMessage(Console& console, const std::string& folder, const std::string& name);
void CannotRenameMessage(Console& console, const std::string& folder, const std::string& name);
void AccessDeniedMessage(Console& console, const std::string& name, const std::string& also);
// Follows a rename of `name` that the disk cannot make, a link it would
// only reach through.
void UnmovableLinkMessage(Console& console, const std::string& name);
// Follows "Cannot open file: " when another program moved the host's file
// away between the look and the claim.
void TakenAwayMessage(Console& console, const std::string& host, const std::string& folder);
// Follows "Cannot rename file: " when both transit names hold files.
void TransitNamesTakenMessage(Console& console, const std::string& folder, const std::string& host);
// Follows "Cannot open file: " when the host's file is a link to `own`, a
// file the tool itself writes.
void LeadsToOwnFileMessage(Console& console, const std::string& host, const std::string& own);
// Follows "Cannot read file: " when the exchange file changed while the
// tool read it.
void ChangedWhileReadMessage(Console& console, const std::string& host);
// Follows "Cannot write file: " when another entry took the name `home`
// while the tool worked, so that the result stays in `work`.
void HomeNameTakenMessage(Console& console, const std::string& home, const char* work);
// A delivered run that could not remove the input it left under `claim`.
void InputLeftMessage(Console& console, const std::string& home, const std::string& claim);
// Follows "Cannot rename file: " when the input could not be given back
// and stays under `claim`.
void StrandedMessage(Console& console, const std::string& claim);
// A completed run that found the exchange file only under the tool's own
// upper-case name, which an interrupted run leaves: where the result is.
void UnderTakenOverNameMessage(Console& console, const char* host, const char* taken_over);
// A completed run whose exchange file picked no range: where the box went.
void NoRangePickedMessage(Console& console, double x1, double y1, double x2, double y2);

}  // namespace sb
