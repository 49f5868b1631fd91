/*
 * Turns the operator's commands into matching changes of the tree view, the Channels records and
 * the shared counters, and picks the frame for a selected node. A node carries a record index, so
 * clicks and copies go from node to record through ChannelAt, while nodeTable_ leads from a
 * position back to its node. BuildSubtree is the common builder of sensor nodes, steered by
 * SubtreeMode, which the other methods set just before they call it. CreateRoot has to run first,
 * as the steps that add, copy or delete nodes do nothing without a root.
 */
#include "app/channel_tree.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/sys/files.h"

namespace app {

namespace {

// Numbering starts at 1; ParseSensorNodeText takes that 1 off again to get the array position.
std::vector<std::string> Numbered(const char* prefix, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

// The descriptor is only a probe and is closed at once; the load itself opens the file by name
// again and reports its own result.
bool CanOpenForReading(const std::string& fileName) {
    int fd = -1;
    if (win::files::OpenRegularFile(fileName, fd) != 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

// Works from the clamped counts, so a stored DTCount of 30 gives ДТ1 to ДТ21, and each text made
// here is one that ParseSensorNodeText accepts.
std::vector<TSensorGroup> SensorSubtreeOf(const TChannelRec& rec) {
    std::vector<TSensorGroup> groups;
    switch (rec.ChannelType) {
        case ctPPP:
            if (DTCountOf(rec) > 0) groups.push_back({"Датчики температуры", Numbered("ДТ", DTCountOf(rec))});
            if (DPCountOf(rec) > 0) groups.push_back({"Датчики плотности", Numbered("ДП", DPCountOf(rec))});
            break;
        case ctDDGroup:
            if (DDCountOf(rec) > 0) groups.push_back({"Датчики давления", Numbered("ДД", DDCountOf(rec))});
            break;
        case ctDZOGroup:
            if (DZOCountOf(rec) > 0) groups.push_back({"Датчики ДЗО", Numbered("ДЗО", DZOCountOf(rec))});
            break;
        default:
            break;
    }
    return groups;
}

std::string ChannelNodeText(int number) {
    return "Канал " + std::to_string(number);
}

TSensorRef ParseSensorNodeText(const std::string& text) {
    struct Prefix {
        std::string_view text;
        TFrameKind kind;
        int limit;
    };
    static constexpr Prefix prefixes[] = {
        {"ДЗО", TFrameKind::DDZO, kMaxDZO},
        {"ДП", TFrameKind::DP, kMaxDP},
        {"ДТ", TFrameKind::DT, kMaxDT},
        {"ДД", TFrameKind::DDD, kMaxDD},
    };
    const std::string_view s(text);
    for (const Prefix& p : prefixes) {
        // No prefix in the table begins another one, so their order does not matter and a bad
        // number after a match can end the search.
        if (!s.starts_with(p.text)) continue;
        const std::string_view digits = s.substr(p.text.size());
        int number = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The digits must fill the rest of the text and lie within the sensor array: "ДТ21" gives
        // position 20, while "ДТ22", "ДТ" and "ДТ3x" give None.
        if (ec != std::errc{} || end != digits.data() + digits.size() || number < 1 || number > p.limit)
            return {};
        return {p.kind, number - 1};
    }
    return {};
}

// Items and stored types share the values 0 to 2, which is why TypeGroupClicked can store an item
// directly as the ChannelType.
int TypeToItem(int channelType) {
    if (channelType == ctNew) return 0;
    if (channelType >= ctPPP && channelType <= ctDZOGroup) return channelType;
    return -1;
}

// A position out of range gives null just as an unused entry does, so one null test covers both.
TreeNodeRef TChannelTree::NodeOf(int position) const {
    if (position < 0 || position >= kChannelCount) return nullptr;
    return nodeTable_[static_cast<std::size_t>(position)];
}

// A repeated call keeps the existing root, and with it the nodes below.
void TChannelTree::CreateRoot() {
    if (root_ == nullptr) root_ = tree_.AddRoot(kRootText);
}

bool TChannelTree::LoadAtStartup(const std::string& fileName, int* error) {
    if (LoadConfiguration(fileName, error) < 0) return false;
    BuildLoadedTree();
    return true;
}

void TChannelTree::BuildLoadedTree() {
    // An empty first record counts as an empty configuration: no nodes are added and the counters
    // stay as they are.
    if (root_ == nullptr || Channels[0].Number == 0) return;
    for (int i = 0; i < kChannelCount; ++i) {
        if (Channels[i].Number == 0) continue;
        // BuildSubtree in smLoad mode finds both the record and its node through CurrentIndex, so
        // the index and the nodeTable_ entry must be set before the call.
        ChannelCount = i;
        CurrentIndex = i;
        NextFreeIndex = i;
        nodeTable_[static_cast<std::size_t>(i)] = tree_.AddChild(root_, ChannelNodeText(i + 1), i);
        SubtreeMode = smLoad;
        BuildSubtree();
        tree_.FullExpand();
    }
    // The loop leaves both counters at the last occupied position, and one more makes them a count
    // and the next free index. With records 0 and 2 in use both end at 3, so the gap at 1 is not
    // filled by a later AddChannel.
    ChannelCount += 1;
    NextFreeIndex += 1;
}

// Tests both counters because callers index nodeTable_ by ChannelCount and Channels by
// NextFreeIndex. A true result means the operator has already been told, so callers simply return.
bool TChannelTree::AtChannelLimit() {
    if (ChannelCount < kChannelCount && NextFreeIndex >= 0 && NextFreeIndex < kChannelCount) return false;
    host_.ShowMessage(kChannelLimitMessage);
    return true;
}

void TChannelTree::AddChannel() {
    if (root_ == nullptr || AtChannelLimit()) return;
    TChannelRec& rec = Channels[NextFreeIndex];
    // Zeroed sensor counts mean that the new channel starts without sensor nodes, whatever the
    // slot held before.
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.ChannelType = ctNew;
    rec.Number = ChannelCount + 1;
    rec.Index = NextFreeIndex;
    // ChannelCount is still the old count here, which is the new node's zero-based position. With
    // three channels the entry is 3 and the text is "Канал 4".
    nodeTable_[static_cast<std::size_t>(ChannelCount)] =
        tree_.AddChild(root_, ChannelNodeText(ChannelCount + 1), NextFreeIndex);
    ChannelCount += 1;
    tree_.FullExpand();
    NextFreeIndex += 1;
    host_.ShowChannelCount(std::to_string(ChannelCount));
}

void TChannelTree::CopyChannel() {
    SubtreeMode = smCopy;
    BuildSubtree();
}

void TChannelTree::RebuildShownChannel() {
    SubtreeMode = smRebuild;
    BuildSubtree();
}

// The two halves differ in where the target comes from: rebuilding and loading fill an existing
// node from its own record, while copying first creates a record and a node.
void TChannelTree::BuildSubtree() {
    if (root_ == nullptr) return;
    TChannelRec rec{};
    TreeNodeRef target = nullptr;
    int record = kNoRecord;
    if (SubtreeMode != smCopy) {
        const TSubtreeMode mode = SubtreeMode;
        // The mode falls back to smCopy before the early returns below, so a rebuild or load
        // request holds for one call only.
        SubtreeMode = smCopy;
        const TChannelRec* current = ChannelAt(CurrentIndex);
        if (current == nullptr) return;
        rec = *current;
        record = CurrentIndex;
        if (mode == smRebuild) {
            // Only the channel whose frame is shown is rebuilt, whatever the keyboard selected.
            target = shownChannel_;
            // The shown node and CurrentIndex must name the same record, or the sensor nodes of
            // one channel would be built from the data of another.
            if (target == nullptr || tree_.RecordOf(target) != CurrentIndex) return;
            tree_.DeleteChildren(target);
        } else {
            target = NodeOf(CurrentIndex);
            if (target == nullptr) return;
        }
        AddSensorNodes(target, rec, record);
        tree_.FullExpand();
        return;
    }

    const TreeNodeRef selected = tree_.Selected();
    // Only a channel node can be copied; the root, a heading or a sensor node is ignored.
    if (selected == nullptr || tree_.LevelOf(selected) != 1) return;
    const TChannelRec* source = ChannelAt(tree_.RecordOf(selected));
    if (source == nullptr || AtChannelLimit()) return;
    rec = *source;
    // From here the copy gets its own identity. With three channels, ChannelCount becomes 4 and
    // the record goes to slot 3 with Index 3 and Number 4; the type, counts and sensor data stay
    // those of the source.
    ChannelCount += 1;
    record = NextFreeIndex;
    rec.Index = record;
    rec.Number = ChannelCount;
    Channels[record] = rec;
    target = tree_.AddChild(root_, ChannelNodeText(ChannelCount), record);
    nodeTable_[static_cast<std::size_t>(ChannelCount - 1)] = target;
    // The sensor nodes get the new record's index, so their frames edit the copy and not the
    // source.
    AddSensorNodes(target, rec, record);
    NextFreeIndex += 1;
    tree_.FullExpand();
}

// Headings carry no record, while each sensor node carries its channel's record. The sensor's
// position is not stored in the node; ShowFramesFor reads it from the text.
void TChannelTree::AddSensorNodes(TreeNodeRef channelNode, const TChannelRec& rec, int record) {
    for (const TSensorGroup& group : SensorSubtreeOf(rec)) {
        const TreeNodeRef heading = tree_.AddChild(channelNode, group.Heading, kNoRecord);
        for (const std::string& sensor : group.Sensors) tree_.AddChild(heading, sensor, record);
    }
}

void TChannelTree::ShowPictureFrame() {
    host_.DestroyFrames();
    shownChannel_ = nullptr;
    host_.ShowFrame(TFrameKind::Pict, kNoRecord, kNoRecord);
    host_.SetChannelPanelsVisible(false);
}

void TChannelTree::DeleteLast() {
    if (root_ == nullptr) return;
    const TreeNodeRef selected = tree_.Selected();
    if (selected == nullptr || tree_.LevelOf(selected) != 1) return;
    // A channel with a later sibling is not deleted; the command then only switches to the picture
    // frame.
    if (tree_.NextSiblingOf(selected) == nullptr) {
        // The last channel: its record is cleared, and the counts follow the channel before it.
        TreeNodeRef previous = nullptr;
        // The view offers no step backwards, so the sibling before the selected node is found by
        // walking from the first child.
        for (TreeNodeRef n = tree_.FirstChildOf(root_); n != nullptr && n != selected;
             n = tree_.NextSiblingOf(n))
            previous = n;
        // The record index is read while the node still exists, as it is needed after DeleteNode
        // to clear the record.
        const int record = tree_.RecordOf(selected);
        for (TreeNodeRef& entry : nodeTable_)
            if (entry == selected) entry = nullptr;
        // No frame may keep writing into the record that is about to be cleared.
        host_.DestroyFrames();
        shownChannel_ = nullptr;
        tree_.DeleteNode(selected);
        const int previousRecord = previous != nullptr ? tree_.RecordOf(previous) : kNoRecord;
        // The count comes from the record index of the previous node and not from a decrement: if
        // that node refers to record 4, both counters become 5. Without a previous channel they
        // become 0.
        ChannelCount = previousRecord >= 0 && previousRecord < kChannelCount ? previousRecord + 1 : 0;
        NextFreeIndex = ChannelCount;
        if (TChannelRec* rec = ChannelAt(record)) std::memset(static_cast<void*>(rec), 0, sizeof *rec);
        host_.ShowChannelCount(std::to_string(ChannelCount));
    }
    ShowPictureFrame();
}

void TChannelTree::DeleteAll() {
    if (root_ == nullptr) return;
    host_.DestroyFrames();
    shownChannel_ = nullptr;
    tree_.DeleteChildren(root_);
    ChannelCount = 0;
    NextFreeIndex = 0;
    nodeTable_.fill(nullptr);
    ShowPictureFrame();
    // The zeroing also prepares the array for LoadCommand, since a load overwrites only as many
    // bytes as the file has.
    std::memset(static_cast<void*>(Channels), 0, sizeof Channels);
}

void TChannelTree::LoadCommand() {
    std::string fileName = ConfFileName;
    if (!host_.ExecuteOpenDialog(fileName)) return;
    ConfFileName = fileName;
    // Tested before DeleteAll, so a file that cannot be opened leaves the present channels and
    // tree in place.
    if (!CanOpenForReading(fileName)) return;
    DeleteAll();
    if (LoadConfiguration(fileName) < 0) return;
    BuildLoadedTree();
}

void TChannelTree::SaveCommand() {
    std::string fileName = "conf.dat";
    if (!host_.ExecuteSaveDialog(fileName)) return;
    // ConfFileName is not set here because SaveConfiguration does so when the write succeeds.
    if (!SaveConfiguration(fileName)) host_.ShowMessage(kSaveErrorMessage);
}

void TChannelTree::NodeClicked() {
    const TreeNodeRef node = tree_.Selected();
    if (node == nullptr) return;
    // ShowFramesFor sets the type group, which reports back through TypeGroupClicked; the flag
    // keeps that report from asking the operator. It is cleared afterwards as well, because a node
    // without a type selection causes no report.
    suppressTypeConfirm_ = true;
    ShowFramesFor(node);
    suppressTypeConfirm_ = false;
}

// The tree level decides the frame: 0 is the root, 1 a channel, 2 a heading and anything deeper a
// sensor.
void TChannelTree::ShowFramesFor(TreeNodeRef node) {
    host_.DestroyFrames();
    shownChannel_ = nullptr;
    switch (tree_.LevelOf(node)) {
        case 0:
            host_.ShowFrame(TFrameKind::Syst, kNoRecord, kNoRecord);
            host_.SetChannelPanelsVisible(false);
            break;
        case 1: {
            const int record = tree_.RecordOf(node);
            const TChannelRec* rec = ChannelAt(record);
            if (rec == nullptr) {
                ShowPictureFrame();
                break;
            }
            host_.SetChannelPanelsVisible(true);
            host_.SetTypeSelection(TypeToItem(rec->ChannelType));
            // CurrentIndex and shownChannel_ are set together, which is the state that
            // RebuildShownChannel and TypeGroupClicked depend on.
            CurrentIndex = record;
            shownChannel_ = node;
            switch (rec->ChannelType) {
                case ctNew:
                case ctPPP:
                    host_.ShowFrame(TFrameKind::PPP, record, kNoRecord);
                    break;
                case ctDDGroup:
                    host_.ShowFrame(TFrameKind::DD, record, kNoRecord);
                    break;
                case ctDZOGroup:
                    host_.ShowFrame(TFrameKind::DZO, record, kNoRecord);
                    break;
                default:
                    // An unknown stored type: the operator picks one in the type group.
                    host_.ShowFrame(TFrameKind::Pict, kNoRecord, kNoRecord);
                    break;
            }
            break;
        }
        case 2:
            host_.ShowFrame(TFrameKind::Pict, kNoRecord, kNoRecord);
            host_.SetChannelPanelsVisible(false);
            break;
        default: {
            const TSensorRef sensor = ParseSensorNodeText(tree_.TextOf(node));
            const int record = tree_.RecordOf(node);
            if (sensor.Kind == TFrameKind::None || ChannelAt(record) == nullptr)
                host_.ShowFrame(TFrameKind::Pict, kNoRecord, kNoRecord);
            else
                host_.ShowFrame(sensor.Kind, record, sensor.Position);
            host_.SetChannelPanelsVisible(false);
            break;
        }
    }
}

// A report with no shown channel, no valid record or no selected item changes nothing.
void TChannelTree::TypeGroupClicked(int item) {
    if (suppressTypeConfirm_) {
        // The program set the selection itself.
        suppressTypeConfirm_ = false;
        return;
    }
    TChannelRec* rec = ChannelAt(CurrentIndex);
    if (shownChannel_ == nullptr || rec == nullptr || item < 0) return;
    if (item != rec->ChannelType) {
        if (host_.ConfirmTypeChange()) {
            rec->ChannelType = item;
            ApplyTypeChange();
        } else {
            // Putting the old item back is itself reported as a change, and the flag lets that
            // nested call return without a second question.
            suppressTypeConfirm_ = true;
            host_.SetTypeSelection(TypeToItem(rec->ChannelType));
        }
    }
    suppressTypeConfirm_ = false;
}

void TChannelTree::ApplyTypeChange() {
    const TreeNodeRef node = shownChannel_;
    if (node == nullptr || tree_.LevelOf(node) != 1) return;
    // Only the nodes go; the record keeps its sensor counts, and RebuildShownChannel can create
    // nodes from them for the new type.
    tree_.DeleteChildren(node);
    suppressTypeConfirm_ = true;
    ShowFramesFor(node);
    suppressTypeConfirm_ = false;
}

}  // namespace app
