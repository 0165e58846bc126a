// CFile, a small file class over a standard file stream with MFC-style open
// flags, its error type, and the path helpers it uses.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Thrown (by pointer) by CFile::Write when a write fails.
class CException {};

// Splits a path into drive, directory, file name and extension the way the
// run-time library does (drive letter, both separators, last dot). The
// directory gets exactly one trailing "/", the extension exactly one leading
// "."; null pointers are skipped.
void SplitPath(const std::wstring& path, std::wstring* drive, std::wstring* directory, std::wstring* fileName,
               std::wstring* extension);

// True when the path's drive is removable; `drive` receives the drive part (such as "a:").
bool IsRemovableDrive(const wchar_t* path, std::wstring& drive);

class CFile {
public:
    enum OpenFlags : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        typeText = 0x4000,
    };
    enum SeekPosition : uint32_t { begin = 0, current = 1, end = 2 };

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual int Open(const wchar_t* path, uint32_t openFlags);
    // The new position; 0 when not open, and -1 when the position asked for
    // lies before the start of the file (the position is then kept).
    virtual int64_t Seek(int64_t offset, uint32_t origin);
    virtual int64_t GetLength();
    virtual void SetLength(uint64_t newLength);
    virtual uint32_t Read(void* buffer, uint32_t count);
    virtual void Write(const void* buffer, uint32_t count);
    virtual void Close();
    virtual int64_t GetPosition();
    int64_t SeekToEnd();
    // Hands buffered bytes to the system; throws CException (by pointer) when
    // that fails, so that a failure is not lost in a later Close.
    void Flush();

    bool IsOpen() const;
    const std::wstring& GetFileName() const { return m_fileName; }

private:
    std::fstream m_stream;
    std::ios_base::openmode m_streamMode{};
    std::wstring m_fileName;
    uint32_t m_openFlags = 0;
};

// True when the file lies on drive A: or B: and that drive is removable.
bool IsOnFloppyDrive(const CFile& file);
