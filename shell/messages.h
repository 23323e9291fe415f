// shell/messages.h - the add-in's own texts and its one message box: the title "BermWise", the
// error icon, one OK button.
//
// Every message of the add-in goes through the platform's message boxes, where the project
// reader's own message goes too, so the two keep the order in which they were raised.
#pragma once

#include <string>

namespace bermwise::shell {

/// Title of every message box of the add-in.
inline constexpr char kMessageTitle[] = "BermWise";
/// The host that starts the add-in; the refusal names it.
inline constexpr char kHostName[] = "Kolvane";

// The add-in's own messages, verbatim.
inline constexpr char kRunFromHost[] = "から実行して下さい。";  // after kHostName
inline constexpr char kSettingsNotFound[] = "計算用ファイルが見つかりません。";
inline constexpr char kNoEntries[] = "ファイルが設定されていません。";
inline constexpr char kProjectNotFound[] = "ﾌｧｲﾙが見つかりません。";
inline constexpr char kProjectInvalid[] = "ﾌｧｲﾙが不正です。";
inline constexpr char kNoFillLoad[] = "施工工程ﾃﾞｰﾀに盛土がありません。";
/// The corrected project could not be stored (the old file is still whole).
inline constexpr char kProjectNotWritten[] = "ﾌｧｲﾙに書き込めません。";
/// The secant method found that no fill height brings the surface to the target.
inline constexpr char kTargetUnreachable[] = "目標標高に到達できません。";
/// Another run holds the project, or it was changed on disk while this run worked on it.
inline constexpr char kFileInUse[] = "ﾌｧｲﾙが他で使用中です。";
/// Ours: a batch entry whose "level" is no number; its project is not touched.
inline constexpr char kTargetInvalid[] = "目標標高の値が不正です。";
/// Ours: the sought fill would put the crest below the bottom of the profile; not written back.
inline constexpr char kCrestBelowProfile[] = "盛土天端が地層の下端より下になります。";
/// Ours: after kProjectNotWritten and the log's path, when a log of an earlier run is there.
inline constexpr char kStaleLog[] = "残っているログは前回の計算のものです。";

/// The add-in's message box with message, titled kMessageTitle, with the error icon.
void ShowError(const std::string& message);

}  // namespace bermwise::shell
