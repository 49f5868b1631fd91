// Enumerating a folder of 10,000 files through the shell namespace, with attributes and detail
// columns, against a plain readdir + stat loop over the same folder. The goal: the shell costs at
// most twice the plain loop. And the shell list view opening that folder, and opening one of 50,000
// files against that one of 10,000 (sorted, the cost should grow little faster than the files).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/vcl/forms.h"
#include "platform/shell/shlobj.h"
#include "platform/win/winuser.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_folder.h"
#include "skin/compound/shell_list.h"
#include "support/compare.h"

namespace {

constexpr int kFiles = 10000;

// A folder of `files` files and 20 folders, made once for the program and removed at its end.
struct Folder {
    std::string path;
    explicit Folder(int files = kFiles) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorvel-shell-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        for (int i = 0; i < files; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/file%05d.%s", i,
                          i % 3 == 0   ? "txt"
                          : i % 3 == 1 ? "png"
                                       : "dat");
            const int fd = ::open((path + name).c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd >= 0) {
                [[maybe_unused]] ssize_t n = ::write(fd, name, static_cast<std::size_t>(i % 50));
                ::close(fd);
            }
        }
        for (int i = 0; i < 20; ++i) std::filesystem::create_directory(path + "/dir" + std::to_string(i));
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const Folder& TheFolder() {
    static Folder f;
    return f;
}

void BM_ReaddirStat(benchmark::State& state) {
    const std::string& path = TheFolder().path;
    for (auto _ : state) {
        DIR* d = ::opendir(path.c_str());
        std::size_t total = 0;
        while (dirent* e = ::readdir(d)) {
            struct stat st {};
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) total += st.st_size;
        }
        ::closedir(d);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReaddirStat)->Unit(benchmark::kMillisecond);

// The namespace: every item with its attributes and the four detail columns.
void BM_ShellEnumerateWithDetails(benchmark::State& state) {
    win::LPITEMIDLIST abs = nullptr;
    win::SHParseDisplayName(TheFolder().path, &abs);
    win::IShellFolderPtr desktop;
    win::SHGetDesktopFolder(&desktop);
    win::IUnknownPtr bound;
    desktop->BindToObject(abs, nullptr, win::IID_IShellFolder2, &bound);
    auto folder = win::QueryInterface<win::IShellFolder2>(bound);
    for (auto _ : state) {
        std::shared_ptr<win::IEnumIDList> list;
        folder->EnumObjects(nullptr, win::SHCONTF_FOLDERS | win::SHCONTF_NONFOLDERS, &list);
        win::LPITEMIDLIST id = nullptr;
        std::size_t total = 0;
        while (list->Next(1, &id, nullptr) == win::S_OK) {
            win::ULONG a = win::SFGAO_FOLDER | win::SFGAO_FILESYSTEM | win::SFGAO_LINK | win::SFGAO_CANRENAME;
            win::LPCITEMIDLIST one[] = {id};
            folder->GetAttributesOf(1, one, &a);
            total += a;
            for (win::UINT c = 0; c < 4; ++c) {
                win::SHELLDETAILS d;
                folder->GetDetailsOf(id, c, &d);
                total += d.str.pOleStr ? d.str.pOleStr->size() : 0;
            }
            win::ILFree(id);
        }
        benchmark::DoNotOptimize(total);
    }
    win::ILFree(abs);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ShellEnumerateWithDetails)->Unit(benchmark::kMillisecond);

// The shell list view's way: a folder object per item, its display name and its column details.
void BM_ShellFolderObjectsWithDetails(benchmark::State& state) {
    skin::ShellCtrlsStartup();
    std::string root = TheFolder().path;
    skin::TmvShellFolder* folder = skin::CreateFolderForRoot(nullptr, "rfDesktop", root);
    for (auto _ : state) {
        std::shared_ptr<win::IEnumIDList> list;
        folder->ShellFolder->EnumObjects(nullptr, win::SHCONTF_FOLDERS | win::SHCONTF_NONFOLDERS, &list);
        win::LPITEMIDLIST id = nullptr;
        std::size_t total = 0;
        while (list->Next(1, &id, nullptr) == win::S_OK) {
            skin::TmvShellFolder item(folder, id, skin::BindShellFolder(folder->ShellFolder, id, nullptr));
            win::ILFree(id);
            total += item.IsFolder() ? 1 : 0;
            total += item.DisplayName(skin::seSystem).size();
            item.LoadColumnDetails(folder, nullptr, 3);
            total += item.GetDetails(1).size();
        }
        benchmark::DoNotOptimize(total);
    }
    delete folder;
    skin::ShellCtrlsShutdown();
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ShellFolderObjectsWithDetails)->Unit(benchmark::kMillisecond);

// A shown form for the shell list view, and the view in the report style on it.
std::unique_ptr<fw::TForm> ShownForm() {
    fw::InitApplicationObjects();
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(0, 0, 800, 600);
    form->Show();
    return form;
}

skin::TsShellListView* ReportView(fw::TForm* form) {
    auto* view = new skin::TsShellListView(form);
    view->SetBounds(0, 0, 780, 560);
    view->SetParent(form);
    view->SetViewStyle(fw::vsReport);
    view->HandleNeeded();
    return view;
}

// The shell list view opening the folder in the report view: the items read, filtered and sorted
// (folders first), the detail columns built and the first screen of rows painted. The goal: under
// 300 ms.
void BM_ShellListViewOpensFolder(benchmark::State& state) {
    skin::ShellCtrlsStartup();
    auto form = ShownForm();
    skin::TsShellListView* view = ReportView(form.get());
    win::LPITEMIDLIST folder = nullptr;
    win::SHParseDisplayName(TheFolder().path, &folder);
    win::LPITEMIDLIST parent = win::ILClone(folder);
    skin::StripLastItemID(parent);
    for (auto _ : state) {
        state.PauseTiming();
        view->SetPathFromID(parent);  // somewhere else first
        state.ResumeTiming();
        view->SetPathFromID(folder);
        win::UpdateWindow(view->Handle());
    }
    if (view->FolderCount() != kFiles + 20) state.SkipWithError("the folder was not listed in full");
    win::ILFree(parent);
    win::ILFree(folder);
    form.reset();
    skin::ShellCtrlsShutdown();
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ShellListViewOpensFolder)->Unit(benchmark::kMillisecond);

// The shell list view opening a folder of 50,000 files against one of 10,000, in turn, each time
// from the folder above: five times the files should cost at most 5.5 times as long.
void BM_ShellListView50000Vs10000Files(benchmark::State& state) {
    constexpr int kLarge = 50000;
    static const Folder large(kLarge);
    skin::ShellCtrlsStartup();
    auto form = ShownForm();
    skin::TsShellListView* view = ReportView(form.get());
    const auto idOf = [](const std::string& path) {
        win::LPITEMIDLIST id = nullptr;
        win::SHParseDisplayName(path, &id);
        return id;
    };
    win::LPITEMIDLIST small = idOf(TheFolder().path), big = idOf(large.path);
    win::LPITEMIDLIST away = win::ILClone(small);
    skin::StripLastItemID(away);
    // Timed by the thread's processor time: the opening is all done in this thread, without
    // waiting, and the machine's other work would otherwise weigh on the larger side more often.
    const auto open = [&](win::LPITEMIDLIST folder) {
        view->SetPathFromID(away);
        const double t0 = bench::detail::ThreadMs();
        view->SetPathFromID(folder);
        win::UpdateWindow(view->Handle());
        return bench::detail::ThreadMs() - t0;
    };
    bench::Comparison c;
    for (auto _ : state)
        c = bench::CompareReported([&] { return open(big); }, [&] { return open(small); }, {9, 1, 1});
    open(big);
    if (view->FolderCount() != kLarge + 20) state.SkipWithError("the folder was not listed in full");
    bench::Publish(state, c, "50000", "10000", "ratio_50000_vs_10000");
    bench::Print("shell list view opening 50,000 files against 10,000", "50000", "10000", c,
                 "(goal: ratio at most 5.5)");
    win::ILFree(away);
    win::ILFree(big);
    win::ILFree(small);
    form.reset();
    skin::ShellCtrlsShutdown();
}
BENCHMARK(BM_ShellListView50000Vs10000Files)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
