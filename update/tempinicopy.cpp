#include "update/tempinicopy.h"

#include <algorithm>
#include <memory>

#include "base/encoding.h"
#include "platform/files.h"
#include "platform/initext.h"
#include "utilities/file.h"
#include "utilities/inifile.h"
#include "utilities/tempfile.h"
#include "utilities/text.h"

namespace {

constexpr size_t kWriteChunk = 64 * 1024;

// Deletes the temporary file once, on whichever way the read is left. It
// watches the path variable because the path is known only once the name is chosen.
class TemporaryFileRemover {
public:
    explicit TemporaryFileRemover(const std::wstring& path) : m_path(path) {}
    ~TemporaryFileRemover() { Remove(); }
    TemporaryFileRemover(const TemporaryFileRemover&) = delete;
    TemporaryFileRemover& operator=(const TemporaryFileRemover&) = delete;

    void Remove() {
        if (m_removed || m_path.empty()) return;
        m_removed = true;
        platform::DeleteFile(m_path.c_str());
    }

private:
    const std::wstring& m_path;
    bool m_removed = false;
};

// The INI reader decodes the copy with the toolkit's automatic conversion (a
// byte-order mark, else UTF-8, else ISO 8859-1): judge the text it will see.
bool IsReadableIniCopy(const std::string& bytes) {
    const std::wstring seen = WideFromDetected(bytes);
    return platform::IsIniTextWithinLimits(seen.c_str(), seen.size());
}

}  // namespace

std::string TempIniBytes(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : base::Utf16FromWide(text)) bytes += static_cast<char>(unit & 0xFF);
    return bytes;
}

bool WriteTempIniFile(const std::wstring& text, std::wstring& path) {
    return WriteTempIniCopy(text, path) == TempIniWrite::kWritten;
}

TempIniWrite WriteTempIniCopy(const std::wstring& text, std::wstring& path) {
    if (text.empty()) return TempIniWrite::kEmptyText;
    const std::string bytes = TempIniBytes(text);
    if (!IsReadableIniCopy(bytes)) return TempIniWrite::kBeyondReaderLimits;
    path = MakeTempFileName(L"ini");
    if (path.empty()) return TempIniWrite::kNoName;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeWrite | CFile::modeCreate)) return TempIniWrite::kNotOpened;
    try {
        for (size_t done = 0; done < bytes.size(); done += kWriteChunk)
            file.Write(bytes.data() + done, static_cast<uint32_t>(std::min(kWriteChunk, bytes.size() - done)));
        file.Flush();
    } catch (CException* error) {
        // A partly written copy must not be read as if it were the whole file.
        std::unique_ptr<CException> owned(error);
        return TempIniWrite::kWriteFailed;
    }
    file.Close();
    return TempIniWrite::kWritten;
}

TempIniRead ReadThroughTempIniCopy(const std::wstring& text, int defaultRotationTime) {
    std::wstring tempPath;
    TemporaryFileRemover remover(tempPath);
    TempIniRead read{WriteTempIniCopy(text, tempPath), {}};
    if (read.copy != TempIniWrite::kWritten) return read;

    UpdateInfoValues& values = read.values;
    CIniFile ini(tempPath, L"");
    values.updateFile = ini.ReadString(L"SETUP", L"Update file", L"");
    values.version = ini.ReadString(L"SETUP", L"VersionNumber", L"");
    values.minimumOS = ini.ReadString(L"SETUP", L"MinimumOS", L"");
    values.rotationTime = ini.ReadInt(L"BANNERS_ROTATION", L"Time", defaultRotationTime);
    std::vector<std::wstring> keys;
    ini.GetSectionKeys(L"BANNERS", keys);
    for (const std::wstring& key : keys) {
        std::wstring banner = ini.ReadString(L"BANNERS", key, L"");
        if (!banner.empty()) values.banners.push_back(std::move(banner));
    }
    // The reader holds everything it needs; the copy goes while it still exists.
    remover.Remove();
    return read;
}
