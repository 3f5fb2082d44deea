// The Maker's window classes and control ids, for its windows and for the
// programs that drive them in tests.  None of the buttons of the main window is
// IDOK or IDCANCEL: the keyboard handling sends those for Enter and Escape.
#pragma once

namespace pavonix::maker_ids {

constexpr char kMainClass[] = "PavonixMaker";
constexpr char kPreviewClass[] = "PavonixMakerPreview";
constexpr char kPageClass[] = "PavonixMakerPage";
constexpr char kInstallerClass[] = "PavonixMakerInstaller";

// The slides.
constexpr int SlidesGroup = 100;
constexpr int SlideList = 101;
constexpr int AddPictures = 102;
constexpr int AddFolder = 103;
constexpr int RemoveSlides = 104;
constexpr int SlideUp = 105;
constexpr int SlideDown = 106;
constexpr int SortByName = 107;
constexpr int SortByDate = 108;

// The music.
constexpr int MusicGroup = 120;
constexpr int TrackList = 121;
constexpr int AddMusic = 122;
constexpr int RemoveTracks = 123;
constexpr int TrackUp = 124;
constexpr int TrackDown = 125;
constexpr int Play = 126;
constexpr int Stop = 127;

// The pages: the show's settings and the effects.
constexpr int Pages = 140;
constexpr int ShowPage = 141;
constexpr int EffectsPage = 142;

constexpr int ShowGroup = 150;
constexpr int IntervalLabel = 151;
constexpr int Interval = 152;
constexpr int IntervalSpin = 153;
constexpr int OrderLabel = 154;
constexpr int Sequential = 155;
constexpr int Random = 156;
constexpr int SoundGroup = 157;
constexpr int SoundLabel = 158;
constexpr int SoundOn = 159;
constexpr int SoundOff = 160;
constexpr int SoundContinue = 161;
constexpr int FirstSoundOnly = 162;
constexpr int EndGroup = 163;
constexpr int IgnoreMouseMove = 164;
constexpr int PicturesGroup = 165;
constexpr int TargetLabel = 166;
constexpr int Target = 167;
constexpr int Upright = 168;
constexpr int QualityLabel = 169;
constexpr int Quality = 170;
constexpr int QualitySpin = 171;
constexpr int QualityRange = 172;
constexpr int AroundLabel = 173;
constexpr int Around = 174;
constexpr int CaptionLabel = 175;
constexpr int Caption = 176;
constexpr int PicturesNote = 177;
constexpr int MotionLabel = 178;
constexpr int Motion = 179;

constexpr int EffectList = 180;
constexpr int AllEffects = 181;
constexpr int NoEffects = 182;
constexpr int WholeShow = 183;
constexpr int Preview = 184;

// The bottom row.
constexpr int Status = 200;
constexpr int Progress = 201;
constexpr int CancelBuild = 202;
constexpr int FullScreen = 203;
constexpr int OpenPackage = 204;
constexpr int SavePackage = 205;
constexpr int MakeInstaller = 206;

// The installer dialog; OK and Cancel are IDOK (1) and IDCANCEL (2).
constexpr int NameLabel = 300;
constexpr int Name = 301;
constexpr int FolderLabel = 302;
constexpr int Folder = 303;
constexpr int Browse = 304;
constexpr int DialogNote = 305;

// The columns of the slide list.
constexpr int kColumnName = 0;
constexpr int kColumnSize = 1;
constexpr int kColumnCaption = 2;
constexpr int kColumnNotes = 3;

}  // namespace pavonix::maker_ids
