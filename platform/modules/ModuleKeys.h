#pragma once
// The ids, settings keys and signal names that the engine and our libobs
// modules must spell alike: each is written here once and both sides use
// the constant. Odd spellings are the stored names and stay as they are.

namespace ombrilo::keys {

// Source and output ids.
inline constexpr const char kMonitorCaptureId[] = "monitor_capture";
inline constexpr const char kMonitorCompatableCaptureId[] = "monitor_compatable_capture";
inline constexpr const char kWindowCaptureId[] = "window_capture";
inline constexpr const char kDShowInputId[] = "dshow_input";
inline constexpr const char kColorSourceId[] = "color_source";
inline constexpr const char kImageSourceId[] = "image_source";
inline constexpr const char kTextGdiplusId[] = "text_gdiplus";
inline constexpr const char kWasapiInputCaptureId[] = "wasapi_input_capture";
inline constexpr const char kWasapiOutputCaptureId[] = "wasapi_output_capture";
inline constexpr const char kWin32ClickSoundId[] = "win32_click_sound";
inline constexpr const char kOutputId[] = "ffmpeg_output";

// The monitor capture sources.
inline constexpr const char kMonitor[] = "monitor";
inline constexpr const char kCompatibility[] = "compatibility";
inline constexpr const char kCaptureCursor[] = "capture_cursor";
inline constexpr const char kScaleWidth[] = "scale_width";
inline constexpr const char kScaleHeight[] = "scale_height";

// The window capture source.
inline constexpr const char kWindow[] = "window";
inline constexpr const char kWindowHost[] = "window_host";
inline constexpr const char kWindowTitle[] = "window_title";
inline constexpr const char kWindowClass[] = "window_class";
inline constexpr const char kWindowExe[] = "window_exe";
inline constexpr const char kCursor[] = "cursor";

// Click highlight of the monitor and window captures; the two buttons' own keys.
inline constexpr const char kAnimateRadiu[] = "animate_radiu";
inline constexpr const char kOpenAnimateLbutton[] = "open_animate_lbutton";
inline constexpr const char kOpenAnimateRbutton[] = "open_animate_rbutton";
inline constexpr const char kColorAnimateLbutton[] = "color_animate_lbutton";
inline constexpr const char kColorAnimateRbutton[] = "color_animate_rbutton";

// The monitor and window captures count their grabs and their renders:
// procedure "get_capture_counts" (out int "grabs", out int "renders").
inline constexpr const char kProcGetCaptureCounts[] = "get_capture_counts";
inline constexpr const char kGrabs[] = "grabs";
inline constexpr const char kRenders[] = "renders";

// The camera source: settings, its two buttons and the frame hand-over.
inline constexpr const char kVideoDeviceId[] = "video_device_id";
inline constexpr const char kResolution[] = "resolution";
inline constexpr const char kResType[] = "res_type";
inline constexpr const char kFrameInterval[] = "frame_interval";
inline constexpr const char kDeactivateWhenNotShowing[] = "deactivate_when_not_showing";
inline constexpr const char kActive[] = "active";
inline constexpr const char kActivate[] = "activate";
inline constexpr const char kVideoConfig[] = "video_config";
inline constexpr const char kTransportImageData[] = "transport_image_data";
// The device's own controls: the values set this run (object of decimal
// control id -> value), applied again whenever the device opens; and the two
// procedures that list them (out string "json") and set one (in int "id", in
// int "value", out bool "ok").
inline constexpr const char kCameraControls[] = "camera_controls";
inline constexpr const char kProcGetCameraControls[] = "get_camera_controls";
inline constexpr const char kProcSetCameraControl[] = "set_camera_control";

// The sound device sources.
inline constexpr const char kDeviceId[] = "device_id";
inline constexpr const char kUseDeviceTiming[] = "use_device_timing";

// The colour source (width and height also size the text box).
inline constexpr const char kColor[] = "color";
inline constexpr const char kWidth[] = "width";
inline constexpr const char kHeight[] = "height";

// The image source.
inline constexpr const char kFile[] = "file";
inline constexpr const char kUnload[] = "unload";

// The text source; the font is an object of face, style, size and flags.
inline constexpr const char kText[] = "text";
inline constexpr const char kFont[] = "font";
inline constexpr const char kFace[] = "face";
inline constexpr const char kStyle[] = "style";
inline constexpr const char kSize[] = "size";
inline constexpr const char kFlags[] = "flags";
inline constexpr const char kExtentsWrap[] = "extents_wrap";
inline constexpr const char kBkColor[] = "bk_color";
inline constexpr const char kOutline[] = "outline";
inline constexpr const char kOutlineSize[] = "outline_size";
inline constexpr const char kTimeFormatEnable[] = "time_format_enable";
inline constexpr const char kTimeFormatText[] = "time_format_text";

// The file output.
inline constexpr const char kUrl[] = "url";
inline constexpr const char kFormatName[] = "format_name";
inline constexpr const char kFormatMimeType[] = "format_mime_type";
inline constexpr const char kNeedVideo[] = "needVideo";
inline constexpr const char kNeedAudio[] = "needAudio";
inline constexpr const char kVideoEncoder[] = "video_encoder";
inline constexpr const char kVideoEncoderId[] = "video_encoder_id";
inline constexpr const char kVideoBitrate[] = "video_bitrate";
inline constexpr const char kVideoQuality[] = "video_quality";
inline constexpr const char kVideoEncodeMode[] = "video_encode_mode";
inline constexpr const char kVideoQmin[] = "video_qmin";
inline constexpr const char kVideoQmax[] = "video_qmax";
inline constexpr const char kVideoBframe[] = "video_bframe";
inline constexpr const char kGopSize[] = "gop_size";
inline constexpr const char kAudioEncoder[] = "audio_encoder";
inline constexpr const char kAudioEncoderId[] = "audio_encoder_id";
inline constexpr const char kAudioBitrate[] = "audio_bitrate";
inline constexpr const char kAudioSamplerate[] = "audio_samplerate";
inline constexpr const char kAudioChannel[] = "audio_channel";
inline constexpr const char kAudioCompresslevel[] = "audio_compresslevel";
inline constexpr const char kAudioGrobalQuality[] = "audio_grobalQuality";
inline constexpr const char kLimitDuration[] = "limit_duration";
inline constexpr const char kLimitFileSize[] = "limit_file_size";
inline constexpr const char kSubsectionDir[] = "subsection_dir";
inline constexpr const char kSubsectionDuration[] = "subsection_duration";
inline constexpr const char kSubsectionFileSize[] = "subsection_file_size";
inline constexpr const char kSubsectionFileName[] = "subsection_fileName";
inline constexpr const char kVideoIsAddwtmark[] = "video_isAddwtmark";
inline constexpr const char kVideoWtmarkPath[] = "video_wtmark_path";
inline constexpr const char kAudioIsAddwtmark[] = "audio_isAddwtmark";
inline constexpr const char kAudioWtmarkPath[] = "audio_wtmark_path";

// Signals of the file output beyond libobs's own.
inline constexpr const char kSignalFfDeactive[] = "ffdeactive";
inline constexpr const char kSignalSuccessSubsection[] = "successSubsection";
// Before a file is created: the path about to be written, so the host can
// find it again should the program die before the file is finished.
inline constexpr const char kSignalFfOpen[] = "ffopen";
// The recording ended by itself at its time or size limit: "limit" is
// "time" or "size". Emitted before the output's "stop".
inline constexpr const char kSignalLimitReached[] = "limitReached";
// A container that a crash leaves unreadable (WTV) is recorded into
// "<file><this>" (Matroska) and converted when the recording ends; the
// journal names that file, and what it names with this ending is converted
// to "<file>" when recovered.
inline constexpr const char kCrashSafeSuffix[] = ".recording.mkv";

}  // namespace ombrilo::keys
