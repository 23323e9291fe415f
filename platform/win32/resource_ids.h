// platform/win32/resource_ids.h - the numbers of the Win32 programs' resources, shared by the
// resource scripts and the code that loads them (plain macros: the resource compiler reads them).
#pragma once

// The installer's confirmation dialog, its icon and its controls; the dialog's buttons are the
// system's IDOK (start) and IDCANCEL (cancel).
#define BERMWISE_IDD_INSTALL 101
#define BERMWISE_IDI_INSTALL 102
#define BERMWISE_IDC_INSTRUCTION 1001
#define BERMWISE_IDC_FIRST_FIELD 1002   /* 1002 to 1005, top to bottom */
#define BERMWISE_IDC_FIRST_CAPTION 1012 /* the caption beside field 1002 + n is 1012 + n */
#define BERMWISE_INSTALL_FIELDS 4

// The programs' own icon (bermwise.exe, bermwise-cli.exe): the lowest number, so that it is the
// first icon group, the one the system shows for the program file.
#define BERMWISE_IDI_PROGRAM 1

// The row icons of the add-in window's result list (ImageList1), in the list's image order.
#define BERMWISE_IDI_LIST_ERROR 201
#define BERMWISE_IDI_LIST_STANDARD 202
#define BERMWISE_IDI_LIST_FILE 203
#define BERMWISE_IDI_LIST_SUCCESS 204

// The add-in window's controls: the boxes txtLev 0 to 2, and Command1 0 and 1 as the system's
// default and cancel identifiers, so that Enter and Esc reach them as in a dialog.
#define BERMWISE_IDC_TXTLEV0 300 /* 300 to 302 */
#define BERMWISE_IDC_LISTVIEW1 310
#define BERMWISE_IDC_PROGRESSBAR1 311
#define BERMWISE_IDC_CMDGRAPH 312

// The chart window's button 報告書を保存 and the two columns of its design figures.
#define BERMWISE_IDC_CMDREPORT 320
#define BERMWISE_IDC_FIGURE_CAPTIONS 321
#define BERMWISE_IDC_FIGURE_VALUES 322

// The chart window's menu commands for chart k (from 0): copy and save.
#define BERMWISE_IDM_CHART_COPY 400 /* 400 + k */
#define BERMWISE_IDM_CHART_SAVE 450 /* 450 + k */
