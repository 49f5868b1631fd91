/*
 * Registers a plain function as an entry of a named module and finds it again through LoadLibraryA
 * and GetProcAddress. Module names match in any case, with or without the .dll ending, while entry
 * names must match exactly. A removed entry stays hidden until RestoreAll, and lookups that find
 * nothing give null.
 */
#include "platform/sys/optional_entries.h"

#include <gtest/gtest.h>

namespace {

int Answer() {
    return 42;
}

TEST(OptionalEntries, ProvidedEntryIsFoundCaseInsensitivelyAndCanBeRemovedForTests) {
    win::optional::Provide("testlib.dll", "Answer", win::optional::AsFarProc(&Answer));
    win::HMODULE lower = win::LoadLibraryA("testlib");
    win::HMODULE upper = win::GetModuleHandleA("TESTLIB.DLL");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower, upper);

    auto fn = reinterpret_cast<int (*)()>(win::GetProcAddress(lower, "Answer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(win::GetProcAddress(lower, "answer"), nullptr) << "entry names are case-sensitive";

    win::optional::Remove("TestLib", "Answer");
    EXPECT_EQ(win::GetProcAddress(lower, "Answer"), nullptr);
    win::optional::RestoreAll();
    // The module handle taken before the removal still finds the entry once it is restored.
    EXPECT_NE(win::GetProcAddress(lower, "Answer"), nullptr);
}

TEST(OptionalEntries, UnknownModulesAndNamesGiveNull) {
    EXPECT_EQ(win::GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_EQ(win::GetProcAddress(win::LoadLibraryA("nothing-here"), "x"), nullptr);
    EXPECT_EQ(win::LoadLibraryA(""), nullptr);
    EXPECT_EQ(win::GetProcAddress(reinterpret_cast<win::HMODULE>(std::uintptr_t{9999}), "x"), nullptr);
}

}  // namespace
