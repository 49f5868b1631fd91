// In-memory stand-ins for the main window's tree view and frame host, recording what the tree
// commands do, and a fixture that resets the module state and works in a scratch folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/channel_tree.h"
#include "app/state.h"

namespace wintest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// An INI file's lines without the blank lines between sections (and without carriage returns),
// joined by '\n': the keys and sections as they follow one another.
inline std::string IniLines(const std::string& text) {
    std::string out, line;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) out += line + '\n';
        line.clear();
    }
    return out;
}

class MemoryTree : public app::IChannelTreeView {
public:
    struct Node {
        std::string text;
        int record = app::kNoRecord;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    app::TreeNodeRef AddRoot(const std::string& text) override {
        roots_.push_back(std::make_unique<Node>());
        roots_.back()->text = text;
        return roots_.back().get();
    }
    app::TreeNodeRef AddChild(app::TreeNodeRef parent, const std::string& text, int record) override {
        Node* p = N(parent);
        auto n = std::make_unique<Node>();
        n->text = text;
        n->record = record;
        n->parent = p;
        p->children.push_back(std::move(n));
        return p->children.back().get();
    }
    void DeleteNode(app::TreeNodeRef node) override {
        Node* n = N(node);
        if (Contains(n, selected_)) selected_ = nullptr;
        auto& siblings = n->parent ? n->parent->children : roots_;
        std::erase_if(siblings, [n](const std::unique_ptr<Node>& c) { return c.get() == n; });
    }
    void DeleteChildren(app::TreeNodeRef node) override {
        Node* n = N(node);
        for (auto& c : n->children)
            if (Contains(c.get(), selected_)) selected_ = nullptr;
        n->children.clear();
    }
    app::TreeNodeRef Selected() const override { return selected_; }
    app::TreeNodeRef ParentOf(app::TreeNodeRef node) const override { return N(node)->parent; }
    app::TreeNodeRef FirstChildOf(app::TreeNodeRef node) const override {
        Node* n = N(node);
        return n->children.empty() ? nullptr : n->children.front().get();
    }
    app::TreeNodeRef NextSiblingOf(app::TreeNodeRef node) const override {
        Node* n = N(node);
        const auto& siblings = n->parent ? n->parent->children : roots_;
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == n) return siblings[i + 1].get();
        return nullptr;
    }
    int LevelOf(app::TreeNodeRef node) const override {
        int level = 0;
        for (Node* n = N(node)->parent; n != nullptr; n = n->parent) ++level;
        return level;
    }
    std::string TextOf(app::TreeNodeRef node) const override { return N(node)->text; }
    int RecordOf(app::TreeNodeRef node) const override { return N(node)->record; }
    void FullExpand() override { ++expands; }

    void Select(app::TreeNodeRef node) { selected_ = N(node); }
    // The node at a path of texts from the root ("Система", "Канал 2", ...); null when none.
    app::TreeNodeRef Find(const std::vector<std::string>& path) const {
        const std::vector<std::unique_ptr<Node>>* level = &roots_;
        Node* found = nullptr;
        for (const std::string& text : path) {
            found = nullptr;
            for (const auto& c : *level)
                if (c->text == text) found = c.get();
            if (found == nullptr) return nullptr;
            level = &found->children;
        }
        return found;
    }
    // One line per node: two spaces per level, the text, and "@record" for nodes with data.
    std::string Dump() const {
        std::string out;
        for (const auto& r : roots_) DumpNode(*r, 0, out);
        return out;
    }

    int expands = 0;

private:
    static Node* N(app::TreeNodeRef r) { return static_cast<Node*>(r); }
    static bool Contains(const Node* root, const Node* n) {
        if (n == nullptr) return false;
        for (const Node* p = n; p != nullptr; p = p->parent)
            if (p == root) return true;
        return false;
    }
    static void DumpNode(const Node& n, int level, std::string& out) {
        out += std::string(static_cast<std::size_t>(level) * 2, ' ') + n.text;
        if (n.record != app::kNoRecord) out += "@" + std::to_string(n.record);
        out += "\n";
        for (const auto& c : n.children) DumpNode(*c, level + 1, out);
    }
    std::vector<std::unique_ptr<Node>> roots_;
    Node* selected_ = nullptr;
};

// Records the window's side of the commands. The type group behaves like the framework's radio
// group: a selection set by the program that differs from the present one reports a click.
class RecordingHost : public app::IFrameHost {
public:
    void DestroyFrames() override {
        ++destroys;
        frame = app::TFrameKind::None;
        frameRecord = frameSensor = app::kNoRecord;
    }
    void ShowFrame(app::TFrameKind kind, int record, int sensor) override {
        frame = kind;
        frameRecord = record;
        frameSensor = sensor;
    }
    void SetChannelPanelsVisible(bool visible) override { panelsVisible = visible; }
    void SetTypeSelection(int item) override {
        if (item == typeItem) return;
        typeItem = item;
        if (tree != nullptr) tree->TypeGroupClicked(item);
    }
    bool ConfirmTypeChange() override {
        ++confirmations;
        return confirmAnswer;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowChannelCount(const std::string& text) override { countLabel = text; }
    bool ExecuteOpenDialog(std::string& fileName) override {
        openStart = fileName;
        if (openAnswer.empty()) return false;
        fileName = openAnswer;
        return true;
    }
    bool ExecuteSaveDialog(std::string& fileName) override {
        saveStart = fileName;
        if (saveAnswer.empty()) return false;
        fileName = saveAnswer;
        return true;
    }
    // The operator clicks an item of the type group.
    void OperatorPicksType(int item) {
        if (item == typeItem) return;
        typeItem = item;
        tree->TypeGroupClicked(item);
    }

    app::TChannelTree* tree = nullptr;
    app::TFrameKind frame = app::TFrameKind::None;
    int frameRecord = app::kNoRecord;
    int frameSensor = app::kNoRecord;
    bool panelsVisible = false;
    int typeItem = -1;
    int destroys = 0;
    int confirmations = 0;
    bool confirmAnswer = true;
    std::vector<std::string> messages;
    std::string countLabel;
    std::string openStart, openAnswer, saveStart, saveAnswer;
};

// Resets the module state and makes a fresh folder the current one while alive (the folder is
// removed and the state reset again afterwards).
class ScratchDir {
public:
    ScratchDir() {
        app::ResetModuleState();
        old_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/qorvel_window_XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("no scratch folder");
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
        app::ResetModuleState();
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override { scratch_ = std::make_unique<ScratchDir>(); }
    void TearDown() override { scratch_.reset(); }
    std::string Path(const std::string& name) const { return scratch_->Path(name); }

private:
    std::unique_ptr<ScratchDir> scratch_;
};

}  // namespace wintest
