#include "common/DiskSpace.h"

#include <fcntl.h>
#include <mntent.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <set>

#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/StrUtil.h"

namespace {

// The path itself, or its nearest existing ancestor (a recording's folder
// may not exist yet).
std::string ExistingPart(const std::wstring& path) {
    std::filesystem::path p(StrW2U8(path));
    std::error_code ec;
    while (!p.empty() && !std::filesystem::exists(p, ec)) {
        auto parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    return p.string();
}

bool Statvfs(const std::string& path, struct statvfs& st) { return !path.empty() && statvfs(path.c_str(), &st) == 0; }

struct Mount {
    std::string dir;
    int type;
};

std::vector<Mount> Mounts() {
    static const std::set<std::string> kRemote = {"nfs",        "nfs4",  "cifs", "smb3", "smbfs",    "9p",
                                                  "fuse.sshfs", "sshfs", "afs",  "ceph", "glusterfs"};
    std::vector<Mount> out;
    std::set<std::string> seen;
    FILE* f = setmntent("/proc/self/mounts", "r");
    if (!f) return out;
    struct mntent ent {};
    char buf[4096];
    while (getmntent_r(f, &ent, buf, sizeof buf)) {
        std::string dir = ent.mnt_dir, type = ent.mnt_type, src = ent.mnt_fsname;
        int kind = DRIVE_UNKNOWN;
        if (kRemote.count(type))
            kind = DRIVE_REMOTE;
        else if (type == "iso9660" || type == "udf")
            kind = DRIVE_CDROM;
        else if (src.rfind("/dev/", 0) == 0)
            kind = (dir.rfind("/media/", 0) == 0 || dir.rfind("/run/media/", 0) == 0) ? DRIVE_REMOVABLE : DRIVE_FIXED;
        else if (dir == "/")
            kind = DRIVE_FIXED;  // overlay or similar root
        if (kind == DRIVE_UNKNOWN || !seen.insert(dir).second) continue;
        if (dir.back() != '/') dir += '/';
        out.push_back({dir, kind});
    }
    endmntent(f);
    return out;
}

}  // namespace

uint64_t GetDiskFreeBytes(const std::wstring& path) {
    struct statvfs st {};
    if (path.empty() || !Statvfs(ExistingPart(path), st)) return 0;
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

bool GetDiskSpace(const std::wstring& path, uint64_t& available, uint64_t& total, std::wstring& error) {
    available = total = 0;
    error.clear();
    if (path.empty() || path[0] != L'/') {
        error = FormatString(L"Err:%ls,路径非法,%ls", L"GetDiskSpace", path);
        return false;
    }
    std::string existing = ExistingPart(path);
    struct statvfs st {};
    if (!Statvfs(existing, st)) {
        error = FormatString(L"Err:%ls,无法获取磁盘容量,%ls,%d", L"GetDiskSpace", StrU82W(existing), errno);
        return false;
    }
    available = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    total = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
    return true;
}

bool IsDiskSpaceEnough(const std::wstring& path, uint64_t size1, uint64_t size2) {
    uint64_t avail = 0, total = 0;
    std::wstring err;
    if (!GetDiskSpace(path, avail, total, err)) return false;
    // Compared without the sum, which could wrap for sizes a server claims.
    return size1 <= avail && size2 <= avail - size1;
}

bool GetDiskFreeRatio(const std::wstring& path, float& ratio, std::wstring& error) {
    uint64_t avail = 0, total = 0;
    if (!GetDiskSpace(path, avail, total, error)) return false;
    ratio = total ? static_cast<float>(static_cast<double>(avail) / static_cast<double>(total)) : 0.0f;
    return true;
}

int GetDriveTypeOf(const std::wstring& root) {
    std::string r = StrW2U8(root);
    if (r.empty() || r.back() != '/') r += '/';
    for (const auto& m : Mounts())
        if (m.dir == r) return m.type;
    return DRIVE_UNKNOWN;
}

void GetLogicalDriveStringsLinked(size_t size, wchar_t* buffer) {
    if (!buffer || size == 0) return;
    std::memset(buffer, 0, size * sizeof(wchar_t));
    size_t pos = 0;
    for (const auto& m : Mounts()) {
        std::wstring w = StrU82W(m.dir);
        if (pos + w.size() + 2 > size) break;  // keep the final empty entry
        std::wmemcpy(buffer + pos, w.c_str(), w.size());
        pos += w.size() + 1;
    }
}

CDriveList::CDriveList(bool /*linkedToken: one user's view of the mounts here*/) {
    wchar_t buf[4096];
    GetLogicalDriveStringsLinked(4096, buf);
    for (const wchar_t* p = buf; *p; p += std::wcslen(p) + 1) {
        std::wstring root = p;
        m_roots[GetDriveTypeOf(root)].push_back(root);
        m_roots[-1].push_back(root);
    }
}

std::vector<std::wstring>& CDriveList::GetRoots(int type) { return m_roots[type]; }

bool CDriveList::IsFreestDrive(const std::wstring& path, int type) {
    uint64_t free = GetDiskFreeBytes(path);
    for (const auto& root : GetRoots(type))
        if (GetDiskFreeBytes(root) > free) return false;
    return true;
}

std::wstring CDriveList::GetFreestDrive(int type) {
    uint64_t best = 0;
    std::wstring result;
    for (const auto& root : GetRoots(type)) {
        uint64_t f = GetDiskFreeBytes(root);
        if (f > best) best = f;
        if (f == best) result = root;
    }
    return result;
}

std::wstring GetBestDrive(bool probeWritable, int excludedType) {
    wchar_t buf[4096];
    GetLogicalDriveStringsLinked(4096, buf);
    uint64_t bestMb = 0;
    std::wstring best;
    for (const wchar_t* p = buf; *p; p += std::wcslen(p) + 1) {
        std::wstring root = p;
        if (GetDriveTypeOf(root) == excludedType) continue;
        uint64_t avail = 0, total = 0;
        std::wstring err;
        if (!GetDiskSpace(root, avail, total, err)) continue;
        uint64_t mb = avail >> 20;
        if (mb <= bestMb) continue;
        if (probeWritable) {
            std::string tmpl = StrW2U8(root) + StrW2U8(RandomString(8).substr(0, 3)) + "XXXXXX";
            int fd = mkstemp(tmpl.data());
            if (fd < 0) continue;
            close(fd);
            if (!ShellDeleteFiles(StrU82W(tmpl))) continue;
        }
        bestMb = mb;
        best = root;
    }
    return best;
}
