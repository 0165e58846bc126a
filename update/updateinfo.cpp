#include "update/updateinfo.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "base/encoding.h"
#include "platform/files.h"
#include "platform/initext.h"
#include "utilities/file.h"
#include "utilities/inifile.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/osversion.h"
#include "utilities/tempfile.h"
#include "utilities/text.h"

namespace {

constexpr int kDefaultRotationTime = 60;
constexpr size_t kWriteChunk = 64 * 1024;

// Deletes the temporary file once, on whichever way the parse is left. It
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

// The unreserved and reserved characters of a URL (RFC 3986), which stand for themselves.
bool IsURLCharacter(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return true;
    return c != L'\0' && std::wcschr(L"-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

}  // namespace

std::string TempIniBytes(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : base::Utf16FromWide(text)) bytes += static_cast<char>(unit & 0xFF);
    return bytes;
}

bool IsWebURL(const std::wstring& url) {
    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos) return false;
    std::wstring scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), base::AsciiLower<wchar_t>);
    return scheme == L"http" || scheme == L"https";
}

std::wstring EncodeURLForBrowser(const std::wstring& url) {
    std::wstring encoded;
    encoded.reserve(url.size());
    for (size_t i = 0; i < url.size();) {
        const wchar_t c = url[i];
        if (IsURLCharacter(c) ||
            (c == L'%' && i + 2 < url.size() && base::IsHexDigit(url[i + 1]) && base::IsHexDigit(url[i + 2]))) {
            encoded += c;
            ++i;
        } else {
            // A surrogate pair is one character (where wide text is UTF-16),
            // and a surrogate without its partner is U+FFFD.
            base::AppendPercentEncoded(encoded, base::ReadUtf16(url.data(), url.size(), i));
        }
    }
    return encoded;
}

std::wstring MakeDownloadURL(const std::wstring& updateInfoUrl, const std::wstring& updateFile) {
    CStdStr<wchar_t> fileName(updateFile);
    fileName.Trim();
    const size_t slash = updateInfoUrl.rfind(L'/');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : updateInfoUrl.substr(0, slash + 1);
    return folder + fileName;
}

bool WriteTempIniFile(const std::wstring& text, std::wstring& path) {
    if (text.empty()) return false;
    const std::string bytes = TempIniBytes(text);
    if (!IsReadableIniCopy(bytes)) return false;
    path = MakeTempFileName(L"ini");
    if (path.empty()) return false;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeWrite | CFile::modeCreate)) return false;
    try {
        for (size_t done = 0; done < bytes.size(); done += kWriteChunk)
            file.Write(bytes.data() + done, static_cast<uint32_t>(std::min(kWriteChunk, bytes.size() - done)));
        file.Flush();
    } catch (CException* error) {
        // A partly written copy must not be read as if it were the whole file.
        std::unique_ptr<CException> owned(error);
        return false;
    }
    file.Close();
    return true;
}

bool ParseUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl, std::wstring& version,
                     std::wstring& downloadUrl, int& rotationTime, std::vector<std::wstring>& banners,
                     bool& osTooOld) {
    osTooOld = false;
    banners.clear();
    rotationTime = kDefaultRotationTime;

    std::wstring tempPath;
    TemporaryFileRemover remover(tempPath);
    if (!WriteTempIniFile(text, tempPath)) return false;

    std::wstring updateFile;
    std::wstring minimumOS;
    {
        CIniFile ini(tempPath, L"");
        updateFile = ini.ReadString(L"SETUP", L"Update file", L"");
        version = ini.ReadString(L"SETUP", L"VersionNumber", L"");
        minimumOS = ini.ReadString(L"SETUP", L"MinimumOS", L"");
        rotationTime = ini.ReadInt(L"BANNERS_ROTATION", L"Time", kDefaultRotationTime);
        std::vector<std::wstring> keys;
        ini.GetSectionKeys(L"BANNERS", keys);
        for (const std::wstring& key : keys) {
            std::wstring banner = ini.ReadString(L"BANNERS", key, L"");
            if (!banner.empty()) banners.push_back(std::move(banner));
        }
        // The reader holds everything it needs; the copy goes before any verdict.
        remover.Remove();
    }

    if (updateFile.empty() || version.empty()) return false;
    if (!minimumOS.empty() && !IsOSAtLeast(minimumOS)) {
        osTooOld = true;
        return false;
    }
    std::wstring url = MakeDownloadURL(updateInfoUrl, updateFile);
    // Only web addresses go on to the browser; anything else is no usable file.
    if (!IsWebURL(url)) return false;
    downloadUrl = EncodeURLForBrowser(url);
    return true;
}
