/* Resource and control ids of the dialog, the about box and the system menu item. Plain
   preprocessor lines only: the resource script includes this file too. */
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_QUILLMERE_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_REFRESH 1000
#define IDC_STATUS 1001
#define IDC_OPEN_LOG 1002
#define IDC_OPEN_REPORT 1003
#define IDC_FULL_REFRESH 1004

/* System menu command ids keep their lowest four bits clear. */
#define IDM_ABOUTBOX 0x0010
