/*
 * Holds the wording of every line the tool says, in English and Japanese, and turns a Line and its
 * fields into finished text. The table is indexed by the Line itself, which a compile-time check
 * makes sound. Filling runs in one pass over the braces: constants are looked up first, then the
 * caller's fields, and a name that neither knows stays in braces for the reading back to find.
 * Speaker builds on this: it tries the console in its own language, and falls back to English on
 * the error output.
 */
#include "driver/lines.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "disk/file_names.h"
#include "disk/text_file.h"
#include "exchange/constants.h"
#include "shadowbox_version.h"

namespace sb {
namespace {

using L = Line;
using K = LineKind;

// Fills {tool} in both languages, so that "{tool} --help" is said as "shadowbox --help".
constexpr const char* kToolName = "shadowbox";

// An entry gives the Line, its name, its kind, whether it is said in English in both languages,
// its variable fields separated by spaces, and the two texts. The fields column leaves out
// constants: the refusal for too many lines lists "file" but not {limit}. Texts said on their own
// end in a line end, which the reading back counts to know how much to take. Parts such as
// troubles and hints hold no line end, as a field is never read across one. Hints and asides bring
// their own leading "; " or " (", so that an empty one leaves no stray mark.
constexpr LineText kLineTexts[] = {
    {L::kCannotOpen, "cannotOpen", K::kFirst, true, "file", "Cannot open file: {file} \n",
     "ファイルを開けません：{file}\n"},
    {L::kCannotRead, "cannotRead", K::kFirst, true, "file", "Cannot read file: {file} \n",
     "ファイルを読めません：{file}\n"},
    {L::kCannotWrite, "cannotWrite", K::kFirst, true, "file", "Cannot write file: {file} \n",
     "ファイルに書き込めません：{file}\n"},
    {L::kCannotRename, "cannotRename", K::kFirst, true, "file", "Cannot rename file: {file} \n",
     "ファイルの名前を変えられません：{file}\n"},
    {L::kOverLimit, "overLimit", K::kFirst, true, "file",
     "Refused file: {file} has more than {limit} lines \n",
     "ファイルを断りました：{file} は {limit} 行を超えています\n"},
    {L::kNoExchangeFile, "noExchangeFile", K::kReason, false, "folder",
     "No exchange file {host} in {folder}; the host writes it there before it starts the tool "
     "(see {tool} --help).\n",
     "交換ファイル {host} が {folder} にありません。ホストはツールを起動する前にそこへ書き出します"
     "（{tool} --help を参照）。\n"},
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
     "交換ファイル {host} は、ツールが見たとき {folder} にありませんでしたが、そこにある "
     "{interrupted} にファイルがありました。途中で止まった実行が残したものか、このフォルダーは"
     "ロックできないので、別の実行が作業中だったものです。実行中のものがないときに、まだあれば"
     "名前を {host} に変えて、コマンドをもう一度実行してください。\n"},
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
     "{tool} の別の実行が {folder} の交換ファイルを使っているので、ファイルはそちらに任せます。"
     "その実行が終わってから、コマンドをもう一度実行してください。\n"},
    {L::kNoFolderLock, "noFolderLock", K::kReason, false, "folder",
     "No lock: the tool cannot lock {folder} against a second run (its lock file {lock} there is "
     "another user's, or no plain file), so it leaves the exchange file as it is; when no run of "
     "the tool is at work there, remove {lock} and start the command again.\n",
     "ロックできません：ツールは {folder} を 2 つ目の実行に対してロックできない（そこにある"
     "ロック ファイル {lock} がほかのユーザーのものか、通常のファイルではない）ので、交換ファイル"
     "をそのまま残します。そこでツールが実行中でなければ、{lock} を削除して、コマンドをもう一度"
     "実行してください。\n"},
    {L::kNotARegularFile, "notARegularFile", K::kReason, false, "file",
     "Not a regular file: {file} \n", "通常のファイルではありません：{file}\n"},
    {L::kReadOnly, "readOnly", K::kReason, false, "file",
     "Read-only file: {file} is marked read-only, so the tool did not open it, and leaves it as "
     "it is; clear the mark and start the command again.\n",
     "読み取り専用：{file} には読み取り専用の印が付いているので、ツールは開かずにそのまま"
     "残します。印を外して、コマンドをもう一度実行してください。\n"},
    {L::kTakenAway, "takenAway", K::kReason, false, "file folder",
     "Taken away: another program moved {file} away as the tool began, most likely another run "
     "of {tool} in {folder}; the file is left to it. Start the command again when that run has "
     "ended.\n",
     "移動されました：ツールが始めたとき、ほかのプログラム（おそらく {folder} での {tool} の"
     "別の実行）が {file} を移動しました。ファイルはそちらに任せます。その実行が終わってから、"
     "コマンドをもう一度実行してください。\n"},
    {L::kTransitNamesTaken, "transitNamesTaken", K::kReason, false, "folder file",
     "Transit names taken: {transit1} and {transit2} in {folder} both hold files that "
     "interrupted runs left, so the tool leaves {file} as it is; keep what you need of them, "
     "remove both, and start the command again.\n",
     "引き継ぎ用の名前がふさがっています：{folder} の {transit1} と {transit2} の両方に、途中で"
     "止まった実行が残したファイルがあるので、ツールは {file} をそのまま残します。必要なものを"
     "取っておいてから両方を削除して、コマンドをもう一度実行してください。\n"},
    {L::kLeadsToOwnFile, "leadsToOwnFile", K::kReason, false, "file own",
     "Refused file: {file} leads to {own}, a file that the tool itself writes, so the tool leaves "
     "it as it is; put a file of its own under the name {host} and start the command again.\n",
     "受け付けないファイル：{file} はツール自身が書くファイル {own} につながっているので、"
     "ツールはそのまま残します。{host} という名前で独立したファイルを置いて、コマンドをもう一度"
     "実行してください。\n"},
    {L::kStaleWorkReadOnly, "staleWorkReadOnly", K::kReason, false, "",
     "Read-only file: {work}, left by an earlier run, is marked read-only, so the tool cannot "
     "replace it; delete it or clear the mark and start the command again.\n",
     "読み取り専用：以前の実行が残した {work} に読み取り専用の印が付いているので、ツールは"
     "置き換えられません。削除するか印を外して、コマンドをもう一度実行してください。\n"},
    {L::kOverLimitAdvice, "overLimitAdvice", K::kReason, false, "",
     "The exchange file is left as it was: the tool takes at most {limit} lines, and a line "
     "longer than {piece} characters counts as several. Pick a smaller part of the drawing and "
     "start the command again.\n",
     "交換ファイルは元のままです：ツールが読むのは {limit} 行までで、{piece} 文字より長い行は"
     "何行分にも数えます。図面のもっと小さな部分を指定して、コマンドをもう一度実行してください。"
     "\n"},
    {L::kChangedWhileRead, "changedWhileRead", K::kReason, false, "file",
     "Changed file: {file} changed while the tool read it (is the host still writing it?), so the "
     "tool wrote no result and the file keeps what it holds; start the command again.\n",
     "ファイルが変わりました：ツールが読んでいる間に {file} が変わった（ホストがまだ書いて"
     "いませんか？）ので、ツールは結果を書かず、ファイルは中身のままです。コマンドをもう一度"
     "実行してください。\n"},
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
     "ファイルが変わりました：ツールが結果を {work} に書いている間に、ほかのものがその名前を"
     "取ったので、{consequence}。コマンドをもう一度実行してください。\n"},
    {L::kHomeNameTaken, "homeNameTaken", K::kReason, false, "home",
     "Changed file: another entry took the name {home} while the tool worked, so the tool left "
     "it as it is and its result stays in {work}; start the command again.\n",
     "ファイルが変わりました：ツールの実行中にほかのものが {home} の名前を取ったので、ツールは"
     "それをそのまま残し、結果は {work} にあります。コマンドをもう一度実行してください。\n"},
    {L::kUnderTakenOverName, "underTakenOverName", K::kReason, false, "",
     "No {host} here: the run worked on {exchange}, the name the tool gives the exchange file on "
     "Windows (as in a folder copied from there), and left its result there; rename it to {host} "
     "if the host looks for that name.\n",
     "ここに {host} はありません：この実行は {exchange} を使い、結果もそこに残しました。"
     "{exchange} は Windows でツールが交換ファイルに付ける名前です（そこからコピーした"
     "フォルダーのように）。ホストが {host} を探すなら、名前を {host} に変えてください。\n"},
    {L::kInputLeft, "inputLeft", K::kReason, false, "home claim",
     "Input left: the result is in {home}, but {claim}, which holds the exchange file as the "
     "host wrote it, could not be removed; delete it.\n",
     "入力が残っています：結果は {home} にありますが、ホストが書いたままの交換ファイルが入って"
     "いる {claim} を削除できませんでした。削除してください。\n"},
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
     "入力の保管先：ホストが書いたままの交換ファイルは {claim} にあります。名前を {host} に"
     "変えて、コマンドをもう一度実行してください。\n"},
    {L::kInUse, "inUse", K::kReason, false, "file also",
     "In use: another program is using {file}{also}; close it, or wait until it lets the file "
     "go, and start the command again.\n",
     "使用中：ほかのプログラムが {file} を使っています{also}。そのプログラムを閉じるか、"
     "ファイルを手放すまで待って、コマンドをもう一度実行してください。\n"},
    {L::kCreateDenied, "createDenied", K::kReason, false, "folder file",
     "Access denied: the folder {folder} does not let the tool create {file}; make the folder "
     "writable to you, or start the command in another folder.\n",
     "アクセス拒否：フォルダー {folder} では、ツールが {file} を作ることを許されていません。"
     "フォルダーに書き込めるようにするか、別のフォルダーでコマンドを実行してください。\n"},
    {L::kRemoveDenied, "removeDenied", K::kReason, false, "folder file",
     "Access denied: the folder {folder} does not let the tool remove {file}, which an earlier "
     "run left there; delete it yourself or make the folder writable to you, and start the "
     "command again.\n",
     "アクセス拒否：フォルダー {folder} では、以前の実行が残した {file} をツールが削除する"
     "ことを許されていません。自分で削除するか、フォルダーに書き込めるようにして、コマンドを"
     "もう一度実行してください。\n"},
    {L::kRenameDenied, "renameDenied", K::kReason, false, "folder file",
     "Access denied: the folder {folder} does not let the tool rename {file}; make the folder "
     "writable to you, or start the command in another folder.\n",
     "アクセス拒否：フォルダー {folder} では、ツールが {file} の名前を変えることを許されて"
     "いません。フォルダーに書き込めるようにするか、別のフォルダーでコマンドを実行してください。"
     "\n"},
    {L::kOpenDenied, "openDenied", K::kReason, false, "file also",
     "Access denied: the system does not let the tool open {file}{also}; check the file's "
     "permissions and start the command again.\n",
     "アクセス拒否：システムがツールに {file} を開かせません{also}。ファイルのアクセス許可を"
     "確かめて、コマンドをもう一度実行してください。\n"},
    {L::kUnmovableLink, "unmovableLink", K::kReason, false, "file",
     "Link: {file} is a link that the tool cannot move by itself here, so it leaves it as it is; "
     "put the file it leads to in its place and start the command again.\n",
     "リンク：{file} は、ここではツールがそれ自体を移動できないリンクなので、そのまま残します。"
     "リンク先のファイルをその場所に置いて、コマンドをもう一度実行してください。\n"},
    {L::kWorkNameTaken, "workNameTaken", K::kReason, false, "folder file",
     "Name taken: {file} in {folder} answers to the name {work}, which the tool needs for its "
     "work file; rename or remove {file} and start the command again.\n",
     "名前がふさがっています：{folder} の {file} が、ツールが作業ファイルに使う名前 {work} "
     "に当たるので、作業ファイルを作れません。{file} の名前を変えるか削除して、コマンドをもう一度"
     "実行してください。\n"},
    {L::kAlsoCalled, "alsoCalled", K::kAside, false, "file", " (which the line above calls {file})",
     "（上の行の {file} のこと）"},
    {L::kKeepsItsInput, "keepsItsInput", K::kConsequence, false, "",
     "the exchange file keeps its input", "交換ファイルは入力のままです"},
    {L::kNotDelivered, "notDelivered", K::kConsequence, false, "", "the tool did not deliver it",
     "結果は渡していません"},
    {L::kLeftAsItWas, "leftAsItWas", K::kConsequence, false, "", "the tool left it as it was",
     "ツールは交換ファイルに手を付けていません"},
    {L::kNotGivenBack, "notGivenBack", K::kConsequence, false, "",
     "the tool could not give it its name back",
     "ツールは交換ファイルの名前を元に戻せませんでした"},
    {L::kDeliveredFirst, "deliveredFirst", K::kConsequence, false, "home",
     "its result, which it had begun to deliver, is in {home}",
     "渡し始めていた結果は {home} にあります"},
    {L::kNoRangePicked, "noRange", K::kNote, false, "x1 y1 x2 y2",
     "No range picked: no hn record of the exchange file gives a corner, so the box was drawn at "
     "({x1}, {y1}) to ({x2}, {y2}). A result of the tool holds none: was the tool run again on "
     "its own result?\n",
     "指定範囲なし：交換ファイルのどの hn レコードも角を示さないので、箱は ({x1}, {y1}) から "
     "({x2}, {y2}) に描きました。ツールの結果には hn レコードがありません。ツールを自分の結果に"
     "もう一度実行しませんでしたか？\n"},
    {L::kSetAside, "setAside", K::kNote, false, "aside",
     "Set aside: {exchange}, an older file beside {host}, would answer to the name {host} in "
     "this folder once the tool took the host's file, so the tool moved it to {aside} first; "
     "delete it if you do not need it.\n",
     "退避しました：{host} の隣にあった古い {exchange} は、ツールがホストのファイルを引き継ぐと、"
     "このフォルダーでは {host} の名前で見つかってしまうため、先に {aside} へ移しました。"
     "不要なら削除してください。\n"},
    {L::kValueStays, "valueStays", K::kWord, false, "word trouble meaning low high value hint",
     "{word}: {trouble}; the {meaning} ({low} to {high}) stays {value}{hint}.\n",
     "{word}: {trouble}。{meaning}（{low}～{high}）は {value} のままです。{hint}\n"},
    {L::kValueIsNow, "valueIsNow", K::kWord, false, "word trouble meaning low high value hint",
     "{word}: {trouble}; the {meaning} ({low} to {high}) is now {value}{hint}.\n",
     "{word}: {trouble}。{meaning}（{low}～{high}）は {value} になりました。{hint}\n"},
    {L::kNoNumber, "noNumber", K::kTrouble, false, "", "no number", "数字がありません"},
    {L::kOutOfRange, "outOfRange", K::kTrouble, false, "", "out of range", "範囲外です"},
    {L::kNotANumber, "notANumber", K::kTrouble, false, "", "not a number, read as 0",
     "数字ではないので 0 と読みました"},
    {L::kNotANumberOutOfRange, "notANumberOutOfRange", K::kTrouble, false, "",
     "not a number, read as 0, out of range", "数字ではないので 0 と読みましたが、範囲外です"},
    {L::kNotAWholeNumber, "notAWholeNumber", K::kTrouble, false, "",
     "not a whole number, read as its first digits", "整数ではないので、先頭の数字を読みました"},
    {L::kNotAWholeNumberOutOfRange, "notAWholeNumberOutOfRange", K::kTrouble, false, "",
     "not a whole number, read as its first digits, out of range",
     "整数ではないので先頭の数字を読みましたが、範囲外です"},
    {L::kRunTogether, "runTogether", K::kTrouble, false, "", "two words run together",
     "2 つのワードが続けて書かれています"},
    {L::kRunTogetherOutOfRange, "runTogetherOutOfRange", K::kTrouble, false, "",
     "two words run together, out of range", "2 つのワードが続けて書かれていて、範囲外です"},
    {L::kRunTogetherReadAsZero, "runTogetherReadAsZero", K::kTrouble, false, "",
     "two words run together, read as 0", "2 つのワードが続けて書かれていて、0 と読みました"},
    {L::kRunTogetherReadAsZeroOutOfRange, "runTogetherReadAsZeroOutOfRange", K::kTrouble, false, "",
     "two words run together, read as 0, out of range",
     "2 つのワードが続けて書かれていて、0 と読みましたが、範囲外です"},
    {L::kArrivedAsOne, "arrivedAsOne", K::kTrouble, false, "", "two words arrived as one word",
     "2 つのワードが 1 つのワードとして届きました"},
    {L::kArrivedAsOneOutOfRange, "arrivedAsOneOutOfRange", K::kTrouble, false, "",
     "two words arrived as one word, out of range",
     "2 つのワードが 1 つのワードとして届き、範囲外です"},
    {L::kArrivedAsOneReadAsZero, "arrivedAsOneReadAsZero", K::kTrouble, false, "",
     "two words arrived as one word, read as 0",
     "2 つのワードが 1 つのワードとして届き、0 と読みました"},
    {L::kArrivedAsOneReadAsZeroOutOfRange, "arrivedAsOneReadAsZeroOutOfRange", K::kTrouble, false,
     "", "two words arrived as one word, read as 0, out of range",
     "2 つのワードが 1 つのワードとして届き、0 と読みましたが、範囲外です"},
    {L::kSecondWordLost, "secondWordLost", K::kHint, false, "second",
     "; {second} is lost: option words are separated by spaces",
     "{second} は失われました。オプションワードはスペースで区切ります。"},
    {L::kSecondWordLostInQuotes, "secondWordLostInQuotes", K::kHint, false, "second",
     "; {second} is lost: quoting on a command line or in the host's settings makes one word of "
     "them, and each option word must stand alone",
     "{second} は失われました。コマンドラインやホストの設定で引用符に囲むと 1 つのワードに"
     "なります。オプションワードは 1 つずつ離して書いてください。"},
    {L::kNumberAfterLetter, "numberAfterLetter", K::kHint, false, "example",
     "; the number goes right after the letter, as in {example}",
     "数字は英字のすぐ後に書きます（{example} のように）。"},
    {L::kHelpHint, "helpHint", K::kHint, false, "", "; /? or /help prints the help",
     "/? か /help でヘルプが出ます。"},
    {L::kIgnoredWithoutSign, "ignoredWithoutSign", K::kWord, false, "word",
     "{word}: ignored; option words begin with / or -, as in /{word}.\n",
     "{word}: 無視しました。オプションワードは / か - で始まります（/{word} のように）。\n"},
    {L::kIgnoredWord, "ignoredWord", K::kWord, false, "word",
     "{word}: ignored; option words begin with / or -; {tool} --help lists them.\n",
     "{word}: 無視しました。オプションワードは / か - で始まります。一覧は {tool} --help で"
     "出ます。\n"},
    {L::kSplitNumber, "splitNumber", K::kWord, false, "word number",
     "{word} {number}: the number goes right after the letter, as in {word}{number}; the "
     "{number} is ignored.\n",
     "{word} {number}: 数字は英字のすぐ後に書きます（{word}{number} のように）。{number} は"
     "無視しました。\n"},
    {L::kIllegalOption, "illegalOption", K::kWord, true, "", "\n illegal Option.\n",
     "\n不正なオプションです。\n"},
    {L::kUnknownLetter, "unknownLetter", K::kWord, false, "word",
     "{word}: no option has this letter; {tool} --help lists the option words.\n",
     "{word}: この英字のオプションはありません。オプションワードの一覧は {tool} --help で"
     "出ます。\n"},
    {L::kWordOutsideCodePage, "wordOutsideCodePage", K::kWord, false, "word codePage",
     "Word ignored: {word} holds a character that code page {codePage} cannot hold.\n",
     "無視したワード：{word} には、コードページ {codePage} にない文字が含まれています。\n"},
    {L::kUsageAbout, "usageAbout", K::kUsage, false, "",
     "{tool} {version}: draws a box with a soft drop shadow and a frame, as an\n"
     "external drawing command of a 2D CAD host.\n"
     "\n"
     "The host writes the exchange file {host} into the current folder,\n"
     "starts {tool} in that folder with option words, and afterwards adds the\n"
     "records that {tool} wrote back into the same file to the drawing.\n"
     "\n",
     "{tool} {version}：2D CAD ホストの外部描画コマンドとして、やわらかい\n"
     "ドロップシャドウと枠の付いた箱を描きます。\n"
     "\n"
     "ホストは交換ファイル {host} をカレントフォルダーに書き出し、その\n"
     "フォルダーで {tool} をオプションワード付きで起動し、終わると {tool}\n"
     "が同じファイルに書き戻したレコードを図面に追加します。\n"
     "\n"},
    {L::kUsageLine, "usageLine", K::kUsage, false, "", "usage: {tool}", "使い方：{tool}"},
    {L::kUsageEntry, "usageEntry", K::kUsage, false, "letter meaning low high fallback details",
     "  /{letter}N  {meaning} ({low} to {high}, default {fallback}){details}",
     "  /{letter}N  {meaning}（{low}～{high}、既定値 {fallback}）{details}"},
    {L::kUsageNote, "usageNote", K::kUsage, false, "note", "; {note}", "。{note}"},
    {L::kUsageValueNames, "usageValueNames", K::kUsage, false, "names", ": {names}", "：{names}"},
    {L::kListSeparator, "listSeparator", K::kUsage, false, "", ", ", "、"},
    {L::kUsageWordRules, "usageWordRules", K::kUsage, false, "",
     "A word may begin with / or -, and its letter may be upper case; a later word\n"
     "overrides an earlier one, and a number out of range leaves the setting as it\n"
     "was. Other words are ignored, each with a line on standard error.\n",
     "ワードは / か - で始まり、英字は大文字でもかまいません。後のワードが前の\n"
     "ワードに優先し、範囲外の数字は設定を変えません。ほかのワードは無視し、\n"
     "それぞれ標準エラー出力に 1 行出します。\n"},
    {L::kUsageHelpWords, "usageHelpWords", K::kUsage, false, "words",
     "  {words}  print this text\n", "  {words}  この説明を表示します\n"},
    {L::kUsageVersionWords, "usageVersionWords", K::kUsage, false, "words",
     "  {words}  print the version\n", "  {words}  バージョンを表示します\n"},
    {L::kUsageHelpRule, "usageHelpRule", K::kUsage, false, "",
     "These two take any letter case (/HELP, -V) and touch no file.\n",
     "この 2 つは大文字小文字を問わず（/HELP、-V）、ファイルには触れません。\n"},
};

// Walks the table at compile time, comparing each entry's Line with its index. A swapped, repeated
// or skipped entry shows up as a mismatch at the first place where the two differ.
constexpr bool InLineOrder() {
  for (size_t i = 0; i < std::size(kLineTexts); ++i) {
    // If the entry for kCannotRead were dropped, kCannotWrite, whose value is 2, would stand at
    // index 1 and fail here.
    if (static_cast<size_t>(kLineTexts[i].line) != i) return false;
  }
  // The loop sees only entries that exist, so a Line added at the end of the enum without a text
  // would pass it. Comparing the sizes catches that case.
  return std::size(kLineTexts) == kLineCount;
}
// TextOf indexes the table with no check of its own and relies on this one. A new Line therefore
// needs its text at the same position in the table, or the build stops.
static_assert(InLineOrder(), "one text for every Line, in the enum's order");

// The constants that a line names in braces, each from its one source.
constexpr struct {
  // The name as it stands between the braces, without them. It is compared exactly, so upper and
  // lower case matter.
  const char* name;
  // Plain text that is known at compile time. The two numeric constants are not in this table,
  // because they have to be turned into strings when they are asked for; ConstantField adds them.
  const char* value;
} kNamedConstants[] = {
    {"host", kHostExchangeName}, {"exchange", kExchangeName},    {"work", kWorkName},
    {"lock", kLockName},         {"transit1", kTransitName1},    {"transit2", kTransitName2},
    {"tool", kToolName},         {"version", SHADOWBOX_VERSION},
};

// Gives the value of a constant, or nothing where the name is no constant. The two callers use
// that nothing differently: FilledIn goes on to look among the caller's fields, while OpeningOf
// lets it end the text. A name added here is taken from the callers: a variable field of the same
// name would no longer be reached.
std::optional<std::string> ConstantField(std::string_view name) {
  for (const auto& constant : kNamedConstants) {
    if (name == constant.name) return std::string(constant.value);
  }
  // The limits are written out in decimal without separators, the same in both languages.
  if (name == "limit") return std::to_string(kLineLimit);
  if (name == "piece") return std::to_string(kPieceMax);
  // Reached for variable fields such as "file" or "word", so this is an ordinary outcome and not
  // an error.
  return std::nullopt;
}

// `text` with each field in braces replaced by what `value` gives for its
// name; where that gives nothing, the text ends before the field.
template <typename Value>
std::string Filled(std::string_view text, Value value) {
  // The result is built apart from `text`, and the search goes on only in `text`. A value put in
  // is thus never searched for braces itself: a file named "{host}" appears under just that name.
  std::string filled;
  for (size_t at = 0; at < text.size();) {
    // With "Cannot open file: {file} \n" the first round finds the brace at 18, copies the 18
    // characters before it, finds the closing brace at 23 and asks for the 4 characters "file".
    // The next round starts at 24, finds no further brace and appends the rest, a space and the
    // line end.
    const size_t open = text.find('{', at);
    if (open == std::string_view::npos) return filled.append(text.substr(at));
    // Where a field opens the text or follows another directly, as in "{word}{number}", `open`
    // equals `at` and this appends nothing.
    filled.append(text.substr(at, open - at));
    // Each opening brace in a text must have its closing one, since both the field's name and the
    // place to go on from are taken from `close`. Braces do not nest, and there is no way to write
    // a literal one in a text.
    const size_t close = text.find('}', open);
    const std::optional<std::string> field = value(text.substr(open + 1, close - open - 1));
    // Keeps what came before the field and drops all that follows, later constants included.
    // OpeningOf depends on this stop; FilledIn never causes it, because its lookup gives a value
    // for every name.
    if (!field) return filled;
    filled += *field;
    at = close + 1;
  }
  // Reached when the text ends in a field, as the usage line does with {tool}, or when the text is
  // empty.
  return filled;
}

// `text` with its constants and `fields` filled in, each field in
// `language`.
std::string FilledIn(const char* text, Language language, const std::vector<Field>& fields) {
  // The lookup's return statements must all have the same type for the lambda's type to be
  // deduced, which is why the plain strings below are wrapped in an optional.
  return Filled(text, [&](std::string_view name) {
    // Constants come before the caller's fields, so a caller cannot replace {host} or {tool} by
    // passing a field of that name.
    if (std::optional<std::string> constant = ConstantField(name)) return constant;
    for (const Field& field : fields) {
      // The first field with the name wins; a later one of the same name is passed over.
      if (name != field.name) continue;
      // A part or an option's meaning carries words in both languages, and `own_words` marks it.
      // Other fields, such as a file name or a number, have one text for both languages, held in
      // `english`, which is why a Japanese line may still take that member.
      const bool japanese = language == Language::kJapanese && field.own_words;
      return std::optional<std::string>(japanese ? field.japanese : field.english);
    }
    // An unknown field is put back with its braces instead of being dropped. The reading back
    // needs this: it composes a line with no fields and splits the result at the braces that
    // remain, so "Cannot open file: {file} \n" comes out unchanged and yields a literal, the field
    // "file" and another literal.
    return std::optional<std::string>("{" + std::string(name) + "}");
  });
}

// Picks the text by language alone. Whether a line is fixed to its English words is for the caller
// to settle before it passes the language.
const char* TextIn(const LineText& text, Language language) {
  return language == Language::kJapanese ? text.japanese : text.english;
}

}  // namespace

// The Line must be one of the catalogue's, from 0 to kLineCount - 1. The reference is to a
// constant table, so it stays good for the whole run.
const LineText& TextOf(Line line) { return kLineTexts[static_cast<size_t>(line)]; }

// Gives a line as it is said. For a fixed line such as kIllegalOption, asking for Japanese still
// yields "\n illegal Option.\n".
std::string Compose(Line line, Language language, const std::vector<Field>& fields) {
  const LineText& text = TextOf(line);
  // Only the choice of text gives way for a fixed line; `language` still reaches the fields. A
  // field with its own words would therefore show its Japanese inside the English text, so fixed
  // lines should keep to plain fields; those in the table take "file" or nothing.
  return FilledIn(TextIn(text, text.fixed ? Language::kEnglish : language), language, fields);
}

// Differs from Compose in passing over the fixed mark: for kIllegalOption in Japanese it gives the
// Japanese text, which is never said but explains the line. For lines that are not fixed the two
// give the same result.
std::string MeaningOf(Line line, Language language, const std::vector<Field>& fields) {
  return FilledIn(TextIn(TextOf(line), language), language, fields);
}

// Gives the part of a line's English text that is the same whatever its fields hold. kInUse gives
// "In use: ", and kFolderInUse, with no colon before its first variable field, gives "Another run
// of shadowbox is using the exchange file in ". A text that begins with a variable field, like
// kValueStays, gives an empty string.
std::string OpeningOf(Line line) {
  // With ConstantField as the only lookup, the filling stops at the first variable field, so the
  // colon is searched for only in words that do not change.
  const std::string opening = Filled(TextOf(line).english, ConstantField);
  const size_t colon = opening.find(": ");
  // The 2 keeps the colon and the space after it.
  return colon == std::string::npos ? opening : opening.substr(0, colon + 2);
}

// Prepares fields for a Japanese text by converting those that have a single text. It works on a
// copy, because Speaker::Say may still need the unconverted fields for its English line.
std::vector<Field> Speaker::InUtf8(const std::vector<Field>& fields) const {
  std::vector<Field> converted = fields;
  for (Field& field : converted) {
    // Fields with their own words are left alone: a Japanese text takes their `japanese` member,
    // which is not converted here and so must already be in UTF-8 when the field is made.
    if (!field.own_words) field.english = console_.Utf8Of(field.english);
  }
  return converted;
}

// Says a line once, in the speaker's language where that works and in English otherwise. Callers
// need not know which it was, and get no result back.
void Speaker::Say(Line line, const std::vector<Field>& fields) {
  // The order of the tests matters: the console's Say comes last, so it is not called for an
  // English speaker or a fixed line. When it returns false, control falls through to the English
  // below; when it returns true, the return keeps the line from being said a second time.
  if (language_ != Language::kEnglish && !TextOf(line).fixed &&
      console_.Say(Compose(line, language_, InUtf8(fields)))) {
    return;
  }
  // The fields go in as the caller gave them, without the conversion to UTF-8 that the Japanese
  // text gets. This English wording is what ReadSaidLines can read back.
  const std::string english = Compose(line, Language::kEnglish, fields);
  console_.Err(english.data(), english.size());
}

// Makes a field out of a whole line, such as a hint inside kValueStays. Both languages are
// composed at once, because the choice between them falls only when the outer line is said, and
// may still change to English there.
Field Speaker::Part(const char* field, Line line, const std::vector<Field>& fields) const {
  // The English keeps the fields as given, to match the English line around it. The Japanese must
  // be converted here: when the outer line is said, InUtf8 changes only `english` members and
  // would not reach a file name already set into this text.
  return Field(field, Compose(line, Language::kEnglish, fields),
               Compose(line, Language::kJapanese, InUtf8(fields)));
}

}  // namespace sb
