#include "utilities/file.h"

#include <cwctype>

#include "platform/files.h"
#include "utilities/mfc/stdstring.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// The run-time library's rules: a drive is any character followed by ':' at the
// very start; the directory runs up to and including the last separator of
// either kind; the extension starts at the last '.' after that separator.
// Parts are not limited to the run-time library's 260-character buffers: a
// longer part is handed out whole rather than dropped.
void SplitPath(const std::wstring& path, std::wstring* drive, std::wstring* directory, std::wstring* fileName,
               std::wstring* extension) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == L':') start = 2;

    size_t nameStart = start;
    size_t lastDot = std::wstring::npos;
    for (size_t i = start; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            nameStart = i + 1;
        else if (path[i] == L'.')
            lastDot = i;
    }
    if (lastDot != std::wstring::npos && lastDot < nameStart) lastDot = std::wstring::npos;
    const size_t nameEnd = lastDot == std::wstring::npos ? path.size() : lastDot;

    if (drive) *drive = path.substr(0, start);
    if (directory) {
        CStdStr<wchar_t> dir(path.substr(start, nameStart - start));
        if (!dir.empty()) {
            dir.TrimRight(L'\\');
            dir.TrimRight(L'/');
            dir += L'/';
        }
        *directory = dir;
    }
    if (fileName) *fileName = path.substr(nameStart, nameEnd - nameStart);
    if (extension) {
        std::wstring ext = lastDot == std::wstring::npos ? std::wstring() : path.substr(lastDot);
        if (!ext.empty()) {
            const size_t firstNonDot = ext.find_first_not_of(L'.');
            ext = L"." + (firstNonDot == std::wstring::npos ? std::wstring() : ext.substr(firstNonDot));
        }
        *extension = ext;
    }
}

bool IsRemovableDrive(const wchar_t* path, std::wstring& drive) {
    std::wstring part;
    SplitPath(path ? path : L"", &part, nullptr, nullptr, nullptr);
    if (part.empty()) return false;
    drive = part;
    return platform::GetDriveType((part + L"\\").c_str()) == platform::kDriveRemovable;
}

bool IsOnFloppyDrive(const CFile& file) {
    if (file.GetFileName().empty()) return false;
    std::wstring drive;
    if (!IsRemovableDrive(file.GetFileName().c_str(), drive) || drive.empty()) return false;
    const wchar_t letter = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(drive[0])));
    return letter == L'A' || letter == L'B';
}

CFile::CFile() = default;

CFile::~CFile() { Close(); }

bool CFile::IsOpen() const { return m_stream.is_open(); }

int CFile::Open(const wchar_t* path, uint32_t openFlags) {
    // Opening over an open file would leave the old one open under the new
    // name; refuse instead.
    if (IsOpen() || path == nullptr) return 0;
    std::ios_base::openmode mode = std::ios_base::in;
    if (openFlags & (modeWrite | modeReadWrite)) mode |= std::ios_base::out;
    if (openFlags & modeCreate) mode |= std::ios_base::trunc;
    if (!(openFlags & typeText)) mode |= std::ios_base::binary;
    m_streamMode = mode;

    // Read with truncation but without write is no valid stream mode: the
    // stream refuses it, and so does Open.
    m_stream.clear();
    platform::OpenStream(m_stream, path, mode);
    if (!m_stream.is_open()) return 0;
    m_openFlags = openFlags;
    m_fileName = path;
    return 1;
}

int64_t CFile::Seek(int64_t offset, uint32_t origin) {
    if (!IsOpen()) return 0;
    const std::ios_base::seekdir direction =
        origin == begin ? std::ios_base::beg : origin == end ? std::ios_base::end : std::ios_base::cur;
    const bool wasGood = m_stream.good();
    const bool reads = (m_streamMode & std::ios_base::in) != 0;
    const bool writes = (m_streamMode & std::ios_base::out) != 0;
    if (reads) m_stream.seekg(offset, direction);
    // Reading and writing share one position in a file stream: a second move by
    // the same relative offset would go twice as far, so the write position is
    // set to where the read position landed.
    if (writes) {
        if (reads)
            m_stream.seekp(m_stream.tellg());
        else
            m_stream.seekp(offset, direction);
    }
    if (wasGood && m_stream.fail() && !m_stream.bad()) {
        // A position before the start is refused and the position kept; the
        // refusal must not leave the stream failed for every later call.
        m_stream.clear();
        return -1;
    }
    return GetPosition();
}

int64_t CFile::GetLength() {
    if (!IsOpen()) return 0;
    const int64_t position = Seek(0, current);
    const int64_t length = Seek(0, end);
    Seek(position, begin);
    return length;
}

void CFile::SetLength(uint64_t newLength) {
    if (!IsOpen()) return;
    Close();
    if (!platform::TruncateFile(m_fileName.c_str(), newLength)) return;
    // Without the create flag the reopening keeps the new length.
    if (Open(m_fileName.c_str(), m_openFlags & ~static_cast<uint32_t>(modeCreate))) SeekToEnd();
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (!IsOpen() || buffer == nullptr) return 0;
    const bool wasGood = m_stream.good();
    m_stream.read(static_cast<char*>(buffer), count);
    const auto got = m_stream.gcount();
    // Reaching the end is no error: later reads and seeks must still work.
    if (wasGood && m_stream.eof() && !m_stream.bad()) m_stream.clear();
    return static_cast<uint32_t>(got);
}

void CFile::Write(const void* buffer, uint32_t count) {
    if (!IsOpen() || buffer == nullptr) throw new CException;
    m_stream.write(static_cast<const char*>(buffer), count);
    if (m_stream.fail()) throw new CException;
}

void CFile::Flush() {
    if (!IsOpen()) return;
    m_stream.flush();
    if (m_stream.fail()) throw new CException;
}

void CFile::Close() {
    if (m_stream.is_open()) m_stream.close();
    // Floppy disks are committed at once: the user may take the disk out any moment.
    if (IsOnFloppyDrive(*this)) platform::CommitFile(m_fileName.c_str());
}

int64_t CFile::GetPosition() {
    if (!IsOpen()) return 0;
    if (m_streamMode & std::ios_base::in) return static_cast<int64_t>(m_stream.tellg());
    if (m_streamMode & std::ios_base::out) return static_cast<int64_t>(m_stream.tellp());
    return 0;
}

int64_t CFile::SeekToEnd() { return Seek(0, end); }
