// The handler as the shell finds it once regsvr32 has registered it (run by
// registration_test.sh, between registering and unregistering): the
// shell item's own BindToHandler where Wine has it, and always the
// registry route the shell takes (the class under .ecg's ShellEx key, made
// by CoCreateInstance). After unregistering, nothing finds it any more.
#include <windows.h>
#include <shlguid.h>
#include <shobjidl.h>

#include "handler_ids_for_tests.h"
#include "picture_check.h"

namespace {

TEST(ThroughShell, TheShellItemBindsToTheHandlerWhereWineCan) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "CAT.ECG", fixture::Picture(40, 30));
    const fixture::Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256));
    fixture::WriteFile(folder / "CAT.EPL", palette);
    Com<IShellItem> item;
    ASSERT_EQ(SHCreateItemFromParsingName(Wide(folder / "CAT.ECG").c_str(), nullptr, IID_IShellItem, item.OutVoid()),
              S_OK);
    Com<IThumbnailProvider> provider;
    const HRESULT bound = item->BindToHandler(nullptr, BHID_ThumbnailHandler, IID_IThumbnailProvider, provider.OutVoid());
    if (FAILED(bound)) {
        // Wine 8's shell items bind no thumbnail handler at all; the
        // registry route below is then the shell's route.
        EXPECT_EQ(bound, MK_E_NOOBJECT);
        std::printf("the shell item binds no thumbnail handler here (0x%08lx): the registry route stands in\n",
                    static_cast<unsigned long>(bound));
        return;
    }
    const ColourTable colours = model::ColoursOf(&palette, nullptr);
    EXPECT_EQ(Difference(GetThumbnail(provider.Get(), 256), 40, 30,
                         [&](std::uint32_t x, std::uint32_t y) { return Rgb(colours.entries[fixture::PixelAt(x, y)]); }),
              "");
}

TEST(ThroughShell, TheRegisteredClassColoursEachPaletteSituation) { CheckPaletteSituations(CreateFromRegistry); }

TEST(ThroughShell, TheRegisteredClassRefusesBadInput) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "JUNK.ECG", fixture::Bytes(100, 7));
    fixture::WriteFile(folder / "EMPTY.ECG", fixture::TailBytes({40, 0}));
    for (const char* name : {"JUNK.ECG", "EMPTY.ECG"}) {
        SCOPED_TRACE(name);
        const Thumbnail t = ThumbnailOf(CreateFromRegistry, Init::Item, folder / name, 256);
        EXPECT_TRUE(FAILED(t.hr));
        EXPECT_FALSE(t.bitmap);
    }
}

TEST(Unregistered, NothingFindsTheHandler) {
    Com<IThumbnailProvider> provider;
    EXPECT_TRUE(FAILED(CreateFromRegistry(provider))) << ".ecg still names a thumbnail handler";
    EXPECT_EQ(CoCreateInstance(kTestHandlerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IThumbnailProvider,
                               provider.OutVoid()),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
