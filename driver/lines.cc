#include "driver/lines.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "disk/file_names.h"
#include "disk/text_file.h"
#include "exchange/constants.h"

namespace sb {
namespace {

using L = Line;
using K = LineKind;

constexpr const char* kToolName = "shadowbox";

constexpr LineText kLineTexts[] = {
    {L::kCannotOpen, "cannotOpen", K::kFirst, true, "file", "Cannot open file: {file} \n", nullptr},
    {L::kCannotRead, "cannotRead", K::kFirst, true, "file", "Cannot read file: {file} \n", nullptr},
    {L::kCannotWrite, "cannotWrite", K::kFirst, true, "file", "Cannot write file: {file} \n",
     nullptr},
    {L::kCannotRename, "cannotRename", K::kFirst, true, "file", "Cannot rename file: {file} \n",
     nullptr},
    {L::kOverLimit, "overLimit", K::kFirst, true, "file",
     "Refused file: {file} has more than {limit} lines \n", nullptr},
    {L::kNoExchangeFile, "noExchangeFile", K::kReason, false, "folder",
     "No exchange file {host} in {folder}; the host writes it there before it starts the tool "
     "(see {tool} --help).\n",
     nullptr},
    // A lock that every run on this machine meets may not reach a run on
    // another machine of a network share, so the file may be one at work.
    {L::kLeftByInterruptedRun, "leftByInterruptedRun", K::kReason, false, "folder interrupted",
     "No exchange file {host} in {folder} as the tool looked, but {interrupted} there held a "
     "file: one that an interrupted run left, or one that another run was at work on, which the "
     "folder's lock may not keep out (a run on another machine, say); when no run is at work, "
     "rename it to {host} if it is still there, and start the command again.\n",
     "交換ファイル {host} は、ツールが見たとき {folder} にありませんでしたが、"
     "そこにある {interrupted} にファイルがありました。"
     "途中で止まった実行が残したものか、"
     "フォルダーのロックでは締め出せないことのある別の実行（別のマシンの実行など）が"
     "作業中だったものです。実行中のものがないときに、まだあれば名前を {host} に変えて、"
     "コマンドをもう一度実行してください。\n"},
    {L::kLeftByAnyRun, "leftByAnyRun", K::kReason, false, "folder interrupted",
     "No exchange file {host} in {folder} as the tool looked, but {interrupted} there held a "
     "file: one that an interrupted run left, or, as this folder offers no lock, one that another "
     "run was at work on; when no run is at work, rename it to {host} if it is still there, and "
     "start the command again.\n",
     nullptr},
    {L::kLeftInTransit, "leftInTransit", K::kReason, false, "file folder",
     "Left over: {file} in {folder} held a file that this run did not take, most likely the "
     "exchange file of an earlier run that was stopped, or one that another run was at work on; "
     "when no run is at work, keep what you need of it and remove it.\n",
     "残っているファイル：{folder} の {file} には、この実行が取らなかったファイルが"
     "ありました。途中で止まった以前の実行の交換ファイルか、"
     "別の実行が作業中だったものと思われます。実行中のものがないときに、"
     "必要なものを取っておいてから削除してください。\n"},
    {L::kFolderInUse, "folderInUse", K::kReason, false, "folder",
     "Another run of {tool} is using the exchange file in {folder}; the file is left to it. Start "
     "the command again when that run has ended.\n",
     nullptr},
    {L::kNoFolderLock, "noFolderLock", K::kReason, false, "folder",
     "No lock: the tool cannot lock {folder} against a second run (its lock file {lock} there is "
     "another user's, or no plain file), so it leaves the exchange file as it is; when no run of "
     "the tool is at work there, remove {lock} and start the command again.\n",
     nullptr},
    {L::kNotARegularFile, "notARegularFile", K::kReason, false, "file",
     "Not a regular file: {file} \n", nullptr},
    {L::kReadOnly, "readOnly", K::kReason, false, "file",
     "Read-only file: {file} is marked read-only, so the tool refused it rather than failed to "
     "open it, and leaves it as it is; clear the mark and start the command again.\n",
     nullptr},
    {L::kTakenAway, "takenAway", K::kReason, false, "file folder",
     "Taken away: another program moved {file} away as the tool began, most likely another run "
     "of {tool} in {folder}; the file is left to it. Start the command again when that run has "
     "ended.\n",
     nullptr},
    {L::kTransitNamesTaken, "transitNamesTaken", K::kReason, false, "folder file",
     "Transit names taken: {transit1} and {transit2} in {folder} both hold files that "
     "interrupted runs left, so the tool leaves {file} as it is; keep what you need of them, "
     "remove both, and start the command again.\n",
     nullptr},
    {L::kLeadsToOwnFile, "leadsToOwnFile", K::kReason, false, "file own",
     "Refused file: {file} leads to {own}, a file that the tool itself writes, so the tool leaves "
     "it as it is; put a file of its own under the name {host} and start the command again.\n",
     nullptr},
    {L::kStaleWorkReadOnly, "staleWorkReadOnly", K::kReason, false, "",
     "Read-only file: {work}, left by an earlier run, is marked read-only, so the tool cannot "
     "replace it; delete it or clear the mark and start the command again.\n",
     nullptr},
    {L::kOverLimitAdvice, "overLimitAdvice", K::kReason, false, "",
     "The exchange file is left as it was: the tool takes at most {limit} lines, and a line "
     "longer than {piece} characters counts as several. Pick a smaller part of the drawing and "
     "start the command again.\n",
     nullptr},
    {L::kChangedWhileRead, "changedWhileRead", K::kReason, false, "file",
     "Changed file: {file} changed while the tool read it (is the host still writing it?), so the "
     "tool wrote no result and the file keeps what it holds; start the command again.\n",
     nullptr},
    {L::kChangedAfterRead, "changedAfterRead", K::kReason, false, "claim home",
     "Changed file: {claim} changed after the tool read it (is the host still writing it?), so "
     "the tool kept it there whole, and the result in {home} is of the file as it was read; "
     "remove {home}, rename {claim} to {host}, and start the command again.\n",
     "ファイルが変わりました：ツールが読んだ後に {claim} が変わった"
     "（ホストがまだ書いていませんか？）ので、ツールはそれを丸ごとそこに残しました。"
     "{home} の結果は読んだときのファイルのものです。{home} を削除し、"
     "{claim} の名前を {host} に変えて、コマンドをもう一度実行してください。\n"},
    {L::kWorkFileReplaced, "workFileReplaced", K::kReason, false, "consequence",
     "Changed file: another entry took the name {work} while the tool wrote its result there, so "
     "{consequence}; start the command again.\n",
     nullptr},
    {L::kHomeNameTaken, "homeNameTaken", K::kReason, false, "home",
     "Changed file: another entry took the name {home} while the tool worked, so the tool left "
     "it as it is and its result stays in {work}; start the command again.\n",
     nullptr},
    {L::kUnderTakenOverName, "underTakenOverName", K::kReason, false, "",
     "No {host} here: the run worked on {exchange}, the name the tool gives the exchange file on "
     "Windows (as in a folder copied from there), and left its result there; rename it to {host} "
     "if the host looks for that name.\n",
     nullptr},
    {L::kInputLeft, "inputLeft", K::kReason, false, "home claim",
     "Input left: the result is in {home}, but {claim}, which holds the exchange file as the "
     "host wrote it, could not be removed; delete it.\n",
     nullptr},
    {L::kDeliveredUnchecked, "deliveredUnchecked", K::kReason, false, "home claim",
     "Unchecked result: the tool moved its result to {home} but could not check it there "
     "afterwards, so it kept {claim}, which holds the exchange file as the host wrote it; if "
     "{home} holds the result, delete {claim}, and otherwise remove {home}, rename {claim} to "
     "{host} and start the command again.\n",
     "確かめられない結果：ツールは結果を {home} に移しましたが、"
     "その後そこで確かめられなかったので、ホストが書いたままの交換ファイルが入っている "
     "{claim} を残しました。{home} に結果があれば {claim} を削除し、"
     "なければ {home} を削除して {claim} の名前を {host} に変え、"
     "コマンドをもう一度実行してください。\n"},
    {L::kInterrupted, "interrupted", K::kReason, false, "consequence",
     "Interrupted: the tool was asked to stop, and stopped once the exchange file was safe: "
     "{consequence}; start the command again.\n",
     "中断しました：ツールは停止を求められたので、"
     "交換ファイルを安全な状態にしてから止まりました。{consequence}。"
     "コマンドをもう一度実行してください。\n"},
    {L::kInputKept, "inputKept", K::kReason, false, "claim",
     "Input kept: the exchange file as the host wrote it is in {claim}; rename it to {host} and "
     "start the command again.\n",
     nullptr},
    {L::kInUse, "inUse", K::kReason, false, "file also",
     "In use: another program is using {file}{also}; close it, or wait until it lets the file "
     "go, and start the command again.\n",
     nullptr},
    {L::kCreateDenied, "createDenied", K::kReason, false, "folder file",
     "Access denied: the folder {folder} does not let the tool create {file}; make the folder "
     "writable to you, or start the command in another folder.\n",
     nullptr},
    {L::kRemoveDenied, "removeDenied", K::kReason, false, "folder file",
     "Access denied: the folder {folder} does not let the tool remove {file}, which an earlier "
     "run left there; delete it yourself or make the folder writable to you, and start the "
     "command again.\n",
     nullptr},
    {L::kRenameDenied, "renameDenied", K::kReason, false, "folder file",
     "Access denied: the folder {folder} does not let the tool rename {file}; make the folder "
     "writable to you, or start the command in another folder.\n",
     nullptr},
    {L::kOpenDenied, "openDenied", K::kReason, false, "file also",
     "Access denied: the system does not let the tool open {file}{also}; check the file's "
     "permissions and start the command again.\n",
     nullptr},
    {L::kUnmovableLink, "unmovableLink", K::kReason, false, "file",
     "Link: {file} is a link that the tool cannot move by itself here, so it leaves it as it is; "
     "put the file it leads to in its place and start the command again.\n",
     nullptr},
    {L::kAlsoCalled, "alsoCalled", K::kPart, false, "file", " (which the line above calls {file})",
     nullptr},
    {L::kKeepsItsInput, "keepsItsInput", K::kPart, false, "", "the exchange file keeps its input",
     nullptr},
    {L::kNotDelivered, "notDelivered", K::kPart, false, "", "the tool did not deliver it", nullptr},
    {L::kLeftAsItWas, "leftAsItWas", K::kPart, false, "", "the tool left it as it was",
     "ツールは交換ファイルに手を付けていません"},
    {L::kNotGivenBack, "notGivenBack", K::kPart, false, "",
     "the tool could not give it its name back",
     "ツールは交換ファイルの名前を元に戻せませんでした"},
    {L::kDeliveredFirst, "deliveredFirst", K::kPart, false, "home",
     "its result, which it had begun to deliver, is in {home}",
     "渡し始めていた結果は {home} にあります"},
    {L::kNoRangePicked, "noRange", K::kNote, false, "x1 y1 x2 y2",
     "No range picked: no hn record of the exchange file gives a corner, so the box was drawn at "
     "({x1}, {y1}) to ({x2}, {y2}). A result of the tool holds none: was the tool run again on "
     "its own result?\n",
     nullptr},
    {L::kRangedWord, "rangedWord", K::kWord, false, "word trouble meaning low high value hint",
     "{word}: {trouble}; the {meaning} ({low} to {high}) {value}{hint}.\n", nullptr},
    {L::kNoNumber, "noNumber", K::kPart, false, "", "no number", nullptr},
    {L::kRunTogether, "runTogether", K::kPart, false, "", "two words run together", nullptr},
    {L::kNotANumber, "notANumber", K::kPart, false, "", "not a number", nullptr},
    {L::kNotAWholeNumber, "notAWholeNumber", K::kPart, false, "", "not a whole number", nullptr},
    {L::kReadAsZero, "readAsZero", K::kPart, false, "", "read as 0", nullptr},
    {L::kReadAsFirstDigits, "readAsFirstDigits", K::kPart, false, "", "read as its first digits",
     nullptr},
    {L::kOutOfRange, "outOfRange", K::kPart, false, "", "out of range", nullptr},
    {L::kTroubleSeparator, "troubleSeparator", K::kPart, false, "", ", ", nullptr},
    {L::kValueIsNow, "valueIsNow", K::kPart, false, "number", "is now {number}", nullptr},
    {L::kValueStays, "valueStays", K::kPart, false, "number", "stays {number}", nullptr},
    {L::kSecondWordLost, "secondWordLost", K::kPart, false, "second",
     "; {second} is lost: option words are separated by spaces", nullptr},
    {L::kNumberAfterLetter, "numberAfterLetter", K::kPart, false, "example",
     "; the number goes right after the letter, as in {example}", nullptr},
    {L::kHelpHint, "helpHint", K::kPart, false, "", "; /? or /help prints the help", nullptr},
    {L::kIgnoredWithoutSign, "ignoredWithoutSign", K::kWord, false, "word",
     "{word}: ignored; option words begin with / or -, as in /{word}.\n", nullptr},
    {L::kIgnoredWord, "ignoredWord", K::kWord, false, "word",
     "{word}: ignored; option words begin with / or -; {tool} --help lists them.\n", nullptr},
    {L::kSplitNumber, "splitNumber", K::kWord, false, "word number",
     "{word} {number}: the number goes right after the letter, as in {word}{number}; the "
     "{number} is ignored.\n",
     nullptr},
    {L::kIllegalOption, "illegalOption", K::kWord, true, "", "\n illegal Option.\n", nullptr},
    {L::kUnknownLetter, "unknownLetter", K::kWord, false, "word",
     "{word}: no option has this letter; {tool} --help lists the option words.\n", nullptr},
    {L::kWordOutsideCodePage, "wordOutsideCodePage", K::kWord, false, "word codePage",
     "Word ignored: {word} holds a character that code page {codePage} cannot hold.\n", nullptr},
};

constexpr bool InLineOrder() {
  for (size_t i = 0; i < std::size(kLineTexts); ++i) {
    if (static_cast<size_t>(kLineTexts[i].line) != i) return false;
  }
  return std::size(kLineTexts) == kLineCount;
}
static_assert(InLineOrder(), "one text for every Line, in the enum's order");

// The constants that a line names in braces, each from its one source.
constexpr struct {
  const char* name;
  const char* value;
} kNamedConstants[] = {
    {"host", kHostExchangeName}, {"exchange", kExchangeName}, {"work", kWorkName},
    {"lock", kLockName},         {"transit1", kTransitName1}, {"transit2", kTransitName2},
    {"tool", kToolName},
};

std::optional<std::string> ConstantField(std::string_view name) {
  for (const auto& constant : kNamedConstants) {
    if (name == constant.name) return std::string(constant.value);
  }
  if (name == "limit") return std::to_string(kLineLimit);
  if (name == "piece") return std::to_string(kPieceMax);
  return std::nullopt;
}

// `text` with each field in braces replaced by what `value` gives for its
// name; where that gives nothing, the text ends before the field.
template <typename Value>
std::string Filled(std::string_view text, Value value) {
  std::string filled;
  for (size_t at = 0; at < text.size();) {
    const size_t open = text.find('{', at);
    if (open == std::string_view::npos) return filled.append(text.substr(at));
    filled.append(text.substr(at, open - at));
    const size_t close = text.find('}', open);
    const std::optional<std::string> field = value(text.substr(open + 1, close - open - 1));
    if (!field) return filled;
    filled += *field;
    at = close + 1;
  }
  return filled;
}

const char* TextIn(Line line, Language language) {
  const LineText& text = TextOf(line);
  const bool translated = language == Language::kJapanese && text.japanese != nullptr;
  return translated && !text.fixed ? text.japanese : text.english;
}

}  // namespace

const LineText& TextOf(Line line) { return kLineTexts[static_cast<size_t>(line)]; }

std::string Compose(Line line, Language language, std::initializer_list<Field> fields) {
  return Filled(TextIn(line, language), [&fields](std::string_view name) {
    if (std::optional<std::string> constant = ConstantField(name)) return constant;
    for (const Field& field : fields) {
      if (name == field.name) return std::optional<std::string>(field.value);
    }
    return std::optional<std::string>("{" + std::string(name) + "}");
  });
}

std::string OpeningOf(Line line) {
  const std::string opening = Filled(TextOf(line).english, ConstantField);
  const size_t colon = opening.find(": ");
  return colon == std::string::npos ? opening : opening.substr(0, colon + 2);
}

void Speaker::Say(Line line, std::initializer_list<Field> fields) {
  const std::string text = Compose(line, language_, fields);
  console_.Err(text.data(), text.size());
}

std::string Speaker::Part(Line line, std::initializer_list<Field> fields) const {
  return Compose(line, language_, fields);
}

}  // namespace sb
