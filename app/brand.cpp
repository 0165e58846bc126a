#include "app/brand.h"

#include "app/app.h"
#include "app/constants.h"
#include "ui/message.h"
#include "utilities/file.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/registry.h"

std::wstring BrandFromAppName(const std::wstring& appName, bool& found) {
    // The toolkit has already dropped folder and extension; this keeps only what
    // stands before a further dot ("A.VLQDownloader" leaves "A").
    std::wstring fileName;
    SplitPath(appName, nullptr, nullptr, &fileName, nullptr);

    CStdStringW lowerName(fileName);
    lowerName.MakeLower();
    CStdStringW lowerBase(g_downloaderBaseName);
    lowerBase.MakeLower();

    const int position = lowerName.Find(lowerBase.c_str());
    found = position > 0;
    if (!found) return std::wstring();
    return lowerName.Left(position).MakeUpper();
}

void CTessaLoomApp::RegisterBrand() {
    bool found = false;
    const std::wstring brand = BrandFromAppName(GetAppName().ToStdWstring(), found);
    if (!found) ShowMessage(kBrandNotFound);

    // The handle given here is replaced by the open or the create below.
    CRegistry key(platform::kHKeyLocalMachine);
    const wchar_t* const keyPath = L"Software\\R9Solutions\\General Information";
    if (!key.Open(platform::kHKeyCurrentUser, keyPath, platform::kKeyAllAccess) &&
        !key.Create(platform::kHKeyCurrentUser, keyPath))
        return;
    key.SetStringValue(L"TarnwickWebBrand", brand.c_str());
}
