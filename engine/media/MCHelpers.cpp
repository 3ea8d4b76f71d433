#include "engine/media/MCHelpers.h"

#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "platform/media/AvErrorText.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iconv.h>

extern "C" {
#include <libavutil/error.h>
}

namespace {

std::string UpToNul(const std::string& s) { return std::string(s.c_str()); }
std::wstring UpToNul(const std::wstring& s) { return std::wstring(s.c_str()); }

// Runs iconv over the whole input; an input unit of `step` bytes the
// conversion cannot take is skipped and reported through onBad.
template <typename OnBad>
std::string IconvAll(const char* to, const char* from, const std::string& in, size_t step, OnBad onBad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    char buf[1024];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof(buf);
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (cut sequence at the end): skip one unit.
        onBad(out);
        src += step;
        left -= left >= step ? step : left;
    }
    char* dst = buf;
    size_t room = sizeof(buf);
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, dst - buf);
    iconv_close(cd);
    return out;
}

std::wstring Utf32ToWide(const std::string& utf32) {
    std::wstring w(utf32.size() / sizeof(wchar_t), L'\0');
    std::memcpy(w.data(), utf32.data(), w.size() * sizeof(wchar_t));
    return w;
}

const char* WideCharset() { return sizeof(wchar_t) == 4 ? "UTF-32LE" : "UTF-16LE"; }

}  // namespace

std::wstring OemToWide(const std::string& text) {
    const char32_t bad = 0xFFFD;
    std::string utf32 = IconvAll(WideCharset(), "GBK", UpToNul(text), 1, [&](std::string& out) {
        out.append(reinterpret_cast<const char*>(&bad), sizeof(bad));
    });
    return Utf32ToWide(utf32);
}

std::string WideToOem(const std::wstring& text) {
    const std::wstring w = UpToNul(text);
    std::string in(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
    // A character GBK lacks: one '?' per wide character skipped.
    return IconvAll("GBK", WideCharset(), in, sizeof(wchar_t), [](std::string& out) { out.push_back('?'); });
}

std::string Utf8ToOem(const std::string& text) { return WideToOem(Utf8ToWide(text)); }
std::string OemToUtf8(const std::string& text) { return WideToUtf8(OemToWide(text)); }

namespace {
template <typename S>
S ExtensionOf(const S& path) {
    static const typename S::value_type kSeparators[] = {'/', 0};
    size_t dot = ombrilo::FindExtensionDot(path, kSeparators);
    return dot == S::npos ? S() : path.substr(dot + 1);
}
template <typename S>
S DirectoryOf(const S& path) {
    auto sep = path.find_last_of('/');
    return sep == S::npos ? path : path.substr(0, sep);
}
template <typename S>
S TitleOf(const S& path) {
    auto sep = path.find_last_of('/');
    size_t from = sep == S::npos ? 0 : sep;
    auto dot = path.find_last_of('.');
    if (dot == S::npos || (sep != S::npos && dot < sep)) return path.substr(from);
    return path.substr(from, dot - from);
}
}  // namespace

std::wstring GetPathExtension(const std::wstring& path) { return ExtensionOf(path); }
std::string GetPathExtension(const std::string& path) { return ExtensionOf(path); }
std::wstring GetPathDirectory(const std::wstring& path) { return DirectoryOf(path); }
std::string GetPathDirectory(const std::string& path) { return DirectoryOf(path); }
std::wstring GetPathTitle(const std::wstring& path) { return TitleOf(path); }
std::string GetPathTitle(const std::string& path) { return TitleOf(path); }

int64_t GetFileSize(const std::wstring& path) {
    // What a reader of the file sees: 0 when it does not open.
    if (IsDirectoryPath(path)) return 0;
    int64_t size = ombrilo::FileSizeOf(path, true);
    return size < 0 ? 0 : size;
}

std::vector<std::wstring> SplitText(const std::wstring& text, const std::wstring& delimiter) {
    if (delimiter.empty()) return {};
    return ombrilo::CutAtAnyChar(text, delimiter, true);
}

std::wstring IntToWide(int32_t value) { return std::to_wstring(value); }

char* ByteToCString(int value) {
    char* buf = new char[4]{};
    buf[0] = static_cast<char>(value & 0xFF);
    return buf;
}

std::string ExtensionToFormatName(const std::string& extension) {
    std::string e = extension;
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (e == "mpeg") return "mpg";
    if (e == "wma" || e == "asf") return "wmv";
    if (e == "ts" || e == "m2t" || e == "m2ts" || e == "mts") return "mpegts";
    return e;
}

double ParseClockText(const std::wstring& text) {
    auto number = [](const std::wstring& s) { return std::wcstod(s.c_str(), nullptr); };
    size_t c1 = text.find(L':');
    if (c1 == std::wstring::npos) return number(text);
    double hours = number(text.substr(0, c1 + 1));
    std::wstring rest = text.substr(c1 + 1);
    size_t c2 = rest.find(L':');
    if (c2 == std::wstring::npos) return hours * 3600 + number(rest) * 60;
    double minutes = number(rest.substr(0, c2 + 1));
    double seconds = number(rest.substr(c2 + 1));
    return hours * 3600 + minutes * 60 + seconds;
}

namespace {
struct ErrorRow {
    const char* tag;
    int code;
    const char* text;
};

const ErrorRow kErrorTable[] = {
    {"BSF_NOT_FOUND", AVERROR_BSF_NOT_FOUND, "未找到相关比特流处理器"},
    {"BUG", AVERROR_BUG, "未知内部错误"},
    {"BUG2", AVERROR_BUG2, "未知内部错误"},
    {"BUFFER_TOO_SMALL", AVERROR_BUFFER_TOO_SMALL, "缓冲区太小"},
    {"DECODER_NOT_FOUND", AVERROR_DECODER_NOT_FOUND, "未找到解码器"},
    {"DEMUXER_NOT_FOUND", AVERROR_DEMUXER_NOT_FOUND, "未找到解封装器"},
    {"ENCODER_NOT_FOUND", AVERROR_ENCODER_NOT_FOUND, "未找到编码器"},
    {"EOF", AVERROR_EOF, "文件读取已结束"},
    {"EXIT", AVERROR_EXIT, "程序要求立即退出"},
    {"EXTERNAL", AVERROR_EXTERNAL, "外部库异常(请调低输出参数比特率、分辨率等重试)"},
    {"FILTER_NOT_FOUND", AVERROR_FILTER_NOT_FOUND, "未找到滤镜"},
    {"INPUT_CHANGED", AVERROR_INPUT_CHANGED, "输入参数已改变"},
    {"INVALIDDATA", AVERROR_INVALIDDATA, "检测到无效数据输入(检测输入文件)"},
    {"MUXER_NOT_FOUND", AVERROR_MUXER_NOT_FOUND, "未找到封装器"},
    {"OPTION_NOT_FOUND", AVERROR_OPTION_NOT_FOUND, "参数设置不合理"},
    {"OUTPUT_CHANGED", AVERROR_OUTPUT_CHANGED, "输出参数已改变"},
    {"PATCHWELCOME", AVERROR_PATCHWELCOME, "未被完美实现，欢迎您到ffmpeg的类库中实现"},
    {"PROTOCOL_NOT_FOUND", AVERROR_PROTOCOL_NOT_FOUND, "未实现的传输控制协议"},
    {"STREAM_NOT_FOUND", AVERROR_STREAM_NOT_FOUND, "未找到对应流"},
    {"UNKNOWN", AVERROR_UNKNOWN, "发生未知错误"},
    {"EXPERIMENTAL", AVERROR_EXPERIMENTAL, "功能尚处于实验阶段"},
    {"INPUT_AND_OUTPUT_CHANGED", AVERROR_INPUT_CHANGED | AVERROR_OUTPUT_CHANGED, "输入和输出参数均已改变"},
    {"HTTP_BAD_REQUEST", AVERROR_HTTP_BAD_REQUEST, "Server returned 400 Bad Request"},
    {"HTTP_UNAUTHORIZED", AVERROR_HTTP_UNAUTHORIZED, "Server returned 401 Unauthorized (authorization failed)"},
    {"HTTP_FORBIDDEN", AVERROR_HTTP_FORBIDDEN, "Server returned 403 Forbidden (access denied)"},
    {"HTTP_NOT_FOUND", AVERROR_HTTP_NOT_FOUND, "Server returned 404 Not Found"},
    {"HTTP_OTHER_4XX", AVERROR_HTTP_OTHER_4XX, "Server returned 4XX Client Error, but not one of 40{0,1,3,4}"},
    {"HTTP_SERVER_ERROR", AVERROR_HTTP_SERVER_ERROR, "Server returned 5XX Server Error reply"},
    {"E2BIG", AVERROR(E2BIG), "参数列表过长"},
    {"EACCES", AVERROR(EACCES), "权限不足"},
    {"EAGAIN", AVERROR(EAGAIN), "资源暂时不可用，请重试"},
    {"EBADF", AVERROR(EBADF), "无效的文件描述符"},
    {"EBUSY", AVERROR(EBUSY), "设备或资源忙"},
    {"ECHILD", AVERROR(ECHILD), "没有子进程"},
    {"EDEADLK", AVERROR(EDEADLK), "资源死锁"},
    {"EDOM", AVERROR(EDOM), "数学参数超出定义域"},
    {"EEXIST", AVERROR(EEXIST), "文件已存在"},
    {"EFAULT", AVERROR(EFAULT), "地址错误"},
    {"EFBIG", AVERROR(EFBIG), "文件过大"},
    {"EILSEQ", AVERROR(EILSEQ), "非法字节序列"},
    {"EINTR", AVERROR(EINTR), "操作被中断"},
    {"EINVAL", AVERROR(EINVAL), "无效参数"},
    {"EIO", AVERROR(EIO), "IO端口异常"},
    {"EISDIR", AVERROR(EISDIR), "是一个文件夹"},
    {"EMFILE", AVERROR(EMFILE), "打开的文件过多"},
    {"EMLINK", AVERROR(EMLINK), "链接过多"},
    {"ENAMETOOLONG", AVERROR(ENAMETOOLONG), "文件名过长"},
    {"ENFILE", AVERROR(ENFILE), "系统打开的文件过多"},
    {"ENODEV", AVERROR(ENODEV), "未找到设备"},
    {"ENOENT", AVERROR(ENOENT), "未找到对应文件或文件夹"},
    {"ENOEXEC", AVERROR(ENOEXEC), "可执行文件格式错误"},
    {"ENOLCK", AVERROR(ENOLCK), "No locks available"},
    {"ENOMEM", AVERROR(ENOMEM), "内存不足"},
    {"ENOSPC", AVERROR(ENOSPC), "硬件(磁盘)存储空间不足"},
    {"ENOSYS", AVERROR(ENOSYS), "功能未实现"},
    {"ENOTDIR", AVERROR(ENOTDIR), "不是文件夹"},
    {"ENOTEMPTY", AVERROR(ENOTEMPTY), "文件夹不为空"},
    {"ENOTTY", AVERROR(ENOTTY), "不适当的IO控制操作"},
    {"ENXIO", AVERROR(ENXIO), "没有该设备或地址"},
    {"EPERM", AVERROR(EPERM), "操作不允许"},
    {"EPIPE", AVERROR(EPIPE), "管道已断开"},
    {"ERANGE", AVERROR(ERANGE), "结果超出范围"},
    {"EROFS", AVERROR(EROFS), "只读文件系统"},
    {"ESPIPE", AVERROR(ESPIPE), "无效的定位操作"},
    {"ESRCH", AVERROR(ESRCH), "没有该进程"},
    {"EXDEV", AVERROR(EXDEV), "Cross-device link"},
};
static_assert(sizeof(kErrorTable) / sizeof(kErrorTable[0]) == 66);
}  // namespace

std::string MediaErrorTableText(int code) {
    for (const ErrorRow& row : kErrorTable)
        if (row.code == code) return row.text;
    return {};
}

void MCErrorInfo::Set(int errorCode, const char* whereTag) {
    code = errorCode;
    text = MediaErrorTableText(errorCode);
    if (text.empty()) text = ombrilo::AvErrorText(errorCode);
    where = whereTag ? whereTag : "";
}
