// The settings dialog's window class and control ids, for the dialog and for
// the programs that drive it in tests.  None is IDOK or IDCANCEL: the dialog's
// keyboard handling sends those for Enter and Escape, which must press nothing.
#pragma once

namespace pavonix::config_ids {

constexpr char kWindowClass[] = "TSaverConfigForm";

constexpr int PCConfig = 100;
constexpr int TSSettings = 101;
constexpr int TSAbout = 102;
constexpr int OKBtn = 110;
constexpr int CancelBtn = 111;
constexpr int ApplyBtn = 112;
constexpr int bvLine1 = 113;
constexpr int EDInterval = 120;
constexpr int SpBtnInterval = 121;
constexpr int rbNormalize = 122;
constexpr int rbRandomize = 123;
constexpr int rbSoundOn = 124;
constexpr int rbSoundOff = 125;
constexpr int GroupBox4 = 130;
constexpr int GroupBox5 = 131;
constexpr int GroupBox6 = 132;
constexpr int StaticText4 = 133;
constexpr int StaticText1 = 134;
constexpr int LblInterval = 135;
constexpr int Label8 = 136;
constexpr int Label7 = 137;
constexpr int Label6 = 138;
constexpr int Image1 = 140;
constexpr int Label1 = 141;
constexpr int Label2 = 142;
constexpr int Label3 = 143;
constexpr int Label4 = 144;
constexpr int Label5 = 145;
constexpr int GroupBox7 = 150;    // Monitors
constexpr int GroupBox8 = 151;    // Continue
constexpr int StaticText5 = 152;
constexpr int StaticText6 = 153;
constexpr int rbMonitorsEach = 154;
constexpr int rbMonitorsSame = 155;
constexpr int rbMonitorsPrimary = 156;
constexpr int rbContinueOn = 157;
constexpr int rbContinueOff = 158;
constexpr int GroupBox9 = 159;    // Motion
constexpr int StaticText7 = 160;
constexpr int rbMotionOff = 161;
constexpr int rbMotionGentle = 162;

}  // namespace pavonix::config_ids
