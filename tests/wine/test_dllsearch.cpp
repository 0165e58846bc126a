// The library search the Windows program's entry point restricts, each case
// in a process of its own (the restriction lasts for the process): CTest's
// wine.dll_search_* entries start the test program with a library planted
// beside it under the name of one the program loads by name while running
// (mpr.dll), and with Wine told to prefer such a file to its own library, as
// Windows would take it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win32/dllsearch.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr wchar_t kPlantedName[] = L"mpr.dll";

std::filesystem::path ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::filesystem::path(path) : std::filesystem::path();
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
}

// The library planted beside this program for the length of a test.
class PlantedLibrary {
public:
    PlantedLibrary() {
        const std::filesystem::path folder = ModulePath(nullptr).parent_path();
        m_path = folder / kPlantedName;
        std::filesystem::copy_file(folder / "planted_probe.dll", m_path,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~PlantedLibrary() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Where a load by the bare name finds the library.
std::filesystem::path LoadedFrom(const wchar_t* name) {
    const HMODULE module = ::LoadLibraryW(name);
    if (module == nullptr) return std::filesystem::path();
    const std::filesystem::path path = ModulePath(module);
    ::FreeLibrary(module);
    return path;
}

std::filesystem::path System32(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::filesystem::path(folder) / name : std::filesystem::path();
}

TEST(WineDllSearch, UnrestrictedTheProgramsFolderComesFirst) {
    PlantedLibrary planted;
    EXPECT_EQ(Lower(LoadedFrom(kPlantedName).wstring()), Lower(planted.Path().wstring()))
        << "the control: without the restriction the planted library must be found";
}

TEST(WineDllSearch, RestrictedToSystem32) {
    PlantedLibrary planted;
    EXPECT_EQ(platform::RestrictDllSearch(), platform::DllSearchOutcome::kSystem32Only);
    EXPECT_EQ(Lower(LoadedFrom(kPlantedName).wstring()), Lower(System32(kPlantedName).wstring()));
}

TEST(WineDllSearch, WithoutSetDefaultDllDirectoriesTheLaterOnesComeFromSystem32) {
    PlantedLibrary planted;
    EXPECT_EQ(platform::RestrictDllSearch(false), platform::DllSearchOutcome::kLoadedFromSystem32);
    EXPECT_EQ(Lower(LoadedFrom(kPlantedName).wstring()), Lower(System32(kPlantedName).wstring()));
    // Every library of the list that comes in later is already there, from System32.
    for (size_t i = 0; i < platform::kProgramDllCount; ++i) {
        const platform::ProgramDll& dll = platform::kProgramDlls[i];
        if (dll.arrival != platform::DllArrival::kDelayed && dll.arrival != platform::DllArrival::kRunTime) continue;
        const HMODULE module = ::GetModuleHandleW(dll.name);
        ASSERT_NE(module, nullptr) << "not loaded: " << Lower(dll.name).c_str();
        EXPECT_EQ(Lower(ModulePath(module).wstring()), Lower(System32(dll.name).wstring()));
    }
}

}  // namespace
