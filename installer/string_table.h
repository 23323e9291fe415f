// installer/string_table.h - the installer's string table: what it registers, shows and writes.
// Texts are UTF-8 and at most 255 characters, as the host's own add-in records hold them.
#pragma once

#include <cstddef>
#include <string_view>

namespace bermwise::installer {

// The add-in record (string ids 1 to 11 of the installer's resources).
inline constexpr std::string_view kMessageTitle = "Install";                            // id 1
inline constexpr std::string_view kAddinName = "bermwise";                              // id 2
inline constexpr std::string_view kVersion = "2.00";                                    // id 3
inline constexpr std::string_view kVendor = "Fernhollow co.";                           // id 4
inline constexpr std::string_view kDescription = "計算最終日に確保する盛土標高を計算";  // id 5
inline constexpr std::string_view kModuleFileName = "bermwise.exe";                     // id 6
inline constexpr std::string_view kMenuCaption = "目標標高確保(&G)";                    // id 7
inline constexpr std::string_view kIconIndexText = "0";                                 // id 8
inline constexpr std::string_view kImportFlagText = "-1";                               // id 10
inline constexpr std::string_view kArgumentTemplate = "-a %1";                          // id 11

// Where the host keeps its installation and its add-ins (below HKEY_CURRENT_USER).
inline constexpr std::string_view kHostKey = "Software\\Brannock\\Kolvane";
inline constexpr std::string_view kDirectoryValue = "Directory";
inline constexpr std::size_t kDirectoryCapacity = 260;  // code-page bytes with the terminator
inline constexpr std::string_view kAddinKey = "Software\\Brannock\\Kolvane\\Add-in";
inline constexpr std::string_view kAddinFolder = "Addin";

// A window of the running host carries this in its title ("site.kvp - Kolvane").
inline constexpr std::string_view kHostTitleMark = " - Kolvane";
inline constexpr std::size_t kTitleLimit = 254;  // characters of a title that are looked at

// Messages.
inline constexpr std::string_view kFailureMessage =
    "このアプリケーションでは正常にインストール作業を行うことができません。\r\n"
    "詳しくは提供元へご連絡ください。";
inline constexpr std::string_view kInvalidParameterMessage = "無効なパラメータです。";
inline constexpr std::string_view kInstalledMessage = "正常にインストールされました。";
inline constexpr std::string_view kInstalledHostRunningMessage =
    "正常にインストールされました。\r\n"
    "このモジュールを有効にするには、ツールメニューからオプションを選択し、追加機能の最新の情報に更"
    "新\r\n"
    "を実行するか、Kolvane.exeを再起動してください。";
// Ours: without a display the confirmation dialog cannot be shown, so nothing is installed.
inline constexpr std::string_view kNoDisplayMessage =
    "画面を表示できないため、インストールの確認ダイアログを開けません。"
    "インストールは行われませんでした。";

// Ours: the add-in's program file is held by a running bermwise, so it cannot be replaced;
// nothing is changed.
inline constexpr std::string_view kAddinRunningMessage =
    "bermwiseが実行中のため、インストールできません。\r\n"
    "bermwiseを終了してから、もう一度実行して下さい。";

// The confirmation dialog.
inline constexpr std::string_view kDialogCaption = "Install";
inline constexpr std::string_view kDialogInstruction =
    "以下のKolvane用アドインモジュールをインストールします。";
inline constexpr std::string_view kNameLabel = "名称:";
inline constexpr std::string_view kVersionLabel = "バージョン:";
inline constexpr std::string_view kVendorLabel = "提供元:";
inline constexpr std::string_view kDescriptionLabel = "説明:";
inline constexpr std::string_view kStartLabel = "開始";
inline constexpr std::string_view kCancelLabel = "ｷｬﾝｾﾙ";

// Exit codes.
inline constexpr int kExitFailure = -1;   // settings not loaded, invalid parameter
inline constexpr int kExitNoDisplay = 1;  // ours: the dialog could not be shown
inline constexpr int kUninstalled = 0;
inline constexpr int kUninstallKeyFailed = 2;
inline constexpr int kUninstallNoDirectory = 3;
inline constexpr int kUninstallFileFailed = 4;

}  // namespace bermwise::installer
