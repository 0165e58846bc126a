#include "app/brand.h"

#include "app/app.h"
#include "ui/message.h"
#include "update/product.h"
#include "utilities/file.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/registry.h"

std::optional<std::wstring> BrandFromAppName(const std::wstring& appName) {
    // The toolkit has already dropped folder and extension; this keeps only what
    // stands before a further dot ("A.VLQDownloader" leaves "A").
    std::wstring fileName;
    SplitPath(appName, nullptr, nullptr, &fileName, nullptr);

    CStdStringW lowerName(fileName);
    lowerName.MakeLower();
    CStdStringW lowerBase(g_downloaderBaseName);
    lowerBase.MakeLower();

    const int position = lowerName.Find(lowerBase.c_str());
    if (position <= 0) return std::nullopt;
    return lowerName.Left(position).MakeUpper();
}

void CTessaLoomApp::RegisterBrand() {
    const std::optional<std::wstring> brand = BrandFromAppName(GetAppName().ToStdWstring());
    if (!brand) ShowMessage(kBrandNotFound);

    // The handle given here is replaced by the open or the create below.
    CRegistry key(platform::kHKeyLocalMachine);
    if (!OpenOrCreateKey(key, platform::kHKeyCurrentUser, L"Software\\R9Solutions\\General Information")) return;
    // Without a brand the empty text replaces whatever an earlier run stored.
    key.SetStringValue(L"TarnwickWebBrand", brand.value_or(std::wstring()).c_str());
}
