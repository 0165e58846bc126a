// The registry calls over per-user INI stores (see registry_store.h for where
// they live and how they are written). A handle names a key; every call reads
// the store afresh, so handles and other processes always agree.
#include "platform/registry.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/registry_store.h"

namespace store = platform::registry_store;

namespace platform {

struct RegistryKeyTag {
    std::wstring rootName;
    bool predefined = false;
    // Only for opened keys: their store folder and their path below the root.
    std::filesystem::path folder;
    store::KeyPath path;
    REGSAM access = 0;
};

namespace {

RegistryKeyTag g_classesRoot{L"HKEY_CLASSES_ROOT", true, {}, {}, kKeyAllAccess};
RegistryKeyTag g_currentUser{L"HKEY_CURRENT_USER", true, {}, {}, kKeyAllAccess};
RegistryKeyTag g_localMachine{L"HKEY_LOCAL_MACHINE", true, {}, {}, kKeyAllAccess};
RegistryKeyTag g_users{L"HKEY_USERS", true, {}, {}, kKeyAllAccess};

constexpr REGSAM kKeySetValue = 0x0002;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorAccessDenied = 5;

// The handles handed out and not yet closed: a stale or foreign handle is
// refused instead of being followed. As on Windows, a closed handle's value
// goes to the next key opened (the first free slot), so a handle closed twice
// can close a key opened since; the slots live as long as the process.
std::mutex g_handlesMutex;
std::set<const RegistryKeyTag*> g_handles;
std::vector<std::unique_ptr<RegistryKeyTag>> g_slots;

bool IsPredefined(HKEY key) {
    return key == &g_classesRoot || key == &g_currentUser || key == &g_localMachine || key == &g_users;
}

bool IsValid(HKEY key) {
    if (IsPredefined(key)) return true;
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    return g_handles.count(key) != 0;
}

// The store and the full path of `subKey` below `root`.
long Resolve(HKEY root, const wchar_t* subKey, RegistryKeyTag& target) {
    if (!IsValid(root)) return kErrorInvalidHandle;
    const std::optional<store::KeyPath> relative = store::ParseKeyPath(subKey);
    if (!relative) return store::kInvalidParameter;
    target.rootName = root->rootName;
    target.folder = root->predefined ? store::StoreFolder() : root->folder;
    target.path = root->path;
    target.path.insert(target.path.end(), relative->begin(), relative->end());
    return kErrorSuccess;
}

HKEY Issue(RegistryKeyTag&& key, REGSAM access) {
    key.access = access;
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    auto slot = g_slots.begin();
    while (slot != g_slots.end() && g_handles.count(slot->get()) != 0) ++slot;
    if (slot == g_slots.end()) slot = g_slots.insert(slot, std::make_unique<RegistryKeyTag>());
    **slot = std::move(key);
    g_handles.insert(slot->get());
    return slot->get();
}

}  // namespace

const HKEY kHKeyClassesRoot = &g_classesRoot;
const HKEY kHKeyCurrentUser = &g_currentUser;
const HKEY kHKeyLocalMachine = &g_localMachine;
const HKEY kHKeyUsers = &g_users;

long RegOpenKeyEx(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* result) {
    if (!result) return store::kInvalidParameter;
    *result = nullptr;
    RegistryKeyTag key;
    long status = Resolve(root, subKey, key);
    if (status != kErrorSuccess) return status;
    status = store::KeyExists(key.folder, key.rootName, key.path);
    if (status != kErrorSuccess) return status;
    *result = Issue(std::move(key), access);
    return kErrorSuccess;
}

long RegCreateKeyEx(HKEY root, const wchar_t* subKey, HKEY* result) {
    if (!result) return store::kInvalidParameter;
    *result = nullptr;
    RegistryKeyTag key;
    long status = Resolve(root, subKey, key);
    if (status != kErrorSuccess) return status;
    status = store::CreateKey(key.folder, key.rootName, key.path);
    if (status != kErrorSuccess) return status;
    *result = Issue(std::move(key), kKeyAllAccess);
    return kErrorSuccess;
}

long RegSetStringValueEx(HKEY key, const wchar_t* name, const wchar_t* value) {
    if (!IsValid(key)) return kErrorInvalidHandle;
    if (!value) return store::kInvalidParameter;
    if ((key->access & kKeySetValue) == 0) return kErrorAccessDenied;
    const std::filesystem::path folder = key->predefined ? store::StoreFolder() : key->folder;
    return store::SetStringValue(folder, key->rootName, key->path, name ? name : L"", value);
}

long RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return kErrorSuccess;
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    return g_handles.erase(key) == 0 ? kErrorInvalidHandle : kErrorSuccess;
}

}  // namespace platform
