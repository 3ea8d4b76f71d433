#pragma once
// The connections between parts of different layers that only the program
// itself makes: the task dialog's region picker, the usage event after a
// finished recording, the recorded-file list's recommendation page and the
// web view behind every web control.
namespace ombrilo::shell {

// The task dialog's "Reset Area" opens the region dialog.
void InstallRegionPicker();
// Every finished recording sends its usage event (when reporting is on).
void InstallRecordEvents();
// The edit button of a recorded-file row opens the recommendation page; the
// controller lives until ReleaseRecommendations.
void InstallRecommendations();
void ReleaseRecommendations();
// The camera settings buttons open the dialog of the device's controls.
void InstallCameraSettings();
// Qt WebEngine behind the kit's web control ("wkeWebkit"). Before the
// application object exists (the engine needs shared GL contexts).
void PrepareWebEngine();
// After the application object exists.
void InstallWebView();

// The crash catcher, first thing at start-up: a crash leaves a report in the
// state folder.
void InstallCrashCatcher();
// Reports left by earlier runs: offers to show their folder and, when an
// https report address is configured and the user agrees, sends them. A
// report is offered once, unless the user agreed and it could not be sent:
// then it is offered again at the next start. Runs modal tips over owner.
void OfferCrashReports();

}  // namespace ombrilo::shell
