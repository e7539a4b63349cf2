// The program's embedded resources: icon, version block and manifest.
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace quillora::host {
namespace {

// Opens the built quillora.exe beside the test binary afresh for each test. The path is kept next
// to the module because the version functions take a file name, while the icon and manifest
// lookups take the handle.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testing::BinaryFolder() + L"\\quillora.exe";
        // Mapped as data, the executable runs none of its code and loads none of its imports, yet
        // FindResourceW and LoadResource work on the handle.
        module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when module is still null.
        if (module)
            ::FreeLibrary(module);
    }

    std::wstring path;
    HMODULE module = nullptr;
};

TEST_F(ResourcesTest, HasTheIconGroup101)
{
    EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON), nullptr);
}

TEST_F(ResourcesTest, TheVersionBlockNamesTheProgram)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueW returns pointers into this block instead of copies, so the block must stay
    // alive and unresized while translation and text are in use.
    std::vector<BYTE> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                                 &length));
    // The strings are stored under a language and code page in hex, so the prefix is built from
    // the first translation entry: 0x0409 and 0x04b0 would give \StringFileInfo\040904b0\. That is
    // 25 characters, well within 64.
    wchar_t prefix[64];
    swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);

    // Values are compared whole, so a new version or build number in the resources has to be
    // entered here as well.
    const std::pair<const wchar_t *, const wchar_t *> expected[] = {
        {L"ProductName", L"quillora"},        {L"InternalName", L"quillora"},
        {L"FileDescription", L"quillora"},    {L"OriginalFilename", L"quillora.exe"},
        {L"FileVersion", L"1.0.16+35"},       {L"ProductVersion", L"1.0.16+35"},
        {L"CompanyName", L"com.quillora"},
    };
    for (const auto &[name, value] : expected) {
        wchar_t *text = nullptr;
        // An assertion stops at the first missing name, because text would be null in the
        // comparison below. The names are plain ASCII, so copying them character by character into
        // a narrow string for the message loses nothing.
        ASSERT_TRUE(::VerQueryValueW(block.data(), (std::wstring(prefix) + name).c_str(),
                                     reinterpret_cast<void **>(&text), &length))
            << std::string(name, name + wcslen(name));
        EXPECT_EQ(std::wstring(text), value) << std::string(name, name + wcslen(name));
    }
}

TEST_F(ResourcesTest, TheManifestAsksForNoElevationPerMonitorDpiAndWindows10)
{
    // 24 is the resource type RT_MANIFEST, and 1 is the name under which Windows looks for an
    // executable's own manifest.
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr);
    const auto *data = static_cast<const char *>(::LockResource(::LoadResource(module, resource)));
    // The resource is raw bytes with no terminating zero, so the length has to come from
    // SizeofResource. The copy makes the searches independent of the mapped module.
    const std::string manifest(data, ::SizeofResource(module, resource));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

} // namespace
} // namespace quillora::host
