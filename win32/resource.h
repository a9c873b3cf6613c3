#pragma once
// Resource and control ids shared by the resource script and the code.

#define IDB_LOGO 101
#define IDI_PROGRAM 54
#define IDD_SETUP 130

// Controls of the setup box that the code touches.
#define IDC_RUN 1
#define IDC_QUIT 2
#define IDC_DEFAULTS 3
#define IDC_QUALITY 1000
#define IDC_RESOLUTION 1002
#define IDC_FULLSCREEN 1003
#define IDC_NOSOUND 1004
#define IDC_LOOPING 1005
