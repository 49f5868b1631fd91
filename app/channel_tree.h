// The channel tree of the main window and its commands: a root "Система", one node per channel
// ("Канал N", referring to its record in Channels) and below each channel the group headings with
// one node per sensor. The commands add, copy and delete channels, load and save the
// configuration, switch the frame on a click and change a channel's type.
//
// The commands work on the tree and on the window through the two small interfaces below: the
// main window implements them over its tree view, panels, frames and dialogs; tests implement
// them in memory.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/channels.h"
#include "app/state.h"

namespace app {

// A node of the tree (opaque handle owned by the tree view).
using TreeNodeRef = void*;
constexpr int kNoRecord = -1;

class IChannelTreeView {
public:
    virtual ~IChannelTreeView() = default;
    // Adds a top-level node (the root).
    virtual TreeNodeRef AddRoot(const std::string& text) = 0;
    // Adds a last child of `parent` referring to record `record` (kNoRecord: no data).
    virtual TreeNodeRef AddChild(TreeNodeRef parent, const std::string& text, int record) = 0;
    // Deletes the node with its subtree.
    virtual void DeleteNode(TreeNodeRef node) = 0;
    virtual void DeleteChildren(TreeNodeRef node) = 0;
    virtual TreeNodeRef Selected() const = 0;
    virtual TreeNodeRef ParentOf(TreeNodeRef node) const = 0;
    virtual TreeNodeRef FirstChildOf(TreeNodeRef node) const = 0;
    virtual TreeNodeRef NextSiblingOf(TreeNodeRef node) const = 0;
    virtual int LevelOf(TreeNodeRef node) const = 0;
    virtual std::string TextOf(TreeNodeRef node) const = 0;
    virtual int RecordOf(TreeNodeRef node) const = 0;
    virtual void FullExpand() = 0;
};

// The frames that Panel4 shows.
enum class TFrameKind { None, Syst, PPP, DD, DZO, DP, DT, DDD, DDZO, Pict };

class IFrameHost {
public:
    virtual ~IFrameHost() = default;
    // Destroys every frame that exists.
    virtual void DestroyFrames() = 0;
    // Creates the frame of a kind in Panel4 and fills it from record `record` (sensor position
    // `sensor` for the sensor frames; kNoRecord where none applies).
    virtual void ShowFrame(TFrameKind kind, int record, int sensor) = 0;
    // Panel6 (the type group and its Apply) and Panel7: shown for channel nodes only.
    virtual void SetChannelPanelsVisible(bool visible) = 0;
    // Sets RadioGroup1's selection (-1: none). The group reports a changed selection through
    // TChannelTree::TypeGroupClicked, as when the operator clicks it.
    virtual void SetTypeSelection(int item) = 0;
    // Asks "Изменить тип канала?  " (caption "ВНИМАНИЕ!!!", OK and Cancel); true for OK.
    virtual bool ConfirmTypeChange() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // The diagnostic channel-count label.
    virtual void ShowChannelCount(const std::string& text) = 0;
    // The file dialogs: `fileName` holds the starting name and receives the chosen one; false
    // when the operator cancels.
    virtual bool ExecuteOpenDialog(std::string& fileName) = 0;
    virtual bool ExecuteSaveDialog(std::string& fileName) = 0;
};

inline constexpr const char* kRootText = "Система";
inline constexpr const char* kChannelLimitMessage = "Достигнуто максимальное число каналов (64)";
inline constexpr const char* kSaveErrorMessage = "Ошибка записи файла конфигурации";
inline constexpr const char* kTypeChangeQuestion = "Изменить тип канала?  ";
inline constexpr const char* kTypeChangeCaption = "ВНИМАНИЕ!!!";

// One group of a channel's sensor subtree: the heading and the sensor node texts.
struct TSensorGroup {
    std::string Heading;
    std::vector<std::string> Sensors;
    friend bool operator==(const TSensorGroup&, const TSensorGroup&) = default;
};

// The sensor subtree of a record by its type: ППП "Датчики температуры" (ДТ1..) and "Датчики
// плотности" (ДП1..), each only when its count is above 0; a ДД group "Датчики давления" (ДД1..);
// a ДЗО group "Датчики ДЗО" (ДЗО1..). New channels and unknown types have none. Counts beyond the
// arrays are cut to them.
std::vector<TSensorGroup> SensorSubtreeOf(const TChannelRec& rec);

std::string ChannelNodeText(int number);

// The frame and sensor position a sensor node's text stands for ("ДТ3" -> DT, 2); None when the
// text names no sensor of the arrays.
struct TSensorRef {
    TFrameKind Kind = TFrameKind::None;
    int Position = -1;
};
TSensorRef ParseSensorNodeText(const std::string& text);

// The RadioGroup1 item of a channel type (ctNew shows as ППП; unknown types select nothing).
int TypeToItem(int channelType);

class TChannelTree {
public:
    TChannelTree(IChannelTreeView& tree, IFrameHost& host) : tree_(tree), host_(host) {}
    TChannelTree(const TChannelTree&) = delete;
    TChannelTree& operator=(const TChannelTree&) = delete;

    // Adds the root node "Система".
    void CreateRoot();
    // Reads the configuration file into Channels and builds its channel nodes; false when the
    // file cannot be opened (the tree keeps its root only; `error` receives the errno value).
    bool LoadAtStartup(const std::string& fileName, int* error = nullptr);

    // "Добавить канал".
    void AddChannel();
    // "Копировать канал": copies the selected channel into the next free record.
    void CopyChannel();
    // The sensor-subtree builder in the current SubtreeMode (smRebuild: the channel whose frame
    // is shown gets its subtree rebuilt from its record; smLoad: the channel at CurrentIndex).
    void BuildSubtree();
    // A channel's Apply: rebuilds the sensor nodes of the shown channel.
    void RebuildShownChannel();
    // "Удалить последний".
    void DeleteLast();
    // "Удалить все".
    void DeleteAll();
    // "Загрузить конфигурацию" / "Сохранить конфигурацию".
    void LoadCommand();
    void SaveCommand();
    // A click on the tree: the frame for the selected node.
    void NodeClicked();
    // A changed selection in RadioGroup1: asks, then applies the new type or puts the group back.
    void TypeGroupClicked(int item);
    // "Изменить": the shown channel loses its sensor nodes and shows the frame of its type.
    void ApplyTypeChange();

    TreeNodeRef Root() const { return root_; }
    TreeNodeRef NodeOf(int position) const;
    // The channel node whose frame Panel4 shows (null when none).
    TreeNodeRef ShownChannelNode() const { return shownChannel_; }
    bool TypeConfirmationSuppressed() const { return suppressTypeConfirm_; }

private:
    void ShowFramesFor(TreeNodeRef node);
    void ShowPictureFrame();
    void BuildLoadedTree();
    void AddSensorNodes(TreeNodeRef channelNode, const TChannelRec& rec, int record);
    bool AtChannelLimit();

    IChannelTreeView& tree_;
    IFrameHost& host_;
    TreeNodeRef root_ = nullptr;
    TreeNodeRef shownChannel_ = nullptr;
    std::array<TreeNodeRef, kChannelCount> nodeTable_{};
    bool suppressTypeConfirm_ = false;
};

}  // namespace app
