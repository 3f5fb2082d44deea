// The ids of the installer window's controls and of its resources, shared by the
// window, its resource script and the end-to-end tests that find the controls.
// Plain defines, so that the resource compiler reads them too.
#pragma once

// Never 1 or 2: the dialog manager would press a button with IDOK or IDCANCEL
// on Enter or Escape anywhere in the window.
#define CORVESSA_ID_IMAGE_BG 101
#define CORVESSA_ID_TITLE 102
#define CORVESSA_ID_MEMO_INSTALL 103
#define CORVESSA_ID_MEMO_SETUP 104
#define CORVESSA_ID_PROGRESS_SETUP 105
#define CORVESSA_ID_BEVEL1 106
#define CORVESSA_ID_BTN_START 107
#define CORVESSA_ID_BTN_CANCEL 108
#define CORVESSA_ID_LBL_BY_ART 109
// The kind of install, below the other controls.
#define CORVESSA_ID_BEVEL2 110
#define CORVESSA_ID_ONLY_FOR_ME 111
#define CORVESSA_ID_FOR_EVERYONE 112

// The palette picture, a 256-colour bitmap drawn at build time.
#define CORVESSA_IDB_PALETTE 200

// The window classes, by which tests find the windows.
#define CORVESSA_MAIN_FORM_CLASS "TMainForm"
#define CORVESSA_APPLICATION_CLASS "CorvessaApplication"
