#pragma once

// The names by which automation and accessibility tools find the main
// window's controls: each control carries its name as its objectName, and
// these names never change, so scripts written against one version go on
// finding the same controls. The code names the controls by role; this is
// the one table between the two: the role on the left, the name on the right.
namespace gc::form {

inline constexpr char kWindow[] = "Form1";
inline constexpr char kNoRetryCheck[] = "CheckBox1";
inline constexpr char kNoRecalculationCheck[] = "CheckBox2";
inline constexpr char kNoMapCheck[] = "CheckBox3";
inline constexpr char kSettingsBevel[] = "Bevel1";
inline constexpr char kDelayLabel[] = "Label1";
inline constexpr char kDelayEdit[] = "Edit1";
inline constexpr char kRetryCountLabel[] = "Label2";
inline constexpr char kRetryCountEdit[] = "Edit5";
inline constexpr char kRetryMark[] = "Image1";
inline constexpr char kLoadButton[] = "BitBtn5";
inline constexpr char kSaveTextButton[] = "BitBtn8";
inline constexpr char kStoppingLabel[] = "Label5";
inline constexpr char kStartButton[] = "BitBtn3";
inline constexpr char kStopButton[] = "BitBtn1";
inline constexpr char kSaveGpxButton[] = "BitBtn6";
inline constexpr char kRowCountLabel[] = "Label6";
inline constexpr char kRowCountEdit[] = "Edit6";
inline constexpr char kRequestedLabel[] = "Label3";
inline constexpr char kRequestedEdit[] = "Edit3";
inline constexpr char kExtractedLabel[] = "Label4";
inline constexpr char kExtractedEdit[] = "Edit4";
inline constexpr char kProgressBar[] = "ProgressBar1";
inline constexpr char kTable[] = "SG1";
inline constexpr char kBrowser[] = "CppWebBrowser1";
inline constexpr char kPageSourceMemo[] = "Memo1";
inline constexpr char kExtractButton[] = "BitBtn4";
inline constexpr char kPageSourceButton[] = "BitBtn2";
inline constexpr char kClearButton[] = "BitBtn7";
inline constexpr char kServiceButton[] = "BitBtn9";
inline constexpr char kListMapButton[] = "BitBtn10";
inline constexpr char kToCheckOnlyCheck[] = "CheckBox4";
inline constexpr char kSummaryLabel[] = "Label7";
inline constexpr char kOutageLabel[] = "Label8";
inline constexpr char kRerunButton[] = "BitBtn11";
inline constexpr char kClassesButton[] = "BitBtn12";
inline constexpr char kShownRowsLabel[] = "Label9";
inline constexpr char kPacingTimer[] = "Timer1";
inline constexpr char kOpenDialog[] = "OpenDialog1";
inline constexpr char kGpxSaveDialog[] = "SaveDialog1";
inline constexpr char kTextSaveDialog[] = "SaveDialog2";

} // namespace gc::form
